#pragma once

#include <optional>
#include <vector>

#include <QPoint>

#include "pet/desktop.h"

class QWidget;

namespace nuobobo::gui {

// The screens around the pet window and the pointer, as the window reads
// them. The pet window asks only this; tests hand it a fake desktop.
class ScreenSource {
 public:
  virtual ~ScreenSource() = default;

  // The work area of the screen whose geometry holds `global`.
  virtual std::optional<pet::WorkArea> area_at(QPoint global) const = 0;
  // The work area of the screen `window` is on.
  virtual std::optional<pet::WorkArea> area_of(const QWidget& window) const = 0;
  virtual std::optional<pet::WorkArea> primary_area() const = 0;
  // The work areas of every screen, the primary one first.
  virtual std::vector<pet::WorkArea> all_areas() const = 0;
  virtual QPoint cursor_position() const = 0;
  // Whether the left button is down as far as the program can tell; a press
  // of the pet that outlives it lost its release.
  virtual bool left_button_held() const = 0;

 protected:
  ScreenSource() = default;
  ScreenSource(const ScreenSource&) = default;
  ScreenSource& operator=(const ScreenSource&) = default;
};

// Qt's screen list (available geometry, without task bars), QCursor and the
// button state of the application's latest pointer event.
class QtScreenSource final : public ScreenSource {
 public:
  std::optional<pet::WorkArea> area_at(QPoint global) const override;
  std::optional<pet::WorkArea> area_of(const QWidget& window) const override;
  std::optional<pet::WorkArea> primary_area() const override;
  std::vector<pet::WorkArea> all_areas() const override;
  QPoint cursor_position() const override;
  bool left_button_held() const override;
};

}  // namespace nuobobo::gui
