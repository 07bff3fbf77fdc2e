#pragma once

#include <memory>

#include "platform/autostart.h"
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
  // Starting the program when the user logs in.
  std::shared_ptr<Autostart> autostart = neutral_autostart();
};

// Every seam answering neutrally: no windows, nothing in front, idle 0 s.
Platform neutral_platform();

// The seams of the system the program runs on: the Windows functions on
// Windows (click-through by the window's extended style); on Linux and
// other X desktops the X11 ones when the Qt application runs on xcb
// (QGuiApplication::platformName()), the neutral answers on any other
// platform (offscreen, native Wayland). Starting with the system is the
// Startup folder's shortcut on Windows and the XDG autostart entry on other
// Unix desktops, whatever the Qt platform. Call it after the Qt application
// exists.
Platform system_platform();

}  // namespace nuobobo::platform
