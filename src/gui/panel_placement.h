#pragma once

#include <optional>
#include <span>

#include <QPoint>
#include <QRect>
#include <QSize>

namespace nuobobo::gui {

// One screen as the control panel sees it: its whole geometry and its
// available area (without task bars), in logical pixels with Qt's integer
// rectangle conventions (right = left + width - 1).
struct PanelScreen {
  QRect geometry;
  QRect available;

  bool operator==(const PanelScreen&) const = default;
};

// The placement rules of the control panel, free of widgets. Screen lists
// hold the primary screen first, as QGuiApplication::screens() does.

// The available area of the screen holding the pet: the screen whose geometry
// contains the pet rectangle's centre, else the screen the pet rectangle
// overlaps most, else the primary screen; absent without screens.
std::optional<QRect> pet_screen_area(std::span<const PanelScreen> screens, const QRect& pet);

// The available area of the screen whose geometry contains `point`, else the
// primary screen's; absent without screens.
std::optional<QRect> point_screen_area(std::span<const PanelScreen> screens, QPoint point);

// Moves a top-left corner so that a panel of `size` lies inside `area`. A
// panel larger than the area keeps its top-left corner inside, so its header
// and close button stay reachable.
QPoint clamp_into(QPoint top_left, QSize size, const QRect& area);

// The top-left corner of a panel of `size` opened beside the pet rectangle:
// the first of right, left, above and below the pet that lies wholly inside
// the area; otherwise the one that covers least of the pet once clamped into
// the area (ties to the earlier). Without an area: the pet's top-right corner
// plus 14 right and 8 down.
QPoint place_beside_pet(const QRect& pet, QSize size, const std::optional<QRect>& area);

// The top-left corner of a panel of `size` opened at a screen point: 12 right
// and 12 down of it, clamped into the area when there is one.
QPoint place_at_point(QPoint point, QSize size, const std::optional<QRect>& area);

}  // namespace nuobobo::gui
