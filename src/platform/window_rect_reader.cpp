#include "platform/window_rect_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace nuobobo::platform {

ScreenRect logical_rect_on_monitor(const ScreenRect& physical, const MonitorScale& monitor) {
  const double dpi = monitor.dpi == 0 ? 96.0 : static_cast<double>(monitor.dpi);
  const double scale = std::max(1.0, dpi / 96.0);
  // In 64 bits: an edge's distance from the origin can exceed 32 bits.
  const auto mapped = [scale](std::int32_t value, std::int32_t origin) {
    const double distance = static_cast<double>(std::int64_t{value} - std::int64_t{origin});
    return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(origin) + distance / scale));
  };
  return ScreenRect{mapped(physical.left, monitor.left), mapped(physical.top, monitor.top),
                    mapped(physical.right, monitor.left), mapped(physical.bottom, monitor.top)};
}

}  // namespace nuobobo::platform
