#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QPixmap>
#include <QString>

#include "animation/action.h"

namespace nuobobo::animation {

// One loaded sprite frame. The registry owns it; clips share it by pointer.
struct ClipFrame final {
  QString source;
  QPixmap pixmap;
  bool operator==(const ClipFrame& other) const {
    return source == other.source && pixmap.cacheKey() == other.pixmap.cacheKey();
  }
};
using ClipFramePtr = std::shared_ptr<const ClipFrame>;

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
