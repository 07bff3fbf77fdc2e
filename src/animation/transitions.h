#pragma once

namespace nuobobo::animation {

// The short blend timer between the outgoing and the incoming frame.
struct Crossfade final {
  double duration_seconds = 0.09;
  double elapsed_seconds = 0.0;
  bool active = false;

  // Restarts the blend from its beginning.
  void start();
  // Ends the blend at once: elapsed jumps to the duration.
  void clear();
  // Advances a running blend; negative deltas count as 0. Clears itself once
  // the duration is reached.
  void tick(double delta_seconds);
  // 1.0 when inactive or without a positive duration, else the smoothstep of
  // the elapsed fraction.
  double progress() const;

  bool operator==(const Crossfade&) const = default;
};

}  // namespace nuobobo::animation
