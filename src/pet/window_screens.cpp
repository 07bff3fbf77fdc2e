/*
 * Reports available screen areas and the cursor position straight from Qt, caching nothing; the
 * lookups differ only in how they find a screen, and one helper turns a null screen into an empty
 * result.
 */
#include "pet/window_screens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace nuobobo::pet {

namespace {

std::optional<WorkArea> work_area_of(const QScreen* screen) {
  if (screen == nullptr) {
    return std::nullopt;
  }
  const QRect area = screen->availableGeometry();
  // QRect's right() is left + width - 1, so a 1920-wide area starting at 0 ends at 1919: the far
  // edges are inclusive.
  return WorkArea{area.left(), area.top(), area.right(), area.bottom()};
}

}  // namespace

std::optional<WorkArea> QtScreenSource::area_at(QPoint global) const {
  return work_area_of(QGuiApplication::screenAt(global));
}

std::optional<WorkArea> QtScreenSource::area_of(const QWidget& window) const {
  return work_area_of(window.screen());
}

std::optional<WorkArea> QtScreenSource::primary_area() const {
  return work_area_of(QGuiApplication::primaryScreen());
}

QPoint QtScreenSource::cursor_position() const { return QCursor::pos(); }

}  // namespace nuobobo::pet
