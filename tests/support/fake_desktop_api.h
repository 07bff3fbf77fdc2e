/*
 * Answers desktop queries from plain public fields, so a test can set up windows, processes, a
 * monitor and input times without a real desktop. A test fills the fields directly or through
 * show(), and the code under test reads them back through the const overrides. Window queries look
 * the handle up in one map, process names come from a second map keyed by pid, and an unknown key
 * gives an empty answer: zero, false or nullopt. Some queries also record that they were made, for
 * a test to check afterwards.
 */
#pragma once

#include <algorithm>
#include <map>
#include <optional>

#include <QString>

#include "platform/desktop_api.h"

namespace nuobobo::testing {

// A scripted desktop: one window in front with its title, process and
// geometry, a monitor, and the input ticks. Counts the calls that matter.
class FakeDesktopApi final : public platform::DesktopApi {
 public:
  struct Window {
    QString title;
    std::uint32_t pid = 0;
    std::intptr_t style = 0;
    // Left empty, it makes window_rect answer as it does for an unknown window.
    std::optional<platform::ScreenRect> rect;
    bool desktop = false;            // the desktop itself
    bool marked_fullscreen = false;  // the desktop's own full-screen mark
  };

  bool available() const override { return true; }
  platform::WindowHandle foreground_window() const override { return foreground; }

  int window_text_length(platform::WindowHandle window) const override {
    const auto found = windows.find(window);
    const int length = found == windows.end() ? 0 : static_cast<int>(found->second.title.size());
    // The title may change between the length and the text calls.
    return std::max(0, length - title_growth);
  }

  int window_text(platform::WindowHandle window, char16_t* buffer, int size) const override {
    const auto found = windows.find(window);
    if (found == windows.end() || size <= 0) {
      return 0;
    }
    const QString& title = found->second.title;
    // One unit of `size` is kept for the terminator: a buffer of 4 takes "abc" from "abcdef", gets
    // the null at index 3, and 3 is returned.
    const int copied = std::min(size - 1, static_cast<int>(title.size()));
    std::copy_n(reinterpret_cast<const char16_t*>(title.utf16()), copied, buffer);
    buffer[copied] = u'\0';
    return copied;
  }

  std::uint32_t window_process_id(platform::WindowHandle window) const override {
    const auto found = windows.find(window);
    return found == windows.end() ? 0 : found->second.pid;
  }

  std::optional<std::u16string> executable_name(std::uint32_t pid) const override {
    // Counted before the lookup, so failed queries count too.
    ++executable_calls;
    const auto found = executables.find(pid);
    if (found == executables.end()) {
      return std::nullopt;
    }
    return found->second.toStdU16String();
  }

  std::intptr_t window_long(platform::WindowHandle window, int index) const override {
    const auto found = windows.find(window);
    // Index -16 reads the stored style; any other index gives 0, just like an unknown window.
    return found == windows.end() || index != -16 ? 0 : found->second.style;
  }

  std::optional<platform::ScreenRect> window_rect(platform::WindowHandle window) const override {
    const auto found = windows.find(window);
    return found == windows.end() ? std::nullopt : found->second.rect;
  }

  std::uintptr_t monitor_from_window(platform::WindowHandle, std::uint32_t flags) const override {
    last_monitor_flags = flags;
    return monitor_handle;
  }

  std::optional<platform::MonitorInfo> monitor_info(std::uintptr_t monitor_value) const override {
    // Knows the single handle that monitor_from_window hands out. Setting `monitor` to nullopt
    // makes the query fail even for that handle.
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

  bool is_desktop_window(platform::WindowHandle window) const override {
    const auto found = windows.find(window);
    return found != windows.end() && found->second.desktop;
  }

  bool fullscreen_state(platform::WindowHandle window) const override {
    const auto found = windows.find(window);
    return found != windows.end() && found->second.marked_fullscreen;
  }

  // Puts a window in front.
  void show(platform::WindowHandle handle, Window window) {
    // Replaces the whole record of a handle shown before; other windows stay in the map behind it.
    windows[handle] = std::move(window);
    foreground = handle;
  }

  platform::WindowHandle foreground = 0;
  std::map<platform::WindowHandle, Window> windows;
  std::map<std::uint32_t, QString> executables;
  int title_growth = 0;  // how many units the title grew after its length was asked
  std::uintptr_t monitor_handle = 0x51;
  std::optional<platform::MonitorInfo> monitor =
      platform::MonitorInfo{.monitor = {0, 0, 1920, 1080}, .work = {0, 0, 1920, 1040}, .flags = 1};
  // Equal to `tick` by default, so no time has passed since the last input until a test changes
  // one of them.
  std::optional<std::uint32_t> last_input = 0;
  std::uint32_t tick = 0;

  // Mutable because the overrides that update these are const.
  mutable int executable_calls = 0;
  mutable int last_input_calls = 0;
  mutable std::uint32_t last_monitor_flags = 0;
};

}  // namespace nuobobo::testing
