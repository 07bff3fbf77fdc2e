/*
 * Paints one picture in a single pass. Positions and sizes are fractions of the width and height,
 * so the drawing scales with the requested height, while pen widths and the small bottom insets
 * stay in pixels. Drawing order is the layering: tail and ears come before the body so it covers
 * their inner parts, and feet and face go on top. Pen and brush carry over from step to step, so
 * moving a block can change its colours or outline.
 */
#include "sample_frame.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace nuobobo::tools {

QPixmap sample_frame(int height, const QColor& tint) {
  // A height of 200 gives a width of 160.
  const int width = static_cast<int>(std::lround(height * 0.8));
  QPixmap pixmap(width, height);
  // A new pixmap's contents are undefined until filled.
  pixmap.fill(Qt::transparent);
  const double w = width;
  const double h = height;

  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, true);

  // Tail: a small curl on the right, behind the body.
  QPainterPath tail;
  tail.moveTo(w * 0.78, h * 0.80);
  tail.cubicTo(w * 0.98, h * 0.78, w * 1.0, h * 0.60, w * 0.90, h * 0.58);
  tail.cubicTo(w * 0.86, h * 0.66, w * 0.88, h * 0.72, w * 0.76, h * 0.72);
  p.setPen(QPen(QColor(120, 170, 210), 2.0));
  p.setBrush(tint.darker(106));
  p.drawPath(tail);

  // Ears.
  p.setBrush(tint.darker(104));
  p.drawEllipse(QRectF(w * 0.16, h * 0.22, w * 0.22, h * 0.2));
  p.drawEllipse(QRectF(w * 0.62, h * 0.22, w * 0.22, h * 0.2));

  // Body: a soft dough ball resting on the bottom edge.
  QRadialGradient body(QPointF(w * 0.42, h * 0.45), w * 0.6);
  body.setColorAt(0.0, Qt::white);
  body.setColorAt(1.0, tint.darker(112));
  p.setBrush(body);
  // The bottom lies at h - 1.5, which leaves room for the outer half of the 2-pixel outline.
  p.drawEllipse(QRectF(w * 0.08, h * 0.30, w * 0.84, h * 0.70 - 1.5));

  // Feet.
  p.setBrush(tint.darker(110));
  p.drawEllipse(QRectF(w * 0.26, h * 0.92, w * 0.16, h * 0.08 - 1.0));
  p.drawEllipse(QRectF(w * 0.58, h * 0.92, w * 0.16, h * 0.08 - 1.0));

  // Face.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(28, 52, 78));
  p.drawEllipse(QRectF(w * 0.32, h * 0.52, w * 0.08, h * 0.09));
  p.drawEllipse(QRectF(w * 0.60, h * 0.52, w * 0.08, h * 0.09));
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(w * 0.345, h * 0.535, w * 0.03, h * 0.03));
  p.drawEllipse(QRectF(w * 0.615, h * 0.535, w * 0.03, h * 0.03));
  p.setBrush(QColor(255, 160, 170, 120));
  p.drawEllipse(QRectF(w * 0.22, h * 0.63, w * 0.12, h * 0.05));
  p.drawEllipse(QRectF(w * 0.66, h * 0.63, w * 0.12, h * 0.05));
  p.setPen(QPen(QColor(28, 52, 78), 2.0, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // Angles are in sixteenths of a degree, counterclockwise from three o'clock: 200 to 340 degrees
  // passes through the bottom, giving a smile.
  p.drawArc(QRectF(w * 0.45, h * 0.62, w * 0.1, h * 0.05), 200 * 16, 140 * 16);
  return pixmap;
}

}  // namespace nuobobo::tools
