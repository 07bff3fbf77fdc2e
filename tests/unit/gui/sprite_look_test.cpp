// The renderer draws upright sprites from images scaled once on the half-pixel
// grid and copied without a transform. These tests hold that to the picture a
// direct smooth transform of the frame at the exact pose paints, with the
// shipped artwork, within what the half-pixel grid can move an outline.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QTransform>

#include "animation/effects.h"
#include "gui/sprite_cache.h"
#include "unit/gui/render_fixtures.h"

namespace nuobobo::gui {
namespace {

using animation::Anchor;
using animation::EffectPose;
using namespace nuobobo::testing;

constexpr int W = 300;
constexpr int H = 330;
constexpr double FLOOR = H - 4 - 7.0;

QPixmap shipped_frame(const char* asset, int height, int index) {
  const QString path = QStringLiteral("%1/assets/sprites/%2/%3/%4.png")
                           .arg(QString::fromUtf8(NUOBOBO_SOURCE_DIR), QString::fromUtf8(asset))
                           .arg(height)
                           .arg(index, 2, 10, QChar(u'0'));
  return QPixmap(path);
}

QImage blank() {
  QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// Half pixels: where the grid puts a coordinate.
double on_grid(double value) { return std::nearbyint(2.0 * value) / 2.0; }

// The frame drawn straight onto `image` with a smooth transform into the box
// the pose gives it (scaled about the anchor, which stands at the bottom
// centre on the floor line, then offset), each edge of the box on the
// half-pixel grid when `grid`.
void draw_direct(QImage& image, const QPixmap& frame, const EffectPose& pose, bool mirrored, const Anchor& anchor,
                 bool grid) {
  const double width = frame.width() * pose.scale_x;
  const double height = frame.height() * pose.scale_y;
  const double anchor_x = (mirrored ? 1.0 - anchor.x : anchor.x) * width;
  double left = W / 2.0 + pose.offset_x - anchor_x;
  double top = FLOOR + pose.offset_y - anchor.y * height;
  double right = left + width;
  double bottom = top + height;
  if (grid) {
    left = on_grid(left);
    top = on_grid(top);
    right = left + on_grid(width);
    bottom = top + on_grid(height);
  }
  QPainter p(&image);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.translate(mirrored ? right : left, top);
  p.scale((mirrored ? -(right - left) : right - left) / frame.width(), (bottom - top) / frame.height());
  p.drawPixmap(QPointF(0.0, 0.0), frame);
}

struct Difference {
  int largest = 0;    // in one channel, 0..255
  double mean = 0.0;  // per channel over the inked pixels
};

Difference compare(const QImage& a, const QImage& b) {
  Difference d;
  long total = 0;
  long inked = 0;
  for (int y = 0; y < H; ++y) {
    const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < W; ++x) {
      if (qAlpha(pa[x]) == 0 && qAlpha(pb[x]) == 0) {
        continue;
      }
      const std::array<int, 4> diffs{std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                                     std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))};
      int worst = 0;
      for (const int value : diffs) {
        worst = std::max(worst, value);
        total += value;
      }
      d.largest = std::max(d.largest, worst);
      ++inked;
    }
  }
  d.mean = inked > 0 ? static_cast<double>(total) / (4.0 * static_cast<double>(inked)) : 0.0;
  return d;
}

// A shipped frame in a pose: what the renderer paints of it, and of a clear
// frame of its size (the shadow and decoration alone), so that the two
// pictures differ by the sprite only.
struct LookCase final {
  const char* name;
  const char* asset;
  int height;
  int index;
  const char* effect;
  double elapsed;
  bool mirrored = false;
};
const Anchor GROUND{"ground", 0.5, 0.985};

struct Painted final {
  QImage sprite;
  QImage without_sprite;
};

Painted paint_shipped(const LookCase& c, const QPixmap& frame) {
  const auto snapshot_of_frame = [&](const QPixmap& pixmap) {
    auto layer = layer_of(pixmap, GROUND, c.mirrored);
    layer.frame = animation::in_memory_frame(QString::fromUtf8(c.asset) + QString::number(c.index), pixmap);
    return snapshot_of(layer, c.effect, c.elapsed);
  };
  Painted painted{blank(), blank()};
  PetRenderer(66, 4, [] { return 0.0; }).paint(painted.sprite, snapshot_of_frame(frame), Bubble{});
  PetRenderer(66, 4, [] { return 0.0; })
      .paint(painted.without_sprite, snapshot_of_frame(clear_frame(frame.width(), frame.height())), Bubble{});
  return painted;
}

TEST(SpriteLook, ReadyScaledSpritesPaintWhatADirectSmoothTransformPaints) {
  const std::array cases{
      LookCase{"breathing in", "idle_front", 238, 0, "breath", 0.3201, false},
      LookCase{"breathing at its top", "idle_front", 238, 3, "breath", 0.6401, false},
      LookCase{"breathing out", "idle_front", 238, 7, "breath", 1.9201, false},
      LookCase{"small size", "idle_front", 187, 5, "breath", 0.4801, false},
      LookCase{"large size", "idle_front", 306, 9, "breath", 1.1201, false},
      LookCase{"a blink", "blink", 238, 1, "micro_idle", 0.1601, false},
      LookCase{"walking, mirrored", "walk_side_left", 238, 2, "walk_frames", 0.13, true},
      LookCase{"walking, unscaled on a half pixel", "walk_side_left", 238, 6, "walk_frames", 0.74, false},
      LookCase{"landing squash", "landing", 238, 0, "landing", 0.03, false},
      LookCase{"a happy hop", "happy", 238, 2, "bounce", 0.2, false},
  };
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QPixmap frame = shipped_frame(c.asset, c.height, c.index);
    ASSERT_FALSE(frame.isNull());
    const EffectPose pose = animation::pose_for(c.effect, c.elapsed);
    ASSERT_EQ(pose.rotation_degrees, 0.0);  // upright: drawn from a ready image
    const auto [painted, shadow] = paint_shipped(c, frame);

    // On the grid: the same picture, to a level or two of rounding. (A frame
    // that is only moved is copied to whole pixels, as a direct paint copies
    // it, and compares with the exact pose below.)
    if (pose.scale_x != 1.0 || pose.scale_y != 1.0 || c.mirrored) {
      QImage on_grid = shadow;
      draw_direct(on_grid, frame, pose, c.mirrored, GROUND, true);
      const Difference grid = compare(painted, on_grid);
      EXPECT_LE(grid.largest, 2);
      EXPECT_LT(grid.mean, 0.01);
    }

    // At the exact pose: edges up to a quarter pixel away, which changes the
    // edge pixels of the dark outline by up to about 100 levels (a whole
    // pixel would be twice that and more) and the picture by a few levels on
    // average; a frame that is only moved lands where a direct paint puts it.
    QImage exact = shadow;
    draw_direct(exact, frame, pose, c.mirrored, GROUND, false);
    const Difference moved = compare(painted, exact);
    EXPECT_LE(moved.largest, 110);
    EXPECT_LT(moved.mean, 4.0);
    if (pose.scale_x == 1.0 && pose.scale_y == 1.0 && !c.mirrored) {
      EXPECT_EQ(moved.largest, 0);
    }
  }
}


// A turned sprite is drawn without antialiasing, in bands of rows, from the
// frame with a clear pixel around it. Against the frame drawn straight with
// an antialiased smooth transform only the frame's own edge pixels may
// differ, and by a few levels. (The decorations are painted over the sprite,
// so the cases are poses whose decoration stays clear of the body.)
TEST(SpriteLook, TurnedSpritesPaintWhatAnAntialiasedTransformPaints) {
  const std::array cases{
      LookCase{"thinking, tilted left", "idle_think", 238, 0, "think", 2.0801},
      LookCase{"thinking, tilted right", "idle_think", 238, 4, "think", 0.7201},
      LookCase{"walking with a tilt", "walk_side_left", 238, 3, "walk_placeholder", 0.13},
      LookCase{"sweeping, large size", "sweeping", 306, 5, "sweep", 0.3201},
      LookCase{"small size", "idle_think", 187, 2, "think", 0.7201},
  };
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QPixmap frame = shipped_frame(c.asset, c.height, c.index);
    ASSERT_FALSE(frame.isNull());
    const EffectPose pose = animation::pose_for(c.effect, c.elapsed);
    ASSERT_GT(std::abs(pose.rotation_degrees), 0.5);
    auto [painted, direct] = paint_shipped(c, frame);
    {
      QPainter p(&direct);
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setRenderHint(QPainter::SmoothPixmapTransform, true);
      p.translate(W / 2.0 + pose.offset_x, FLOOR + pose.offset_y);
      p.rotate(pose.rotation_degrees);
      p.scale(pose.scale_x, pose.scale_y);
      p.translate(-GROUND.x * frame.width(), -GROUND.y * frame.height());
      p.drawPixmap(QPointF(0.0, 0.0), frame);
    }
    const Difference d = compare(painted, direct);
    EXPECT_LE(d.largest, 24);
    EXPECT_LT(d.mean, 0.05);
  }
}

// Drawing in bands gives the picture of one fill, for a scaled and for a
// turned image, on a painter that already clips.
TEST(SpriteLook, DrawingInBandsPaintsWhatOneFillPaints) {
  const QPixmap frame = shipped_frame("dizzy", 306, 3);
  ASSERT_FALSE(frame.isNull());
  struct Case {
    const char* name;
    QTransform transform;
    bool clipped;
  };
  const std::array cases{
      Case{"scaled", QTransform::fromTranslate(3.5, 10.0).scale(0.994, 1.012), false},
      Case{"mirrored", QTransform::fromTranslate(300.0, 2.0).scale(-0.97, 1.0), false},
      Case{"turned", QTransform::fromTranslate(40.0, 14.0).rotate(3.7), false},
      Case{"turned inside a clip", QTransform::fromTranslate(40.0, 14.0).rotate(-2.2), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto paint = [&](int band_rows) {
      QImage image = blank();
      QPainter p(&image);
      p.setRenderHint(QPainter::SmoothPixmapTransform, true);
      if (c.clipped) {
        p.setClipRect(QRect(20, 50, 230, 171));
      }
      p.setWorldTransform(c.transform);
      draw_in_bands(p, QRect(0, 0, W, H), band_rows, [&] { p.drawPixmap(QPointF(0.0, 0.0), frame); });
      return image;
    };
    const QImage whole = paint(0);
    EXPECT_EQ(compare(paint(64), whole).largest, 0);
    EXPECT_EQ(compare(paint(7), whole).largest, 0);
  }
}

}  // namespace
}  // namespace nuobobo::gui
