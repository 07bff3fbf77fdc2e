/*
 * Holds the parts of the desktop interface that need no operating system: an implementation that
 * gives fixed "nothing known" answers, and the steps by which a path buffer grows. Callers loop on
 * next_path_capacity from 0 until it returns 0 again.
 */
#include "platform/desktop_api.h"

namespace nuobobo::platform {
namespace {

class NeutralDesktopApi final : public DesktopApi {
 public:
  bool available() const override { return false; }
  WindowHandle foreground_window() const override { return 0; }
  int window_text_length(WindowHandle) const override { return 0; }
  int window_text(WindowHandle, char16_t*, int) const override { return 0; }
  std::uint32_t window_process_id(WindowHandle) const override { return 0; }
  std::optional<std::u16string> executable_name(std::uint32_t) const override { return std::nullopt; }
  std::intptr_t window_long(WindowHandle, int) const override { return 0; }
  std::optional<ScreenRect> window_rect(WindowHandle) const override { return std::nullopt; }
  std::uintptr_t monitor_from_window(WindowHandle, std::uint32_t) const override { return 0; }
  std::optional<MonitorInfo> monitor_info(std::uintptr_t) const override { return std::nullopt; }
  std::optional<std::uint32_t> last_input_tick() const override { return std::nullopt; }
  std::uint32_t tick_count() const override { return 0; }
  bool is_desktop_window(WindowHandle) const override { return false; }
  bool fullscreen_state(WindowHandle) const override { return false; }
};

}  // namespace

// The sequence is 260, 520, 1040, 2080, 4160, 8320, 16640, 32768, then 0.
std::uint32_t next_path_capacity(std::uint32_t capacity) {
  if (capacity >= LONGEST_PATH_CAPACITY) {
    return 0;
  }
  if (capacity < FIRST_PATH_CAPACITY) {
    return FIRST_PATH_CAPACITY;
  }
  // Comparing with half the limit first caps the last step and avoids overflow: 16640 is above
  // 16384, so it goes to 32768 instead of 33280.
  return capacity > LONGEST_PATH_CAPACITY / 2 ? LONGEST_PATH_CAPACITY : capacity * 2;
}

// Created on first use and shared, which is fine for a const object without state.
std::shared_ptr<const DesktopApi> neutral_desktop_api() {
  static const auto instance = std::make_shared<const NeutralDesktopApi>();
  return instance;
}

}  // namespace nuobobo::platform
