// Click-through on Windows: the transparent extended style lets every mouse
// message over the window go to the window beneath it.
#include <windows.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/window_input.h"

namespace nuobobo::platform {
namespace {

[[noreturn]] void fail(const char* what, DWORD error) {
  throw std::runtime_error(std::string(what) + "（错误 " + std::to_string(error) + "）。");
}

class Win32WindowInput final : public WindowInput {
 public:
  bool can_click_through() const override { return true; }

  bool set_click_through(WindowHandle window, bool on) override {
    const auto handle = reinterpret_cast<HWND>(window);
    if (window == 0 || !IsWindow(handle)) {
      throw std::runtime_error("找不到要设置的窗口。");
    }
    // Both calls answer 0 for a failure and for a style that was 0 before;
    // only the thread's last error tells them apart.
    SetLastError(0);
    const LONG_PTR style = GetWindowLongPtrW(handle, GWL_EXSTYLE);
    if (style == 0 && GetLastError() != 0) {
      fail("无法读取窗口样式", GetLastError());
    }
    LONG_PTR updated = style | WS_EX_LAYERED;
    updated = on ? updated | WS_EX_TRANSPARENT : updated & ~static_cast<LONG_PTR>(WS_EX_TRANSPARENT);
    SetLastError(0);
    if (SetWindowLongPtrW(handle, GWL_EXSTYLE, updated) == 0 && GetLastError() != 0) {
      fail("无法设置窗口样式", GetLastError());
    }
    return true;
  }

  bool set_input_region(WindowHandle /*window*/, std::span<const ScreenRect> /*rects*/) override { return false; }

  // The button the user has as the left one: the physical right one when
  // the buttons are swapped (GetAsyncKeyState reads physical buttons).
  std::optional<bool> left_button_down() const override {
    const int key = GetSystemMetrics(SM_SWAPBUTTON) != 0 ? VK_RBUTTON : VK_LBUTTON;
    return (static_cast<unsigned short>(GetAsyncKeyState(key)) & 0x8000u) != 0;
  }
};

}  // namespace

std::shared_ptr<WindowInput> win32_window_input() {
  static const auto instance = std::make_shared<Win32WindowInput>();
  return instance;
}

}  // namespace nuobobo::platform
