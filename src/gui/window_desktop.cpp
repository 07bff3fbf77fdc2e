/*
 * Forwards the walking model's questions and moves to the real pet window and its screen source,
 * keeping no state of its own. Both are held by reference and must outlive this object. An area
 * query passes on an empty result when no screen is found.
 */
#include "gui/window_desktop.h"

#include <QWidget>

#include "gui/window_screens.h"

namespace nuobobo::gui {

WindowDesktop::WindowDesktop(QWidget& window, const ScreenSource& screens)
    : window_(window), screens_(screens) {}

QPoint WindowDesktop::window_position() const { return window_.pos(); }

int WindowDesktop::window_width() const { return window_.width(); }

int WindowDesktop::window_height() const { return window_.height(); }

void WindowDesktop::move_window(QPoint position) { window_.move(position); }

std::optional<pet::WorkArea> WindowDesktop::window_screen_area() const {
  return screens_.area_of(window_);
}

std::optional<pet::WorkArea> WindowDesktop::screen_area_at(QPoint global) const {
  return screens_.area_at(global);
}

std::optional<pet::WorkArea> WindowDesktop::primary_screen_area() const {
  return screens_.primary_area();
}

QPoint WindowDesktop::cursor_position() const { return screens_.cursor_position(); }

}  // namespace nuobobo::gui
