#pragma once

#include <deque>
#include <map>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "core/rng.h"
#include "pet/desktop.h"
#include "pet/window_rect_reader.h"

namespace nuobobo::pet::testing {

// A random source that hands out a scripted sequence and counts the draws.
class ScriptedRng final : public core::Rng {
 public:
  explicit ScriptedRng(std::deque<double> values = {}, double fallback = 0.5)
      : Rng(1), values_(std::move(values)), fallback_(fallback) {}

  double random() override {
    ++draws;
    if (values_.empty()) {
      return fallback_;
    }
    const double v = values_.front();
    values_.pop_front();
    return v;
  }

  int draws = 0;

 private:
  std::deque<double> values_;
  double fallback_;
};

// One screen, a pet window and a pointer, all plain values.
class FakeDesktop final : public PetDesktop {
 public:
  QPoint window_position() const override { return position; }
  int window_width() const override { return width; }
  int window_height() const override { return height; }
  void move_window(QPoint p) override {
    position = p;
    moves.push_back(p);
  }
  std::optional<WorkArea> window_screen_area() const override { return window_area; }
  std::optional<WorkArea> screen_area_at(QPoint /*global*/) const override { return area_at_point; }
  std::optional<WorkArea> primary_screen_area() const override { return primary_area; }
  QPoint cursor_position() const override { return cursor; }

  QPoint position{500, 800};
  int width = 200;
  int height = 270;
  std::optional<WorkArea> window_area = WorkArea{0, 0, 1919, 1039};
  std::optional<WorkArea> area_at_point = WorkArea{0, 0, 1919, 1039};
  std::optional<WorkArea> primary_area = WorkArea{0, 0, 1919, 1039};
  QPoint cursor{-5000, -5000};  // far away unless a test says otherwise
  std::vector<QPoint> moves;
};

// Window rectangles by handle, with a count of the readings.
class FakeRectReader final : public WindowRectReader {
 public:
  std::optional<WindowRect> read(WindowHandle handle) override {
    ++reads;
    const auto it = windows.find(handle);
    if (it == windows.end()) {
      return std::nullopt;
    }
    return it->second;
  }
  WindowHandle foreground_handle() override { return foreground; }

  std::map<WindowHandle, WindowRect> windows;
  WindowHandle foreground = 0;
  int reads = 0;
};

}  // namespace nuobobo::pet::testing
