/*
 * Stateless geometry helpers that turn knots into curves and blend, ease or offset points.
 * Blending two knot lists gives a list either path builder accepts, so shapes can morph before
 * being drawn. Calls need no set order.
 */
#include "shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nuobobo::spritegen {

QPainterPath smooth_closed_path(const std::vector<QPointF>& knots) {
  QPainterPath path;
  const std::size_t n = knots.size();
  if (n < 3) {
    return path;
  }
  path.moveTo(knots[0]);
  for (std::size_t i = 0; i < n; ++i) {
    // Adding n first keeps the unsigned index from underflowing at i = 0.
    const QPointF p0 = knots[(i + n - 1) % n];
    const QPointF p1 = knots[i];
    const QPointF p2 = knots[(i + 1) % n];
    const QPointF p3 = knots[(i + 2) % n];
    path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
  }
  path.closeSubpath();
  return path;
}

QPainterPath smooth_open_path(const std::vector<QPointF>& knots) {
  QPainterPath path;
  const std::size_t n = knots.size();
  if (n < 2) {
    return path;
  }
  path.moveTo(knots[0]);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const QPointF p1 = knots[i];
    const QPointF p2 = knots[i + 1];
    // End neighbours are mirrored: knots at 0 and 6 give p0 = -6, p3 = 12 and controls at 2 and 4.
    const QPointF p0 = i == 0 ? p1 - (p2 - p1) : knots[i - 1];
    const QPointF p3 = i + 2 < n ? knots[i + 2] : p2 + (p2 - p1);
    path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
  }
  return path;
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

QPointF lerp(QPointF a, QPointF b, double t) { return a + (b - a) * t; }

std::vector<QPointF> lerp(const std::vector<QPointF>& a, const std::vector<QPointF>& b, double t) {
  std::vector<QPointF> out;
  out.reserve(std::min(a.size(), b.size()));
  // Knots pair by index; extras in the longer list are dropped.
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    out.push_back(lerp(a[i], b[i], t));
  }
  return out;
}

double ease(double t) {
  // Unclamped, t = 2 would give -4.
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

QPointF polar_down(QPointF origin, double degrees, double length) {
  const double r = degrees * std::numbers::pi / 180.0;
  // With y growing downward, 90 degrees points right.
  return origin + QPointF(std::sin(r) * length, std::cos(r) * length);
}

}  // namespace nuobobo::spritegen
