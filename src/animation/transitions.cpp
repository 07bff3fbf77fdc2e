/*
 * Times a fade: the owner starts it, ticks it and weights two frames by its progress.
 */
#include "animation/transitions.h"

#include <algorithm>

namespace nuobobo::animation {

void Crossfade::start() {
  elapsed_seconds = 0.0;
  active = true;
}

void Crossfade::clear() {
  elapsed_seconds = duration_seconds;
  active = false;
}

void Crossfade::tick(double delta_seconds) {
  if (!active) {
    return;
  }
  elapsed_seconds += std::max(0.0, delta_seconds);
  if (elapsed_seconds >= duration_seconds) {
    clear();
  }
}

double Crossfade::progress() const {
  if (!active || duration_seconds <= 0.0) {
    return 1.0;
  }
  const double r = std::min(1.0, elapsed_seconds / duration_seconds);
  // Eases in and out: a quarter of the way gives 0.0625 * 2.5, about 0.16, and halfway gives 0.5.
  return r * r * (3.0 - 2.0 * r);
}

}  // namespace nuobobo::animation
