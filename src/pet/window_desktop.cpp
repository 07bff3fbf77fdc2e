// The pet window as the walking model sees it: its own geometry and the
// screens around it.

#include <QWidget>

#include "pet/window.h"
#include "pet/window_screens.h"

namespace nuobobo::pet {

QPoint PetWindow::window_position() const { return pos(); }

int PetWindow::window_width() const { return width(); }

int PetWindow::window_height() const { return height(); }

void PetWindow::move_window(QPoint position) { move(position); }

std::optional<WorkArea> PetWindow::window_screen_area() const { return screens_->area_of(*this); }

std::optional<WorkArea> PetWindow::screen_area_at(QPoint global) const { return screens_->area_at(global); }

std::optional<WorkArea> PetWindow::primary_screen_area() const { return screens_->primary_area(); }

QPoint PetWindow::cursor_position() const { return screens_->cursor_position(); }

}  // namespace nuobobo::pet
