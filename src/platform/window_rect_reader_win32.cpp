// The window-rectangle reader on Windows. dwmapi and the two DPI helpers of
// user32 are looked up at run time and used only when present.
#include "platform/window_rect_reader.h"

#include <cstdint>
#include <memory>

#include <windows.h>

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

namespace nuobobo::platform {

namespace {

constexpr DWORD EXTENDED_FRAME_BOUNDS = 9;  // DWMWA_EXTENDED_FRAME_BOUNDS

using DwmGetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using PhysicalToLogicalPointFn = BOOL(WINAPI*)(HWND, LPPOINT);

template <typename Fn>
Fn lookup(HMODULE module, const char* name) {
  if (module == nullptr) {
    return nullptr;
  }
  // Through void(*)() so the cast from FARPROC stays warning-free.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

HWND to_hwnd(WindowHandle handle) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
}

class Win32WindowRectReader final : public WindowRectReader {
 public:
  Win32WindowRectReader();
  ~Win32WindowRectReader() override;
  Win32WindowRectReader(const Win32WindowRectReader&) = delete;
  Win32WindowRectReader& operator=(const Win32WindowRectReader&) = delete;

  std::optional<ScreenRect> read(WindowHandle handle) override;
  WindowHandle foreground_handle() override;

 private:
  struct Api;  // functions loaded at run time
  std::unique_ptr<Api> api_;
};

struct Win32WindowRectReader::Api {
  HMODULE dwmapi = nullptr;
  DwmGetWindowAttributeFn dwm_get_window_attribute = nullptr;
  GetDpiForWindowFn get_dpi_for_window = nullptr;
  PhysicalToLogicalPointFn physical_to_logical_point = nullptr;
};

Win32WindowRectReader::Win32WindowRectReader() : api_(std::make_unique<Api>()) {
  // Only from the system folder, never from the working directory.
  api_->dwmapi = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  api_->dwm_get_window_attribute =
      lookup<DwmGetWindowAttributeFn>(api_->dwmapi, "DwmGetWindowAttribute");
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  api_->get_dpi_for_window = lookup<GetDpiForWindowFn>(user32, "GetDpiForWindow");
  api_->physical_to_logical_point =
      lookup<PhysicalToLogicalPointFn>(user32, "PhysicalToLogicalPointForPerMonitorDPI");
}

Win32WindowRectReader::~Win32WindowRectReader() {
  if (api_ && api_->dwmapi != nullptr) {
    FreeLibrary(api_->dwmapi);
  }
}

std::optional<ScreenRect> Win32WindowRectReader::read(WindowHandle handle) {
  const HWND hwnd = to_hwnd(handle);
  if (hwnd == nullptr || !IsWindow(hwnd)) {
    return std::nullopt;
  }
  if (!IsWindowVisible(hwnd) || IsIconic(hwnd)) {
    return std::nullopt;
  }

  RECT rect{};
  bool measured = false;
  if (api_->dwm_get_window_attribute != nullptr) {
    RECT frame{};
    const HRESULT result =
        api_->dwm_get_window_attribute(hwnd, EXTENDED_FRAME_BOUNDS, &frame, sizeof(frame));
    if (result == 0 && frame.right > frame.left && frame.bottom > frame.top) {
      rect = frame;
      measured = true;
    }
  }
  if (!measured && !GetWindowRect(hwnd, &rect)) {
    return std::nullopt;
  }

  const ScreenRect physical{static_cast<int>(rect.left), static_cast<int>(rect.top),
                            static_cast<int>(rect.right), static_cast<int>(rect.bottom)};
  if (api_->get_dpi_for_window != nullptr) {
    return logical_rect_for_dpi(physical, api_->get_dpi_for_window(hwnd));
  }
  if (api_->physical_to_logical_point != nullptr) {
    POINT top_left{rect.left, rect.top};
    POINT bottom_right{rect.right, rect.bottom};
    if (api_->physical_to_logical_point(hwnd, &top_left) &&
        api_->physical_to_logical_point(hwnd, &bottom_right)) {
      return ScreenRect{static_cast<int>(top_left.x), static_cast<int>(top_left.y),
                        static_cast<int>(bottom_right.x), static_cast<int>(bottom_right.y)};
    }
  }
  return physical;
}

WindowHandle Win32WindowRectReader::foreground_handle() {
  const HWND hwnd = GetForegroundWindow();
  if (hwnd == nullptr) {
    return 0;
  }
  return static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(hwnd));
}

}  // namespace

std::shared_ptr<WindowRectReader> win32_window_rect_reader() {
  return std::make_shared<Win32WindowRectReader>();
}

}  // namespace nuobobo::platform
