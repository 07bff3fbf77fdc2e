#pragma once

#include <span>
#include <vector>

#include "platform/types.h"

namespace nuobobo::platform {

// One screen as the windowing toolkit scales it: its area in device pixels
// and its device pixel ratio. Its top-left corner has the same coordinates in
// device and in logical pixels; only the distance from that corner scales.
struct ScreenScale final {
  ScreenRect native;
  double factor = 1.0;
  bool operator==(const ScreenScale&) const = default;
};

// A rectangle in device pixels as logical pixels, through the screen that
// holds its centre (else the one it overlaps most): each edge's distance from
// that screen's corner divided by its factor, rounded to the nearest (ties to
// even). A rectangle off every screen, or a factor of 0 or less, is unchanged.
ScreenRect to_logical(const ScreenRect& native, std::span<const ScreenScale> screens);

}  // namespace nuobobo::platform
