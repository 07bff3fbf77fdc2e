/*
 * Converts a device-pixel rectangle to logical pixels using a single screen's corner and factor.
 * That screen is chosen once for the whole rectangle, so all four edges scale alike even when it
 * straddles two screens with different factors.
 */
#include "platform/screen_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>


namespace nuobobo::platform {
namespace {

bool contains(const ScreenRect& rect, std::int64_t x, std::int64_t y) {
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

std::int64_t overlap_area(const ScreenRect& a, const ScreenRect& b) {
  // Widened to 64 bits before subtracting, as edges far apart could overflow a 32-bit difference.
  const std::int64_t width = std::int64_t{std::min(a.right, b.right)} - std::max(a.left, b.left);
  const std::int64_t height = std::int64_t{std::min(a.bottom, b.bottom)} - std::max(a.top, b.top);
  return width > 0 && height > 0 ? width * height : 0;
}

const ScreenScale* screen_of(const ScreenRect& rect, std::span<const ScreenScale> screens) {
  const std::int64_t centre_x = (std::int64_t{rect.left} + rect.right) / 2;
  const std::int64_t centre_y = (std::int64_t{rect.top} + rect.bottom) / 2;
  const ScreenScale* best = nullptr;
  std::int64_t best_area = 0;
  for (const ScreenScale& screen : screens) {
    if (contains(screen.native, centre_x, centre_y)) {
      return &screen;
    }
    const std::int64_t area = overlap_area(rect, screen.native);
    // Strictly greater: on equal overlaps the earlier screen stays, and a rectangle touching no
    // screen leaves best null.
    if (area > best_area) {
      best = &screen;
      best_area = area;
    }
  }
  return best;
}

std::int32_t scaled(std::int32_t value, std::int32_t origin, double factor) {
  // With origin 1920 and factor 1.5, the value 2220 lies 300 device pixels from the corner, so it
  // becomes 1920 + 200 = 2120.
  const double logical = origin + (static_cast<double>(value) - origin) / factor;
  return static_cast<std::int32_t>(std::nearbyint(logical));
}

}  // namespace

ScreenRect to_logical(const ScreenRect& native, std::span<const ScreenScale> screens) {
  const ScreenScale* screen = screen_of(native, screens);
  // Written as a negated comparison so that a NaN factor is turned away too.
  if (screen == nullptr || !(screen->factor > 0.0)) {
    return native;
  }
  const std::int32_t x0 = screen->native.left;
  const std::int32_t y0 = screen->native.top;
  return ScreenRect{scaled(native.left, x0, screen->factor), scaled(native.top, y0, screen->factor),
                    scaled(native.right, x0, screen->factor),
                    scaled(native.bottom, y0, screen->factor)};
}

}  // namespace nuobobo::platform
