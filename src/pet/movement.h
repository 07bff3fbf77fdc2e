#pragma once

#include <array>
#include <functional>
#include <optional>

#include <QPointF>
#include <QString>
#include <QStringView>

#include "pet/desktop.h"

namespace nuobobo::core {
class Rng;
}

namespace nuobobo::pet {

// The movement modes; anything else is treated as "wander".
inline constexpr std::array<QStringView, 3> MOVEMENT_MODES = {u"still", u"follow", u"wander"};

// Horizontal walking of the pet along whatever it stands on. "wander" walks
// only when asked for a short nearby walk, "follow" walks toward the pointer
// every frame, "still" never walks. The controller keeps the walking position
// as a real number and moves the window to the nearest whole pixel, so slow
// speeds are not rounded away; a window moved by anyone else starts the next
// step from its new whole-pixel position.
class MovementController final {
 public:
  static constexpr double DEFAULT_SPEED = 82.0;
  static constexpr double MIN_SPEED = 48.0;
  static constexpr double MAX_SPEED = 128.0;
  static constexpr double ARRIVAL_DISTANCE = 8.0;
  static constexpr double FOLLOW_NEAR_MARGIN = 100.0;
  static constexpr double MIN_WANDER_DISTANCE = 28.0;

  // Called with ("left", -1) or ("right", +1) after each walking step.
  using DirectionCallback = std::function<void(const QString& direction, int facing)>;

  // The speed is used as given; set_speed() clamps later changes. The random
  // source is borrowed and must outlive the controller.
  explicit MovementController(core::Rng& rng, const QString& mode = QStringLiteral("wander"),
                              double speed = DEFAULT_SPEED);

  const QString& mode() const { return mode_; }
  double speed() const { return speed_; }
  double current_speed() const { return current_speed_; }
  const std::optional<QPointF>& target() const { return target_; }
  double rest_until() const { return rest_until_; }
  const QString& direction() const { return direction_; }
  int facing() const { return facing_; }
  bool is_walking() const { return target_.has_value(); }

  void set_speed(double speed);
  void set_mode(const QString& mode);
  void cancel_target();
  // Stores the direction (and the facing sign when given: -1 for a negative
  // sign, +1 otherwise); true when the direction changed.
  bool set_direction(const QString& direction, std::optional<int> facing = std::nullopt);
  // Cancels the walk and refuses short wanders for 6 to 14 s after `now`.
  void rest_after_drag(double now);

  // Tries to start a walk of about `body_widths` pet bodies. Draws, in order:
  // one coin for the side (only without `away_from_cursor`; true means left),
  // then eight factors. True when a walk was started.
  bool request_short_wander(const PetDesktop& window, double body_widths, double now,
                            bool away_from_cursor = false,
                            std::optional<HorizontalBounds> bounds = std::nullopt);

  // Advances the walk by one frame; true exactly when the window was moved
  // toward a target in this frame (even by less than a pixel). In "follow"
  // mode, without bounds, the step also keeps the window inside the work
  // area of the screen its centre is then over.
  bool update(PetDesktop& window, double now, double elapsed, const DirectionCallback& on_direction,
              double energy = 0.78, std::optional<HorizontalBounds> bounds = std::nullopt);

 private:
  void _set_follow_target(const PetDesktop& window);
  // Where this frame's step starts: the real x of the last step while the
  // window still stands on the whole pixel that step moved it to.
  double _start_x(QPoint position) const;

  core::Rng& rng_;
  QString mode_;
  double speed_;
  double current_speed_ = 0.0;
  std::optional<QPointF> target_;
  double rest_until_ = 0.0;
  QString direction_ = QStringLiteral("down");
  int facing_ = 1;
  std::optional<double> _exact_x;  // real x of the last step
  QPoint _placed;                  // the whole-pixel position that step moved the window to
};

}  // namespace nuobobo::pet
