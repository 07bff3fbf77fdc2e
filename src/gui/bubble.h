#pragma once

#include <QString>

#include "core/clock.h"

namespace nuobobo::gui {

using core::monotonic_seconds;

// One line of speech with its time window. Replaced whole for every new line;
// both times are seconds of the window's monotonic clock.
struct Bubble final {
  QString text;              // as shown; inner lines arrive wrapped in "（" "）"
  double until = 0.0;        // the moment the bubble disappears
  double appeared_at = 0.0;  // 0 or less: shown without fades
  bool inner = false;        // inner-voice line

  static constexpr double FADE_IN_SECONDS = 0.13;
  static constexpr double FADE_OUT_SECONDS = 0.2;

  // Non-empty text and `now` before `until`.
  bool visible(double now = monotonic_seconds()) const;
  // 0 when not visible; 1 without fades; else the smaller of the fade-in and
  // fade-out ramps, each clamped to 0..1.
  double opacity_at(double now = monotonic_seconds()) const;

  bool operator==(const Bubble&) const = default;
};

}  // namespace nuobobo::gui
