// The window-rectangle reader on Windows: user32 for the window and its
// monitor, and where present dwmapi for the drawn frame and the cloaked
// state and shcore for the monitor's DPI.
#include "platform/window_rect_reader_win32.h"

#include <cstdint>
#include <span>

#include "platform/screen_scale.h"

namespace nuobobo::platform {

namespace {

constexpr DWORD EXTENDED_FRAME_BOUNDS = 9;  // DWMWA_EXTENDED_FRAME_BOUNDS
constexpr DWORD CLOAKED = 14;               // DWMWA_CLOAKED
constexpr int EFFECTIVE_DPI = 0;            // MDT_EFFECTIVE_DPI

template <typename Fn>
Fn lookup(HMODULE module, const char* name) {
  if (module == nullptr) {
    return nullptr;
  }
  // Through void(*)() so the cast from FARPROC stays warning-free.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

HWND to_hwnd(WindowHandle handle) {
  return reinterpret_cast<HWND>(handle);
}

ScreenRect from_rect(const RECT& rect) {
  return ScreenRect{rect.left, rect.top, rect.right, rect.bottom};
}

class Win32WindowRectReader final : public WindowRectReader {
 public:
  explicit Win32WindowRectReader(const Win32RectFunctions& functions) : functions_(functions) {}

  std::optional<ScreenRect> read(WindowHandle handle) override {
    const HWND hwnd = to_hwnd(handle);
    if (hwnd == nullptr || !IsWindow(hwnd)) {
      return std::nullopt;
    }
    // Cloaked windows (on another virtual desktop, suspended store apps)
    // count as visible for user32 but are not on the screen.
    if (!IsWindowVisible(hwnd) || IsIconic(hwnd) || cloaked(hwnd)) {
      return std::nullopt;
    }
    RECT rect{};
    if (!drawn_frame(hwnd, rect) && !GetWindowRect(hwnd, &rect)) {
      return std::nullopt;
    }
    return logical(hwnd, rect);
  }

  WindowHandle foreground_handle() override {
    return reinterpret_cast<WindowHandle>(GetForegroundWindow());
  }

 private:
  bool cloaked(HWND hwnd) const {
    if (functions_.dwm_get_window_attribute == nullptr) {
      return false;
    }
    DWORD value = 0;
    const HRESULT result =
        functions_.dwm_get_window_attribute(hwnd, CLOAKED, &value, sizeof(value));
    return SUCCEEDED(result) && value != 0;
  }

  // The frame as drawn, without the invisible resize borders; false when DWM
  // cannot tell or answers an empty frame.
  bool drawn_frame(HWND hwnd, RECT& rect) const {
    if (functions_.dwm_get_window_attribute == nullptr) {
      return false;
    }
    RECT frame{};
    const HRESULT result =
        functions_.dwm_get_window_attribute(hwnd, EXTENDED_FRAME_BOUNDS, &frame, sizeof(frame));
    if (result != S_OK || frame.right <= frame.left || frame.bottom <= frame.top) {
      return false;
    }
    rect = frame;
    return true;
  }

  // Physical pixels to logical ones: through the monitor the frame is on,
  // scaled by its effective DPI, as Qt maps its screens; else through the
  // point conversion; else unchanged.
  ScreenRect logical(HWND hwnd, const RECT& rect) const {
    const ScreenRect physical = from_rect(rect);
    if (const auto monitor = monitor_scale(rect)) {
      return to_logical(physical, std::span<const ScreenScale>(&*monitor, 1));
    }
    if (functions_.physical_to_logical_point != nullptr) {
      POINT top_left{rect.left, rect.top};
      POINT bottom_right{rect.right, rect.bottom};
      if (functions_.physical_to_logical_point(hwnd, &top_left) &&
          functions_.physical_to_logical_point(hwnd, &bottom_right)) {
        return ScreenRect{top_left.x, top_left.y, bottom_right.x, bottom_right.y};
      }
    }
    return physical;
  }

  std::optional<ScreenScale> monitor_scale(const RECT& rect) const {
    if (functions_.get_dpi_for_monitor == nullptr) {
      return std::nullopt;
    }
    const HMONITOR monitor = MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (monitor == nullptr || GetMonitorInfoW(monitor, &info) == 0) {
      return std::nullopt;
    }
    UINT dpi_x = 0;
    UINT dpi_y = 0;
    if (functions_.get_dpi_for_monitor(monitor, EFFECTIVE_DPI, &dpi_x, &dpi_y) != S_OK) {
      return std::nullopt;
    }
    return ScreenScale{.native = from_rect(info.rcMonitor), .factor = scale_for_dpi(dpi_x)};
  }

  Win32RectFunctions functions_;
};

}  // namespace

Win32RectFunctions system_rect_functions() {
  static const Win32RectFunctions functions = [] {
    const HMODULE dwmapi = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    const HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    Win32RectFunctions found;
    found.dwm_get_window_attribute =
        lookup<decltype(found.dwm_get_window_attribute)>(dwmapi, "DwmGetWindowAttribute");
    found.get_dpi_for_monitor =
        lookup<decltype(found.get_dpi_for_monitor)>(shcore, "GetDpiForMonitor");
    found.physical_to_logical_point = lookup<decltype(found.physical_to_logical_point)>(
        user32, "PhysicalToLogicalPointForPerMonitorDPI");
    return found;
  }();
  return functions;
}

std::shared_ptr<WindowRectReader> win32_window_rect_reader(const Win32RectFunctions& functions) {
  return std::make_shared<Win32WindowRectReader>(functions);
}

std::shared_ptr<WindowRectReader> win32_window_rect_reader() {
  return win32_window_rect_reader(system_rect_functions());
}

}  // namespace nuobobo::platform
