/*
 * Makes flat-coloured frames, has a renderer paint them off screen and measures which pixels were
 * inked. A pixmap goes through layer_of, snapshot_of and paint in that order, and box_of then
 * reduces the image to a rectangle under a colour predicate. No state is kept between calls, so
 * each picture depends only on its arguments and the renderer given.
 */
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "animation/player.h"
#include "gui/bubble.h"
#include "gui/renderer.h"

namespace nuobobo::testing {

// The window the tests paint: 160 x 300, so the floor line is at y = 289,
// the sprite slot spans 70..289 and its centre is at 179.5.
inline constexpr int WIDTH = 160;
inline constexpr int HEIGHT = 300;
inline constexpr double FLOOR_Y = HEIGHT - 4 - 7.0;
inline constexpr double SLOT_CENTRE_Y = (70.0 + FLOOR_Y) / 2.0;
// Fixed clock reading in seconds; tests hand it to the renderer's clock and set bubble times
// relative to it, so fades do not depend on real time.
inline constexpr double NOW = 50.0;

inline QPixmap solid(int w, int h, const QColor& color) {
  QPixmap pixmap(w, h);
  pixmap.fill(color);
  return pixmap;
}

// Left half `left`, right half `right`.
inline QPixmap halves(int w, int h, const QColor& left, const QColor& right) {
  QPixmap pixmap(w, h);
  // The whole pixmap is filled first and the left part painted over it, so with an odd width the
  // spare column stays `right`: 41 px gives 20 left and 21 right.
  pixmap.fill(right);
  QPainter p(&pixmap);
  p.fillRect(0, 0, w / 2, h, left);
  return pixmap;
}

inline QPixmap clear_frame(int w, int h) { return solid(w, h, Qt::transparent); }

inline animation::RenderLayer layer_of(const QPixmap& pixmap, animation::Anchor anchor = {},
                                       bool mirrored = false) {
  animation::RenderLayer layer;
  // Every layer's frame has this same name, so a test can check that frames are not told apart by
  // name alone.
  layer.frame = animation::in_memory_frame(QStringLiteral("frame.png"), pixmap);
  layer.anchor = std::move(anchor);
  layer.mirrored = mirrored;
  layer.asset_id = "pet";
  return layer;
}

inline animation::PlayerSnapshot snapshot_of(const animation::RenderLayer& layer,
                                             std::string effect = "none", double elapsed = 0.0) {
  animation::PlayerSnapshot snapshot;
  snapshot.current = layer;
  snapshot.effect = std::move(effect);
  snapshot.elapsed_seconds = elapsed;
  return snapshot;
}

inline QImage paint(const gui::PetRenderer& renderer, const animation::PlayerSnapshot& snapshot,
                    const gui::Bubble& bubble = {}, int width = WIDTH, int height = HEIGHT) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised memory; without this fill any_ink would report pixels nobody
  // drew.
  image.fill(Qt::transparent);
  renderer.paint(image, snapshot, bubble);
  return image;
}

// Bounding box of the pixels that satisfy `keep`; isNull() when there are none.
inline QRect box_of(const QImage& image, const std::function<bool(const QColor&)>& keep,
                    QRect region = {}) {
  // A null region means the whole image; any other region is not clipped, so it must lie inside
  // the image.
  if (region.isNull()) {
    region = image.rect();
  }
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (int y = region.top(); y <= region.bottom(); ++y) {
    for (int x = region.left(); x <= region.right(); ++x) {
      if (keep(image.pixelColor(x, y))) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
      }
    }
  }
  // `left` changes only on a match, so its start value doubles as the sign that nothing matched.
  if (left == INT_MAX) {
    return {};
  }
  // Both corners are inclusive: columns 60 to 99 give a width of 40.
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

inline bool any_ink(const QColor& c) { return c.alpha() > 0; }

inline std::function<bool(const QColor&)> near_color(const QColor& want, int tolerance = 40,
                                                     int min_alpha = 60) {
  // Captures by copy, so the predicate outlives the arguments. pixelColor undoes
  // premultiplication, so half-transparent red still matches red; min_alpha drops faint pixels,
  // whose colour is coarsely rounded.
  return [=](const QColor& c) {
    return c.alpha() >= min_alpha && std::abs(c.red() - want.red()) <= tolerance &&
           std::abs(c.green() - want.green()) <= tolerance &&
           std::abs(c.blue() - want.blue()) <= tolerance;
  };
}

}  // namespace nuobobo::testing
