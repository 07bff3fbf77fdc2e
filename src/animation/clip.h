#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QPixmap>
#include <QSize>
#include <QString>

#include "animation/action.h"
#include "animation/frame_cache.h"

namespace nuobobo::animation {

// One sprite frame: its file and its size, read from the file's header when
// the registry builds the clip. The pixels are decoded on demand through the
// registry's frame cache, which the frame shares.
struct ClipFrame final {
  QString source;
  QSize size;
  std::shared_ptr<FrameCache> cache;

  // The decoded frame; a null pixmap when the file cannot be decoded now.
  QPixmap pixmap() const { return cache ? cache->get(source) : QPixmap(); }

  bool operator==(const ClipFrame& other) const { return source == other.source && size == other.size; }
};
using ClipFramePtr = std::shared_ptr<const ClipFrame>;

// A frame made in memory (previews, tests, tools): the pixmap is its own
// decoded form, kept by a cache of its own.
ClipFramePtr in_memory_frame(QString source, QPixmap pixmap);

// The derived key naming what a clip shows.
struct ClipIdentity final {
  PetAction action = PetAction::IDLE;
  std::string asset_id;
  std::vector<QString> sources;
  bool mirrored = false;
  Anchor anchor;
  std::string effect;
  AnimationPhase phase = AnimationPhase::BODY;
  bool operator==(const ClipIdentity&) const = default;
};

struct AnimationClip final {
  PetAction action = PetAction::IDLE;
  std::string asset_id;
  std::vector<ClipFramePtr> frames;
  bool loop = false;
  std::optional<int> duration_ms;
  int frame_duration_ms = 0;
  Anchor anchor;
  std::string effect;
  std::string quality;
  bool requires_real_frames = false;
  bool mirrored = false;
  AnimationPhase phase = AnimationPhase::BODY;

  ClipIdentity identity() const;
  // Field by field; frames compare by the records they point to.
  bool operator==(const AnimationClip& other) const;
};

struct AnimationProgram final {
  PetAction action = PetAction::IDLE;
  AnimationClip body;
  std::optional<AnimationClip> enter;
  std::optional<AnimationClip> exit;
  bool operator==(const AnimationProgram&) const = default;
};

}  // namespace nuobobo::animation
