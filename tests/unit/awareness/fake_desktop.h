/*
 * Stands in for the operating system's desktop calls, so that awareness code can be tested without
 * real windows. Tests fill the public fields, usually through `show`, and the overrides answer
 * from them. A window handle leads to a `Window`, and its process id leads on to an executable
 * name. Unknown handles and ids give zero or an empty optional, which lets tests play out failed
 * calls.
 */
#pragma once

#include <algorithm>
#include <map>
#include <optional>

#include <QString>

#include "awareness/desktop_api.h"

namespace nuobobo::awareness::testing {

// A scripted desktop: one window in front with its title, process and
// geometry, a monitor, and the input ticks. Counts the calls that matter.
class FakeDesktop final : public DesktopApi {
 public:
  struct Window {
    QString title;
    std::uint32_t pid = 0;
    std::intptr_t style = 0;
    std::optional<ScreenRect> rect;
  };

  bool available() const override { return true; }
  WindowHandle foreground_window() const override { return foreground; }

  // With a 10-unit title and a growth of 3 this reports 7, while `window_text` still works from
  // all 10 units.
  int window_text_length(WindowHandle window) const override {
    const auto found = windows.find(window);
    const int length = found == windows.end() ? 0 : static_cast<int>(found->second.title.size());
    // The title may change between the length and the text calls.
    return std::max(0, length - title_growth);
  }

  // `size` counts UTF-16 units including the terminator. A 10-unit title in a buffer of 8 gives 7
  // units, a terminator at index 7 and a return value of 7.
  int window_text(WindowHandle window, char16_t* buffer, int size) const override {
    const auto found = windows.find(window);
    if (found == windows.end() || size <= 0) {
      return 0;
    }
    const QString& title = found->second.title;
    const int copied = std::min(size - 1, static_cast<int>(title.size()));
    std::copy_n(reinterpret_cast<const char16_t*>(title.utf16()), copied, buffer);
    buffer[copied] = u'\0';
    return copied;
  }

  std::uint32_t window_process_id(WindowHandle window) const override {
    const auto found = windows.find(window);
    return found == windows.end() ? 0 : found->second.pid;
  }

  std::optional<QString> executable_name(std::uint32_t pid) const override {
    // Lookups that fail are counted too, so a test can tell whether a name was asked for at all.
    ++executable_calls;
    const auto found = executables.find(pid);
    if (found == executables.end()) {
      return std::nullopt;
    }
    return found->second;
  }

  std::intptr_t window_long(WindowHandle window, int index) const override {
    const auto found = windows.find(window);
    // Only index -16 reads the scripted style; other indexes give 0.
    return found == windows.end() || index != -16 ? 0 : found->second.style;
  }

  // Empty both for an unknown window and for a known one whose rectangle was not set.
  std::optional<ScreenRect> window_rect(WindowHandle window) const override {
    const auto found = windows.find(window);
    return found == windows.end() ? std::nullopt : found->second.rect;
  }

  std::uintptr_t monitor_from_window(WindowHandle, std::uint32_t flags) const override {
    // Kept so that a test can check which fallback flags the caller passed.
    last_monitor_flags = flags;
    return monitor_handle;
  }

  std::optional<MonitorInfo> monitor_info(std::uintptr_t monitor_value) const override {
    // Only the handle given out by `monitor_from_window` is recognised. Clearing `monitor` makes
    // the query fail even for that one.
    if (monitor_value != monitor_handle) {
      return std::nullopt;
    }
    return monitor;
  }

  std::optional<std::uint32_t> last_input_tick() const override {
    ++last_input_calls;
    return last_input;
  }
  std::uint32_t tick_count() const override { return tick; }

  // Puts a window in front.
  void show(WindowHandle handle, Window window) {
    // Replaces an earlier window with the same handle; the other windows stay known.
    windows[handle] = std::move(window);
    foreground = handle;
  }

  WindowHandle foreground = 0;
  std::map<WindowHandle, Window> windows;
  // Keyed by process id, not by window handle.
  std::map<std::uint32_t, QString> executables;
  int title_growth = 0;  // how many units the title grew after its length was asked
  std::uintptr_t monitor_handle = 0x51;
  // The work area is 40 units shorter than the monitor, so the two rectangles can be told apart.
  std::optional<MonitorInfo> monitor =
      MonitorInfo{.monitor = {0, 0, 1920, 1080}, .work = {0, 0, 1920, 1040}, .flags = 1};
  std::optional<std::uint32_t> last_input = 0;
  std::uint32_t tick = 0;

  // Mutable because the overrides that update these records are const.
  mutable int executable_calls = 0;
  mutable int last_input_calls = 0;
  mutable std::uint32_t last_monitor_flags = 0;
};

}  // namespace nuobobo::awareness::testing
