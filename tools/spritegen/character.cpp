#include "character.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <numbers>
#include <vector>

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include "shapes.h"

namespace nuobobo::spritegen {
namespace {

constexpr double GROUND = 98.5;

// Palette: deep sea blues for ink and accents, warm white to pale aqua body.
const QColor INK(11, 43, 69);
const QColor INK_SOFT(23, 71, 103);
const QColor OUTLINE(26, 72, 104, 235);
const QColor ACCENT(86, 185, 227);
const QColor ACCENT_DEEP(47, 143, 194);
const QColor BODY_LIGHT(255, 254, 250);
const QColor BODY_MID(241, 250, 251);
const QColor BODY_EDGE(214, 238, 245);
const QColor BODY_SHADE(178, 220, 235);
const QColor FIN_LIGHT(226, 245, 251);
const QColor FIN_DEEP(132, 204, 234);
const QColor BLUSH(255, 146, 168);
const QColor MOUTH_INSIDE(140, 52, 74);
const QColor TONGUE(255, 140, 160);

constexpr double OUTLINE_WIDTH = 0.95;

QPen outline_pen(double width = OUTLINE_WIDTH, QColor colour = OUTLINE) {
  QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  return pen;
}

QPen ink_pen(double width, QColor colour = INK) {
  return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

std::vector<QPointF> mirrored_knots(const std::vector<QPointF>& right_half) {
  // right_half runs from the top centre down the right side to the bottom
  // centre; the left side is its mirror image, walked back up.
  std::vector<QPointF> knots = right_half;
  for (std::size_t i = right_half.size() - 2; i >= 1; --i) {
    knots.emplace_back(100.0 - right_half[i].x(), right_half[i].y());
  }
  return knots;
}

const std::vector<QPointF>& sitting_knots() {
  static const std::vector<QPointF> knots = mirrored_knots({
      {50.0, 4.2},  {61.5, 5.6},  {70.5, 10.8}, {75.5, 19.5}, {76.5, 29.5}, {74.6, 39.5},
      {75.8, 49.0}, {80.0, 60.5}, {83.6, 73.5}, {83.4, 86.0}, {78.0, 94.8}, {66.0, 98.3},
      {50.0, 98.6},
  });
  return knots;
}

const std::vector<QPointF>& lying_knots() {
  // Same knot order as sitting_knots: top, right side, bottom, left side.
  static const std::vector<QPointF> knots = {
      {36.0, 52.5}, {45.0, 54.5}, {51.5, 60.5}, {58.0, 64.2}, {68.0, 65.6}, {78.0, 68.8},
      {86.0, 74.5}, {90.0, 82.0}, {89.5, 90.0}, {84.0, 96.0}, {74.0, 98.3}, {62.0, 98.6},
      {50.0, 98.6}, {38.0, 98.6}, {26.0, 98.3}, {16.5, 95.5}, {11.5, 88.5}, {10.5, 79.5},
      {12.0, 70.5}, {15.0, 63.0}, {18.5, 58.0}, {22.5, 54.8}, {27.5, 52.8}, {32.0, 52.2},
  };
  return knots;
}

const std::vector<QPointF>& side_knots() {
  // Facing left; from the top of the head clockwise.
  static const std::vector<QPointF> knots = {
      {40.0, 7.0},  {51.5, 8.6},  {59.5, 15.5}, {63.0, 26.0}, {63.6, 37.5}, {67.5, 49.0},
      {75.0, 60.5}, {82.5, 72.0}, {87.5, 83.5}, {85.8, 93.5}, {77.0, 98.2}, {63.0, 98.6},
      {49.0, 98.6}, {35.0, 98.4}, {24.5, 96.2}, {17.8, 88.0}, {16.0, 76.0}, {18.0, 63.0},
      {21.5, 51.5}, {19.0, 44.5}, {13.8, 38.5}, {13.6, 31.0}, {17.5, 19.0}, {27.0, 9.8},
  };
  return knots;
}

std::vector<QPointF> body_knots(const Pose& pose) {
  if (sitting_knots().size() != lying_knots().size()) {
    std::abort();  // the two outlines must correspond knot for knot
  }
  std::vector<QPointF> knots = lerp(sitting_knots(), lying_knots(), ease(pose.lie));
  if (pose.stretch_top > 0.0) {
    // Held by the scruff: the crown is pinched up and the shoulders narrow.
    const double s = pose.stretch_top;
    for (auto& k : knots) {
      const double up = std::clamp((50.0 - k.y()) / 45.0, 0.0, 1.0);
      k.setY(k.y() - s * 4.0 * up * up);
      k.setX(50.0 + (k.x() - 50.0) * (1.0 - s * 0.07 * up));
    }
    knots[0].setY(knots[0].y() - s * 2.2);
  }
  return knots;
}

void fill_body(QPainter& p, const QPainterPath& path, bool back) {
  const QRectF box = path.boundingRect();
  QRadialGradient g(QPointF(box.left() + box.width() * 0.38, box.top() + box.height() * 0.22),
                    std::max(box.width(), box.height()) * 0.95,
                    QPointF(box.left() + box.width() * 0.36, box.top() + box.height() * 0.16));
  if (back) {
    g.setColorAt(0.0, QColor(248, 253, 254));
    g.setColorAt(0.45, QColor(222, 242, 248));
    g.setColorAt(1.0, QColor(176, 218, 234));
  } else {
    g.setColorAt(0.0, BODY_LIGHT);
    g.setColorAt(0.42, BODY_MID);
    g.setColorAt(0.78, BODY_EDGE);
    g.setColorAt(1.0, BODY_SHADE);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawPath(path);

  p.save();
  p.setClipPath(path, Qt::IntersectClip);
  // Soft core shadow along the lower right, as if lit from the upper left.
  QRadialGradient shade(QPointF(box.right() + box.width() * 0.05, box.bottom()),
                        box.width() * 0.75);
  shade.setColorAt(0.0, QColor(120, 190, 222, 70));
  shade.setColorAt(0.6, QColor(120, 190, 222, 22));
  shade.setColorAt(1.0, QColor(120, 190, 222, 0));
  p.setBrush(shade);
  p.drawRect(box.adjusted(-2, -2, 2, 2));
  // Rim light on the upper left edge.
  QPainterPath inner = path.translated(1.6, 1.9);
  QPainterPath rim = path.subtracted(inner);
  QLinearGradient rim_g(box.topLeft(), box.center());
  rim_g.setColorAt(0.0, QColor(255, 255, 255, 200));
  rim_g.setColorAt(1.0, QColor(255, 255, 255, 0));
  p.setBrush(rim_g);
  p.drawPath(rim);
  p.restore();
}

void stroke_outline(QPainter& p, const QPainterPath& path, double width = OUTLINE_WIDTH) {
  p.setBrush(Qt::NoBrush);
  p.setPen(outline_pen(width));
  p.drawPath(path);
}

void draw_gloss(QPainter& p, QPointF centre, double rx, double ry, double angle, int alpha) {
  p.save();
  p.translate(centre);
  p.rotate(angle);
  QRadialGradient g(QPointF(0, 0), rx);
  g.setColorAt(0.0, QColor(255, 255, 255, alpha));
  g.setColorAt(0.7, QColor(255, 255, 255, alpha / 3));
  g.setColorAt(1.0, QColor(255, 255, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.scale(1.0, ry / rx);
  p.drawEllipse(QPointF(0, 0), rx, rx);
  p.restore();
}

// A stubby flipper: a rounded teardrop from `base` pointing at `degrees`
// (0 = straight down, positive turning to the right on screen).
QPainterPath flipper_path(QPointF base, double degrees, double length, double width) {
  const QPointF tip = polar_down(base, degrees, length);
  QPointF d = tip - base;
  const double len = std::hypot(d.x(), d.y());
  d /= len;
  const QPointF n(-d.y(), d.x());
  // Narrow at the shoulder, a broad rounded paddle towards the tip.
  return smooth_closed_path({
      base + n * (width * 0.36) - d * (width * 0.2),
      base + d * (length * 0.42) + n * (width * 0.46),
      base + d * (length * 0.78) + n * (width * 0.52),
      base + d * (length * 0.97) + n * (width * 0.28),
      tip,
      base + d * (length * 0.97) - n * (width * 0.28),
      base + d * (length * 0.78) - n * (width * 0.52),
      base + d * (length * 0.42) - n * (width * 0.46),
      base - n * (width * 0.36) - d * (width * 0.2),
      base - d * (width * 0.42),
  });
}

void draw_flipper(QPainter& p, QPointF base, double degrees, double length, double width) {
  const QPainterPath path = flipper_path(base, degrees, length, width);
  const QPointF tip = polar_down(base, degrees, length);
  QLinearGradient g(base, tip);
  g.setColorAt(0.0, QColor(236, 248, 251));
  g.setColorAt(0.7, QColor(208, 236, 246));
  g.setColorAt(1.0, QColor(170, 219, 238));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawPath(path);
  stroke_outline(p, path, OUTLINE_WIDTH * 0.9);
}

// The tail fin: two soft lobes fanning out from `base`. `degrees` is the
// direction of the fin, 0 pointing right, positive lifting it up.
void draw_tail(QPainter& p, QPointF base, double degrees, double spread, double size = 1.0) {
  const double r = -degrees * std::numbers::pi / 180.0;
  const QPointF d(std::cos(r), std::sin(r));
  const QPointF n(-d.y(), d.x());
  const double fan = 0.62 * spread;
  auto tip = [&](double side) {
    const double a = r + side * fan;
    return base + QPointF(std::cos(a), std::sin(a)) * (13.5 * size);
  };
  const QPainterPath path = smooth_closed_path({
      base + n * (3.0 * size),
      base + d * (6.5 * size) + n * (4.8 * size),
      tip(1.0),
      base + d * (9.5 * size),
      tip(-1.0),
      base + d * (6.5 * size) - n * (4.8 * size),
      base - n * (3.0 * size),
      base - d * (2.5 * size),
  });
  QLinearGradient g(base, base + d * (14.0 * size));
  g.setColorAt(0.0, FIN_LIGHT);
  g.setColorAt(0.55, QColor(196, 233, 247));
  g.setColorAt(1.0, FIN_DEEP);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawPath(path);
  // Two faint ribs.
  p.setPen(QPen(QColor(86, 185, 227, 120), 0.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(base + d * (4.0 * size), base + (tip(1.0) - base) * 0.75);
  p.drawLine(base + d * (4.0 * size), base + (tip(-1.0) - base) * 0.75);
  stroke_outline(p, path, OUTLINE_WIDTH * 0.9);
}

void draw_open_eye(QPainter& p, QPointF c, const Pose& pose, double squeeze) {
  const double rx = 4.9 * squeeze;
  const double ry = 6.1;
  const QPointF look(pose.look_x * 1.6, pose.look_y * 1.3);
  const QPointF ec = c + look * 0.55;
  const double open = 1.0 - std::clamp(pose.blink, 0.0, 1.0);
  if (open < 0.12) {
    // Shut: a soft downward arc.
    QPainterPath lid;
    lid.moveTo(ec + QPointF(-rx * 1.05, 0.6));
    lid.quadTo(ec + QPointF(0, 3.4), ec + QPointF(rx * 1.05, 0.6));
    p.setBrush(Qt::NoBrush);
    p.setPen(ink_pen(1.35));
    p.drawPath(lid);
    return;
  }
  p.save();
  // The lid comes down from above and the lower edge rises a little.
  const double top = ec.y() - ry + (1.0 - open) * ry * 1.35;
  const double bottom = ec.y() + ry - (1.0 - open) * ry * 0.55;
  QPainterPath clip;
  clip.addRect(QRectF(ec.x() - rx - 1, top, 2 * rx + 2, bottom - top));
  p.setClipPath(clip, Qt::IntersectClip);
  QRadialGradient g(ec + QPointF(0, ry * 0.45), ry * 1.1);
  g.setColorAt(0.0, QColor(44, 104, 140));
  g.setColorAt(0.5, INK_SOFT);
  g.setColorAt(1.0, INK);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(ec, rx, ry);
  // Highlights: a big one upper left, a small one lower right.
  p.setBrush(QColor(255, 255, 255, 245));
  p.drawEllipse(ec + QPointF(-1.55 * squeeze, -2.35) + look * 0.2, 1.95 * squeeze, 2.05);
  p.setBrush(QColor(255, 255, 255, 200));
  p.drawEllipse(ec + QPointF(1.8 * squeeze, 2.4) + look * 0.2, 0.9 * squeeze, 0.9);
  // A faint aqua glint along the bottom.
  p.setBrush(QColor(86, 185, 227, 110));
  p.drawEllipse(ec + QPointF(0, ry * 0.62), rx * 0.55, ry * 0.22);
  p.restore();
  if (open < 0.98) {
    // Lid edge.
    p.setPen(ink_pen(1.2));
    p.setBrush(Qt::NoBrush);
    QPainterPath lid;
    lid.moveTo(QPointF(ec.x() - rx * 1.02, top + 0.6));
    lid.quadTo(QPointF(ec.x(), top - 0.9), QPointF(ec.x() + rx * 1.02, top + 0.6));
    p.drawPath(lid);
  }
}

void draw_eye(QPainter& p, QPointF c, const Pose& pose, double side, double squeeze) {
  switch (pose.eyes) {
    case Eyes::OPEN:
      draw_open_eye(p, c, pose, squeeze);
      return;
    case Eyes::HAPPY: {
      QPainterPath arc;
      arc.moveTo(c + QPointF(-4.3 * squeeze, 1.6));
      arc.quadTo(c + QPointF(0, -4.6), c + QPointF(4.3 * squeeze, 1.6));
      p.setBrush(Qt::NoBrush);
      p.setPen(ink_pen(1.6));
      p.drawPath(arc);
      return;
    }
    case Eyes::CONTENT: {
      QPainterPath arc;
      arc.moveTo(c + QPointF(-4.4 * squeeze, 0.2));
      arc.quadTo(c + QPointF(0, 3.6), c + QPointF(4.4 * squeeze, 0.2));
      p.setBrush(Qt::NoBrush);
      p.setPen(ink_pen(1.45));
      p.drawPath(arc);
      // A little lash at the outer corner.
      p.setPen(ink_pen(1.0));
      p.drawLine(c + QPointF(side * 4.4 * squeeze, 0.2), c + QPointF(side * 5.6 * squeeze, -0.9));
      return;
    }
    case Eyes::WIDE: {
      p.setPen(ink_pen(1.0, INK_SOFT));
      p.setBrush(QColor(255, 255, 255));
      p.drawEllipse(c, 4.9 * squeeze, 5.6);
      const QPointF pc = c + QPointF(pose.look_x * 1.4, pose.look_y * 1.4);
      p.setPen(Qt::NoPen);
      p.setBrush(INK);
      p.drawEllipse(pc, 2.0, 2.3);
      p.setBrush(QColor(255, 255, 255));
      p.drawEllipse(pc + QPointF(-0.7, -0.8), 0.7, 0.7);
      return;
    }
    case Eyes::SQUINT: {
      QPainterPath chevron;
      const double s = -side;  // points towards the nose
      chevron.moveTo(c + QPointF(-s * 3.6, -3.3));
      chevron.lineTo(c + QPointF(s * 3.0, 0.0));
      chevron.lineTo(c + QPointF(-s * 3.6, 3.3));
      p.setBrush(Qt::NoBrush);
      p.setPen(ink_pen(1.55));
      p.drawPath(chevron);
      return;
    }
    case Eyes::SPIRAL: {
      QPainterPath spiral;
      const double turns = 2.3;
      const int steps = 60;
      for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double a = side * (pose.spiral_phase + t * turns * 2.0 * std::numbers::pi);
        const double r = 0.4 + t * 4.4;
        const QPointF pt = c + QPointF(std::cos(a) * r * squeeze, std::sin(a) * r * 1.08);
        if (i == 0) {
          spiral.moveTo(pt);
        } else {
          spiral.lineTo(pt);
        }
      }
      p.setBrush(Qt::NoBrush);
      p.setPen(ink_pen(1.15));
      p.drawPath(spiral);
      return;
    }
  }
}

void draw_brows(QPainter& p, QPointF left_eye, QPointF right_eye, double brows) {
  if (std::abs(brows) < 0.01) {
    return;
  }
  p.setPen(ink_pen(1.5));
  const double inner_drop = brows * 2.6;  // > 0: inner ends lower (cross)
  for (const double side : {-1.0, 1.0}) {
    const QPointF c = (side < 0 ? left_eye : right_eye) + QPointF(0, -8.4);
    const QPointF inner = c + QPointF(-side * 3.4, inner_drop);
    const QPointF outer = c + QPointF(side * 3.2, -inner_drop * 0.6);
    QPainterPath b;
    b.moveTo(outer);
    b.quadTo(c + QPointF(0, -0.8), inner);
    p.drawPath(b);
  }
}

void draw_whisker_pads(QPainter& p, QPointF c, double puff) {
  // Two plump pads either side of the mouth with three freckles each.
  for (const double side : {-1.0, 1.0}) {
    const QPointF pc = c + QPointF(side * (3.3 + puff * 0.8), 6.9);
    QRadialGradient g(pc + QPointF(-0.6, -0.8), 4.4 + puff);
    g.setColorAt(0.0, QColor(255, 255, 255, 235));
    g.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(pc, 4.2 + puff, 3.1 + puff * 0.6);
    p.setBrush(QColor(23, 71, 103, 120));
    for (int i = 0; i < 3; ++i) {
      p.drawEllipse(pc + QPointF(side * (0.6 + i * 1.25), -0.7 + (i == 1 ? -0.5 : 0.0)), 0.36, 0.36);
    }
  }
}

void draw_mouth(QPainter& p, QPointF c, const Pose& pose) {
  const QPointF m = c + QPointF(0, 8.0);
  switch (pose.mouth) {
    case Mouth::SMILE: {
      QPainterPath w;
      w.moveTo(m + QPointF(-3.0, -0.2));
      w.quadTo(m + QPointF(-1.5, 1.9), m + QPointF(0, 0.0));
      w.quadTo(m + QPointF(1.5, 1.9), m + QPointF(3.0, -0.2));
      p.setBrush(Qt::NoBrush);
      p.setPen(ink_pen(0.95, INK_SOFT));
      p.drawPath(w);
      return;
    }
    case Mouth::OPEN:
    case Mouth::GRIN: {
      const double open = pose.mouth == Mouth::GRIN ? std::max(0.75, pose.mouth_open) : pose.mouth_open;
      const double wdt = pose.mouth == Mouth::GRIN ? 4.4 : 2.8 + open * 0.6;
      const double h = 0.6 + open * 3.4;
      QPainterPath mouth;
      mouth.moveTo(m + QPointF(-wdt, -0.2));
      mouth.quadTo(m + QPointF(0, 0.6), m + QPointF(wdt, -0.2));
      mouth.cubicTo(m + QPointF(wdt * 0.85, h * 0.9), m + QPointF(wdt * 0.45, h * 1.15),
                    m + QPointF(0, h * 1.15));
      mouth.cubicTo(m + QPointF(-wdt * 0.45, h * 1.15), m + QPointF(-wdt * 0.85, h * 0.9),
                    m + QPointF(-wdt, -0.2));
      p.setPen(Qt::NoPen);
      p.setBrush(MOUTH_INSIDE);
      p.drawPath(mouth);
      if (open > 0.3) {
        p.save();
        p.setClipPath(mouth, Qt::IntersectClip);
        p.setBrush(TONGUE);
        p.drawEllipse(m + QPointF(0, h * 1.15), wdt * 0.62, h * 0.55);
        p.restore();
      }
      p.setBrush(Qt::NoBrush);
      p.setPen(ink_pen(0.85, INK_SOFT));
      p.drawPath(mouth);
      return;
    }
    case Mouth::OH: {
      p.setPen(ink_pen(0.85, INK_SOFT));
      p.setBrush(MOUTH_INSIDE);
      p.drawEllipse(m + QPointF(0, 1.1), 1.6 + pose.mouth_open * 0.5, 1.9 + pose.mouth_open * 0.7);
      return;
    }
    case Mouth::FROWN: {
      QPainterPath f;
      f.moveTo(m + QPointF(-2.6, 1.6));
      f.quadTo(m + QPointF(0, -0.9), m + QPointF(2.6, 1.6));
      p.setBrush(Qt::NoBrush);
      p.setPen(ink_pen(1.0, INK_SOFT));
      p.drawPath(f);
      return;
    }
    case Mouth::MUNCH: {
      const double o = pose.mouth_open;
      QPainterPath f;
      f.moveTo(m + QPointF(-2.4, 0.4));
      f.quadTo(m + QPointF(-1.2, 1.4 + o * 1.6), m + QPointF(0, 0.5 + o * 0.5));
      f.quadTo(m + QPointF(1.2, 1.4 + o * 1.6), m + QPointF(2.4, 0.4));
      if (o > 0.2) {
        p.setPen(Qt::NoPen);
        p.setBrush(MOUTH_INSIDE);
        QPainterPath inside = f;
        inside.quadTo(m + QPointF(0, -0.2), m + QPointF(-2.4, 0.4));
        p.drawPath(inside);
      }
      p.setBrush(Qt::NoBrush);
      p.setPen(ink_pen(0.95, INK_SOFT));
      p.drawPath(f);
      return;
    }
    case Mouth::WOBBLE: {
      QPainterPath f;
      f.moveTo(m + QPointF(-3.2, 0.6));
      f.cubicTo(m + QPointF(-2.2, -0.8), m + QPointF(-1.0, 2.0), m + QPointF(0, 0.6));
      f.cubicTo(m + QPointF(1.0, -0.8), m + QPointF(2.2, 2.0), m + QPointF(3.2, 0.6));
      p.setBrush(Qt::NoBrush);
      p.setPen(ink_pen(0.95, INK_SOFT));
      p.drawPath(f);
      return;
    }
  }
}

void draw_nose(QPainter& p, QPointF c) {
  const QPointF n = c + QPointF(0, 5.2);
  QPainterPath nose;
  nose.moveTo(n + QPointF(-1.9, -0.9));
  nose.cubicTo(n + QPointF(-1.2, -1.5), n + QPointF(1.2, -1.5), n + QPointF(1.9, -0.9));
  nose.cubicTo(n + QPointF(1.6, 0.3), n + QPointF(0.6, 1.3), n + QPointF(0, 1.3));
  nose.cubicTo(n + QPointF(-0.6, 1.3), n + QPointF(-1.6, 0.3), n + QPointF(-1.9, -0.9));
  p.setPen(Qt::NoPen);
  p.setBrush(INK);
  p.drawPath(nose);
  p.setBrush(QColor(255, 255, 255, 170));
  p.drawEllipse(n + QPointF(-0.55, -0.65), 0.55, 0.35);
}

void draw_blush(QPainter& p, QPointF c, double amount, double puff) {
  if (amount <= 0.0) {
    return;
  }
  for (const double side : {-1.0, 1.0}) {
    const QPointF bc = c + QPointF(side * (12.6 + puff), 5.6);
    QRadialGradient g(bc, 4.6 + puff);
    g.setColorAt(0.0, QColor(BLUSH.red(), BLUSH.green(), BLUSH.blue(), static_cast<int>(190 * amount)));
    g.setColorAt(1.0, QColor(BLUSH.red(), BLUSH.green(), BLUSH.blue(), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(bc, 4.8 + puff, 3.1 + puff * 0.5);
  }
}

// The little wave crest on the forehead that gives 波波 its name.
void draw_wave_mark(QPainter& p, QPointF c, double scale, int alpha = 255) {
  QPainterPath w;
  w.moveTo(c + QPointF(-4.6, 1.2) * scale);
  w.cubicTo(c + QPointF(-3.4, -1.6) * scale, c + QPointF(-1.2, -1.8) * scale, c + QPointF(-0.2, 0.0) * scale);
  w.cubicTo(c + QPointF(0.4, 1.2) * scale, c + QPointF(-1.4, 1.6) * scale, c + QPointF(-1.2, 0.2) * scale);
  w.moveTo(c + QPointF(-0.2, 0.0) * scale);
  w.cubicTo(c + QPointF(1.2, -1.6) * scale, c + QPointF(3.4, -1.4) * scale, c + QPointF(4.6, 1.2) * scale);
  QColor col = ACCENT;
  col.setAlpha(alpha);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(col, 1.25 * scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(w);
}

void draw_sweat(QPainter& p, QPointF at, double amount) {
  if (amount <= 0.0) {
    return;
  }
  QPainterPath drop;
  drop.moveTo(at + QPointF(0, -3.6));
  drop.cubicTo(at + QPointF(1.2, -1.6), at + QPointF(2.2, -0.2), at + QPointF(2.2, 1.0));
  drop.cubicTo(at + QPointF(2.2, 2.4), at + QPointF(1.2, 3.2), at + QPointF(0, 3.2));
  drop.cubicTo(at + QPointF(-1.2, 3.2), at + QPointF(-2.2, 2.4), at + QPointF(-2.2, 1.0));
  drop.cubicTo(at + QPointF(-2.2, -0.2), at + QPointF(-1.2, -1.6), at + QPointF(0, -3.6));
  const int a = static_cast<int>(255 * std::clamp(amount, 0.0, 1.0));
  QLinearGradient g(at + QPointF(0, -3.6), at + QPointF(0, 3.2));
  g.setColorAt(0.0, QColor(214, 241, 252, a));
  g.setColorAt(1.0, QColor(120, 196, 232, a));
  p.setBrush(g);
  p.setPen(QPen(QColor(47, 143, 194, a), 0.7));
  p.drawPath(drop);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, a));
  p.drawEllipse(at + QPointF(-0.8, 1.0), 0.55, 0.8);
}

void draw_fish(QPainter& p, QPointF c, double bites) {
  // A little orange fish lying across the flippers, head to the left.
  QPainterPath body;
  body.moveTo(c + QPointF(-7.5, 0));
  body.cubicTo(c + QPointF(-6.5, -4.2), c + QPointF(1.5, -4.4), c + QPointF(4.5, -0.6));
  body.lineTo(c + QPointF(8.6, -3.4));
  body.cubicTo(c + QPointF(8.0, -1.0), c + QPointF(8.0, 1.0), c + QPointF(8.6, 3.4));
  body.lineTo(c + QPointF(4.5, 0.6));
  body.cubicTo(c + QPointF(1.5, 4.4), c + QPointF(-6.5, 4.2), c + QPointF(-7.5, 0));
  body.closeSubpath();
  QPainterPath fish = body;
  if (bites > 0.0) {
    // Bites come out of the head end.
    QPainterPath bite;
    const double reach = bites * 7.5;
    bite.addEllipse(c + QPointF(-9.0 + reach, -1.9), 2.6, 2.6);
    bite.addEllipse(c + QPointF(-9.6 + reach, 1.6), 2.5, 2.5);
    bite.addEllipse(c + QPointF(-11.0 + reach, 0), 3.2, 4.5);
    fish = body.subtracted(bite);
  }
  QLinearGradient g(c + QPointF(0, -4), c + QPointF(0, 4));
  g.setColorAt(0.0, QColor(255, 196, 120));
  g.setColorAt(1.0, QColor(246, 140, 84));
  p.setBrush(g);
  p.setPen(QPen(QColor(170, 84, 52), 0.75, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(fish);
  if (bites < 0.3) {
    p.setPen(Qt::NoPen);
    p.setBrush(INK);
    p.drawEllipse(c + QPointF(-4.6, -0.7), 0.8, 0.8);
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(c + QPointF(-4.85, -0.95), 0.28, 0.28);
  }
  p.setPen(QPen(QColor(255, 233, 200, 200), 0.55, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c + QPointF(-1.0, -2.2), c + QPointF(-0.2, 0.0));
  p.drawLine(c + QPointF(1.0, -2.0), c + QPointF(1.8, 0.0));
}

void draw_broom(QPainter& p, QPointF hand, double degrees) {
  // A tiny broom hanging from the hand, swinging by `degrees`.
  p.save();
  p.translate(hand);
  p.rotate(degrees);
  const QPointF top(0, -10.0);
  const QPointF neck(0, 12.0);
  p.setPen(QPen(QColor(120, 78, 46), 2.3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(top, neck);
  p.setPen(QPen(QColor(196, 142, 90), 1.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(top + QPointF(-0.4, 0.4), neck + QPointF(-0.4, 0));
  // Bristles.
  QPainterPath bristles;
  bristles.moveTo(neck + QPointF(-2.6, 0));
  bristles.lineTo(neck + QPointF(2.6, 0));
  bristles.cubicTo(neck + QPointF(5.0, 3.0), neck + QPointF(6.6, 6.0), neck + QPointF(7.2, 8.6));
  bristles.quadTo(neck + QPointF(0, 9.8), neck + QPointF(-7.2, 8.6));
  bristles.cubicTo(neck + QPointF(-6.6, 6.0), neck + QPointF(-5.0, 3.0), neck + QPointF(-2.6, 0));
  QLinearGradient g(neck, neck + QPointF(0, 12));
  g.setColorAt(0.0, QColor(246, 214, 130));
  g.setColorAt(1.0, QColor(222, 176, 88));
  p.setBrush(g);
  p.setPen(QPen(QColor(150, 104, 50), 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(bristles);
  p.setPen(QPen(QColor(170, 120, 60, 160), 0.5, Qt::SolidLine, Qt::RoundCap));
  for (int i = -2; i <= 2; ++i) {
    p.drawLine(neck + QPointF(i * 0.9, 1.5), neck + QPointF(i * 2.5, 8.6));
  }
  // Binding.
  p.setPen(Qt::NoPen);
  p.setBrush(ACCENT_DEEP);
  p.drawRoundedRect(QRectF(neck.x() - 3.2, neck.y() - 0.6, 6.4, 2.4), 1.0, 1.0);
  p.restore();
}

// The figure fills a little less than the frame, so squash, stretch and the
// sticker edge never reach the frame's border.
constexpr double FIGURE_SCALE = 0.95;

void apply_body_transform(QPainter& p, const Pose& pose) {
  p.translate(50.0 + pose.shift_x, GROUND - pose.lift);
  p.rotate(pose.tilt);
  p.scale(pose.scale_x * FIGURE_SCALE, pose.scale_y * FIGURE_SCALE);
  p.translate(-50.0, -GROUND);
}

struct FaceFrame {
  QPointF centre;
  double scale;
};

FaceFrame face_frame(const Pose& pose) {
  const double t = ease(pose.lie);
  FaceFrame f;
  f.centre = lerp(QPointF(50.0, 27.5), QPointF(31.5, 73.5), t) - QPointF(0, 2.2 * pose.stretch_top);
  f.centre.rx() += pose.head_turn * 7.0;
  f.scale = lerp(1.0, 0.9, t);
  return f;
}

void draw_face(QPainter& p, const Pose& pose, const FaceFrame& f) {
  p.save();
  p.translate(f.centre);
  p.rotate(pose.head_tilt);
  p.scale(f.scale, f.scale);
  const double turn = pose.head_turn;
  // The eye on the side the head turns to moves out and narrows a little.
  const QPointF left_eye(-10.4 + turn * 1.2, 0.0);
  const QPointF right_eye(10.4 + turn * 1.2, 0.0);
  const double left_squeeze = 1.0 - std::max(0.0, -turn) * 0.16;
  const double right_squeeze = 1.0 - std::max(0.0, turn) * 0.16;
  const QPointF mid(turn * 1.8, 0.0);
  draw_blush(p, mid, pose.blush, pose.cheek_puff * 1.6);
  draw_whisker_pads(p, mid, pose.cheek_puff);
  draw_eye(p, left_eye, pose, -1.0, left_squeeze);
  draw_eye(p, right_eye, pose, 1.0, right_squeeze);
  draw_brows(p, left_eye, right_eye, pose.brows);
  draw_mouth(p, mid, pose);
  draw_nose(p, mid);
  p.restore();
}

}  // namespace

void CharacterPainter::draw(QPainter& painter, const Pose& pose) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  switch (pose.view) {
    case View::FRONT:
      draw_front(painter, pose);
      break;
    case View::BACK:
      draw_back(painter, pose);
      break;
    case View::SIDE:
      draw_side(painter, pose);
      break;
  }
  painter.restore();
}

void CharacterPainter::draw_front(QPainter& p, const Pose& pose) const {
  p.save();
  apply_body_transform(p, pose);
  const double t = ease(pose.lie);

  // Tail fin peeks out from behind the lower right of the body.
  const QPointF tail_base = lerp(QPointF(77.5, 84.0), QPointF(80.5, 89.0), t);
  draw_tail(p, tail_base, 26.0 + pose.tail + t * 6.0, pose.tail_spread, lerp(1.3, 1.18, t));

  const QPainterPath body = smooth_closed_path(body_knots(pose));
  fill_body(p, body, false);

  // Belly: a paler, softer patch.
  {
    p.save();
    p.setClipPath(body, Qt::IntersectClip);
    const QPointF bc = lerp(QPointF(50.0, 76.0), QPointF(60.0, 90.0), t);
    QRadialGradient g(bc + QPointF(-2.0, -3.0), 21.0);
    g.setColorAt(0.0, QColor(255, 255, 255, 230));
    g.setColorAt(0.75, QColor(255, 255, 255, 120));
    g.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(bc, lerp(20.0, 24.0, t), lerp(18.0, 8.0, t));
    p.restore();
  }
  const FaceFrame face = face_frame(pose);
  {
    // Gloss on the crown, kept inside the outline.
    p.save();
    p.setClipPath(body, Qt::IntersectClip);
    draw_gloss(p, face.centre + QPointF(-10.5, -14.5) * face.scale, 7.0 * face.scale, 3.4 * face.scale, -24.0,
               200);
    p.restore();
  }
  stroke_outline(p, body);
  draw_wave_mark(p, face.centre + QPointF(0.6 + pose.head_turn * 1.5, -16.4) * face.scale, face.scale * 0.95,
                 static_cast<int>(lerp(255.0, 200.0, t)));

  if (pose.prop == Prop::FISH) {
    draw_fish(p, face.centre + QPointF(0.5, 21.5), pose.fish_bites);
  }

  // Front flippers.
  // Lying down, one flipper is tucked under the chin and the other rests
  // along the flank.
  const QPointF left_base =
      lerp(QPointF(27.0, 59.0 - pose.flipper_left_raise), QPointF(21.0, 87.0), t);
  const QPointF right_base =
      lerp(QPointF(73.0, 59.0 - pose.flipper_right_raise), QPointF(55.0, 82.5), t);
  const double lie_left = lerp(-pose.flipper_left, 78.0, t);
  const double lie_right = lerp(pose.flipper_right, 98.0, t);
  draw_flipper(p, left_base, lie_left, 15.0 * lerp(pose.flipper_left_reach, 0.9, t), 9.0);
  if (pose.prop == Prop::BROOM) {
    const QPointF hand = polar_down(right_base, lie_right, 12.5 * pose.flipper_right_reach);
    draw_broom(p, hand, pose.prop_angle);
  }
  draw_flipper(p, right_base, lie_right, 15.0 * lerp(pose.flipper_right_reach, 0.85, t), 9.0);

  draw_face(p, pose, face);
  draw_sweat(p, face.centre + QPointF(19.5, -12.0), pose.sweat);
  p.restore();
}

void CharacterPainter::draw_back(QPainter& p, const Pose& pose) const {
  p.save();
  apply_body_transform(p, pose);
  const QPainterPath body = smooth_closed_path(body_knots(pose));
  // Seen from behind the flippers tuck partly behind the body.
  draw_flipper(p, QPointF(27.5, 58.0), -pose.flipper_left, 15.0, 9.5);
  draw_flipper(p, QPointF(72.5, 58.0), pose.flipper_right, 15.0, 9.5);
  fill_body(p, body, true);
  {
    // A soft darker band down the back and the gloss of the crown.
    p.save();
    p.setClipPath(body, Qt::IntersectClip);
    QRadialGradient g(QPointF(50.0, 60.0), 30.0);
    g.setColorAt(0.0, QColor(120, 190, 222, 45));
    g.setColorAt(1.0, QColor(120, 190, 222, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(50.0, 60.0), 22.0, 34.0);
    draw_gloss(p, QPointF(39.5, 14.5), 7.5, 3.6, -24.0, 200);
    p.restore();
  }
  stroke_outline(p, body);
  draw_wave_mark(p, QPointF(50.0, 47.0), 1.3, 230);
  // The tail fin lies on the ground at the bottom, fanned out towards us.
  draw_tail(p, QPointF(50.0 + pose.tail * 0.12, 85.5), -90.0 + pose.tail, 1.25 * pose.tail_spread, 1.0);
  p.restore();
}

void CharacterPainter::draw_side(QPainter& p, const Pose& pose) const {
  p.save();
  if (pose.facing_right) {
    p.translate(100.0, 0.0);
    p.scale(-1.0, 1.0);
  }
  const double phase = pose.step * 2.0 * std::numbers::pi;
  apply_body_transform(p, pose);

  // Far flipper, behind the body.
  {
    const double swing = -22.0 * std::sin(phase);
    const QPainterPath far = flipper_path(QPointF(27.0, 78.0), 8.0 + swing, 15.0, 9.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(182, 222, 238));
    p.drawPath(far);
    stroke_outline(p, far, OUTLINE_WIDTH * 0.9);
  }
  // Tail fin at the back, flapping with the waddle.
  draw_tail(p, QPointF(83.0, 88.0), 22.0 + pose.tail + 9.0 * std::sin(phase + std::numbers::pi / 2.0),
            pose.tail_spread);

  const QPainterPath body = smooth_closed_path(side_knots());
  fill_body(p, body, false);
  {
    p.save();
    p.setClipPath(body, Qt::IntersectClip);
    QRadialGradient g(QPointF(32.0, 78.0), 18.0);
    g.setColorAt(0.0, QColor(255, 255, 255, 220));
    g.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(32.0, 78.0), 17.0, 16.0);
    draw_gloss(p, QPointF(34.0, 13.5), 7.0, 3.2, -18.0, 200);
    p.restore();
  }
  stroke_outline(p, body);
  draw_wave_mark(p, QPointF(43.0, 13.0), 0.85, 235);

  // Profile face: one eye, the nose at the tip of the muzzle, a small mouth.
  const QPointF eye(30.0, 25.5);
  Pose eye_pose = pose;
  eye_pose.look_x = -0.6;
  draw_eye(p, eye, eye_pose, -1.0, 0.9);
  {
    const QPointF bc(33.0, 35.0);
    QRadialGradient g(bc, 4.8);
    g.setColorAt(0.0, QColor(BLUSH.red(), BLUSH.green(), BLUSH.blue(), static_cast<int>(190 * pose.blush)));
    g.setColorAt(1.0, QColor(BLUSH.red(), BLUSH.green(), BLUSH.blue(), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(bc, 4.8, 3.1);
    // Whisker pad with freckles.
    QRadialGradient pad(QPointF(19.0, 37.0), 4.2);
    pad.setColorAt(0.0, QColor(255, 255, 255, 235));
    pad.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(pad);
    p.drawEllipse(QPointF(19.0, 37.0), 4.2, 3.1);
    p.setBrush(QColor(23, 71, 103, 120));
    p.drawEllipse(QPointF(19.4, 36.2), 0.36, 0.36);
    p.drawEllipse(QPointF(20.8, 35.7), 0.36, 0.36);
    p.drawEllipse(QPointF(22.1, 36.4), 0.36, 0.36);
  }
  {
    const QPointF n(15.2, 32.6);
    p.setPen(Qt::NoPen);
    p.setBrush(INK);
    p.drawEllipse(n, 1.8, 1.4);
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(n + QPointF(-0.4, -0.5), 0.5, 0.3);
    QPainterPath mouth;
    mouth.moveTo(QPointF(15.6, 38.4));
    mouth.quadTo(QPointF(17.8, 40.3), QPointF(20.4, 38.8));
    p.setBrush(Qt::NoBrush);
    p.setPen(ink_pen(0.95, INK_SOFT));
    p.drawPath(mouth);
  }

  // Near flipper, swinging with the step.
  draw_flipper(p, QPointF(33.0, 76.0), 12.0 + 22.0 * std::sin(phase), 16.0, 9.5);
  p.restore();
}

}  // namespace nuobobo::spritegen
