/*
 * Answers the desktop queries by calling user32 and kernel32 directly. Window and monitor handles
 * travel as plain integers and are cast back at each call, so callers need no Windows types.
 * Failures come back as 0, false or nullopt, never as exceptions. Nothing is remembered between
 * calls, so one const instance serves all callers, and two answers about the same window may
 * describe different moments.
 */
#include "platform/desktop_api.h"

#include <windows.h>

#include <array>
#include <string_view>
#include <vector>

namespace nuobobo::platform {
namespace {

HWND to_hwnd(WindowHandle window) {
  return reinterpret_cast<HWND>(window);
}

// Windows' right and bottom edges are exclusive and are passed on so: a 1920-wide monitor at 0 has
// right = 1920.
ScreenRect from_rect(const RECT& rect) {
  return ScreenRect{rect.left, rect.top, rect.right, rect.bottom};
}

// Owns a process handle for the duration of one lookup.
class ProcessHandle final {
 public:
  explicit ProcessHandle(HANDLE handle) : handle_(handle) {}
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;
  ~ProcessHandle() {
    // OpenProcess reports failure as null, not INVALID_HANDLE_VALUE, so null is the value that
    // must not be closed.
    if (handle_ != nullptr) {
      CloseHandle(handle_);
    }
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

class WindowsDesktopApi final : public DesktopApi {
 public:
  bool available() const override { return true; }

  WindowHandle foreground_window() const override {
    // There can be no foreground window, for instance while activation changes; the null handle
    // then becomes 0.
    return reinterpret_cast<WindowHandle>(GetForegroundWindow());
  }

  int window_text_length(WindowHandle window) const override {
    return GetWindowTextLengthW(to_hwnd(window));
  }

  int window_text(WindowHandle window, char16_t* buffer, int size) const override {
    return GetWindowTextW(to_hwnd(window), reinterpret_cast<LPWSTR>(buffer), size);
  }

  std::uint32_t window_process_id(WindowHandle window) const override {
    // Starts at 0 so that an invalid window, for which nothing is written, gives the neutral
    // answer.
    DWORD pid = 0;
    GetWindowThreadProcessId(to_hwnd(window), &pid);
    return static_cast<std::uint32_t>(pid);
  }

  std::optional<std::u16string> executable_name(std::uint32_t pid) const override {
    // The limited access right is enough for both queries below and is granted for more processes
    // than full query access.
    const ProcessHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (process.get() == nullptr) {
      return std::nullopt;
    }
    // A process that has ended stays open to whoever still holds a handle
    // to it; it has no executable name any more.
    DWORD exit_code = 0;
    if (GetExitCodeProcess(process.get(), &exit_code) == 0 || exit_code != STILL_ACTIVE) {
      return std::nullopt;
    }
    // Long paths can exceed MAX_PATH; grow the buffer up to the longest
    // path the system allows.
    for (std::uint32_t capacity = next_path_capacity(0); capacity != 0;
         capacity = next_path_capacity(capacity)) {
      std::vector<wchar_t> buffer(capacity, L'\0');
      // In and out: the capacity including the terminator goes in, the length without it comes
      // back. It is set anew for each attempt.
      DWORD size = capacity;
      if (QueryFullProcessImageNameW(process.get(), 0, buffer.data(), &size) != 0) {
        const std::u16string path(reinterpret_cast<const char16_t*>(buffer.data()), size);
        const std::size_t slash = path.find_last_of(u"\\/");
        // Either kind of slash ends the folder part: C:\Tools\app.exe gives app.exe.
        return slash == std::u16string::npos ? path : path.substr(slash + 1);
      }
      // Only a short buffer is worth another, larger try; other errors would just repeat.
      if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        return std::nullopt;
      }
    }
    return std::nullopt;
  }

  std::intptr_t window_long(WindowHandle window, int index) const override {
    // 0 can be a real value as well as a failure, and the two are not told apart here.
    return static_cast<std::intptr_t>(GetWindowLongPtrW(to_hwnd(window), index));
  }

  std::optional<ScreenRect> window_rect(WindowHandle window) const override {
    RECT rect{};
    if (GetWindowRect(to_hwnd(window), &rect) == 0) {
      return std::nullopt;
    }
    return from_rect(rect);
  }

  std::uintptr_t monitor_from_window(WindowHandle window, std::uint32_t flags) const override {
    return reinterpret_cast<std::uintptr_t>(MonitorFromWindow(to_hwnd(window), flags));
  }

  std::optional<MonitorInfo> monitor_info(std::uintptr_t monitor) const override {
    MONITORINFO info{};
    // Windows reads cbSize to learn which structure it was given and fails the call if it is not
    // set.
    info.cbSize = sizeof(MONITORINFO);
    if (GetMonitorInfoW(reinterpret_cast<HMONITOR>(monitor), &info) == 0) {
      return std::nullopt;
    }
    return MonitorInfo{from_rect(info.rcMonitor), from_rect(info.rcWork),
                       static_cast<std::uint32_t>(info.dwFlags)};
  }

  std::optional<std::uint32_t> last_input_tick() const override {
    LASTINPUTINFO info{};
    info.cbSize = sizeof(LASTINPUTINFO);
    if (GetLastInputInfo(&info) == 0) {
      return std::nullopt;
    }
    // These ticks come from the same 32-bit clock as tick_count(), so an unsigned difference
    // survives the wrap: 0x100 - 0xFFFFFF00 is 0x200, or 512 ms.
    return static_cast<std::uint32_t>(info.dwTime);
  }

  std::uint32_t tick_count() const override { return static_cast<std::uint32_t>(GetTickCount()); }

  bool is_desktop_window(WindowHandle window) const override {
    const HWND hwnd = to_hwnd(window);
    // GetShellWindow() returns null when no shell is running, so without this check a null window
    // would then count as the desktop.
    if (hwnd == nullptr) {
      return false;
    }
    if (hwnd == GetShellWindow() || hwnd == GetDesktopWindow()) {
      return true;
    }
    // The desktop's icons and wallpaper live in explorer's "Progman" window
    // and, once the wallpaper changed, in "WorkerW" windows behind it.
    std::array<wchar_t, 16> name{};
    const int length = GetClassNameW(hwnd, name.data(), static_cast<int>(name.size()));
    // Longer class names are cut to 15 characters, which still can't equal a 7-character name. A
    // failed call gives length 0, an empty view and so false.
    const std::wstring_view window_class(name.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
    return window_class == L"Progman" || window_class == L"WorkerW";
  }

  bool fullscreen_state(WindowHandle) const override { return false; }
};

// These sizes follow from 4-byte fields: a RECT is 4 × 4 = 16, MONITORINFO 4 + 16 + 16 + 4 = 40,
// LASTINPUTINFO 4 + 4 = 8. A build with another layout stops here.
static_assert(sizeof(RECT) == 16);
static_assert(sizeof(MONITORINFO) == 40);
static_assert(sizeof(LASTINPUTINFO) == 8);

}  // namespace

std::shared_ptr<const DesktopApi> win32_desktop_api() {
  // Initialization of a local static is thread-safe, so simultaneous first calls still get the
  // same instance.
  static const auto instance = std::make_shared<const WindowsDesktopApi>();
  return instance;
}

}  // namespace nuobobo::platform
