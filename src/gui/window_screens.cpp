/*
 * Answers questions about screens and pointer straight from Qt at each call and caches nothing, so
 * a changed screen layout shows up at the next query. The area queries share one helper that turns
 * a missing screen into an empty result.
 */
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
  // QRect's right and bottom are the last pixels inside: a 1920 wide area starting at 0 ends at
  // 1919.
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

std::vector<pet::WorkArea> QtScreenSource::all_areas() const {
  std::vector<pet::WorkArea> areas;
  const QScreen* primary = QGuiApplication::primaryScreen();
  // With no primary screen this adds nothing, and the list may end up empty.
  if (const std::optional<pet::WorkArea> area = work_area_of(primary)) {
    areas.push_back(*area);
  }
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen != primary) {
      areas.push_back(*work_area_of(screen));
    }
  }
  return areas;
}

QPoint QtScreenSource::cursor_position() const { return QCursor::pos(); }

bool QtScreenSource::left_button_held() const {
  return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
}

}  // namespace nuobobo::gui
