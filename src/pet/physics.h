#pragma once

#include <optional>
#include <vector>

#include <QPointF>
#include <QString>

namespace nuobobo::pet {

// A horizontal surface that can catch a falling pet; the pet's bottom edge
// rests on `top`.
struct PhysicsPlatform {
  double left = 0.0;
  double right = 0.0;
  double top = 0.0;
  QString surface_id;

  bool operator==(const PhysicsPlatform&) const = default;
};

// The allowed range of the pet window's top-left corner.
struct PositionLimits {
  double min_x = 0.0;
  double max_x = 0.0;
  double min_y = 0.0;
  double max_y = 0.0;

  bool operator==(const PositionLimits&) const = default;
};

// The area a thrown pet may occupy, in global logical pixels. `right` and
// `bottom` are inclusive: a window at max x has its last column on `right`.
struct PhysicsBounds {
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;
  std::vector<PhysicsPlatform> platforms;

  PositionLimits position_limits(double width, double height) const;

  bool operator==(const PhysicsBounds&) const = default;
};

// What one step of a throw produced. The hard-landing flag, the impact speed
// and the landed surface describe the whole throw so far.
struct PhysicsStep {
  double x = 0.0;
  double y = 0.0;
  double velocity_x = 0.0;
  double velocity_y = 0.0;
  bool first_impact = false;
  bool settled = false;
  bool hard_landing = false;
  double impact_speed = 0.0;
  std::optional<QString> landed_surface_id;  // absent for the floor

  bool operator==(const PhysicsStep&) const = default;
};

// Construction parameters of the throw model; the window uses the defaults.
// Speeds in px/s, gravity in px/s², restitutions as factors.
struct ThrowTuning {
  double gravity = 2350.0;
  double max_launch_speed = 1850.0;
  double wall_restitution = 0.34;
  double ceiling_restitution = 0.24;
  double floor_restitution = 0.18;
  double hard_impact_speed = 980.0;
  double bounce_impact_speed = 360.0;
  double settle_horizontal_speed = 42.0;

  bool operator==(const ThrowTuning&) const = default;
};

// Gravity, wall and ceiling bounces and landings for a thrown pet window.
// Pure and deterministic: the caller supplies the bounds every step and moves
// the window to the returned position. Integrates in fixed 1/120 s sub-steps
// so bounces and platform crossings do not depend on the frame rate.
class ThrowPhysics final {
 public:
  static constexpr double MAX_FRAME_SECONDS = 0.1;
  static constexpr double SUB_STEP_SECONDS = 1.0 / 120.0;
  static constexpr double MIN_REMAINING_SECONDS = 1e-7;
  static constexpr int MAX_BOUNCES = 2;
  static constexpr double BOUNCE_HORIZONTAL_KEEP = 0.72;
  static constexpr double GROUND_FRICTION_PER_SECOND = 0.045;
  static constexpr double PLATFORM_TOLERANCE = 0.5;
  static constexpr double PLATFORM_MIN_OVERLAP = 36.0;
  static constexpr double PLATFORM_MIN_OVERLAP_FRACTION = 0.22;

  explicit ThrowPhysics(ThrowTuning tuning = {});

  // Starts a throw at (x, y) with the given velocity, limited to the maximum
  // launch speed, and forgets the results of the previous throw.
  void launch(double x, double y, double velocity_x, double velocity_y);
  // Stops the throw where it is. The throw's results stay readable via step().
  void cancel();

  // Where the window's centre will be after `look_ahead` seconds (clamped to
  // [0, 0.1]) of free flight.
  QPointF projected_center(double look_ahead, double width, double height) const;

  // Advances an active throw by `elapsed` seconds (clamped to [0, 0.1]). On an
  // inactive model it reports the current state with `settled` false.
  PhysicsStep step(double elapsed, double width, double height, const PhysicsBounds& bounds);

  bool active() const { return active_; }
  double x() const { return x_; }
  double y() const { return y_; }
  double velocity_x() const { return velocity_x_; }
  double velocity_y() const { return velocity_y_; }
  double speed() const;
  int bounce_count() const { return _bounce_count; }
  const ThrowTuning& tuning() const { return tuning_; }

 private:
  QPointF _limited_velocity(double velocity_x, double velocity_y) const;
  // The highest platform whose line the pet's bottom edge crossed from above
  // in the last sub-step, or null.
  static const PhysicsPlatform* _crossed_platform(double previous_y, double y, double x,
                                                  double width, double height,
                                                  const PhysicsBounds& bounds);
  PhysicsStep _result(bool first_impact, bool settled) const;

  ThrowTuning tuning_;
  bool active_ = false;
  double x_ = 0.0;
  double y_ = 0.0;
  double velocity_x_ = 0.0;
  double velocity_y_ = 0.0;
  int _bounce_count = 0;
  bool _has_impacted = false;
  bool _hard_landing = false;
  double _largest_impact = 0.0;
  std::optional<QString> _landing_surface_id;
};

}  // namespace nuobobo::pet
