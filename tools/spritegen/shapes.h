#pragma once

#include <vector>

#include <QPainterPath>
#include <QPointF>

namespace nuobobo::spritegen {

// A closed curve through every knot (uniform Catmull-Rom, as cubic Beziers).
QPainterPath smooth_closed_path(const std::vector<QPointF>& knots);

// An open curve through every knot; the end tangents follow the end segments.
QPainterPath smooth_open_path(const std::vector<QPointF>& knots);

double lerp(double a, double b, double t);
QPointF lerp(QPointF a, QPointF b, double t);
std::vector<QPointF> lerp(const std::vector<QPointF>& a, const std::vector<QPointF>& b, double t);

// Smoothstep easing on [0, 1].
double ease(double t);

// The point at `length` units from `origin` in the direction `degrees`
// (0 = straight down, positive turning counter-clockwise on screen).
QPointF polar_down(QPointF origin, double degrees, double length);

}  // namespace nuobobo::spritegen
