#pragma once

#include <optional>
#include <string>

#include "animation/clip.h"
#include "animation/transitions.h"

namespace nuobobo::animation {

// One drawable frame with the placement of the clip it came from.
struct RenderLayer final {
  ClipFramePtr frame;
  PetAction action = PetAction::IDLE;
  Anchor anchor;
  bool mirrored = false;
  std::string asset_id;
  AnimationPhase phase = AnimationPhase::BODY;
  bool operator==(const RenderLayer&) const = default;
};

// Everything the renderer needs for one paint.
struct PlayerSnapshot final {
  std::optional<RenderLayer> current;   // absent without a clip or without frames
  std::optional<RenderLayer> previous;  // the outgoing frame while a blend runs
  double current_opacity = 1.0;
  double previous_opacity = 0.0;
  double elapsed_seconds = 0.0;  // time in the current clip; drives procedural motion
  std::string effect = "breath";
  std::string quality = "placeholder";
  bool requires_real_frames = false;
  AnimationPhase phase = AnimationPhase::BODY;
  bool operator==(const PlayerSnapshot&) const = default;
};

// Plays animation programs: enter segment, body, and the exit segment of the
// program being left, blending frames of the same artwork over a short fade.
class AnimationPlayer final {
 public:
  AnimationPlayer() = default;

  // Returns whether anything changed. `crossfade` asks for a blend where one
  // is possible; `immediate` skips the exit segment of the program being left.
  bool play(const AnimationProgram& program, bool crossfade = true, bool immediate = false);
  // A bare clip plays as the body of a program without segments.
  bool play(const AnimationClip& clip, bool crossfade = true, bool immediate = false);

  // Advances time; segment ends inside the step carry their leftover time
  // into the next clip.
  void tick(double delta_seconds);

  PlayerSnapshot snapshot() const;

  const std::optional<AnimationClip>& clip() const { return clip_; }
  double elapsed_seconds() const { return elapsed_; }
  AnimationPhase phase() const { return phase_; }

 private:
  std::optional<RenderLayer> current_layer() const;
  void switch_to(AnimationProgram program, bool with_enter, bool crossfade);
  void start_clip(const AnimationClip& clip, AnimationPhase role, bool crossfade);

  std::optional<AnimationProgram> program_;
  std::optional<AnimationClip> clip_;
  AnimationPhase phase_ = AnimationPhase::BODY;
  // Which part of the program the clip is. It decides segment ends, so a
  // body clip that carries another phase label still never ends by time.
  AnimationPhase role_ = AnimationPhase::BODY;
  std::optional<AnimationProgram> pending_program_;
  bool pending_crossfade_ = true;
  double elapsed_ = 0.0;
  std::optional<RenderLayer> previous_layer_;
  Crossfade transition_;
};

}  // namespace nuobobo::animation
