#include "gui/renderer.h"

#include "gui/sprite_cache.h"

#include <QColor>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QTransform>
#include <QSizeF>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace nuobobo::gui {

namespace {

using animation::EffectPose;
using animation::PlayerSnapshot;
using animation::RenderLayer;

constexpr double FLOOR_LIFT = 7.0;
// The shadow's size as a share of the frame's, and the alpha of its two layers
// per unit of the pose's shadow opacity: at the default 0.22 a faint halo of
// 10 and a core of 66. Wide enough to show past the body's rounded bottom and
// dark enough to read on a light desktop.
constexpr double SHADOW_WIDTH = 0.62;
constexpr double SHADOW_HEIGHT = 0.055;
constexpr double SHADOW_HALO_ALPHA = 46.0;
constexpr double SHADOW_CORE_ALPHA = 300.0;

QPen solid_pen(const QColor& color, double width) {
  QPen pen(color, width, Qt::SolidLine, Qt::RoundCap);
  return pen;
}

int alpha_of(double opacity, double factor) {
  return std::clamp(static_cast<int>(opacity * factor), 0, 255);
}

QSizeF frame_size(const RenderLayer& layer) {
  if (!layer.frame) {
    return {0.0, 0.0};
  }
  return QSizeF(layer.frame->size);
}

// Slow motion is posed on a grid of the clip's time: a breath or a slow sway
// then moves every edge of the outline at once, a pixel or less a step,
// rather than each edge at its own half-pixel crossing (for a breath, three
// times the paints for the same look). Motion that moves any part of the
// picture a pixel or more within a step is posed at its exact time.
constexpr double POSE_STEP_SECONDS = 0.08;

double pose_time(const PlayerSnapshot& snapshot) {
  const double t = snapshot.elapsed_seconds;
  if (!std::isfinite(t) || !snapshot.current) {
    return t;
  }
  const QSizeF frame = frame_size(*snapshot.current);
  const double radius = std::max(frame.width(), frame.height()) / 2.0;
  const double start = std::floor(t / POSE_STEP_SECONDS) * POSE_STEP_SECONDS;
  const EffectPose first = animation::pose_for(snapshot.effect, start);
  for (const double later : {start + POSE_STEP_SECONDS / 2.0, start + POSE_STEP_SECONDS}) {
    const EffectPose pose = animation::pose_for(snapshot.effect, later);
    const double reach = std::max({std::abs(pose.offset_x - first.offset_x), std::abs(pose.offset_y - first.offset_y),
                                   std::abs(pose.scale_x - first.scale_x) * frame.width(),
                                   std::abs(pose.scale_y - first.scale_y) * frame.height(),
                                   std::abs(pose.rotation_degrees - first.rotation_degrees) * radius *
                                       std::numbers::pi / 180.0,
                                   std::abs(pose.shadow_scale - first.shadow_scale) * frame.width()});
    const double shade = std::abs(pose.shadow_opacity - first.shadow_opacity) * SHADOW_CORE_ALPHA;
    if (reach >= 1.0 || shade >= 4.0 || pose.decoration != first.decoration) {
      return t;
    }
  }
  return start;
}

// Crumbs step eight times a second through three heights; fmod keeps any
// time in range.
double crumb_step(double e) { return std::isfinite(e) ? std::fmod(std::floor(e * 8.0), 3.0) : 0.0; }

// The step of a decoration's own motion, as draw_decoration moves it; the
// still ones have one.
long decoration_phase(const std::string& kind, double e) {
  if (!std::isfinite(e)) {
    return 0;
  }
  if (kind == "crumb") {
    return std::lround(crumb_step(e));
  }
  if (kind == "sleep") {
    return std::lround(std::sin(2.0 * e) * 2.0 * 2.0);  // half pixels of drift
  }
  if (kind == "dizzy") {
    return std::lround(e * 25.0);  // turning sparkles: a step each tick
  }
  return 0;
}

// Crumbs jump by three pixels and dizzy sparkles turn quickly: they keep the
// clip's exact time; the slow drift of sleep follows the pose.
double decoration_time(const std::string& kind, double exact, double posed) {
  return kind == "crumb" || kind == "dizzy" ? exact : posed;
}

bool anchored_in_slot(const std::string& kind) {
  return kind == "drag" || kind == "seat" || kind == "sleep";
}

// Where the box of an upright sprite goes, its top-left corner in half
// pixels. A frame the pose neither scales nor mirrors is copied as it is, to
// the nearest whole pixel (as Qt copies a merely moved image, and as a
// transformed paint of it always did); any other goes on the half-pixel grid.
struct SpritePlacement final {
  long left2 = 0;
  long top2 = 0;
  bool as_is = false;
};

SpritePlacement place_sprite(QSizeF size, const animation::Anchor& anchor, bool mirrored, QPointF at,
                             const EffectPose& pose) {
  const double ax = size.width() * anchor.x;
  const double ay = size.height() * anchor.y;
  const double left = at.x() + pose.offset_x - pose.scale_x * (mirrored ? size.width() - ax : ax);
  const double top = at.y() + pose.offset_y - pose.scale_y * ay;
  if (!mirrored && pose.scale_x == 1.0 && pose.scale_y == 1.0) {
    return {2 * static_cast<long>(std::floor(left + 0.5)), 2 * static_cast<long>(std::floor(top + 0.5)), true};
  }
  return {std::lround(2.0 * left), std::lround(2.0 * top), false};
}

// Frame coordinates to window coordinates: the frame's anchor at `at`, moved,
// turned, mirrored and scaled by the pose.
QTransform layer_transform(const RenderLayer& layer, QSizeF size, QPointF at, const EffectPose& pose) {
  QTransform transform;
  transform.translate(at.x() + pose.offset_x, at.y() + pose.offset_y);
  transform.rotate(pose.rotation_degrees);
  transform.scale(layer.mirrored ? -pose.scale_x : pose.scale_x, pose.scale_y);
  transform.translate(-size.width() * layer.anchor.x, -size.height() * layer.anchor.y);
  return transform;
}

QImage with_clear_border(const QPixmap& pixmap) {
  QImage image(pixmap.width() + 2, pixmap.height() + 2, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawPixmap(1, 1, pixmap);
  return image;
}

// Where draw_layer may ink, from the same placement.
QRect layer_bounds(const RenderLayer& layer, QPointF at, const EffectPose& pose) {
  if (!layer.frame) {
    return {};
  }
  const QSizeF size = frame_size(layer);
  // Two pixels beyond the exact box hold the half-pixel grid, the clear
  // border of a turned frame and the smooth sampling's reach.
  return layer_transform(layer, size, at, pose)
      .mapRect(QRectF(QPointF(0.0, 0.0), size))
      .toAlignedRect()
      .adjusted(-2, -2, 2, 2);
}

void draw_layer(QPainter& painter, SpriteCache& cache, const RenderLayer& layer, QPointF at,
                const EffectPose& pose, double opacity) {
  if (!layer.frame || opacity <= 0.0) {
    return;
  }
  const QPixmap pixmap = layer.frame->pixmap();
  if (pixmap.isNull()) {
    return;
  }
  const QSizeF size = pixmap.deviceIndependentSize();
  painter.save();
  painter.setOpacity(std::clamp(opacity, 0.0, 1.0));
  const double radius = std::max(size.width(), size.height()) / 2.0;
  const bool upright = std::lround(2.0 * radius * pose.rotation_degrees * std::numbers::pi / 180.0) == 0;
  if (upright && pose.scale_x > 0.0 && pose.scale_y > 0.0) {
    const SpritePlacement place = place_sprite(size, layer.anchor, layer.mirrored, at, pose);
    if (place.as_is) {
      painter.drawPixmap(QPoint(static_cast<int>(place.left2 / 2), static_cast<int>(place.top2 / 2)), pixmap);
      painter.restore();
      return;
    }
    // Scaled once into the cache on the half-pixel grid, then copied without
    // a transform.
    const double width = size.width() * pose.scale_x;
    const double height = size.height() * pose.scale_y;
    const long left2 = place.left2;
    const long top2 = place.top2;
    const long x = static_cast<long>(std::floor(left2 / 2.0));
    const long y = static_cast<long>(std::floor(top2 / 2.0));
    const QImage image = cache.sprite(layer.frame->source, pixmap, std::lround(2.0 * width),
                                      std::lround(2.0 * height), layer.mirrored,
                                      static_cast<int>(left2 - 2 * x), static_cast<int>(top2 - 2 * y));
    painter.drawImage(QPoint(static_cast<int>(x), static_cast<int>(y)), image);
  } else {
    // Turned: without antialiasing (one span a row, so the fill can go in
    // bands) and with a clear pixel around the frame, so the smooth sampling
    // softens the frame's edges where antialiasing would have.
    const QImage image = with_clear_border(pixmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QTransform transform = QTransform::fromTranslate(-1.0, -1.0) * layer_transform(layer, size, at, pose);
    const QRect bounds = transform.mapRect(QRectF(image.rect())).toAlignedRect().adjusted(-1, -1, 1, 1);
    painter.setWorldTransform(transform, true);
    draw_in_bands(painter, bounds, ONE_SPAN_BAND_ROWS, [&] { painter.drawImage(QPointF(0.0, 0.0), image); });
  }
  painter.restore();
}

void draw_shadow(QPainter& painter, SpriteCache& cache, QPointF floor, QSizeF frame, const EffectPose& pose) {
  const double w = std::max(22.0, frame.width() * SHADOW_WIDTH * pose.shadow_scale);
  const double h = std::max(4.0, frame.height() * SHADOW_HEIGHT * pose.shadow_scale);
  const long w2 = std::lround(2.0 * w);
  const long h2 = std::lround(2.0 * h);
  const QImage image = cache.shadow(w2, h2, alpha_of(pose.shadow_opacity, SHADOW_HALO_ALPHA),
                                     alpha_of(pose.shadow_opacity, SHADOW_CORE_ALPHA));
  // The image starts two pixels left of the core and one above it.
  const QPointF origin(floor.x() - w2 / 4.0 - 2.0, floor.y() - h2 / 4.0 - 1.0);
  painter.drawImage(QPoint(static_cast<int>(std::floor(origin.x() + 0.5)), static_cast<int>(std::floor(origin.y() + 0.5))),
                    image);
}

QRect shadow_bounds(QPointF floor, QSizeF frame, const EffectPose& pose) {
  const double w = std::max(22.0, frame.width() * SHADOW_WIDTH * pose.shadow_scale);
  const double h = std::max(4.0, frame.height() * SHADOW_HEIGHT * pose.shadow_scale);
  return QRectF(floor.x() - w / 2.0 - 2.0, floor.y() - h / 2.0 - 1.0, w + 4.0, h + 6.0)
      .toAlignedRect()
      .adjusted(-2, -2, 2, 2);
}

// Decorations reach at most this far outside the unposed frame box.
constexpr int DECORATION_REACH = 16;

// A plus sign.
void draw_sparkle(QPainter& painter, QPointF c, const QColor& color, double r) {
  painter.setPen(solid_pen(color, std::max(1.0, r / 3.0)));
  painter.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
  painter.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
}

void draw_circle(QPainter& painter, double x, double y, double radius) {
  painter.drawEllipse(QRectF(x, y, 2.0 * radius, 2.0 * radius));
}

// Decorations sit relative to the unposed frame box; `e` is the clip's time.
void draw_decoration(QPainter& painter, const std::string& kind, QPointF a, QSizeF frame,
                     const animation::Anchor& anchor, double e) {
  const double top = a.y() - frame.height() * anchor.y;
  const double left = a.x() - frame.width() * anchor.x;
  const double right = a.x() + frame.width() * (1.0 - anchor.x);

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  if (kind == "thought") {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(92, 172, 222, 155));
    for (int i = 0; i < 3; ++i) {
      draw_circle(painter, right - 23.0 + 7.0 * i, top + 25.0 - 9.0 * i, 3.0 + 1.5 * i);
    }
  } else if (kind == "sparkle") {
    draw_sparkle(painter, QPointF(right - 17.0, top + 34.0), QColor(80, 177, 228, 210), 6.0);
    draw_sparkle(painter, QPointF(left + 22.0, top + 48.0), QColor(136, 211, 245, 180), 4.0);
  } else if (kind == "voice") {
    painter.setPen(solid_pen(QColor(62, 155, 210, 190), 1.6));
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < 2; ++i) {
      painter.drawArc(
          QRectF(right - 20.0 + 4.0 * i, top + 50.0 - 3.0 * i, 10.0 + 3.0 * i, 14.0 + 3.0 * i),
          -880, 1760);
    }
  } else if (kind == "anger") {
    painter.setPen(solid_pen(QColor(221, 91, 105, 205), 1.8));
    const QPointF c(right - 19.0, top + 43.0);
    painter.drawLine(c + QPointF(-5.0, -5.0), c + QPointF(5.0, 5.0));
    painter.drawLine(c + QPointF(5.0, -5.0), c + QPointF(-5.0, 5.0));
  } else if (kind == "crumb") {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(246, 186, 93, 205));
    const double step = crumb_step(e);
    for (int i = 0; i < 3; ++i) {
      const double level = std::fmod(step + i + 3.0, 3.0);
      painter.drawEllipse(QRectF(a.x() + 6.0 + 4.0 * i, a.y() - 35.0 + 3.0 * level, 2.8, 2.8));
    }
  } else if (kind == "sweep") {
    painter.setPen(solid_pen(QColor(112, 194, 226, 155), 1.4));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(left + 8.0, a.y() - 24.0, 27.0, 10.0), 2880, 1760);
  } else if (kind == "sleep") {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(109, 157, 206, 145));
    const double drift = std::sin(2.0 * e) * 2.0;
    for (int i = 0; i < 3; ++i) {
      draw_circle(painter, right - 20.0 + 6.0 * i, top + 38.0 - 12.0 * i + drift, 3.0 + 1.0 * i);
    }
  } else if (kind == "dizzy") {
    const QColor color(230, 177, 74, 200);
    for (int i = 0; i < 3; ++i) {
      const double theta = 4.0 * e + i * 2.0 * std::numbers::pi / 3.0;
      draw_sparkle(painter,
                   QPointF(a.x() + 22.0 * std::cos(theta), top + 24.0 + 10.0 * std::sin(theta)),
                   color, 3.5);
    }
  }
  painter.restore();
}

struct BubbleScheme final {
  QColor background;
  QColor text;
  QColor accent;
  QString caption;
};

const BubbleScheme& scheme_for(bool inner) {
  static const BubbleScheme spoken{QColor(250, 253, 255, 250), QColor(18, 57, 91),
                                   QColor(51, 154, 213), QString::fromUtf8("糯波波")};
  static const BubbleScheme inner_voice{QColor(232, 243, 251, 248), QColor(50, 84, 113),
                                        QColor(98, 148, 187), QString::fromUtf8("内心 OS")};
  return inner ? inner_voice : spoken;
}

constexpr QColor BUBBLE_SHADOW{8, 42, 77, 25};

}  // namespace

PetRenderer::PetRenderer(int bubble_height, int margin, Clock clock)
    : bubble_height_(bubble_height),
      margin_(margin),
      clock_(std::move(clock)),
      sprites_(std::make_shared<SpriteCache>()) {
  bubble_font_ = QFont();
  bubble_font_.setPointSize(10);
  bubble_font_.setWeight(QFont::DemiBold);
  if (!clock_) {
    clock_ = monotonic_seconds;
  }
}

void PetRenderer::set_reduced_motion(bool enabled) { reduced_motion_ = enabled; }

void PetRenderer::paint(QPaintDevice& target, const PlayerSnapshot& snapshot,
                        const Bubble& bubble) const {
  // A widget reports its size in logical pixels; images and pixmaps report
  // device pixels, which their painter scales down by the pixel ratio.
  QSize size(target.width(), target.height());
  if (target.devType() == QInternal::Image || target.devType() == QInternal::Pixmap) {
    size = (QSizeF(size) / target.devicePixelRatioF()).toSize();
  }
  QPainter painter(&target);
  paint(painter, size, snapshot, bubble, clock_());
}

void PetRenderer::paint(QPainter& painter, QSize size, const PlayerSnapshot& snapshot,
                        const Bubble& bubble, double now) const {
  painter.setRenderHint(QPainter::Antialiasing, true);

  if (bubble.visible(now)) {
    draw_bubble(painter, size.width(), bubble, now);
  }
  if (!snapshot.current) {
    return;
  }
  const RenderLayer& current = *snapshot.current;
  const double t = pose_time(snapshot);
  const EffectPose pose = reduced_motion_ ? EffectPose{} : animation::pose_for(snapshot.effect, t);
  const QPointF floor = floor_point(size);
  const QPointF at = anchor_point(current, size);

  draw_shadow(painter, *sprites_, floor, frame_size(current), pose);
  if (snapshot.previous && snapshot.previous_opacity > 0.0) {
    draw_layer(painter, *sprites_, *snapshot.previous, anchor_point(*snapshot.previous, size), pose,
               snapshot.previous_opacity);
  }
  draw_layer(painter, *sprites_, current, at, pose, snapshot.current_opacity);
  if (!reduced_motion_ && pose.decoration) {
    draw_decoration(painter, *pose.decoration, at, frame_size(current), current.anchor,
                    decoration_time(*pose.decoration, snapshot.elapsed_seconds, t));
  }
}

PetRenderer::RenderKey PetRenderer::render_key(const QPaintDevice& target, const PlayerSnapshot& snapshot,
                                               const Bubble& bubble) const {
  return render_key(QSize(target.width(), target.height()), snapshot, bubble, clock_());
}

PetRenderer::RenderKey PetRenderer::render_key(QSize size, const PlayerSnapshot& snapshot, const Bubble& bubble,
                                               double now) const {
  // Steps of half a pixel for anything that moves an outline, 1/64 for
  // opacities (under one level of an 8-bit channel at the fade's pace).
  const auto half_pixels = [](double value) { return std::lround(value * 2.0); };
  const auto opacity_steps = [](double value) { return std::lround(std::clamp(value, 0.0, 1.0) * 64.0); };

  RenderKey key;
  key.size = size;
  if (bubble.visible(now)) {
    key.bubble_text = bubble.text;
    key.bubble_inner = bubble.inner;
    key.bubble_fade = reduced_motion_ ? 64 : opacity_steps(bubble.opacity_at(now));
  }
  if (!snapshot.current) {
    return key;
  }
  const RenderLayer& current = *snapshot.current;
  const double t = pose_time(snapshot);
  const EffectPose pose = reduced_motion_ ? EffectPose{} : animation::pose_for(snapshot.effect, t);
  const QSizeF frame = frame_size(current);
  key.current_frame = current.frame.get();
  key.mirrored = current.mirrored;
  if (snapshot.previous && snapshot.previous_opacity > 0.0) {
    key.previous_frame = snapshot.previous->frame.get();
    key.previous_mirrored = snapshot.previous->mirrored;
  }
  const double radius = std::max(frame.width(), frame.height()) / 2.0;
  const SpritePlacement place = place_sprite(frame, current.anchor, current.mirrored, anchor_point(current, size), pose);
  key.pose = {
      opacity_steps(snapshot.current_opacity),
      key.previous_frame != nullptr ? opacity_steps(snapshot.previous_opacity) : 0L,
      place.left2,
      place.top2,
      half_pixels(frame.width() * pose.scale_x),
      half_pixels(frame.height() * pose.scale_y),
      half_pixels(radius * pose.rotation_degrees * std::numbers::pi / 180.0),
      half_pixels(frame.width() * SHADOW_WIDTH * pose.shadow_scale),
      alpha_of(pose.shadow_opacity, SHADOW_CORE_ALPHA),
  };
  if (!reduced_motion_ && pose.decoration) {
    key.decoration = *pose.decoration;
    key.decoration_step =
        decoration_phase(key.decoration, decoration_time(key.decoration, snapshot.elapsed_seconds, t));
  }
  return key;
}

QRect PetRenderer::painted_bounds(QSize size, const PlayerSnapshot& snapshot, const Bubble& bubble,
                                  double now) const {
  // A bubble's size follows its text; while one shows, all of it.
  if (bubble.visible(now)) {
    return QRect(QPoint(0, 0), size);
  }
  QRect bounds;
  if (!snapshot.current) {
    return bounds;
  }
  const RenderLayer& current = *snapshot.current;
  const EffectPose pose = reduced_motion_ ? EffectPose{} : animation::pose_for(snapshot.effect, pose_time(snapshot));
  const QPointF at = anchor_point(current, size);
  bounds |= shadow_bounds(floor_point(size), frame_size(current), pose);
  if (snapshot.previous && snapshot.previous_opacity > 0.0) {
    bounds |= layer_bounds(*snapshot.previous, anchor_point(*snapshot.previous, size), pose);
  }
  bounds |= layer_bounds(current, at, pose);
  if (!reduced_motion_ && pose.decoration) {
    const QSizeF frame = frame_size(current);
    const QRectF box(at.x() - frame.width() * current.anchor.x, at.y() - frame.height() * current.anchor.y,
                     frame.width(), frame.height());
    bounds |= box.toAlignedRect().adjusted(-DECORATION_REACH, -DECORATION_REACH, DECORATION_REACH, DECORATION_REACH);
  }
  return bounds & QRect(QPoint(0, 0), size);
}

QPointF PetRenderer::floor_point(QSize size) const {
  return {size.width() / 2.0, size.height() - margin_ - FLOOR_LIFT};
}

QPointF PetRenderer::anchor_point(const RenderLayer& layer, QSize size) const {
  if (anchored_in_slot(layer.anchor.kind)) {
    const double slot_top = bubble_height_ + margin_;
    const double slot_bottom = size.height() - margin_ - FLOOR_LIFT;
    return {size.width() / 2.0, (slot_top + slot_bottom) / 2.0};
  }
  return floor_point(size);
}

void PetRenderer::draw_bubble(QPainter& painter, int width, const Bubble& bubble,
                              double now) const {
  const double opacity =
      reduced_motion_ ? (bubble.visible(now) ? 1.0 : 0.0) : bubble.opacity_at(now);
  if (opacity <= 0.0) {
    return;
  }
  const BubbleScheme& scheme = scheme_for(bubble.inner);
  QFont text_font = bubble_font_;
  text_font.setItalic(bubble.inner);
  QFont caption_font = text_font;
  caption_font.setPointSize(8);
  caption_font.setWeight(QFont::DemiBold);
  const QFontMetrics text_metrics(text_font);
  const QFontMetrics caption_metrics(caption_font);

  const int max_width = std::min(242, width - 18);
  const QStringList lines = wrap(bubble.text, text_metrics, max_width - 28);
  if (lines.isEmpty()) {
    return;
  }
  int widest = 0;
  for (const QString& line : lines) {
    widest = std::max(widest, text_metrics.horizontalAdvance(line));
  }
  const int caption_height = caption_metrics.height();
  const int line_height = text_metrics.height();
  const double bw = std::min(std::max(126, widest + 28), max_width);
  const double bh = caption_height + static_cast<double>(lines.size()) * line_height + 17.0;
  const double x = (width - bw) / 2.0;
  const double y = 4.0;
  const double mid = width / 2.0;

  painter.save();
  painter.setOpacity(opacity);
  painter.setPen(Qt::NoPen);
  painter.setBrush(BUBBLE_SHADOW);
  painter.drawRoundedRect(QRectF(x, y + 3.0, bw, bh), 12.0, 12.0);
  painter.setBrush(scheme.background);
  painter.drawRoundedRect(QRectF(x, y, bw, bh), 12.0, 12.0);
  painter.drawPolygon(QPolygonF(
      {QPointF(mid, y + bh), QPointF(mid - 5.0, y + bh + 6.0), QPointF(mid + 5.0, y + bh + 6.0)}));
  painter.setBrush(scheme.accent);
  painter.drawEllipse(QRectF(x + 12.0, y + 8.0, 5.0, 5.0));

  painter.setPen(scheme.accent);
  painter.setFont(caption_font);
  painter.drawText(QRectF(x + 21.0, y + 4.0, bw - 32.0, caption_height),
                   Qt::AlignLeft | Qt::AlignVCenter, scheme.caption);
  painter.setPen(scheme.text);
  painter.setFont(text_font);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    painter.drawText(
        QRectF(x + 14.0, y + caption_height + 7.0 + static_cast<double>(i) * line_height, bw - 28.0,
               line_height),
        Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
  }
  painter.restore();
}

QStringList PetRenderer::wrap(const QString& text, const QFontMetrics& metrics, int limit) {
  return break_bubble_lines(text, metrics, limit);
}

}  // namespace nuobobo::gui
