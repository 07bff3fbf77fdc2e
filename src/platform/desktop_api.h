#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/types.h"

namespace nuobobo::platform {

// The few desktop calls the foreground, full-screen and idle probes make.
// Each call mirrors one desktop function; the comment gives the answer of the
// neutral implementation, which is what a failed call answers too.
class DesktopApi {
 public:
  DesktopApi() = default;
  DesktopApi(const DesktopApi&) = delete;
  DesktopApi& operator=(const DesktopApi&) = delete;
  virtual ~DesktopApi() = default;

  // Whether the desktop functions exist at all. Neutral: false, and the probes
  // then make no other call.
  virtual bool available() const = 0;

  // The window in front. Neutral: 0.
  virtual WindowHandle foreground_window() const = 0;
  // The title's length in UTF-16 units. Neutral: 0.
  virtual int window_text_length(WindowHandle window) const = 0;
  // Copies the title into buffer (size units), cut to fit and zero-terminated;
  // answers the number of units copied. Neutral: 0, buffer untouched.
  virtual int window_text(WindowHandle window, char16_t* buffer, int size) const = 0;
  // The id of the process owning the window. Neutral: 0.
  virtual std::uint32_t window_process_id(WindowHandle window) const = 0;
  // The executable file name (base name with extension) of a process.
  // Neutral and on any failure: nullopt.
  virtual std::optional<std::u16string> executable_name(std::uint32_t pid) const = 0;
  // The window's long value at index (the style at -16). Neutral: 0.
  virtual std::intptr_t window_long(WindowHandle window, int index) const = 0;
  // The window's outer rectangle in screen coordinates. Neutral: nullopt.
  virtual std::optional<ScreenRect> window_rect(WindowHandle window) const = 0;
  // The monitor for a window under the lookup flags. Neutral: 0.
  virtual std::uintptr_t monitor_from_window(WindowHandle window, std::uint32_t flags) const = 0;
  // The monitor's areas. Neutral: nullopt.
  virtual std::optional<MonitorInfo> monitor_info(std::uintptr_t monitor) const = 0;
  // The tick count of the last keyboard or mouse input. Neutral: nullopt.
  virtual std::optional<std::uint32_t> last_input_tick() const = 0;
  // Milliseconds since the system started, wrapping at 2^32. Neutral: 0.
  virtual std::uint32_t tick_count() const = 0;

  // Whether the window is the desktop itself (its background and icons):
  // Windows' shell window and its "Progman" and "WorkerW" windows, an X11
  // window of type _NET_WM_WINDOW_TYPE_DESKTOP or the root. It covers its
  // monitor without a frame, yet is no full-screen application. Neutral: false.
  virtual bool is_desktop_window(WindowHandle window) const = 0;
  // Whether the desktop itself marks the window full-screen (X11:
  // _NET_WM_STATE_FULLSCREEN; Windows keeps no such mark). Neutral: false.
  virtual bool fullscreen_state(WindowHandle window) const = 0;
};

// The buffer sizes, in UTF-16 units, for asking the system for a path:
// next_path_capacity(0) is the first, 260 (MAX_PATH); each later one is twice
// the last, up to 32,768, the longest path the system has; after that, 0.
inline constexpr std::uint32_t FIRST_PATH_CAPACITY = 260;
inline constexpr std::uint32_t LONGEST_PATH_CAPACITY = 32768;
std::uint32_t next_path_capacity(std::uint32_t capacity);

// The implementation that answers neutrally everywhere.
std::shared_ptr<const DesktopApi> neutral_desktop_api();

#ifdef _WIN32
// The Windows desktop functions (user32, kernel32).
std::shared_ptr<const DesktopApi> win32_desktop_api();
#endif
// The X11 implementation is made from a connection: platform/x11.h.

}  // namespace nuobobo::platform
