#include "gui/bubble.h"

#include <algorithm>

namespace nuobobo::gui {

bool Bubble::visible(double now) const { return !text.isEmpty() && now < until; }

double Bubble::opacity_at(double now) const {
  if (!visible(now)) {
    return 0.0;
  }
  if (appeared_at <= 0.0) {
    return 1.0;
  }
  const double fade_in = std::clamp((now - appeared_at) / FADE_IN_SECONDS, 0.0, 1.0);
  const double fade_out = std::clamp((until - now) / FADE_OUT_SECONDS, 0.0, 1.0);
  return std::min(fade_in, fade_out);
}

}  // namespace nuobobo::gui
