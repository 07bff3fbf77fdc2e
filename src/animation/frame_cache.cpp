#include "animation/frame_cache.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <QImage>
#include <QImageReader>

namespace nuobobo::animation {

FrameCache::FrameCache(std::size_t budget_bytes, std::size_t max_frames)
    : budget_bytes_(budget_bytes), max_frames_(std::max<std::size_t>(1, max_frames)) {}

QPixmap FrameCache::get(const QString& path) {
  if (const auto found = index_.find(path); found != index_.end()) {
    entries_.splice(entries_.begin(), entries_, found.value());
    return entries_.front().pixmap;
  }
  ++decodes_;
  // Read through QImageReader rather than QPixmap::load, which would also
  // keep every frame in Qt's global pixmap cache (10 MB), beyond this
  // cache's budget and its eviction. Converted in place to the format the
  // raster engine draws from, the decoded pixels are the pixmap's own.
  QImage image = QImageReader(path).read();
  if (image.isNull()) {
    return {};
  }
  image.convertTo(QImage::Format_ARGB32_Premultiplied);
  const QPixmap pixmap = QPixmap::fromImage(std::move(image));
  put(path, pixmap);
  return pixmap;
}

void FrameCache::put(const QString& path, const QPixmap& pixmap) {
  if (const auto found = index_.find(path); found != index_.end()) {
    used_bytes_ -= found.value()->bytes;
    entries_.erase(found.value());
    index_.erase(found);
  }
  const std::size_t bytes = static_cast<std::size_t>(pixmap.width()) * static_cast<std::size_t>(pixmap.height()) *
                            static_cast<std::size_t>(std::max(1, pixmap.depth() / 8));
  entries_.push_front(Entry{path, pixmap, bytes});
  index_.insert(path, entries_.begin());
  used_bytes_ += bytes;
  evict_beyond_budget();
}

void FrameCache::clear() {
  entries_.clear();
  index_.clear();
  used_bytes_ = 0;
}

void FrameCache::keep(const std::vector<QString>& paths) { kept_ = QSet<QString>(paths.begin(), paths.end()); }

void FrameCache::evict_beyond_budget() {
  // The frame just decoded (the first) stays even when it alone exceeds the
  // budget.
  while ((used_bytes_ > budget_bytes_ || entries_.size() > max_frames_) && entries_.size() > 1) {
    auto victim = std::prev(entries_.end());
    for (auto entry = victim; entry != entries_.begin(); --entry) {
      if (!kept_.contains(entry->path)) {
        victim = entry;
        break;
      }
    }
    used_bytes_ -= victim->bytes;
    index_.remove(victim->path);
    entries_.erase(victim);
  }
}

}  // namespace nuobobo::animation
