/*
 * Computes where a panel opens, using only rectangles and no widgets. A caller first picks a
 * screen's available area by pet or by point, then passes it to the matching placement function,
 * which keeps the panel inside through clamp_into. An absent area, the result of an empty screen
 * list, passes through and gives an unclamped fixed offset.
 */
#include "gui/panel_placement.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace nuobobo::gui {

namespace {

constexpr int GAP = 14;
constexpr int MAX_TOP_INSET = 24;
constexpr int POINT_OFFSET = 12;
constexpr QPoint NO_SCREEN_OFFSET{14, 8};

// Counts in 64 bits, since the product of two int sides can overflow an int. Rectangles that do
// not meet give 0.
std::int64_t overlap_area(const QRect& a, const QRect& b) {
  const QRect common = a.intersected(b);
  if (common.isEmpty()) {
    return 0;
  }
  return static_cast<std::int64_t>(common.width()) * common.height();
}

}  // namespace

std::optional<QRect> pet_screen_area(std::span<const PanelScreen> screens, const QRect& pet) {
  if (screens.empty()) {
    return std::nullopt;
  }
  const QPoint centre = pet.center();
  // Tests the whole geometry, not the available area, so a pet over a task bar still finds its
  // screen.
  for (const PanelScreen& screen : screens) {
    if (screen.geometry.contains(centre)) {
      return screen.available;
    }
  }
  // Starting from the first screen with an overlap of 0 makes the primary screen the result when
  // the pet touches none.
  const PanelScreen* most = &screens.front();
  std::int64_t most_overlap = 0;
  for (const PanelScreen& screen : screens) {
    const std::int64_t overlap = overlap_area(screen.geometry, pet);
    if (overlap > most_overlap) {
      most = &screen;
      most_overlap = overlap;
    }
  }
  return most->available;
}

std::optional<QRect> point_screen_area(std::span<const PanelScreen> screens, QPoint point) {
  if (screens.empty()) {
    return std::nullopt;
  }
  for (const PanelScreen& screen : screens) {
    if (screen.geometry.contains(point)) {
      return screen.available;
    }
  }
  return screens.front().available;
}

QPoint clamp_into(QPoint top_left, QSize size, const QRect& area) {
  // The + 1 follows from right = left + width - 1: in an area from 0 to 1919 a panel 300 wide can
  // start at 1620 at most. The outer max comes last so that the left edge wins when the panel is
  // wider than the area.
  const int x = std::max(area.left(), std::min(top_left.x(), area.right() - size.width() + 1));
  const int y = std::max(area.top(), std::min(top_left.y(), area.bottom() - size.height() + 1));
  return {x, y};
}

QPoint place_beside_pet(const QRect& pet, QSize size, const std::optional<QRect>& area) {
  if (!area) {
    return pet.topRight() + NO_SCREEN_OFFSET;
  }
  // Lowers the panel by up to 24 px, but not past the pet's bottom: a pet 200 high gives an inset
  // of 10 for a panel 190 high, 24 for one 100 high and 0 for a taller one.
  const int aligned_top =
      pet.top() + std::max(0, std::min(MAX_TOP_INSET, pet.height() - size.height()));
  const int centred_left = pet.center().x() - size.width() / 2;
  const std::array<QPoint, 4> candidates{
      QPoint(pet.right() + GAP, aligned_top),                    // right of the pet
      QPoint(pet.left() - size.width() - GAP, aligned_top),      // left of the pet
      QPoint(centred_left, pet.top() - size.height() - GAP),     // above the pet
      QPoint(centred_left, pet.bottom() + GAP),                  // below the pet
  };
  for (const QPoint& candidate : candidates) {
    if (area->contains(QRect(candidate, size))) {
      return candidate;
    }
  }
  // No side fits whole, so each candidate is clamped, which may push it over the pet, and the
  // overlaps are compared.
  QPoint best = clamp_into(candidates.front(), size, *area);
  std::int64_t best_overlap = overlap_area(QRect(best, size), pet);
  for (const QPoint& candidate : std::span(candidates).subspan(1)) {
    const QPoint clamped = clamp_into(candidate, size, *area);
    const std::int64_t overlap = overlap_area(QRect(clamped, size), pet);
    // The strict comparison keeps the earlier side on a tie, so the order of the candidates is
    // their preference.
    if (overlap < best_overlap) {
      best = clamped;
      best_overlap = overlap;
    }
  }
  return best;
}

QPoint place_at_point(QPoint point, QSize size, const std::optional<QRect>& area) {
  const QPoint top_left = point + QPoint(POINT_OFFSET, POINT_OFFSET);
  if (!area) {
    return top_left;
  }
  return clamp_into(top_left, size, *area);
}

}  // namespace nuobobo::gui
