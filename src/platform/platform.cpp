#include "platform/platform.h"

namespace nuobobo::platform {

Platform neutral_platform() {
  return Platform{.desktop = neutral_desktop_api(), .window_rects = neutral_window_rect_reader()};
}

Platform system_platform() {
#ifdef _WIN32
  return Platform{.desktop = win32_desktop_api(), .window_rects = win32_window_rect_reader()};
#else
  return neutral_platform();
#endif
}

}  // namespace nuobobo::platform
