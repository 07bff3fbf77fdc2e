#pragma once

#include <cstddef>
#include <list>
#include <tuple>

#include <QImage>
#include <QPixmap>
#include <QString>

namespace nuobobo::gui {

// Ready-to-blit images for the renderer: sprite frames scaled (smoothly, once)
// to the size a pose shows them at, mirrored and shifted by the pose's
// half-pixel remainder, and the ground shadow of a size and opacity. A paint
// then copies them without a transform. The pose moves on a half-pixel grid,
// so few entries are in use at a time; the oldest go beyond `capacity`.
class SpriteCache final {
 public:
  static constexpr std::size_t DEFAULT_CAPACITY = 12;

  explicit SpriteCache(std::size_t capacity = DEFAULT_CAPACITY) : capacity_(capacity) {}

  // `frame` drawn `width` x `height` half pixels large (mirrored when asked),
  // with its top-left corner `shift_x`, `shift_y` half pixels (0 or 1) into
  // the image. `identity` (the frame's source) and the pixmap's own cache
  // key tell frames apart: frames made in memory may share a source.
  QImage sprite(const QString& identity, const QPixmap& frame, long width, long height, bool mirrored,
                int shift_x, int shift_y);

  // The two-ellipse ground shadow, `width` x `height` half pixels, with the
  // alpha of its halo and its core.
  QImage shadow(long width, long height, int halo_alpha, int core_alpha);

  std::size_t size() const { return entries_.size(); }
  std::size_t misses() const { return misses_; }

 private:
  using Key = std::tuple<QString, qint64, long, long, bool, int, int, int>;
  struct Entry {
    Key key;
    QImage image;
  };
  QImage* find(const Key& key);
  QImage& insert(Key key, QImage image);

  std::size_t capacity_;
  std::size_t misses_ = 0;
  std::list<Entry> entries_;  // most recently used first
};

}  // namespace nuobobo::gui
