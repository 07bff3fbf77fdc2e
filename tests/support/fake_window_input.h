#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/window_input.h"

namespace nuobobo::testing {

// Records the input regions it is given, answers whether it limits input
// and the button state as a test sets them (absent: not known, as on a
// desktop without the facility).
class FakeWindowInput final : public platform::WindowInput {
 public:
  struct Region {
    platform::WindowHandle window = 0;
    std::vector<platform::ScreenRect> rects;
  };

  bool can_click_through() const override { return false; }
  bool set_click_through(platform::WindowHandle, bool) override { return false; }
  bool set_input_region(platform::WindowHandle window, std::span<const platform::ScreenRect> rects) override {
    regions.push_back(Region{window, {rects.begin(), rects.end()}});
    return limits;
  }
  std::optional<bool> left_button_down() const override { return button_down; }

  // Whether the last region holds the point (window coordinates).
  bool covers(int x, int y) const {
    if (regions.empty()) {
      return false;
    }
    for (const platform::ScreenRect& r : regions.back().rects) {
      if (r.left <= x && x < r.right && r.top <= y && y < r.bottom) {
        return true;
      }
    }
    return false;
  }

  std::vector<Region> regions;
  std::optional<bool> button_down;
  bool limits = true;  // what set_input_region answers
};

}  // namespace nuobobo::testing
