#pragma once

#include <optional>
#include <vector>

#include <QRect>
#include <QWidget>

#include "gui/window_screens.h"

namespace nuobobo::testing {

// Screens as plain rectangles, the first one primary, and a pointer that
// stays where the test puts it.
class FakeScreens final : public gui::ScreenSource {
 public:
  struct Screen {
    QRect geometry;
    pet::WorkArea area;
  };

  std::optional<pet::WorkArea> area_at(QPoint global) const override {
    for (const Screen& screen : screens) {
      if (screen.geometry.contains(global)) {
        return screen.area;
      }
    }
    return std::nullopt;
  }
  // Like Qt: the screen holding most of the window, here its centre, else
  // the primary one.
  std::optional<pet::WorkArea> area_of(const QWidget& window) const override {
    if (const auto area = area_at(window.frameGeometry().center())) {
      return area;
    }
    return primary_area();
  }
  std::optional<pet::WorkArea> primary_area() const override {
    return screens.empty() ? std::nullopt : std::optional<pet::WorkArea>(screens.front().area);
  }
  std::vector<pet::WorkArea> all_areas() const override {
    std::vector<pet::WorkArea> areas;
    for (const Screen& screen : screens) {
      areas.push_back(screen.area);
    }
    return areas;
  }
  QPoint cursor_position() const override { return cursor; }
  bool left_button_held() const override { return left_button; }

  // A 1920x1080 screen with a 40 px task bar at the bottom.
  std::vector<Screen> screens{{QRect(0, 0, 1920, 1080), pet::WorkArea{0, 0, 1919, 1039}}};
  QPoint cursor{-5000, -5000};
  bool left_button = true;  // only asked while a press of the pet is in progress
};

}  // namespace nuobobo::testing
