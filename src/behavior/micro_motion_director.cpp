/*
 * Decides when the pet blinks or glances. The first update() only sets a due time unless defer()
 * has already set one; later calls wait for it, choose a gesture by the pet's state and draw the
 * next pause from the activity level's range.
 */
#include "behavior/micro_motion_director.h"

#include <algorithm>

namespace nuobobo::behavior {

ValueRange MicroMotionDirector::delay_range(QStringView activity_level) {
  if (activity_level == u"calm") {
    return {10.0, 19.0};
  }
  if (activity_level == u"lively") {
    return {4.0, 10.0};
  }
  return {6.0, 14.0};
}

// The members initialise in declaration order: rng_ needs own_rng_, and delay_range_ needs the
// normalised level.
MicroMotionDirector::MicroMotionDirector(core::Rng* rng, QStringView activity_level)
    : own_rng_(rng ? nullptr : std::make_unique<core::Rng>()),
      rng_(rng ? rng : own_rng_.get()),
      activity_level_(normalized_activity_level(activity_level)),
      delay_range_(delay_range(activity_level_)) {}

void MicroMotionDirector::set_activity_level(QStringView value, std::optional<double> now) {
  activity_level_ = normalized_activity_level(value);
  delay_range_ = delay_range(activity_level_);
  if (now) {
    defer(*now, 2.5);
  }
}

void MicroMotionDirector::defer(double now, double minimum_seconds) {
  const double pause = rng_->uniform(delay_range_.first, delay_range_.second);
  next_gesture_at_ = now + std::max(minimum_seconds, pause);
}

std::optional<animation::PetAction> MicroMotionDirector::update(double now, const pet::PetState& state,
                                                                bool can_start, bool reduced_motion) {
  if (!next_gesture_at_) {
    next_gesture_at_ = now + rng_->uniform(FIRST_DELAY_RANGE.first, FIRST_DELAY_RANGE.second);
    return std::nullopt;
  }
  // A blocked call leaves the due time alone, so an overdue gesture plays on the first call that
  // allows it.
  if (!can_start || now < *next_gesture_at_) {
    return std::nullopt;
  }
  // The weight is the chance of a glance: boredom 0.5 and affinity 0.5 give 0.2 + 0.17 + 0.04 =
  // 0.41, and energy below 0.32 cuts that to about 0.17.
  double glance_weight = 0.2 + 0.34 * state.boredom + 0.08 * state.affinity;
  if (state.energy < 0.32) {
    glance_weight *= 0.42;
  }
  if (state.annoyance > 0.32) {
    glance_weight *= 1.18;
  }
  if (reduced_motion) {
    glance_weight = 0.0;
  }
  const auto gesture = rng_->random() < glance_weight ? animation::PetAction::GLANCE : animation::PetAction::BLINK;
  const double pause = rng_->uniform(delay_range_.first, delay_range_.second);
  // With reduced motion a drawn pause of 10 s becomes 17 s.
  next_gesture_at_ = now + pause * (reduced_motion ? REDUCED_MOTION_FACTOR : 1.0);
  return gesture;
}

}  // namespace nuobobo::behavior
