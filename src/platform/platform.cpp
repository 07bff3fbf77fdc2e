#include "platform/platform.h"

#ifdef NUOBOBO_X11
#include "platform/x11.h"
#endif

namespace nuobobo::platform {

Platform neutral_platform() {
  return Platform{.desktop = neutral_desktop_api(),
                  .window_rects = neutral_window_rect_reader(),
                  .window_input = neutral_window_input()};
}

Platform system_platform() {
#ifdef _WIN32
  return Platform{.desktop = win32_desktop_api(), .window_rects = win32_window_rect_reader()};
#elif defined(NUOBOBO_X11)
  return x11_platform().value_or(neutral_platform());
#else
  return neutral_platform();
#endif
}

}  // namespace nuobobo::platform
