#pragma once

#include <optional>

#include <QPoint>

#include "pet/desktop.h"

class QWidget;

namespace nuobobo::gui {

class ScreenSource;

// The walking model's view of the pet window: the window's own geometry and
// the screens around it, read through a ScreenSource.
class WindowDesktop final : public pet::PetDesktop {
 public:
  WindowDesktop(QWidget& window, const ScreenSource& screens);

  QPoint window_position() const override;
  int window_width() const override;
  int window_height() const override;
  void move_window(QPoint position) override;
  std::optional<pet::WorkArea> window_screen_area() const override;
  std::optional<pet::WorkArea> screen_area_at(QPoint global) const override;
  std::optional<pet::WorkArea> primary_screen_area() const override;
  QPoint cursor_position() const override;

 private:
  QWidget& window_;
  const ScreenSource& screens_;
};

}  // namespace nuobobo::gui
