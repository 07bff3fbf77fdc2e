#include "character.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <numbers>
#include <vector>

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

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

std::vector<QPointF> mirrored_knots(const std::vector<QPointF>& right_half) {
  // right_half runs from the top centre down the right side to the bottom
  // centre; the left side is its mirror image, walked back up.
  std::vector<QPointF> knots = right_half;
  for (std::size_t i = right_half.size() - 2; i >= 1; --i) {
    knots.emplace_back(100.0 - right_half[i].x(), right_half[i].y());
  }
  return knots;
}

// Sitting up, seen from the front: a round head on a short neck, the body
// widening into a soft pear that rests on the floor.
const std::vector<QPointF>& sitting_knots() {
  static const std::vector<QPointF> knots = mirrored_knots({
      {50.0, 4.2},  {61.8, 5.7},  {70.8, 11.0}, {75.8, 19.8}, {76.6, 29.5}, {74.2, 39.0},
      {75.4, 48.5}, {79.8, 60.0}, {83.4, 73.0}, {83.4, 85.6}, {78.2, 94.6}, {66.0, 98.3},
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
  if (pose.head_squash > 0.0) {
    // A flipper-pat: the crown gives, the head spreads, the chin tucks in.
    const double s = pose.head_squash;
    for (auto& k : knots) {
      const double up = std::clamp((46.0 - k.y()) / 42.0, 0.0, 1.0);
      k.setY(k.y() + s * 5.0 * up * up);
      k.setX(50.0 + (k.x() - 50.0) * (1.0 + s * 0.06 * up));
    }
  }
  if (pose.puff > 0.0) {
    // Huffed up: everything above the floor swells outwards.
    const QPointF c(50.0, 62.0);
    for (auto& k : knots) {
      const QPointF d = k - c;
      const double len = std::hypot(d.x(), d.y());
      if (len > 0.0) {
        const double grow = pose.puff * 3.2 * std::clamp((GROUND - k.y()) / 10.0, 0.0, 1.0);
        k += d / len * grow;
      }
    }
  }
  return knots;
}

// Facing left, from the crown clockwise: the head with its soft snout, the
// back sloping down to the tail, the belly on the floor, the chest and the
// throat back up to the chin. `u` of each knot is where along the body it
// lies (0 at the snout, 1 at the tail); `top` marks the back and head.
struct SideKnot {
  QPointF at;
  double u;
  bool top;
};

const std::vector<SideKnot>& side_knots() {
  static const std::vector<SideKnot> knots = {
      {{38.0, 7.4}, 0.30, true},   {{50.5, 9.2}, 0.44, true},   {{58.6, 16.0}, 0.53, true},
      {{62.2, 27.0}, 0.58, true},  {{64.8, 39.0}, 0.62, true},  {{70.4, 51.0}, 0.70, true},
      {{78.0, 62.5}, 0.80, true},  {{85.2, 73.5}, 0.90, true},  {{89.2, 84.0}, 0.97, true},
      {{87.0, 93.6}, 1.00, false}, {{77.5, 98.2}, 0.88, false}, {{63.0, 98.6}, 0.70, false},
      {{47.0, 98.6}, 0.50, false}, {{33.0, 98.4}, 0.33, false}, {{22.5, 95.6}, 0.20, false},
      {{17.0, 86.0}, 0.13, false}, {{16.2, 72.0}, 0.11, false}, {{18.6, 58.0}, 0.12, false},
      {{20.8, 47.5}, 0.13, false}, {{16.0, 41.6}, 0.06, false}, {{10.4, 37.4}, 0.00, false},
      {{9.4, 31.6}, 0.00, true},   {{12.4, 25.6}, 0.04, true},  {{17.6, 18.0}, 0.12, true},
      {{26.4, 10.2}, 0.20, true},
  };
  return knots;
}

double chest_weight(double u) { return std::pow(std::clamp(1.0 - u / 0.55, 0.0, 1.0), 1.4); }

// The raised-cosine weight of `u` about `centre`, `half` wide each side.
double along(double u, double centre, double half) {
  const double d = std::abs(u - centre);
  return d >= half ? 0.0 : 0.5 + 0.5 * std::cos(std::numbers::pi * d / half);
}

// Where along x a point at `u` goes when the body stretches.
double stretched_x(double x, const Pose& pose) {
  const double pivot = lerp(16.0, 88.0, std::clamp(pose.stretch_pivot, 0.0, 1.0));
  return pivot + (x - pivot) * (1.0 + pose.stretch);
}

QPointF side_point(QPointF at, double u, bool top, const Pose& pose) {
  QPointF k(stretched_x(at.x(), pose), at.y());
  // Arching, the lower back bulges up and out and the belly leaves the floor
  // in the middle, while the chest and the tail keep contact.
  if (top) {
    k += QPointF(0.5, -0.86) * (pose.hump * 11.0 * along(u, 0.8, 0.24));
  } else {
    k.ry() -= pose.hump * 7.5 * along(u, 0.62, 0.3);
  }
  k.ry() -= chest_weight(u) * pose.chest_lift;
  return k;
}

// How much of the head's nod a point takes: all of it on the head, none on
// the body, blended over the neck and the throat.
double nod_weight(QPointF at, double u) {
  return std::clamp((0.32 - u) / 0.12, 0.0, 1.0) * std::clamp((52.0 - at.y()) / 12.0, 0.0, 1.0);
}

QPointF nodded(QPointF at, double weight, const Pose& pose) {
  const QPointF neck = side_point(QPointF(40.0, 44.0), 0.3, false, pose);
  QTransform t;
  t.translate(neck.x(), neck.y());
  t.rotate(pose.head_pitch * weight);
  t.translate(-neck.x(), -neck.y());
  return t.map(at);
}

std::vector<QPointF> side_outline(const Pose& pose) {
  std::vector<QPointF> out;
  for (const SideKnot& k : side_knots()) {
    out.push_back(nodded(side_point(k.at, k.u, k.top, pose), nod_weight(k.at, k.u), pose));
  }
  return out;
}

// Maps a point of the resting side view into the bent one, for things drawn
// on the body (face, flippers, tail); `top` follows the back, else the belly.
// A point on the head nods with the knots around it.
QPointF side_map(QPointF at, double u, bool top, bool head, const Pose& pose) {
  const QPointF k = side_point(at, u, top, pose);
  return head ? nodded(k, nod_weight(at, u), pose) : k;
}

// A seal's fore-flipper: broad at the root, where it grows out of the body, a
// rounded paddle towards the tip. `degrees` as polar_down.
QPainterPath flipper_path(QPointF base, double degrees, double length, double width) {
  const QPointF tip = polar_down(base, degrees, length);
  QPointF d = tip - base;
  const double len = std::hypot(d.x(), d.y());
  d /= len;
  const QPointF n(-d.y(), d.x());
  return smooth_closed_path({
      base + n * (width * 0.55) - d * (width * 0.35),
      base + d * (length * 0.38) + n * (width * 0.52),
      base + d * (length * 0.74) + n * (width * 0.5),
      base + d * (length * 0.95) + n * (width * 0.26),
      tip,
      base + d * (length * 0.95) - n * (width * 0.3),
      base + d * (length * 0.72) - n * (width * 0.48),
      base + d * (length * 0.36) - n * (width * 0.46),
      base - n * (width * 0.5) - d * (width * 0.35),
      base - d * (width * 0.6),
  });
}

struct Flipper {
  QPointF base;
  double degrees;
  double length;
  double width;
  QPainterPath path() const { return flipper_path(base, degrees, length, width); }
  QPointF tip() const { return polar_down(base, degrees, length); }
};

// The flipper's fill: the body's own colour at the root, a deeper aqua towards
// the tip, with three small claws.
void fill_flipper(QPainter& p, const Flipper& f, bool back, double root_alpha) {
  const QPainterPath path = f.path();
  QLinearGradient g(f.base, f.tip());
  const int a = static_cast<int>(255 * root_alpha);
  if (back) {
    g.setColorAt(0.0, QColor(214, 238, 246, a));
    g.setColorAt(0.45, QColor(196, 229, 242));
    g.setColorAt(1.0, QColor(150, 203, 228));
  } else {
    g.setColorAt(0.0, QColor(236, 248, 252, a));
    g.setColorAt(0.42, QColor(214, 238, 248));
    g.setColorAt(1.0, QColor(158, 209, 233));
  }
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawPath(path);
  // Claws: three short strokes at the tip.
  QPointF d = f.tip() - f.base;
  d /= std::hypot(d.x(), d.y());
  const QPointF n(-d.y(), d.x());
  p.setPen(QPen(QColor(60, 120, 156, 150), 0.55, Qt::SolidLine, Qt::RoundCap));
  for (const double s : {-1.0, 0.0, 1.0}) {
    const QPointF at = f.tip() - d * (f.length * 0.16) + n * (s * f.width * 0.17);
    p.drawLine(at, at + d * (f.length * 0.09) + n * (s * 0.25));
  }
}

// The tail: the two hind flippers joined in a fan. In the front view it sits
// behind the body and only its lobes show at either side; from behind it lies
// on the floor in front of the body. `lift` raises both lobes, `wag` turns the
// fan about its root, `spread` opens it.
QPainterPath tail_fan_path(QPointF root, double lift, double wag, double spread, double size) {
  // One fluke: a short stem, two broad lobes out to the sides with rounded
  // tips, and a soft notch between them at the back.
  const double half = 40.0 * size * (0.9 + 0.1 * spread);
  const double rise = (5.0 + lift * 0.32) * size;
  const double droop = 2.0 * size;
  std::vector<QPointF> knots = {
      {4.5 * size, -4.0 * size},
      {half * 0.4, -5.4 * size - rise * 0.45},
      {half * 0.78, -6.2 * size - rise * 0.85},
      {half * 1.0, -4.2 * size - rise},
      {half * 0.96, 0.4 * size - rise * 0.8},
      {half * 0.7, 2.6 * size - rise * 0.35},
      {half * 0.35, 3.2 * size},
      {0.0, 1.2 * size + droop * 0.2},
  };
  for (std::size_t i = knots.size() - 2; i >= 1; --i) {
    knots.emplace_back(-knots[i].x(), knots[i].y());
  }
  knots.emplace_back(-4.5 * size, -4.0 * size);
  QTransform t;
  t.translate(root.x(), root.y());
  t.rotate(-wag);
  std::vector<QPointF> placed;
  for (const QPointF& k : knots) {
    placed.push_back(t.map(k));
  }
  return smooth_closed_path(placed);
}

void draw_tail_fan(QPainter& p, QPointF root, const Pose& pose, double size, bool back) {
  const QPainterPath fan = tail_fan_path(root, pose.tail, pose.tail_wag, pose.tail_spread, size);
  QRadialGradient g(root, 40.0 * size);
  g.setColorAt(0.0, back ? QColor(214, 238, 246) : FIN_LIGHT);
  g.setColorAt(0.6, QColor(196, 233, 247));
  g.setColorAt(1.0, FIN_DEEP);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawPath(fan);
  stroke_outline(p, fan, OUTLINE_WIDTH * 0.9);
  if (back) {
    // Seen whole from behind: faint ribs on each lobe.
    p.save();
    p.translate(root);
    p.rotate(-pose.tail_wag);
    p.setPen(QPen(QColor(86, 185, 227, 110), 0.6, Qt::SolidLine, Qt::RoundCap));
    const double half = 40.0 * size;
    const double rise = (5.0 + pose.tail * 0.32) * size;
    for (const double side : {-1.0, 1.0}) {
      for (const double k : {0.45, 0.75}) {
        p.drawLine(QPointF(side * half * 0.2, -1.0 * size), QPointF(side * half * k, -2.5 * size - rise * k));
      }
    }
    p.restore();
  }
}

// The tail fin in profile: two soft lobes fanning out from `base`. `degrees`
// is the direction of the fin, 0 pointing right, positive lifting it up.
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
      base + n * (3.4 * size),
      base + d * (6.5 * size) + n * (4.8 * size),
      tip(1.0),
      base + d * (9.5 * size),
      tip(-1.0),
      base + d * (6.5 * size) - n * (4.8 * size),
      base - n * (3.4 * size),
      base - d * (2.5 * size),
  });
  QLinearGradient g(base, base + d * (14.0 * size));
  g.setColorAt(0.0, FIN_LIGHT);
  g.setColorAt(0.55, QColor(196, 233, 247));
  g.setColorAt(1.0, FIN_DEEP);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawPath(path);
  p.setPen(QPen(QColor(86, 185, 227, 120), 0.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(base + d * (4.0 * size), base + (tip(1.0) - base) * 0.75);
  p.drawLine(base + d * (4.0 * size), base + (tip(-1.0) - base) * 0.75);
  stroke_outline(p, path, OUTLINE_WIDTH * 0.9);
}

void draw_open_eye(QPainter& p, QPointF c, const Pose& pose, double squeeze) {
  const double rx = 4.9 * squeeze;
  const double ry = 6.1;
  const QPointF look(pose.look_x * 1.6, pose.look_y * (pose.look_y > 0.5 ? 2.2 : 1.3));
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

void draw_mouth(QPainter& p, QPointF c, const Pose& pose) {
  // The smile is the lower edge of the two whisker pads; an open mouth sits
  // just below them.
  const QPointF m = c + QPointF(0, pose.mouth == Mouth::SMILE ? 8.4 : 9.4);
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
    case Mouth::YAWN: {
      const double o = std::clamp(pose.mouth_open, 0.0, 1.0);
      const QRectF r(m.x() - 2.0 - o * 0.8, m.y() - 0.2, 4.0 + o * 1.6, 3.0 + o * 3.6);
      QPainterPath mouth;
      mouth.addRoundedRect(r, r.width() * 0.48, r.height() * 0.46);
      p.setPen(Qt::NoPen);
      p.setBrush(MOUTH_INSIDE);
      p.drawPath(mouth);
      p.save();
      p.setClipPath(mouth, Qt::IntersectClip);
      p.setBrush(TONGUE);
      p.drawEllipse(QPointF(m.x(), r.bottom()), r.width() * 0.42, r.height() * 0.3);
      p.restore();
      p.setBrush(Qt::NoBrush);
      p.setPen(ink_pen(0.85, INK_SOFT));
      p.drawPath(mouth);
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

// The snout: two plump whisker pads under the nose, a little raised (a soft
// shadow underneath), with freckles and fine whiskers.
void draw_muzzle(QPainter& p, QPointF c, double puff) {
  {
    QRadialGradient under(c + QPointF(0, 10.6), 7.5);
    under.setColorAt(0.0, QColor(150, 204, 228, 70));
    under.setColorAt(1.0, QColor(150, 204, 228, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(under);
    p.drawEllipse(c + QPointF(0, 10.6), 7.8, 3.2);
  }
  for (const double side : {-1.0, 1.0}) {
    const QPointF pc = c + QPointF(side * (3.25 + puff * 0.8), 6.9);
    const double rx = 3.9 + puff;
    const double ry = 3.0 + puff * 0.6;
    QRadialGradient g(pc + QPointF(-0.7, -1.0), rx * 1.25);
    g.setColorAt(0.0, QColor(255, 255, 255, 255));
    g.setColorAt(0.7, QColor(250, 253, 254, 245));
    g.setColorAt(1.0, QColor(226, 243, 249, 235));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(pc, rx, ry);
    // The lower rim of the pad.
    QPainterPath rim;
    rim.moveTo(pc + QPointF(side * rx * 0.92, -0.2));
    rim.quadTo(pc + QPointF(side * rx * 0.55, ry * 1.05), pc + QPointF(-side * rx * 0.15, ry * 0.98));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(23, 71, 103, 95), 0.5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(rim);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(23, 71, 103, 120));
    for (int i = 0; i < 3; ++i) {
      p.drawEllipse(pc + QPointF(side * (0.5 + i * 1.15), -0.5 + (i == 1 ? -0.55 : 0.0)), 0.34, 0.34);
    }
    // Whiskers fan out from the pad over the cheek.
    p.setPen(QPen(QColor(110, 162, 194, 150), 0.42, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
      const QPointF from = pc + QPointF(side * (rx * 0.85), -0.9 + i * 0.95);
      QPainterPath w;
      w.moveTo(from);
      w.quadTo(from + QPointF(side * 4.0, -0.4 + i * 0.2), from + QPointF(side * 7.6, -1.4 + i * 1.05));
      p.setBrush(Qt::NoBrush);
      p.drawPath(w);
    }
  }
}

void draw_broom(QPainter& p, QPointF foot, QPointF top) {
  // A broom as tall as the body: the bristles on the floor at `foot`, the
  // handle up to `top`.
  QPointF d = top - foot;
  const double len = std::hypot(d.x(), d.y());
  d /= len;
  const QPointF n(-d.y(), d.x());
  const QPointF neck = foot + d * 17.0;
  p.setPen(QPen(QColor(120, 78, 46), 2.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(neck, top);
  p.setPen(QPen(QColor(204, 152, 100), 1.1, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(neck + n * 0.5 + d * 1.0, top + n * 0.5 - d * 1.0);
  // Bristles: a wide fan from the binding to the floor.
  QPainterPath bristles;
  const QPointF floor_dir(1.0, 0.0);
  bristles.moveTo(neck + n * 3.0);
  bristles.lineTo(neck - n * 3.0);
  bristles.cubicTo(neck - n * 5.5 - d * 5.0, foot - floor_dir * 9.5 + QPointF(0, -2.5), foot - floor_dir * 10.5);
  bristles.quadTo(foot + QPointF(0, 1.2), foot + floor_dir * 10.5);
  bristles.cubicTo(foot + floor_dir * 9.5 + QPointF(0, -2.5), neck + n * 5.5 - d * 5.0, neck + n * 3.0);
  QLinearGradient g(neck, foot);
  g.setColorAt(0.0, QColor(246, 216, 134));
  g.setColorAt(1.0, QColor(222, 174, 86));
  p.setBrush(g);
  p.setPen(QPen(QColor(150, 104, 50), 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(bristles);
  p.setPen(QPen(QColor(170, 120, 60, 150), 0.5, Qt::SolidLine, Qt::RoundCap));
  for (int i = -3; i <= 3; ++i) {
    p.drawLine(neck - d * 2.0 + n * (i * 0.7), foot + floor_dir * (i * 2.9) + QPointF(0, -0.8));
  }
  // Binding.
  p.save();
  p.translate(neck);
  p.rotate(std::atan2(d.y(), d.x()) * 180.0 / std::numbers::pi + 90.0);
  p.setPen(Qt::NoPen);
  p.setBrush(ACCENT_DEEP);
  p.drawRoundedRect(QRectF(-3.6, -1.4, 7.2, 2.8), 1.1, 1.1);
  p.restore();
}

// Small dust puffs rising from the floor beside the bristles, on the side
// the stroke is heading (`side` -1 left, 1 right).
void draw_dust(QPainter& p, QPointF at, double amount, double phase, double side) {
  if (amount <= 0.0) {
    return;
  }
  struct Puff {
    double dx, dy, r;
  };
  const Puff puffs[] = {{9.5, -1.6, 2.7}, {12.5, -4.4, 2.1}, {7.5, -6.2, 1.8}, {10.5, -9.0, 1.3}};
  const int a = static_cast<int>(std::clamp(amount * (1.0 - phase * 0.5), 0.0, 1.0) * 235);
  for (const Puff& pf : puffs) {
    const double grow = 1.0 + phase * 0.45;
    const QPointF c = at + QPointF(side * (pf.dx + phase * 2.0), pf.dy - phase * 5.0);
    QRadialGradient g(c + QPointF(-0.5, -0.6), pf.r * grow * 1.1);
    g.setColorAt(0.0, QColor(246, 240, 228, a));
    g.setColorAt(0.75, QColor(222, 210, 188, a));
    g.setColorAt(1.0, QColor(204, 190, 166, a * 2 / 3));
    p.setPen(QPen(QColor(160, 138, 108, a * 2 / 3), 0.45));
    p.setBrush(g);
    p.drawEllipse(c, pf.r * grow, pf.r * grow * 0.88);
  }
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
  f.centre.ry() += pose.face_drop + pose.head_squash * 2.6;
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
  draw_muzzle(p, mid, pose.cheek_puff);
  draw_eye(p, left_eye, pose, -1.0, left_squeeze);
  draw_eye(p, right_eye, pose, 1.0, right_squeeze);
  draw_brows(p, left_eye, right_eye, pose.brows);
  draw_mouth(p, mid, pose);
  draw_nose(p, mid);
  p.restore();
}

// Fills and outlines a flipper that lies partly over the body: opaque towards
// the tip, fading into the body at the root, outlined everywhere but at the
// root (softer where it lies on the body).
void draw_flipper_over(QPainter& p, const Flipper& f, const QPainterPath& body, bool back) {
  fill_flipper(p, f, back, 0.0);
  QPainterPath root;
  root.addEllipse(f.base - (f.tip() - f.base) * 0.02, f.width * 0.78, f.width * 0.78);
  QPainterPath everywhere;
  everywhere.addRect(QRectF(-50, -50, 200, 200));
  p.save();
  p.setClipPath(everywhere.subtracted(body).subtracted(root), Qt::IntersectClip);
  stroke_outline(p, f.path(), OUTLINE_WIDTH * 0.9);
  p.restore();
  p.save();
  p.setClipPath(body.subtracted(root), Qt::IntersectClip);
  p.setBrush(Qt::NoBrush);
  p.setPen(outline_pen(OUTLINE_WIDTH * 0.72, QColor(26, 72, 104, 165)));
  p.drawPath(f.path());
  p.restore();
}

// A flipper reaching for `target` from `base`: its angle and length.
Flipper reaching(QPointF base, QPointF target, double width) {
  const QPointF d = target - base;
  const double degrees = std::atan2(d.x(), d.y()) * 180.0 / std::numbers::pi;
  return Flipper{base, degrees, std::clamp(std::hypot(d.x(), d.y()) + 2.5, 12.0, 24.0), width};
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
  const QPainterPath body = smooth_closed_path(body_knots(pose));
  const FaceFrame face = face_frame(pose);

  // The tail fan sits behind the body; lying down it trails off to the right.
  if (pose.lie < 0.5) {
    draw_tail_fan(p, QPointF(50.0, lerp(88.0, 90.0, pose.lie * 2.0)), pose, lerp(1.1, 0.9, pose.lie * 2.0), false);
  } else {
    draw_tail(p, QPointF(84.0, 88.0), 30.0 + pose.tail * 0.6, pose.tail_spread, 0.98);
  }

  // Front flippers grow from the sides of the chest. Lying down, one is
  // tucked under the chin and the other rests along the flank.
  const double puff_out = pose.puff * 2.4;
  const QPointF left_base =
      lerp(QPointF(22.6 - puff_out, 57.0 - pose.flipper_left_raise), QPointF(21.0, 87.0), t);
  const QPointF right_base =
      lerp(QPointF(77.4 + puff_out, 57.0 - pose.flipper_right_raise), QPointF(55.0, 82.5), t);
  Flipper left{left_base, lerp(-pose.flipper_left, 78.0, t), 17.0 * lerp(pose.flipper_left_reach, 0.9, t), 10.5};
  Flipper right{right_base, lerp(pose.flipper_right, 98.0, t), 17.0 * lerp(pose.flipper_right_reach, 0.85, t),
                10.5};
  QPointF broom_top;
  const QPointF broom_foot(pose.broom_x, GROUND - 1.8);
  if (pose.prop == Prop::BROOM) {
    // Both flippers hold the handle: it runs from the bristles on the floor up
    // past the right shoulder.
    broom_top = QPointF(pose.broom_x + 58.0, 30.0);
    const QPointF d = (broom_top - broom_foot) / std::hypot(broom_top.x() - broom_foot.x(), broom_top.y() - broom_foot.y());
    right = reaching(right_base, broom_foot + d * 62.0, 10.5);
    left = reaching(left_base, broom_foot + d * 40.0, 10.5);
  }

  fill_flipper(p, left, false, 1.0);
  fill_flipper(p, right, false, 1.0);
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
    // Gloss on the crown, kept inside the outline.
    draw_gloss(p, face.centre + QPointF(-10.5, -14.5) * face.scale, 7.0 * face.scale, 3.4 * face.scale, -24.0,
               200);
    p.restore();
  }
  stroke_outline(p, body.united(left.path()).united(right.path()));
  draw_wave_mark(p, face.centre + QPointF(0.6 + pose.head_turn * 1.5, -16.4 - pose.face_drop) * face.scale,
                 face.scale * 0.95, static_cast<int>(lerp(255.0, 200.0, t)));

  if (pose.prop == Prop::FISH) {
    draw_fish(p, face.centre + QPointF(0.5, 22.5 - pose.face_drop), pose.fish_bites);
  }
  if (pose.prop == Prop::BROOM) {
    draw_broom(p, broom_foot, broom_top);
  }
  draw_flipper_over(p, left, body, false);
  draw_flipper_over(p, right, body, false);

  draw_face(p, pose, face);
  draw_sweat(p, face.centre + QPointF(19.5, -12.0), pose.sweat);
  if (pose.prop == Prop::BROOM) {
    draw_dust(p, broom_foot + QPointF(0, -1.0), pose.dust, pose.dust_phase, pose.dust_side);
  }
  p.restore();
}

void CharacterPainter::draw_back(QPainter& p, const Pose& pose) const {
  p.save();
  apply_body_transform(p, pose);
  const QPainterPath body = smooth_closed_path(body_knots(pose));
  // From behind the flippers show at the sides, their backs a deeper aqua.
  const Flipper left{QPointF(22.6, 57.0), -pose.flipper_left, 17.0, 10.5};
  const Flipper right{QPointF(77.4, 57.0), pose.flipper_right, 17.0, 10.5};
  fill_flipper(p, left, true, 1.0);
  fill_flipper(p, right, true, 1.0);
  fill_body(p, body, true);
  {
    p.save();
    p.setClipPath(body, Qt::IntersectClip);
    // The back of the head, rounder and lighter, over a soft darker band
    // down the back.
    QRadialGradient band(QPointF(50.0, 66.0), 30.0);
    band.setColorAt(0.0, QColor(120, 190, 222, 50));
    band.setColorAt(1.0, QColor(120, 190, 222, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    p.drawEllipse(QPointF(50.0, 66.0), 24.0, 32.0);
    QRadialGradient head(QPointF(46.0, 20.0), 26.0);
    head.setColorAt(0.0, QColor(255, 255, 255, 150));
    head.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(head);
    p.drawEllipse(QPointF(50.0, 22.0), 25.0, 19.0);
    draw_gloss(p, QPointF(39.5, 14.5), 7.5, 3.6, -24.0, 200);
    // The nape: a soft fold where the head sits on the shoulders.
    QPainterPath nape;
    nape.moveTo(QPointF(31.0, 40.5));
    nape.quadTo(QPointF(50.0, 47.5), QPointF(69.0, 40.5));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(98, 166, 204, 120), 0.8, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(nape);
    p.setPen(QPen(QColor(255, 255, 255, 170), 0.7, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(nape.translated(0.0, 1.1));
    p.restore();
  }
  stroke_outline(p, body.united(left.path()).united(right.path()));
  // The tuft sits on the crown, where it is seen from the front.
  draw_wave_mark(p, QPointF(50.6, 11.1), 0.95, 235);
  // The tail fan lies on the floor in front of the back, fanned out.
  {
    Pose curl = pose;
    curl.tail += 30.0;  // from behind the tips curl up
    draw_tail_fan(p, QPointF(50.0, 93.0), curl, 0.78, true);
  }
  p.restore();
}

void CharacterPainter::draw_side(QPainter& p, const Pose& pose) const {
  p.save();
  if (pose.facing_right) {
    p.translate(100.0, 0.0);
    p.scale(-1.0, 1.0);
  }
  apply_body_transform(p, pose);
  const QPainterPath body = smooth_closed_path(side_outline(pose));

  // Far flipper and tail, behind the body.
  const Flipper far{side_map(QPointF(25.0, 79.0), 0.2, false, false, pose), -pose.far_flipper - 14.0, 20.0, 9.5};
  fill_flipper(p, far, true, 1.0);
  stroke_outline(p, far.path(), OUTLINE_WIDTH * 0.85);
  draw_tail(p, side_map(QPointF(85.0, 88.5), 0.97, true, false, pose), 20.0 + pose.tail, pose.tail_spread, 1.05);

  fill_body(p, body, false);
  const auto head = [&](QPointF at) { return side_map(at, 0.1, true, true, pose); };
  {
    p.save();
    p.setClipPath(body, Qt::IntersectClip);
    const QPointF belly = side_map(QPointF(40.0, 80.0), 0.4, false, false, pose);
    QRadialGradient g(belly, 20.0);
    g.setColorAt(0.0, QColor(255, 255, 255, 220));
    g.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(belly, 21.0, 15.0);
    draw_gloss(p, head(QPointF(33.0, 13.5)), 7.0, 3.2, -18.0 + pose.head_pitch, 200);
    // The snout's underside is a touch shaded, so it stands out from the chin.
    QRadialGradient chin(head(QPointF(17.0, 42.0)), 7.0);
    chin.setColorAt(0.0, QColor(150, 204, 228, 75));
    chin.setColorAt(1.0, QColor(150, 204, 228, 0));
    p.setBrush(chin);
    p.drawEllipse(head(QPointF(17.0, 42.0)), 8.0, 3.6);
    p.restore();
  }
  stroke_outline(p, body);
  draw_wave_mark(p, side_map(QPointF(42.0, 12.2), 0.34, true, true, pose), 0.85, 235);

  // Profile face: one eye, the snout with its whisker pad, the nose at its tip.
  Pose eye_pose = pose;
  eye_pose.look_x = -0.6;
  draw_eye(p, head(QPointF(30.5, 25.0)), eye_pose, -1.0, 0.9);
  {
    const QPointF bc = head(QPointF(34.0, 34.5));
    QRadialGradient g(bc, 4.8);
    g.setColorAt(0.0, QColor(BLUSH.red(), BLUSH.green(), BLUSH.blue(), static_cast<int>(190 * pose.blush)));
    g.setColorAt(1.0, QColor(BLUSH.red(), BLUSH.green(), BLUSH.blue(), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(bc, 4.8, 3.1);
    const QPointF pc = head(QPointF(17.0, 36.4));
    QRadialGradient pad(pc + QPointF(-0.6, -0.8), 5.0);
    pad.setColorAt(0.0, QColor(255, 255, 255, 255));
    pad.setColorAt(1.0, QColor(232, 246, 251, 230));
    p.setBrush(pad);
    p.drawEllipse(pc, 4.6, 3.4);
    QPainterPath rim;
    rim.moveTo(pc + QPointF(-4.2, 0.6));
    rim.quadTo(pc + QPointF(-0.8, 4.2), pc + QPointF(3.6, 1.6));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(23, 71, 103, 95), 0.5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(rim);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(23, 71, 103, 120));
    p.drawEllipse(pc + QPointF(-1.6, -0.6), 0.36, 0.36);
    p.drawEllipse(pc + QPointF(-0.2, -1.1), 0.36, 0.36);
    p.drawEllipse(pc + QPointF(1.2, -0.5), 0.36, 0.36);
    // Whiskers, kept inside the outline so the sticker edge stays smooth.
    p.save();
    p.setClipPath(body, Qt::IntersectClip);
    p.setPen(QPen(QColor(110, 162, 194, 150), 0.42, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
      const QPointF from = pc + QPointF(0.5, -0.8 + i * 0.9);
      QPainterPath w;
      w.moveTo(from);
      w.quadTo(from + QPointF(-3.5, -0.6 + i * 0.2), from + QPointF(-6.6, -1.4 + i * 1.0));
      p.setBrush(Qt::NoBrush);
      p.drawPath(w);
    }
    p.restore();
  }
  {
    const QPointF n = head(QPointF(11.4, 32.0));
    p.setPen(Qt::NoPen);
    p.setBrush(INK);
    p.drawEllipse(n, 1.9, 1.45);
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(n + QPointF(-0.4, -0.5), 0.5, 0.3);
    QPainterPath mouth;
    mouth.moveTo(head(QPointF(13.0, 39.6)));
    mouth.quadTo(head(QPointF(16.0, 41.6)), head(QPointF(19.6, 40.0)));
    p.setBrush(Qt::NoBrush);
    p.setPen(ink_pen(0.95, INK_SOFT));
    p.drawPath(mouth);
  }

  // Near flipper, growing out of the chest.
  const Flipper near{side_map(QPointF(28.0, 72.0), 0.26, false, false, pose), -pose.near_flipper, 21.0, 11.0};
  draw_flipper_over(p, near, body, false);
  p.restore();
}

}  // namespace nuobobo::spritegen
