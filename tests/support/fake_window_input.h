#pragma once

#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/window_input.h"

namespace nuobobo::testing {

// Pointer input as a desktop would answer it. Records the input regions it
// is given, answers whether it limits input and the button state as a test
// sets them (absent: not known, as on a desktop without the facility), and
// switches click-through where a test lets it: refused with a sentence when
// told to, every switch written down.
class FakeWindowInput final : public platform::WindowInput {
 public:
  struct Region {
    platform::WindowHandle window = 0;
    std::vector<platform::ScreenRect> rects;
  };

  bool can_click_through() const override { return click_through_available; }
  bool set_click_through(platform::WindowHandle window, bool on) override {
    if (!click_through_available) {
      return false;
    }
    if (refusal) {
      throw std::runtime_error(*refusal);
    }
    calls.emplace_back(window, on);
    through[window] = on;
    return true;
  }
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

  bool click_through_available = true;
  std::optional<std::string> refusal;  // what() of a refused switch
  std::vector<std::pair<platform::WindowHandle, bool>> calls;
  std::map<platform::WindowHandle, bool> through;
};

}  // namespace nuobobo::testing
