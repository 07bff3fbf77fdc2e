#pragma once

#include <memory>

#include "platform/desktop_api.h"
#include "platform/window_input.h"
#include "platform/window_rect_reader.h"

namespace nuobobo::platform {

// The operating-system seams the program's models are handed. Start-up picks
// them once; tests build their own from fakes.
struct Platform {
  std::shared_ptr<const DesktopApi> desktop;       // foreground window, idle, full-screen
  std::shared_ptr<WindowRectReader> window_rects;  // other windows' frames
  // Where the program's own windows take pointer input.
  std::shared_ptr<WindowInput> window_input = neutral_window_input();
};

// Every seam answering neutrally: no windows, nothing in front, idle 0 s.
Platform neutral_platform();

// The seams of the system the program runs on: the Windows functions on
// Windows; on Linux and other X desktops the X11 ones when the Qt
// application runs on xcb (QGuiApplication::platformName()), the neutral
// answers on any other platform (offscreen, native Wayland). Call it after
// the Qt application exists.
Platform system_platform();

}  // namespace nuobobo::platform
