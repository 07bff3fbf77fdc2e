#include "gui/sprite_cache.h"

#include <cmath>

#include <QColor>
#include <QPainter>

namespace nuobobo::gui {
namespace {

constexpr QColor SHADOW_COLOR{10, 48, 87};

QImage transparent_image(int width, int height) {
  QImage image(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

}  // namespace

QImage* SpriteCache::find(const Key& key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->key == key) {
      entries_.splice(entries_.begin(), entries_, it);
      return &entries_.front().image;
    }
  }
  return nullptr;
}

QImage& SpriteCache::insert(Key key, QImage image) {
  ++misses_;
  entries_.push_front(Entry{std::move(key), std::move(image)});
  while (entries_.size() > capacity_) {
    entries_.pop_back();
  }
  return entries_.front().image;
}

QImage SpriteCache::sprite(const QString& identity, const QPixmap& frame, long width, long height, bool mirrored,
                           int shift_x, int shift_y) {
  Key key{identity, width, height, mirrored, shift_x, shift_y, -1};
  if (QImage* found = find(key)) {
    return *found;
  }
  const double w = width / 2.0;
  const double h = height / 2.0;
  const double dx = shift_x / 2.0;
  const double dy = shift_y / 2.0;
  QImage image = transparent_image(static_cast<int>(std::ceil(w + dx)), static_cast<int>(std::ceil(h + dy)));
  if (!frame.isNull() && w > 0.0 && h > 0.0) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.translate(dx + (mirrored ? w : 0.0), dy);
    painter.scale((mirrored ? -w : w) / frame.width(), h / frame.height());
    painter.drawPixmap(QPointF(0.0, 0.0), frame);
  }
  return insert(std::move(key), std::move(image));
}

QImage SpriteCache::shadow(long width, long height, int halo_alpha, int core_alpha) {
  Key key{QString(), width, height, false, halo_alpha, core_alpha, 0};
  if (QImage* found = find(key)) {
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
  return insert(std::move(key), std::move(image));
}

}  // namespace nuobobo::gui
