#pragma once

// The Windows window-rectangle reader's optional system functions, for the
// Windows build and its test program only.
#include <windows.h>

#include <memory>

#include "platform/window_rect_reader.h"

namespace nuobobo::platform {

// The functions the reader looks up at run time because older systems or
// other desktops may lack them; a null entry is a function that is missing.
struct Win32RectFunctions final {
  // dwmapi: the frame as drawn (attribute 9) and whether the window is cloaked (14).
  HRESULT(WINAPI* dwm_get_window_attribute)(HWND, DWORD, PVOID, DWORD) = nullptr;
  // shcore: the effective DPI (type 0) of a monitor.
  HRESULT(WINAPI* get_dpi_for_monitor)(HMONITOR, int, UINT*, UINT*) = nullptr;
  // user32: the point conversion used when the monitor's DPI is not known.
  BOOL(WINAPI* physical_to_logical_point)(HWND, LPPOINT) = nullptr;
};

// The functions of this system: dwmapi and shcore loaded from the system
// folder only (never from the working directory), once per process.
Win32RectFunctions system_rect_functions();

// The reader over the given functions.
std::shared_ptr<WindowRectReader> win32_window_rect_reader(const Win32RectFunctions& functions);

}  // namespace nuobobo::platform
