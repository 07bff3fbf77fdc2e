#pragma once

#include <cstddef>
#include <list>
#include <unordered_map>
#include <vector>

#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QString>

namespace nuobobo::animation {

// Decoded sprite frames by file path, decoded on first use and kept up to a
// budget in bytes and a number of frames; beyond either the frames used
// longest ago are dropped (and decoded again when they are shown again).
// Frames marked with `keep` (the loop being played) go only when nothing
// else is left to drop: a run of other frames, a glance or a thought, does
// not push them out. GUI thread only: frames are QPixmaps.
class FrameCache final {
 public:
  // The idle loop and a blink, what is shown again and again, at every
  // size (15 frames, 5.4 MiB at 306 px). With less, each blink at the
  // largest size would decode its frames again, about a millisecond each.
  static constexpr std::size_t DEFAULT_BUDGET_BYTES = 6u * 1024u * 1024u;
  // Without it the byte budget would keep some 44 frames at the smallest size.
  static constexpr std::size_t DEFAULT_MAX_FRAMES = 22;

  explicit FrameCache(std::size_t budget_bytes = DEFAULT_BUDGET_BYTES, std::size_t max_frames = DEFAULT_MAX_FRAMES);

  // The decoded frame; a null pixmap when the file cannot be decoded.
  QPixmap get(const QString& path);

  // Keeps `pixmap` under `path` as if it had been decoded from there (for
  // frames made in memory); it is dropped like any other.
  void put(const QString& path, const QPixmap& pixmap);

  // Drops every decoded frame; what `keep` marked stays marked.
  void clear();

  // The frames to drop last, in place of those marked before.
  void keep(const std::vector<QString>& paths);

  std::size_t used_bytes() const { return used_bytes_; }
  std::size_t budget_bytes() const { return budget_bytes_; }
  std::size_t frames() const { return entries_.size(); }
  std::size_t decodes() const { return decodes_; }

 private:
  struct Entry {
    QString path;
    QPixmap pixmap;
    std::size_t bytes = 0;
  };

  void evict_beyond_budget();

  std::size_t budget_bytes_;
  std::size_t max_frames_;
  std::size_t used_bytes_ = 0;
  std::size_t decodes_ = 0;
  std::list<Entry> entries_;  // most recently used first
  QSet<QString> kept_;
  QHash<QString, std::list<Entry>::iterator> index_;
};

}  // namespace nuobobo::animation
