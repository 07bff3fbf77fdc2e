#pragma once

#include <optional>

#include <QPoint>

namespace nuobobo::pet {

// A screen's available area (work area, without task bars) in logical pixels.
// `right` and `bottom` are inclusive: right = left + width - 1.
struct WorkArea {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;

  bool operator==(const WorkArea&) const = default;
};

// An allowed range [lower, upper] for the pet window's left edge.
struct HorizontalBounds {
  double lower = 0.0;
  double upper = 0.0;

  bool operator==(const HorizontalBounds&) const = default;
};

// What the walking model needs from the pet window and the desktop around it.
// The pet window implements it over its real geometry and screens; tests use
// a plain fake. Positions are the window's top-left corner in global logical
// pixels.
class PetDesktop {
 public:
  virtual ~PetDesktop() = default;

  virtual QPoint window_position() const = 0;
  virtual int window_width() const = 0;
  virtual int window_height() const = 0;
  virtual void move_window(QPoint position) = 0;

  // Work areas of the screen holding the window, of the screen at a global
  // point and of the primary screen; absent when there is no such screen.
  virtual std::optional<WorkArea> window_screen_area() const = 0;
  virtual std::optional<WorkArea> screen_area_at(QPoint global) const = 0;
  virtual std::optional<WorkArea> primary_screen_area() const = 0;

  virtual QPoint cursor_position() const = 0;

 protected:
  PetDesktop() = default;
  PetDesktop(const PetDesktop&) = default;
  PetDesktop& operator=(const PetDesktop&) = default;
};

}  // namespace nuobobo::pet
