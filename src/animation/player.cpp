/*
 * Turns requested programs and elapsed time into the frame to draw. Unless the requested body is
 * already playing, play switches at once or parks the program in pending_program_ while the old
 * one's exit segment runs. tick then moves from enter to body, or from exit to the parked program,
 * and snapshot reads out the result. Every clip change passes through start_clip, which restarts
 * the clip's clock and decides whether to blend.
 */
#include "animation/player.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace nuobobo::animation {

namespace {

constexpr double EPSILON = 1e-9;

bool same_artwork(const RenderLayer& layer, const AnimationClip& clip) {
  return layer.asset_id == clip.asset_id && layer.mirrored == clip.mirrored &&
         layer.anchor == clip.anchor;
}

}  // namespace

bool AnimationPlayer::play(const AnimationClip& clip, bool crossfade, bool immediate) {
  return play(AnimationProgram{.action = clip.action, .body = clip, .enter = std::nullopt, .exit = std::nullopt},
              crossfade, immediate);
}

bool AnimationPlayer::play(const AnimationProgram& program, bool crossfade, bool immediate) {
  if (program_ && program_->action == program.action) {
    // With an exit under way, asking for the action being left cancels the exit: even an identical
    // body restarts, because switch_to drops the pending program.
    if (!pending_program_ && program_->body.identity() == program.body.identity()) {
      return false;
    }
    // Same action, other body (direction or size): straight to the new body.
    switch_to(program, false, crossfade);
    return true;
  }
  if (!immediate && program_ && program_->exit) {
    pending_program_ = program;
    pending_crossfade_ = crossfade;
    // A further request during the exit only replaces the pending program; the exit runs on
    // without restarting.
    if (role_ != AnimationPhase::EXIT) {
      start_clip(*program_->exit, AnimationPhase::EXIT, false);
    }
    return true;
  }
  switch_to(program, true, crossfade);
  return true;
}

void AnimationPlayer::switch_to(AnimationProgram program, bool with_enter, bool crossfade) {
  program_ = std::move(program);
  pending_program_.reset();
  if (with_enter && program_->enter) {
    start_clip(*program_->enter, AnimationPhase::ENTER, crossfade);
  } else {
    start_clip(program_->body, AnimationPhase::BODY, crossfade);
  }
}

void AnimationPlayer::start_clip(const AnimationClip& clip, AnimationPhase role, bool crossfade) {
  // Must be read before clip_ and elapsed_ change, since it is computed from both.
  std::optional<RenderLayer> outgoing = current_layer();
  const bool blend = crossfade && outgoing && same_artwork(*outgoing, clip);
  clip_ = clip;
  phase_ = clip.phase;
  role_ = role;
  elapsed_ = 0.0;
  if (blend) {
    previous_layer_ = std::move(outgoing);
    transition_.start();
  } else {
    transition_.clear();
    previous_layer_.reset();
  }
}

void AnimationPlayer::tick(double delta_seconds) {
  double remaining = std::max(0.0, delta_seconds);
  while (remaining > EPSILON) {
    std::optional<double> limit;
    if (role_ != AnimationPhase::BODY && clip_ && clip_->duration_ms) {
      limit = static_cast<double>(*clip_->duration_ms) / 1000.0;
    }
    double step = remaining;
    if (limit) {
      // Stops at the segment's end so the rest goes to the next clip: a 300 ms enter at 0.25 s,
      // ticked by 0.1 s, uses 0.05 s and leaves the body 0.05 s in.
      step = std::min(step, std::max(0.0, *limit - elapsed_));
    }
    elapsed_ += step;
    transition_.tick(step);
    remaining -= step;
    if (!limit || elapsed_ + EPSILON < *limit) {
      break;
    }
    if (role_ == AnimationPhase::ENTER) {
      start_clip(program_->body, AnimationPhase::BODY, false);
      continue;
    }
    if (role_ == AnimationPhase::EXIT && pending_program_) {
      AnimationProgram next = std::move(*pending_program_);
      switch_to(std::move(next), true, pending_crossfade_);
      continue;
    }
    break;
  }
  if (!transition_.active) {
    previous_layer_.reset();
  }
}

std::optional<RenderLayer> AnimationPlayer::current_layer() const {
  if (!clip_ || clip_->frames.empty()) {
    return std::nullopt;
  }
  const auto count = clip_->frames.size();
  const double frame_ms = static_cast<double>(std::max(1, clip_->frame_duration_ms));
  // With four 100 ms frames at 0.65 s the index is 6: a looping clip shows frame 6 mod 4 = 2, any
  // other holds its last frame, 3.
  const double index = std::floor(std::max(0.0, elapsed_) * 1000.0 / frame_ms);
  const double last = static_cast<double>(count - 1);
  const double chosen =
      clip_->loop ? std::fmod(index, static_cast<double>(count)) : std::min(index, last);
  const auto& frame = clip_->frames[static_cast<std::size_t>(chosen)];
  return RenderLayer{
      .frame = frame,
      .action = clip_->action,
      .anchor = clip_->anchor,
      .mirrored = clip_->mirrored,
      .asset_id = clip_->asset_id,
      .phase = clip_->phase,
  };
}

PlayerSnapshot AnimationPlayer::snapshot() const {
  PlayerSnapshot shot;
  shot.current = current_layer();
  if (transition_.active && previous_layer_) {
    shot.previous = previous_layer_;
    const double p = transition_.progress();
    shot.current_opacity = p;
    shot.previous_opacity = 1.0 - p;
  }
  shot.elapsed_seconds = elapsed_;
  if (clip_) {
    shot.effect = clip_->effect;
    shot.quality = clip_->quality;
    shot.requires_real_frames = clip_->requires_real_frames;
  }
  shot.phase = phase_;
  return shot;
}

}  // namespace nuobobo::animation
