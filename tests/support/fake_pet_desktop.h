/*
 * Stands in for the pet's screen surroundings and for the reader of other windows' rectangles,
 * both backed by public fields that a test sets. Moves made by the code under test feed back into
 * the position it reads next, and are also logged in order. The two fakes share no state, so a
 * test that uses both has to keep their geometry consistent itself.
 */
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "pet/desktop.h"
#include "platform/window_rect_reader.h"

namespace nuobobo::testing {

// One screen, a pet window and a pointer, all plain values.
class FakePetDesktop final : public pet::PetDesktop {
 public:
  QPoint window_position() const override { return position; }
  int window_width() const override { return width; }
  int window_height() const override { return height; }
  // Takes the point as given, without clamping to a work area; repeated points are logged again.
  void move_window(QPoint p) override {
    position = p;
    moves.push_back(p);
  }
  std::optional<pet::WorkArea> window_screen_area() const override { return window_area; }
  // Ignores the point, so even the far-off default cursor gets `area_at_point`.
  std::optional<pet::WorkArea> screen_area_at(QPoint /*global*/) const override { return area_at_point; }
  std::optional<pet::WorkArea> primary_screen_area() const override { return primary_area; }
  QPoint cursor_position() const override { return cursor; }

  // With the default height the bottom row is 800 + 270 - 1 = 1069, 30 below the work area's last
  // row, 1039.
  QPoint position{500, 800};
  int width = 200;
  int height = 270;
  std::optional<pet::WorkArea> window_area = pet::WorkArea{0, 0, 1919, 1039};
  std::optional<pet::WorkArea> area_at_point = pet::WorkArea{0, 0, 1919, 1039};
  std::optional<pet::WorkArea> primary_area = pet::WorkArea{0, 0, 1919, 1039};
  QPoint cursor{-5000, -5000};  // far away unless a test says otherwise
  std::vector<QPoint> moves;
};

// Window rectangles by handle, with a count of the readings.
class FakeRectReader final : public platform::WindowRectReader {
 public:
  std::optional<platform::ScreenRect> read(platform::WindowHandle handle) override {
    // Unknown handles count as readings too; foreground_handle() does not.
    ++reads;
    const auto it = windows.find(handle);
    if (it == windows.end()) {
      return std::nullopt;
    }
    return it->second;
  }
  platform::WindowHandle foreground_handle() override { return foreground; }

  std::map<platform::WindowHandle, platform::ScreenRect> windows;
  platform::WindowHandle foreground = 0;
  int reads = 0;
};

}  // namespace nuobobo::testing
