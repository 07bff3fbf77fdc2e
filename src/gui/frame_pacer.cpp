/*
 * Decides how long the frame loop sleeps and how much time the models are then given. The free
 * function next_visible_change plays a copy of the animation forward to find the next differing
 * picture, wait_ms turns such an outlook into milliseconds, and delta bounds the time that really
 * passed.
 */
#include "gui/frame_pacer.h"

#include <algorithm>
#include <cmath>

#include "animation/player.h"

namespace nuobobo::gui {

// max_wait_ms_ reads tick_ms_, which is declared before it and so already set. Keeping it at least
// one tick also keeps the bounds of the clamp in wait_ms in order.
FramePacer::FramePacer(int tick_ms, double min_delta_seconds, double max_delta_seconds, int max_wait_ms)
    : tick_ms_(std::max(1, tick_ms)),
      min_delta_(min_delta_seconds),
      max_delta_(max_delta_seconds),
      max_wait_ms_(std::max(tick_ms_, max_wait_ms)) {}

int FramePacer::wait_ms(const FrameOutlook& outlook) const {
  if (outlook.moving) {
    return tick_ms_;
  }
  double wait = max_wait_ms_;
  if (outlook.next_visible_change) {
    // A whole number of frames.
    wait = std::min(wait, std::nearbyint(*outlook.next_visible_change * 1000.0));
  }
  // A moment 100.0004 ms away gives 100, not 101, since the 0.001 ms is taken off before rounding
  // up.
  for (const double at : outlook.model_times) {
    if (at <= outlook.now) {
      return tick_ms_;
    }
    // Rounded up, so that the frame does not come before the moment it
    // waits for (a microsecond of rounding noise aside).
    wait = std::min(wait, std::ceil((at - outlook.now) * 1000.0 - 1e-3));
  }
  return static_cast<int>(std::clamp(wait, static_cast<double>(tick_ms_), static_cast<double>(max_wait_ms_)));
}

double FramePacer::delta(double elapsed, double planned) const {
  const double tick = tick_ms_ / 1000.0;
  // With a 40 ms tick, a maximum of 0.1 s and a planned wait of 0.5 s, the limit is 0.1 + 0.46 =
  // 0.56 s.
  const double limit = max_delta_ + std::max(0.0, planned - tick);
  return std::clamp(elapsed, min_delta_, limit);
}

std::optional<double> next_visible_change(const PetRenderer& renderer, QSize size,
                                          const animation::AnimationPlayer& player, const Bubble& bubble,
                                          double now, const PetRenderer::RenderKey& painted, double tick,
                                          int frames) {
  animation::AnimationPlayer ahead = player;
  for (int frame = 1; frame <= frames; ++frame) {
    ahead.tick(tick);
    const double at = frame * tick;
    if (renderer.render_key(size, ahead.snapshot(), bubble, now + at) != painted) {
      return at;
    }
  }
  return std::nullopt;
}

}  // namespace nuobobo::gui
