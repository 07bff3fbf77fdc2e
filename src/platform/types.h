#pragma once

#include <cstdint>

namespace nuobobo::platform {

// A window handle's numeric value (pointer-sized); 0 means no window.
using WindowHandle = std::uintptr_t;

// A screen rectangle in the desktop's coordinates; right and bottom are the
// edges just past the last pixel, as the desktop reports them.
struct ScreenRect final {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool operator==(const ScreenRect&) const = default;
};

// What the desktop reports about one monitor.
struct MonitorInfo final {
  ScreenRect monitor;  // the monitor's full area
  ScreenRect work;     // its work area (without task bars)
  std::uint32_t flags = 0;
  bool operator==(const MonitorInfo&) const = default;
};

}  // namespace nuobobo::platform
