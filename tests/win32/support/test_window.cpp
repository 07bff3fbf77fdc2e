/*
 * Creates real windows for the tests and reads the desktop facts they compare against. A window's
 * class is registered on first use, then the window is created and shown; showing, activating and
 * destroying each end by draining the thread's message queue. Windows belong to the thread that
 * creates them, so creation, pumping and destruction have to stay on one thread.
 */
#include "support/test_window.h"

#include <shellscalingapi.h>

#include <cwchar>
#include <set>
#include <stdexcept>

namespace nuobobo::win32_test {
namespace {

LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// Registers a window class of this program under the name, once.
void register_class(const std::wstring& name) {
  // Registering the same name twice in a process fails, so names are remembered for the life of
  // the process. A name is added only after success.
  static std::set<std::wstring> registered;
  if (registered.contains(name)) {
    return;
  }
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // The API takes a system colour in place of a brush when it is passed as the colour's index plus
  // one.
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  window_class.lpszClassName = name.c_str();
  if (RegisterClassExW(&window_class) == 0) {
    throw std::runtime_error("RegisterClassExW failed");
  }
  registered.insert(name);
}

}  // namespace

TestWindow::TestWindow(const WindowOptions& options) {
  register_class(options.class_name);
  const std::wstring title = wide(options.title);
  // The API wants a width and height, not edges: the default rectangle 100, 100, 400, 300 becomes
  // 300 by 200 at 100, 100.
  hwnd_ = CreateWindowExW(options.ex_style, options.class_name.c_str(), title.c_str(), options.style, options.rect.left,
                          options.rect.top, options.rect.right - options.rect.left,
                          options.rect.bottom - options.rect.top, nullptr, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  if (hwnd_ == nullptr) {
    throw std::runtime_error("CreateWindowExW failed");
  }
  show(options.show);
}

TestWindow::~TestWindow() { destroy(); }

void TestWindow::show(int command) {
  ShowWindow(hwnd_, command);
  UpdateWindow(hwnd_);
  pump_messages();
}

void TestWindow::activate() {
  SetForegroundWindow(hwnd_);
  SetActiveWindow(hwnd_);
  SetFocus(hwnd_);
  pump_messages();
}

void TestWindow::destroy() {
  // Clearing the handle makes a second call, including the destructor's, do nothing. From then on
  // handle() answers 0.
  if (hwnd_ != nullptr) {
    DestroyWindow(hwnd_);
    hwnd_ = nullptr;
    pump_messages();
  }
}

void pump_messages() {
  MSG message{};
  // PeekMessageW returns at once when the queue is empty, so this never waits for messages to
  // come.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

RECT primary_monitor_rect() {
  // The primary monitor's top left corner is the origin of the desktop's coordinates, so this
  // point lies on it wherever the other monitors are.
  const POINT origin{0, 0};
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &info);
  return info.rcMonitor;
}

unsigned primary_monitor_dpi() {
  const POINT origin{0, 0};
  // These values remain if the DPI query fails.
  UINT dpi_x = 96;
  UINT dpi_y = 96;
  GetDpiForMonitor(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y);
  return dpi_x;
}

unsigned expected_desktop_dpi() {
  wchar_t value[16] = L"";
  const DWORD length = GetEnvironmentVariableW(L"NUOBOBO_WIN32_TEST_DPI", value, 16);
  // A missing variable gives 0, and a value too long for the buffer gives the size it would need,
  // 16 or more. Both fall back to 96.
  return length > 0 && length < 16 ? static_cast<unsigned>(std::wcstoul(value, nullptr, 10)) : 96;
}

std::uintptr_t destroyed_window_handle() {
  TestWindow window(WindowOptions{.title = u"gone", .show = SW_HIDE});
  // Must be read before destroy(), which resets the window's handle to null.
  const std::uintptr_t handle = window.handle();
  window.destroy();
  return handle;
}

std::wstring wide(const std::u16string& text) {
  // The conversion copies code units one by one, so surrogate pairs pass through unchanged as long
  // as both types have the same size.
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return std::wstring(text.begin(), text.end());
}

std::u16string utf16(const std::wstring& text) {
  return std::u16string(text.begin(), text.end());
}

}  // namespace nuobobo::win32_test
