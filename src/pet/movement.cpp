/*
 * Steers the pet window sideways, one frame at a time. A short wander request or the follow mode
 * sets a target x, and update() then eases the speed, steps toward the target, moves the window
 * and reports the side walked to. Position is kept twice, as a real number and as the whole pixel
 * last placed, so fractions of a pixel carry over between frames. Arrival and drags set a rest
 * time that blocks new wanders until it passes.
 */
#include "pet/movement.h"

#include <algorithm>
#include <cmath>

#include "core/rng.h"

namespace nuobobo::pet {

namespace {

// The match is exact and case-sensitive, so "Follow" becomes "wander". After this, mode_ holds one
// of the three known names and can be compared directly.
QString normalized_mode(const QString& mode) {
  for (QStringView known : MOVEMENT_MODES) {
    if (mode == known) {
      return mode;
    }
  }
  return QStringLiteral("wander");
}

// Clamp that tolerates an empty range (upper < lower) by answering `lower`.
double clamp_into(double value, double lower, double upper) {
  return std::max(lower, std::min(value, upper));
}

double distance_between(double ax, double ay, double bx, double by) {
  return std::hypot(ax - bx, ay - by);
}

// The y that keeps a window at (x, y) inside the work area of the screen its
// centre is over (else its own screen's, else the primary one's); y itself
// when there is no screen.
int y_on_screen(const PetDesktop& window, double x, int y) {
  const int width = window.window_width();
  const int height = window.window_height();
  // The centre uses the new x but the old y, so a window walking across a screen edge switches to
  // the next screen's limits once its middle has crossed.
  const QPoint centre(static_cast<int>(std::nearbyint(x + width / 2.0)), y + height / 2);
  std::optional<WorkArea> area = window.screen_area_at(centre);
  if (!area) {
    area = window.window_screen_area();
  }
  if (!area) {
    area = window.primary_screen_area();
  }
  if (!area) {
    return y;
  }
  // The bottom row is inclusive: with bottom 1079 and height 200 the largest y is 880. The outer
  // max makes the top edge win when the window is taller than the area.
  return std::max(area->top, std::min(y, area->bottom - height + 1));
}

}  // namespace

MovementController::MovementController(core::Rng& rng, const QString& mode, double speed)
    : rng_(rng), mode_(normalized_mode(mode)), speed_(speed) {}

void MovementController::set_speed(double speed) {
  speed_ = std::clamp(speed, MIN_SPEED, MAX_SPEED);
}

void MovementController::set_mode(const QString& mode) {
  mode_ = normalized_mode(mode);
  cancel_target();
}

// Dropping the real x as well makes the next walk start from the window's whole-pixel position.
void MovementController::cancel_target() {
  target_.reset();
  current_speed_ = 0.0;
  _exact_x.reset();
}

double MovementController::_start_x(QPoint position) const {
  // A mismatch with _placed means something else moved the window, so the stored fraction no
  // longer applies.
  return _exact_x && position == _placed ? *_exact_x : static_cast<double>(position.x());
}

bool MovementController::set_direction(const QString& direction, std::optional<int> facing) {
  const bool changed = direction != direction_;
  direction_ = direction;
  if (facing.has_value()) {
    facing_ = *facing < 0 ? -1 : 1;
  }
  return changed;
}

void MovementController::rest_after_drag(double now) {
  cancel_target();
  rest_until_ = now + rng_.uniform(6.0, 14.0);
}

bool MovementController::request_short_wander(const PetDesktop& window, double body_widths,
                                              double now, bool away_from_cursor,
                                              std::optional<HorizontalBounds> bounds) {
  // A running walk is never replaced, and resting applies to wander requests alone; follow mode
  // does not read rest_until_.
  if (mode_ != u"wander" || target_.has_value() || now < rest_until_) {
    return false;
  }
  std::optional<WorkArea> area = window.window_screen_area();
  if (!area) {
    area = window.primary_screen_area();
  }
  if (!area) {
    return false;
  }

  const QPoint position = window.window_position();
  const double x = position.x();
  const double y = position.y();
  const double width = window.window_width();
  const double height = window.window_height();

  double left = 0.0;
  double right = 0.0;
  if (bounds) {
    // Given bounds are cut to the screen and used without the 20 px margin. If the two ranges do
    // not meet, right collapses onto left.
    left = std::max(static_cast<double>(area->left), bounds->lower);
    right = std::min(area->right - width + 1.0, bounds->upper);
    right = std::max(left, right);
  } else {
    left = area->left + 20.0;
    right = std::max(left, area->right - width - 20.0);
  }

  // A 200 by 200 window gives min(164, 144) = 144 px per body, so a request for 1.0 bodies walks
  // roughly 118 to 144 px.
  const double body_width = std::max(80.0, std::min(0.82 * width, 0.72 * height));
  const double walk = body_width * std::clamp(body_widths, 0.55, 2.5);

  const QPoint cursor = window.cursor_position();
  const double center_x = x + width / 2.0;
  const double center_y = y + height / 2.0;
  int preferred = 1;
  if (away_from_cursor) {
    preferred = cursor.x() >= center_x ? -1 : 1;
  } else {
    preferred = rng_.coin() ? -1 : 1;
  }
  const double current_distance = distance_between(center_x, center_y, cursor.x(), cursor.y());

  std::optional<double> best_x;
  double best_score = 0.0;
  for (int i = 0; i < 8; ++i) {
    // Four tries go to the preferred side and four to the other. Near an edge the preferred tries
    // are clamped to almost no distance, so the other side can win.
    const int sign = i < 4 ? preferred : -preferred;
    const double offset = sign * walk * rng_.uniform(0.82, 1.0);
    const double candidate_x = clamp_into(x + offset, left, right);
    double score = std::abs(candidate_x - x);
    const double new_distance =
        distance_between(candidate_x + width / 2.0, center_y, cursor.x(), cursor.y());
    if (away_from_cursor) {
      // Gaining distance from the pointer weighs more than the length of the walk; ending closer
      // to it costs score.
      score += 1.8 * (new_distance - current_distance);
    } else if (new_distance < 140.0) {
      score -= 120.0;
    }
    // The strict comparison keeps the earlier candidate on a tie, which favours the preferred
    // side.
    if (!best_x || score > best_score) {
      best_x = candidate_x;
      best_score = score;
    }
  }

  if (std::abs(*best_x - x) < MIN_WANDER_DISTANCE) {
    return false;
  }
  target_ = QPointF(*best_x, y);
  return true;
}

void MovementController::_set_follow_target(const PetDesktop& window) {
  const QPoint cursor = window.cursor_position();
  std::optional<WorkArea> area = window.screen_area_at(cursor);
  if (!area) {
    area = window.window_screen_area();
  }
  if (!area) {
    area = window.primary_screen_area();
  }
  if (!area) {
    return;
  }
  const QPoint position = window.window_position();
  const int width = window.window_width();
  const int height = window.window_height();
  const double margin = FOLLOW_NEAR_MARGIN;
  const bool near = position.x() - margin <= cursor.x() &&
                    cursor.x() <= position.x() + width + margin &&
                    position.y() - margin <= cursor.y() &&
                    cursor.y() <= position.y() + height + margin;
  // The speed is left alone here, so update() lets it fade instead of dropping it to zero at once.
  if (near) {
    target_.reset();
    return;
  }
  const double target_x =
      clamp_into(cursor.x() - width / 2.0, area->left, area->right - width + 1.0);
  target_ = QPointF(target_x, position.y());
}

bool MovementController::update(PetDesktop& window, double now, double elapsed,
                                const DirectionCallback& on_direction, double energy,
                                std::optional<HorizontalBounds> bounds) {
  if (mode_ == u"follow") {
    _set_follow_target(window);
  } else if (mode_ == u"still") {
    cancel_target();
    return false;
  }

  if (!target_) {
    // Braking takes a quarter of a second from full speed: 82 px/s loses 328 px/s each second.
    current_speed_ = std::max(0.0, current_speed_ - speed_ * elapsed * 4.0);
    return false;
  }

  const QPoint position = window.window_position();
  if (bounds) {
    // Bounds can change between frames, so the target is clamped again on each one.
    target_ = QPointF(clamp_into(target_->x(), bounds->lower, bounds->upper), position.y());
  }

  const double x = _start_x(position);
  const double dx = target_->x() - x;
  const double distance = std::abs(dx);
  if (distance < ARRIVAL_DISTANCE) {
    cancel_target();
    rest_until_ = now + rng_.uniform(3.0, 7.0);
    return false;
  }

  // Energy scales the speed from 0.62 at empty to 1.10 at full; the default 0.78 gives about 0.99.
  const double effective_speed = speed_ * (0.62 + 0.48 * std::clamp(energy, 0.0, 1.0));
  // At 60 frames per second a quarter of the speed gap closes each frame. The cap of 1.0 prevents
  // overshoot on frames longer than 1/15 s.
  current_speed_ += (effective_speed - current_speed_) * std::min(1.0, elapsed * 15.0);

  // A speed or frame time below zero (the speed comes unclamped from the
  // settings) stands still rather than walking away without bound.
  const double travel = current_speed_ * elapsed;
  const double step = travel > 0.0 ? std::min(distance, travel) : 0.0;
  double new_x = dx < 0.0 ? x - step : x + step;
  if (bounds) {
    new_x = clamp_into(new_x, bounds->lower, bounds->upper);
  }
  int new_y = position.y();
  if (mode_ == u"follow" && !bounds) {
    new_y = y_on_screen(window, new_x, new_y);
  }
  // At 0.3 px per frame, x goes 100, 100.3, 100.6 and the window moves to 101 on the second step.
  // Stepping from the rounded value would stay at 100.
  const QPoint placed(static_cast<int>(std::nearbyint(new_x)), new_y);
  window.move_window(placed);
  _exact_x = new_x;
  _placed = placed;

  if (on_direction) {
    if (dx < 0.0) {
      on_direction(QStringLiteral("left"), -1);
    } else {
      on_direction(QStringLiteral("right"), 1);
    }
  }
  return true;
}

}  // namespace nuobobo::pet
