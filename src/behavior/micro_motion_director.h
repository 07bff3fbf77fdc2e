#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QStringView>

#include "animation/action.h"
#include "behavior/activity_director.h"
#include "core/rng.h"
#include "pet/state.h"

namespace nuobobo::behavior {

// Schedules the idle pet's tiny gestures (a blink or a glance) on its own
// clock. The window asks every frame; the answer is BLINK, GLANCE or nothing.
class MicroMotionDirector final {
 public:
  static constexpr ValueRange FIRST_DELAY_RANGE{2.0, 5.0};
  static constexpr double REDUCED_MOTION_FACTOR = 1.7;

  // Without an Rng the director makes its own.
  explicit MicroMotionDirector(core::Rng* rng = nullptr, QStringView activity_level = u"balanced");

  QString activity_level() const { return activity_level_; }
  // Stores the normalised level; with a time, defers the next gesture from
  // then by at least 2.5 s.
  void set_activity_level(QStringView value, std::optional<double> now = std::nullopt);

  // The next gesture comes at now + max(minimum, a draw from the level's pause).
  void defer(double now, double minimum_seconds = 1.5);

  std::optional<animation::PetAction> update(double now, const pet::PetState& state, bool can_start,
                                             bool reduced_motion);

  std::optional<double> next_gesture_at() const { return next_gesture_at_; }

  // The pause between gestures for a normalised level.
  static ValueRange delay_range(QStringView activity_level);

 private:
  std::unique_ptr<core::Rng> own_rng_;
  core::Rng* rng_;
  QString activity_level_;
  ValueRange delay_range_;
  std::optional<double> next_gesture_at_;
};

}  // namespace nuobobo::behavior
