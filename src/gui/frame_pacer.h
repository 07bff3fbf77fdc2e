#pragma once

#include <optional>
#include <vector>

#include <QSize>

#include "gui/renderer.h"

namespace nuobobo::animation {
class AnimationPlayer;
}

namespace nuobobo::gui {

// What the frame loop knows at the end of one frame about the frames to come.
struct FrameOutlook final {
  double now = 0.0;
  // Anything moves or may move at the next frame: a walk (or the walking
  // speed still running down), following the pointer, a throw, a press or
  // drag, a running activity, any action but IDLE, a fading bubble.
  bool moving = false;
  // Seconds from now to the first frame whose picture differs from the one
  // painted; absent when none does within the look-ahead (or nothing shows).
  std::optional<double> next_visible_change;
  // The moments at which a model acts by itself next (the directors' next
  // choice, the life-state step, the next reading of the window top the pet
  // stands on, a held-back change of the input shape). A model that has not
  // chosen its moment yet gives `now`.
  std::vector<double> model_times;

  bool operator==(const FrameOutlook&) const = default;
};

// When the frame loop runs next. While anything moves it runs every tick.
// While nothing does, the next frame may wait for the first frame that paints
// a different picture or the first moment a model acts, whichever is sooner,
// but never less than a tick nor more than `max_wait_ms`. A model moment that
// has come already keeps the tick cadence: that model is waiting for a
// condition the frame loop polls.
//
// The models take the elapsed time, not a count of frames, so a longer wait
// leaves their timing as it was, provided the frame after the wait passes the
// whole wait on: the delta clamp counts from the planned moment of the frame,
// so it still cuts what a stalled loop adds beyond that moment to the same
// `max_delta_seconds - tick` as with the tick cadence.
class FramePacer final {
 public:
  FramePacer(int tick_ms, double min_delta_seconds, double max_delta_seconds, int max_wait_ms);

  int tick_ms() const { return tick_ms_; }
  int max_wait_ms() const { return max_wait_ms_; }

  // Milliseconds from `outlook.now` to the next frame.
  int wait_ms(const FrameOutlook& outlook) const;

  // The time the models advance by in a frame that comes `elapsed` seconds
  // after the previous one, which planned it `planned` seconds ahead.
  double delta(double elapsed, double planned) const;

  // The largest frames-ahead look that can matter: max_wait_ms / tick_ms.
  int look_ahead_frames() const { return max_wait_ms_ / tick_ms_; }

 private:
  int tick_ms_;
  double min_delta_;
  double max_delta_;
  int max_wait_ms_;
};

// Seconds from `now` to the first of the next `frames` frames, `tick` seconds
// apart, at which `renderer` would paint `player` (advanced by the frames'
// time, on a copy) and `bubble` differently from `painted`; absent when none
// of them does.
std::optional<double> next_visible_change(const PetRenderer& renderer, QSize size,
                                          const animation::AnimationPlayer& player, const Bubble& bubble,
                                          double now, const PetRenderer::RenderKey& painted, double tick,
                                          int frames);

}  // namespace nuobobo::gui
