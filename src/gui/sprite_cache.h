#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <tuple>

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;

namespace nuobobo::gui {

// Qt's raster engine hands a fill of more than 96 spans to its global thread
// pool and blocks until the pool is done. For an image the size of the pet,
// waking the pool (two context switches per segment) costs more than the
// sampling it shares out. `draw` therefore runs once per band of at most
// `band_rows` rows of `bounds` (device pixels), clipped to it, each band its
// own fill with fewer spans: pixel for pixel the picture of a single fill.
// With a device that scales (a high-DPI screen) it runs once, unclipped.
void draw_in_bands(QPainter& painter, const QRect& bounds, int band_rows, const std::function<void()>& draw);
// Bands for a fill of one span a row (a scaled image, or a turned one drawn
// without antialiasing).
inline constexpr int ONE_SPAN_BAND_ROWS = 64;

// Ready-to-blit images for the renderer: sprite frames scaled (smoothly, once)
// to the size a pose shows them at, mirrored and shifted by the pose's
// half-pixel remainder, and the ground shadow of a size and opacity. A paint
// then copies them without a transform. A moving pose needs a new image at
// almost every paint, so the cache holds only what one picture reuses (both
// layers of a blend, or a still pose that the paint and the input shape's
// measure share); the oldest go beyond `capacity`.
class SpriteCache final {
 public:
  static constexpr std::size_t DEFAULT_CAPACITY = 2;
  // Shadows keep entries of their own that a run of new sprites does not
  // push out. They are small (a few kilobytes) and few: a walk's shadow
  // swings through some twenty widths, a breath leaves it alone. Kept, a
  // shadow is never drawn again, and its antialiased ellipses are the one
  // fill Qt still hands to its thread pool.
  static constexpr std::size_t SHADOW_CAPACITY = 32;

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

  std::size_t size() const { return sprites_.size() + shadows_.size(); }
  std::size_t misses() const { return misses_; }

 private:
  using Key = std::tuple<QString, qint64, long, long, bool, int, int, int>;
  struct Entry {
    Key key;
    QImage image;
  };
  using Entries = std::list<Entry>;  // most recently used first
  static QImage* find(Entries& entries, const Key& key);
  static QImage& insert(Entries& entries, std::size_t capacity, Key key, QImage image);

  std::size_t capacity_;
  std::size_t misses_ = 0;
  Entries sprites_;
  Entries shadows_;
};

}  // namespace nuobobo::gui
