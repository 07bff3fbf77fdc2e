#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace nuobobo::win32_test {

// How a test window is made: its title, window class, styles and outer
// rectangle in screen pixels, and how it is first shown (SW_HIDE leaves it
// hidden).
struct WindowOptions final {
  std::u16string title;
  std::wstring class_name = L"NuoboboTestWindow";
  DWORD style = WS_POPUP;
  DWORD ex_style = 0;
  RECT rect{100, 100, 400, 300};
  int show = SW_SHOWNORMAL;
};

// A top-level window of this process, destroyed with the object (or earlier
// by destroy()). Every change is followed by a message pump, so the desktop
// state a test reads next is settled.
class TestWindow final {
 public:
  explicit TestWindow(const WindowOptions& options);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  // The handle as the adapters take it.
  std::uintptr_t handle() const { return reinterpret_cast<std::uintptr_t>(hwnd_); }

  void show(int command);
  // Brings the window to the front and gives it the focus.
  void activate();
  void destroy();

 private:
  HWND hwnd_ = nullptr;
};

// Handles every message waiting for this thread's windows.
void pump_messages();

// The rectangle of the primary monitor.
RECT primary_monitor_rect();
// The primary monitor's effective DPI.
unsigned primary_monitor_dpi();
// The DPI the desktop was set up with: NUOBOBO_WIN32_TEST_DPI (scripts/test-win32
// sets 144), else 96.
unsigned expected_desktop_dpi();

// A handle value that names no window: a window created and destroyed again.
std::uintptr_t destroyed_window_handle();

// UTF-16 text as the Windows API's wide characters, and back.
std::wstring wide(const std::u16string& text);
std::u16string utf16(const std::wstring& text);

}  // namespace nuobobo::win32_test
