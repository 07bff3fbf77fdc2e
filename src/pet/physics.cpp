/*
 * Simulates a thrown window from launch until it comes to rest. Each sub-step applies gravity,
 * moves the window, reflects it off walls and ceiling, and then looks for a platform or the floor
 * beneath it. A hard enough contact bounces, up to the bounce limit; a softer one slides under
 * friction until the sideways speed is low enough to settle. Impact records build up over the
 * throw, and launch() clears them.
 */
#include "pet/physics.h"

#include <algorithm>
#include <cmath>

namespace nuobobo::pet {

PositionLimits PhysicsBounds::position_limits(double width, double height) const {
  return PositionLimits{
      .min_x = left,
      .max_x = std::max(left, right - std::max(0.0, width) + 1.0),
      .min_y = top,
      .max_y = std::max(top, bottom - std::max(0.0, height) + 1.0),
  };
}

ThrowPhysics::ThrowPhysics(ThrowTuning tuning) : tuning_(tuning) {}

double ThrowPhysics::speed() const {
  return std::hypot(velocity_x_, velocity_y_);
}

QPointF ThrowPhysics::_limited_velocity(double velocity_x, double velocity_y) const {
  const double length = std::hypot(velocity_x, velocity_y);
  if (length > 0.0 && length > tuning_.max_launch_speed) {
    // Scaling both parts by one factor keeps the direction: (3000, 4000) has length 5000 and
    // becomes (1110, 1480) at the default limit.
    const double scale = tuning_.max_launch_speed / length;
    return {velocity_x * scale, velocity_y * scale};
  }
  return {velocity_x, velocity_y};
}

void ThrowPhysics::launch(double x, double y, double velocity_x, double velocity_y) {
  const QPointF velocity = _limited_velocity(velocity_x, velocity_y);
  x_ = x;
  y_ = y;
  velocity_x_ = velocity.x();
  velocity_y_ = velocity.y();
  _bounce_count = 0;
  _has_impacted = false;
  _hard_landing = false;
  _largest_impact = 0.0;
  _landing_surface_id.reset();
  active_ = true;
}

void ThrowPhysics::cancel() {
  active_ = false;
  velocity_x_ = 0.0;
  velocity_y_ = 0.0;
}

QPointF ThrowPhysics::projected_center(double look_ahead, double width, double height) const {
  const double d = std::clamp(look_ahead, 0.0, MAX_FRAME_SECONDS);
  // Walls, platforms and the floor are ignored. At 0.1 s the default gravity adds 11.75 px of
  // fall.
  return {x_ + velocity_x_ * d + width / 2.0,
          y_ + velocity_y_ * d + 0.5 * tuning_.gravity * d * d + height / 2.0};
}

PhysicsStep ThrowPhysics::_result(bool first_impact, bool settled) const {
  return PhysicsStep{
      .x = x_,
      .y = y_,
      .velocity_x = velocity_x_,
      .velocity_y = velocity_y_,
      .first_impact = first_impact,
      .settled = settled,
      .hard_landing = _hard_landing,
      .impact_speed = _largest_impact,
      .landed_surface_id = _landing_surface_id,
  };
}

const PhysicsPlatform* ThrowPhysics::_crossed_platform(double previous_y, double y, double x,
                                                       double width, double height,
                                                       const PhysicsBounds& bounds) {
  const double previous_bottom = previous_y + height;
  const double bottom = y + height;
  if (bottom < previous_bottom) {
    return nullptr;  // moving up never lands
  }
  // Windows narrower than about 164 px need 22% of their width over the platform, wider ones 36
  // px. A sliding pet that loses this overlap falls again.
  const double needed_overlap =
      std::min(PLATFORM_MIN_OVERLAP, PLATFORM_MIN_OVERLAP_FRACTION * width);
  const PhysicsPlatform* best = nullptr;
  for (const PhysicsPlatform& platform : bounds.platforms) {
    // The tolerance lets a pet resting on the platform count as above it despite rounding in its
    // position.
    if (previous_bottom > platform.top + PLATFORM_TOLERANCE || bottom < platform.top) {
      continue;
    }
    const double overlap =
        std::max(0.0, std::min(x + width, platform.right) - std::max(x, platform.left));
    if (overlap < needed_overlap) {
      continue;
    }
    // A smaller top is higher on screen, so when several lines are crossed at once, the one met
    // first wins.
    if (best == nullptr || platform.top < best->top) {
      best = &platform;
    }
  }
  return best;
}

PhysicsStep ThrowPhysics::step(double elapsed, double width, double height,
                               const PhysicsBounds& bounds) {
  if (!active_) {
    return _result(false, false);
  }
  double remaining = std::clamp(elapsed, 0.0, MAX_FRAME_SECONDS);
  const PositionLimits limits = bounds.position_limits(width, height);
  bool first_impact = false;
  bool settled = false;

  // The threshold stops rounding leftovers in remaining from causing an extra, nearly empty
  // sub-step.
  while (remaining > MIN_REMAINING_SECONDS && active_) {
    const double h = std::min(remaining, SUB_STEP_SECONDS);
    remaining -= h;

    // Gravity acts on a resting pet too, pressing it about 0.16 px into its surface per full
    // sub-step, so contact is found again while it slides.
    velocity_y_ += tuning_.gravity * h;
    const double previous_y = y_;
    x_ += velocity_x_ * h;
    y_ += velocity_y_ * h;

    if (x_ < limits.min_x) {
      x_ = limits.min_x;
      // Only outward motion is reflected; a pet that starts outside but is already heading in
      // keeps its velocity.
      if (velocity_x_ < 0.0) {
        velocity_x_ = -velocity_x_ * tuning_.wall_restitution;
      }
    } else if (x_ > limits.max_x) {
      x_ = limits.max_x;
      if (velocity_x_ > 0.0) {
        velocity_x_ = -velocity_x_ * tuning_.wall_restitution;
      }
    }

    if (y_ < limits.min_y) {
      y_ = limits.min_y;
      if (velocity_y_ < 0.0) {
        velocity_y_ = -velocity_y_ * tuning_.ceiling_restitution;
      }
    }

    const PhysicsPlatform* platform = _crossed_platform(previous_y, y_, x_, width, height, bounds);
    if (platform == nullptr && y_ < limits.max_y) {
      continue;
    }

    // Contact with the floor or with the platform just crossed.
    y_ = platform != nullptr ? platform->top - height : limits.max_y;
    const double impact = std::max(0.0, velocity_y_);
    _largest_impact = std::max(_largest_impact, impact);
    if (impact >= tuning_.hard_impact_speed) {
      _hard_landing = true;
    }
    if (platform != nullptr) {
      _landing_surface_id = platform->surface_id;
    } else {
      // The record follows the latest contact, so falling from a platform to the floor clears it.
      _landing_surface_id.reset();
    }
    if (!_has_impacted) {
      _has_impacted = true;
      first_impact = true;
    }

    // An impact of 1000 px/s rebounds at 180, too slow for another bounce from the same height.
    // The skipped friction applies only to sliding contact.
    if (impact >= tuning_.bounce_impact_speed && _bounce_count < MAX_BOUNCES) {
      velocity_y_ = -impact * tuning_.floor_restitution;
      velocity_x_ *= BOUNCE_HORIZONTAL_KEEP;
      ++_bounce_count;
      continue;
    }

    velocity_y_ = 0.0;
    // Using h as the exponent makes friction independent of sub-step length: 4.5% of the speed is
    // left after one second, so 200 px/s settles in about half a second.
    velocity_x_ *= std::pow(GROUND_FRICTION_PER_SECOND, h);
    if (std::abs(velocity_x_) <= tuning_.settle_horizontal_speed) {
      velocity_x_ = 0.0;
      active_ = false;
      settled = true;
    }
  }
  return _result(first_impact, settled);
}

}  // namespace nuobobo::pet
