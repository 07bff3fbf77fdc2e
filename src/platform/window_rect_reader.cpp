#include "platform/window_rect_reader.h"

#include <algorithm>
#include <cmath>

namespace nuobobo::platform {

ScreenRect logical_rect_for_dpi(const ScreenRect& physical, unsigned dpi) {
  const double effective_dpi = dpi == 0 ? 96.0 : static_cast<double>(dpi);
  const double scale = std::max(1.0, effective_dpi / 96.0);
  const auto scaled = [scale](int value) {
    return static_cast<int>(std::nearbyint(static_cast<double>(value) / scale));
  };
  return ScreenRect{scaled(physical.left), scaled(physical.top), scaled(physical.right),
                    scaled(physical.bottom)};
}

}  // namespace nuobobo::platform
