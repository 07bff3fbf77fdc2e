#include "gui/sprite_cache.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QTransform>

namespace nuobobo::gui {
namespace {

constexpr QColor SHADOW_COLOR{10, 48, 87};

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
  const int width = source.width();
  const int height = source.height();
  QImage shifted = transparent_image(width + sx, height + sy);
  const int samples = (1 + sx) * (1 + sy);
  const int half = samples / 2;
  // Each channel of a premultiplied pixel is a byte: the sum of up to four
  // pixels, channel by channel, fits in 16 bits of a 64-bit word.
  const auto spread = [](QRgb pixel) -> std::uint64_t {
    return (static_cast<std::uint64_t>(qAlpha(pixel)) << 48) | (static_cast<std::uint64_t>(qRed(pixel)) << 32) |
           (static_cast<std::uint64_t>(qGreen(pixel)) << 16) | static_cast<std::uint64_t>(qBlue(pixel));
  };
  std::vector<std::uint64_t> above(static_cast<std::size_t>(width + sx), 0);
  std::vector<std::uint64_t> below(static_cast<std::size_t>(width + sx), 0);
  // One row of the source summed with its left neighbour when shifting right.
  const auto row_sums = [&](int y, std::vector<std::uint64_t>& sums) {
    if (y < 0 || y >= height) {
      std::fill(sums.begin(), sums.end(), 0);
      return;
    }
    const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    std::uint64_t left = 0;
    for (int x = 0; x < width + sx; ++x) {
      const std::uint64_t here = x < width ? spread(line[x]) : 0;
      sums[static_cast<std::size_t>(x)] = sx != 0 ? here + left : here;
      left = here;
    }
  };
  row_sums(-1, above);
  for (int y = 0; y < height + sy; ++y) {
    row_sums(y, below);
    auto* out = reinterpret_cast<QRgb*>(shifted.scanLine(y));
    for (int x = 0; x < width + sx; ++x) {
      const std::uint64_t sum = below[static_cast<std::size_t>(x)] + (sy != 0 ? above[static_cast<std::size_t>(x)] : 0);
      const auto channel = [&](int bit) { return (static_cast<int>((sum >> bit) & 0xffffu) + half) / samples; };
      out[x] = qRgba(channel(32), channel(16), channel(0), channel(48));
    }
    std::swap(above, below);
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
    draw_in_bands(painter, image.rect(), ONE_SPAN_BAND_ROWS, [&] { painter.drawPixmap(QPointF(0.0, 0.0), frame); });
  }
  return insert(sprites_, capacity_, std::move(key), std::move(image));
}

QImage SpriteCache::shadow(long width, long height, int halo_alpha, int core_alpha) {
  Key key{QString(), 0, width, height, false, halo_alpha, core_alpha, 0};
  if (QImage* found = find(shadows_, key)) {
    return *found;
  }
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
