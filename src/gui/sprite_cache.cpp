#include "gui/sprite_cache.h"

#include <cmath>

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QTransform>

namespace nuobobo::gui {
namespace {

constexpr QColor SHADOW_COLOR{10, 48, 87};
constexpr int SCALE_BAND_ROWS = 64;

QImage transparent_image(int width, int height) {
  QImage image(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// `frame` moved right by half a pixel when `shift_x` and down when
// `shift_y`: each pixel the mean of the two (or four) it now straddles, as a
// smooth transform would sample it. Qt copies an image that is only
// translated to whole pixels, so this shift of an unscaled frame is made here.
QImage half_pixel_shifted(const QPixmap& frame, int shift_x, int shift_y) {
  const QImage source = frame.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int sx = shift_x != 0 ? 1 : 0;
  const int sy = shift_y != 0 ? 1 : 0;
  QImage shifted = transparent_image(source.width() + sx, source.height() + sy);
  const int samples = (1 + sx) * (1 + sy);
  const auto at = [&source](int x, int y) -> QRgb {
    if (x < 0 || y < 0 || x >= source.width() || y >= source.height()) {
      return 0;
    }
    return reinterpret_cast<const QRgb*>(source.constScanLine(y))[x];
  };
  for (int y = 0; y < shifted.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(shifted.scanLine(y));
    for (int x = 0; x < shifted.width(); ++x) {
      int a = 0;
      int r = 0;
      int g = 0;
      int b = 0;
      for (int j = 0; j <= sy; ++j) {
        for (int i = 0; i <= sx; ++i) {
          const QRgb pixel = at(x - i, y - j);
          a += qAlpha(pixel);
          r += qRed(pixel);
          g += qGreen(pixel);
          b += qBlue(pixel);
        }
      }
      const int half = samples / 2;
      line[x] = qRgba((r + half) / samples, (g + half) / samples, (b + half) / samples, (a + half) / samples);
    }
  }
  return shifted;
}

}  // namespace

void draw_in_bands(QPainter& painter, const QRect& bounds, int band_rows, const std::function<void()>& draw) {
  if (band_rows <= 0 || bounds.height() <= band_rows) {
    draw();
    return;
  }
  // The painter's device transform includes its world transform.
  const QTransform world = painter.worldTransform();
  painter.resetTransform();
  const bool device_pixels = painter.deviceTransform().isIdentity();
  painter.setWorldTransform(world);
  if (!device_pixels) {
    draw();
    return;
  }
  for (int top = bounds.top(); top <= bounds.bottom(); top += band_rows) {
    painter.save();
    painter.resetTransform();
    painter.setClipRect(QRect(bounds.left(), top, bounds.width(), band_rows), Qt::IntersectClip);
    painter.setWorldTransform(world);
    draw();
    painter.restore();
  }
}

QImage* SpriteCache::find(Entries& entries, const Key& key) {
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->key == key) {
      entries.splice(entries.begin(), entries, it);
      return &entries.front().image;
    }
  }
  return nullptr;
}

QImage& SpriteCache::insert(Entries& entries, std::size_t capacity, Key key, QImage image) {
  entries.push_front(Entry{std::move(key), std::move(image)});
  while (entries.size() > capacity) {
    entries.pop_back();
  }
  return entries.front().image;
}

QImage SpriteCache::sprite(const QString& identity, const QPixmap& frame, long width, long height, bool mirrored,
                           int shift_x, int shift_y) {
  Key key{identity, frame.cacheKey(), width, height, mirrored, shift_x, shift_y, -1};
  if (QImage* found = find(sprites_, key)) {
    return *found;
  }
  ++misses_;
  const double w = width / 2.0;
  const double h = height / 2.0;
  const double dx = shift_x / 2.0;
  const double dy = shift_y / 2.0;
  const bool translated_only = !mirrored && width == 2L * frame.width() && height == 2L * frame.height();
  if (!frame.isNull() && translated_only && (shift_x != 0 || shift_y != 0)) {
    return insert(sprites_, capacity_, std::move(key), half_pixel_shifted(frame, shift_x, shift_y));
  }
  QImage image = transparent_image(static_cast<int>(std::ceil(w + dx)), static_cast<int>(std::ceil(h + dy)));
  if (!frame.isNull() && w > 0.0 && h > 0.0) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    QTransform transform;
    transform.translate(dx + (mirrored ? w : 0.0), dy);
    transform.scale((mirrored ? -w : w) / frame.width(), h / frame.height());
    painter.setTransform(transform);
    // A scaled image fills one span a row.
    draw_in_bands(painter, image.rect(), SCALE_BAND_ROWS, [&] { painter.drawPixmap(QPointF(0.0, 0.0), frame); });
  }
  return insert(sprites_, capacity_, std::move(key), std::move(image));
}

QImage SpriteCache::shadow(long width, long height, int halo_alpha, int core_alpha) {
  Key key{QString(), 0, width, height, false, halo_alpha, core_alpha, 0};
  if (QImage* found = find(shadows_, key)) {
    return *found;
  }
  ++shadow_misses_;
  const double w = width / 2.0;
  const double h = height / 2.0;
  // The halo reaches a pixel beyond the core on each side and two below.
  QImage image = transparent_image(static_cast<int>(std::ceil(w + 4.0)), static_cast<int>(std::ceil(h + 6.0)));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  QColor halo = SHADOW_COLOR;
  halo.setAlpha(halo_alpha);
  painter.setBrush(halo);
  painter.drawEllipse(QRectF(1.0, 3.0, w + 2.0, h + 2.0));
  QColor core = SHADOW_COLOR;
  core.setAlpha(core_alpha);
  painter.setBrush(core);
  painter.drawEllipse(QRectF(2.0, 2.0, w, h));
  painter.end();
  return insert(shadows_, SHADOW_CAPACITY, std::move(key), std::move(image));
}

}  // namespace nuobobo::gui
