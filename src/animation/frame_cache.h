#pragma once

#include <cstddef>
#include <list>
#include <unordered_map>

#include <QHash>
#include <QPixmap>
#include <QString>

namespace nuobobo::animation {

// Decoded sprite frames by file path, decoded on first use and kept up to a
// budget in bytes and a number of frames; beyond either the frames used
// longest ago are dropped (and decoded again when they are shown again). GUI
// thread only: frames are QPixmaps.
class FrameCache final {
 public:
  // The idle loop and a blink at the middle size (22 frames of 238 px),
  // the idle loop at the largest; a glance or a thought pushes out frames
  // that take about a millisecond each to decode again.
  static constexpr std::size_t DEFAULT_BUDGET_BYTES = 5u * 1024u * 1024u;
  // At the smallest size the byte budget alone would keep some 36 frames:
  // the idle loop and a blink are what is shown again and again.
  static constexpr std::size_t DEFAULT_MAX_FRAMES = 22;

  explicit FrameCache(std::size_t budget_bytes = DEFAULT_BUDGET_BYTES, std::size_t max_frames = DEFAULT_MAX_FRAMES);

  // The decoded frame; a null pixmap when the file cannot be decoded.
  QPixmap get(const QString& path);

  // Keeps `pixmap` under `path` as if it had been decoded from there (for
  // frames made in memory); it is dropped like any other.
  void put(const QString& path, const QPixmap& pixmap);

  // Drops every decoded frame.
  void clear();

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
  QHash<QString, std::list<Entry>::iterator> index_;
};

}  // namespace nuobobo::animation
