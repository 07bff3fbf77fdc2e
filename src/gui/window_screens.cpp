#include "gui/window_screens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace nuobobo::gui {

namespace {

std::optional<pet::WorkArea> work_area_of(const QScreen* screen) {
  if (screen == nullptr) {
    return std::nullopt;
  }
  const QRect area = screen->availableGeometry();
  return pet::WorkArea{area.left(), area.top(), area.right(), area.bottom()};
}

}  // namespace

std::optional<pet::WorkArea> QtScreenSource::area_at(QPoint global) const {
  return work_area_of(QGuiApplication::screenAt(global));
}

std::optional<pet::WorkArea> QtScreenSource::area_of(const QWidget& window) const {
  return work_area_of(window.screen());
}

std::optional<pet::WorkArea> QtScreenSource::primary_area() const {
  return work_area_of(QGuiApplication::primaryScreen());
}

QPoint QtScreenSource::cursor_position() const { return QCursor::pos(); }

}  // namespace nuobobo::gui
