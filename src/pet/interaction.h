#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringView>

namespace nuobobo::pet {

// The food names, in the order the food panel shows them.
inline constexpr std::array<QStringView, 5> FOODS = {u"小鱼", u"虾", u"贝", u"海藻", u"点心"};

// What one release of the left button was.
struct InteractionOutcome {
  QString kind;                               // "click" or "drag"
  QString body_region = QStringLiteral("body");  // "face", "head", "tail" or "body"
  double velocity_x = 0.0;                    // px/s, drag only
  double velocity_y = 0.0;                    // px/s, positive downward, drag only
  double held_seconds = 0.0;

  bool operator==(const InteractionOutcome&) const = default;
};

// The sprite's box inside the pet window, in window coordinates.
struct BodyBox {
  double left = 0.0;
  double top = 0.0;
  double width = 0.0;
  double height = 0.0;

  bool operator==(const BodyBox&) const = default;
};

// Turns one left-button press on the pet into a click or a drag with a
// throwing velocity. Positions are global logical pixels; times are
// monotonic seconds passed in by the caller.
class InteractionController final {
 public:
  static constexpr int DRAG_DISTANCE = 6;          // Manhattan pixels, exclusive
  static constexpr std::size_t MAX_SAMPLES = 18;
  static constexpr double VELOCITY_WINDOW_SECONDS = 0.16;
  static constexpr double MIN_FLICK_SECONDS = 0.018;

  // Starts a press (a press in progress is simply replaced).
  void press(QPoint global_pos, double local_x, double local_y, const BodyBox& body, double now);
  // Records a pointer sample; true when the press is (now) a drag.
  bool move(QPoint global_pos, double now);
  // Ends the press; absent when no press was in progress.
  std::optional<InteractionOutcome> release(QPoint global_pos, double now);
  void cancel();

  static QString classify_region(double local_x, double local_y, const BodyBox& body);

  bool active() const { return _press_pos.has_value(); }
  bool dragging() const { return dragging_; }
  const QString& body_region() const { return _body_region; }
  double held_seconds(double now) const;

 private:
  struct Sample {
    double time;
    QPoint pos;
  };

  void _add_sample(double now, QPoint pos);
  QPointF _velocity() const;

  std::optional<QPoint> _press_pos;
  QString _body_region = QStringLiteral("body");
  double _pressed_at = 0.0;
  bool dragging_ = false;
  std::vector<Sample> _samples;
};

}  // namespace nuobobo::pet
