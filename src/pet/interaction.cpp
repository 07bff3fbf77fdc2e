/*
 * Turns a pointer press, its moves and its release into one outcome: a click or a drag, with the
 * body region that was pressed, the time held and, for a drag, the final velocity. The stored
 * press position marks a running gesture; without it, move() and release() do nothing. move()
 * collects timed samples and decides when a drag begins, and release() reads the result before
 * clearing the gesture. Callers pass in the time, so one gesture needs a single clock in seconds.
 */
#include "pet/interaction.h"

#include <algorithm>
#include <cstdlib>

#include <QPointF>

namespace nuobobo::pet {

namespace {

bool within(double value, double low, double high) {
  return low <= value && value <= high;
}

}  // namespace

// Scales the point to fractions of the body box and takes the first region that matches. With a
// box at (10, 20) of 100 by 200, the point (60, 80) gives x 0.5 and y 0.3, the face; (20, 140)
// gives 0.1 and 0.6, the tail. An empty box or a point outside it gives "body".
QString InteractionController::classify_region(double local_x, double local_y,
                                               const BodyBox& body) {
  if (body.width <= 0.0 || body.height <= 0.0) {
    return QStringLiteral("body");
  }
  const double x = (local_x - body.left) / body.width;
  const double y = (local_y - body.top) / body.height;
  if (!within(x, 0.0, 1.0) || !within(y, 0.0, 1.0)) {
    return QStringLiteral("body");
  }
  // The face lies inside the head's box, so it is tested first; the tail may
  // be on either side because the sprite can face either way.
  if (within(x, 0.27, 0.73) && within(y, 0.2, 0.43)) {
    return QStringLiteral("face");
  }
  if (within(x, 0.14, 0.86) && within(y, 0.02, 0.4)) {
    return QStringLiteral("head");
  }
  if ((x <= 0.24 || x >= 0.72) && within(y, 0.45, 0.88)) {
    return QStringLiteral("tail");
  }
  return QStringLiteral("body");
}

void InteractionController::press(QPoint global_pos, double local_x, double local_y,
                                  const BodyBox& body, double now) {
  _press_pos = global_pos;
  _body_region = classify_region(local_x, local_y, body);
  _pressed_at = now;
  dragging_ = false;
  _samples.clear();
  _samples.push_back({now, global_pos});
}

void InteractionController::_add_sample(double now, QPoint pos) {
  _samples.push_back({now, pos});
  if (_samples.size() > MAX_SAMPLES) {
    _samples.erase(_samples.begin(),
                   _samples.begin() + static_cast<std::ptrdiff_t>(_samples.size() - MAX_SAMPLES));
  }
}

bool InteractionController::move(QPoint global_pos, double now) {
  if (!_press_pos) {
    return false;
  }
  _add_sample(now, global_pos);
  if (!dragging_) {
    const QPoint delta = global_pos - *_press_pos;
    // The distance is the sum of both axes. Once passed, the gesture stays a drag even if the
    // pointer returns to where it started.
    if (std::abs(delta.x()) + std::abs(delta.y()) > DRAG_DISTANCE) {
      dragging_ = true;
    }
  }
  return dragging_;
}

// Gives pixels per second between the oldest sample inside the time window and the last one: 30
// pixels in 0.1 seconds make 300. A pointer that rested before release leaves only the last sample
// in the window, so the result is zero, as it is for too short a span.
QPointF InteractionController::_velocity() const {
  if (_samples.size() < 2) {
    return {};
  }
  const Sample& end = _samples.back();
  const double earliest = end.time - VELOCITY_WINDOW_SECONDS;
  const auto first_kept = std::find_if(_samples.begin(), _samples.end(),
                                       [earliest](const Sample& s) { return s.time >= earliest; });
  if (std::distance(first_kept, _samples.end()) < 2) {
    return {};
  }
  const Sample& start = *first_kept;
  const double duration = std::max(0.001, end.time - start.time);
  if (duration < MIN_FLICK_SECONDS) {
    return {};
  }
  return {(end.pos.x() - start.pos.x()) / duration, (end.pos.y() - start.pos.y()) / duration};
}

std::optional<InteractionOutcome> InteractionController::release(QPoint global_pos, double now) {
  if (!_press_pos) {
    return std::nullopt;
  }
  // The release sample joins the kept ones without pushing the oldest out:
  // the velocity is measured over all of them.
  _samples.push_back({now, global_pos});
  // These values are read before cancel(), which clears the drag flag, the press time and the
  // samples.
  const bool was_dragging = dragging_;
  const QString region = _body_region;
  const double held = std::max(0.0, now - _pressed_at);
  const QPointF velocity = _velocity();
  cancel();
  if (was_dragging) {
    return InteractionOutcome{QStringLiteral("drag"), region, velocity.x(), velocity.y(), held};
  }
  return InteractionOutcome{QStringLiteral("click"), region, 0.0, 0.0, held};
}

void InteractionController::cancel() {
  _press_pos.reset();
  _pressed_at = 0.0;
  dragging_ = false;
  _samples.clear();
}

double InteractionController::held_seconds(double now) const {
  return _press_pos ? std::max(0.0, now - _pressed_at) : 0.0;
}

}  // namespace nuobobo::pet
