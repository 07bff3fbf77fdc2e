#pragma once

#include <array>
#include <string>

#include <QFont>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <functional>
#include <memory>

#include "animation/effects.h"
#include "animation/player.h"
#include "gui/bubble.h"

class QFontMetrics;
class QPaintDevice;
class QPainter;

namespace nuobobo::gui {

class SpriteCache;

// Paints the pet window: the speech bubble in the band at the top, then the
// ground shadow, the (cross-faded) sprite with its procedural pose and the
// pose's decoration. Between paints it keeps only ready-scaled images of the
// sprite frames and the shadow (SpriteCache).
class PetRenderer final {
 public:
  using Clock = std::function<double()>;

  // `bubble_height`: the band kept for the bubble; `margin`: the window's
  // inner margin. `clock` gives the monotonic time the bubble fades against;
  // it must be the clock the bubble's times were taken from.
  PetRenderer(int bubble_height, int margin, Clock clock = monotonic_seconds);

  void set_reduced_motion(bool enabled);
  bool reduced_motion() const { return reduced_motion_; }

  int bubble_height() const { return bubble_height_; }
  int margin() const { return margin_; }
  const QFont& bubble_font() const { return bubble_font_; }

  // Paints onto `target` (the pet window), sized by the target itself.
  void paint(QPaintDevice& target, const animation::PlayerSnapshot& snapshot,
             const Bubble& bubble) const;
  // The same onto an open painter whose logical area is `size`, at `now`.
  void paint(QPainter& painter, QSize size, const animation::PlayerSnapshot& snapshot,
             const Bubble& bubble, double now) const;

  // What a paint at `now` would show, rounded to what a user can see: the
  // frames and their blend, the pose to half a pixel, the shadow, the
  // decoration's step and the bubble's text and fade step. Two equal keys
  // paint the same picture, so the second paint can be skipped.
  struct RenderKey final {
    const void* current_frame = nullptr;
    const void* previous_frame = nullptr;
    bool mirrored = false;
    bool previous_mirrored = false;
    std::array<long, 9> pose{};  // blend, place, outline, rotation, shadow
    std::string decoration;
    long decoration_step = 0;
    QString bubble_text;
    bool bubble_inner = false;
    long bubble_fade = 0;
    QSize size;
    bool operator==(const RenderKey&) const = default;
  };
  RenderKey render_key(QSize size, const animation::PlayerSnapshot& snapshot, const Bubble& bubble,
                       double now) const;
  RenderKey render_key(const QPaintDevice& target, const animation::PlayerSnapshot& snapshot,
                       const Bubble& bubble) const;

  // The part of a window `size` large that a paint at `now` may ink: the
  // sprite layers, the shadow and the decoration with a pixel or more to
  // spare, and the whole window while a bubble shows. Repainting the
  // bounds of the last paint and of this one repaints every pixel that can
  // differ.
  QRect painted_bounds(QSize size, const animation::PlayerSnapshot& snapshot, const Bubble& bubble,
                       double now) const;

  // Draws `bubble` centred in a window `width` pixels wide.
  void draw_bubble(QPainter& painter, int width, const Bubble& bubble, double now) const;

  // Breaks `text` into at most two lines no wider than `limit`, by the rules
  // of break_bubble_lines (gui/bubble.h).
  static QStringList wrap(const QString& text, const QFontMetrics& metrics, int limit);

 private:
  QPointF floor_point(QSize size) const;
  QPointF anchor_point(const animation::RenderLayer& layer, QSize size) const;

  int bubble_height_;
  int margin_;
  QFont bubble_font_;
  bool reduced_motion_ = false;
  Clock clock_;
  std::shared_ptr<SpriteCache> sprites_;
};

}  // namespace nuobobo::gui
