#pragma once

// The X11 implementations of the platform seam, over one xcb connection.
// X11 builds only; platform.h picks them when the application runs on xcb.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/desktop_api.h"
#include "platform/platform.h"
#include "platform/screen_scale.h"
#include "platform/window_input.h"
#include "platform/window_rect_reader.h"
#include "platform/x11_connection.h"

namespace nuobobo::platform {

// The screens' scales at the moment of a reading.
using ScreenScales = std::function<std::vector<ScreenScale>()>;

// The application's screens as Qt scales them; empty without a
// QGuiApplication.
std::vector<ScreenScale> application_screen_scales();

// The foreground, full-screen and idle probes' calls; the neutral
// implementation for a null connection.
std::shared_ptr<const DesktopApi> x11_desktop_api(std::shared_ptr<const X11Connection> connection);

// Frames of the window manager's client windows in logical pixels: a window
// not in its client list, unmapped, minimised, hidden, on another desktop or
// of this process reads absent. nullptr for a null connection.
std::shared_ptr<WindowRectReader> x11_window_rect_reader(std::shared_ptr<const X11Connection> connection,
                                                         ScreenScales scales);

// Pointer input of the program's windows through input shapes and Qt's
// WindowTransparentForInput; nullptr for a null connection. Give it Qt's
// own connection, so its requests follow Qt's own about the same windows.
std::shared_ptr<WindowInput> x11_window_input(std::shared_ptr<const X11Connection> connection);

// Every seam over Qt's connection when the application runs on xcb;
// nullopt on any other platform (offscreen, Wayland).
std::optional<Platform> x11_platform();

}  // namespace nuobobo::platform
