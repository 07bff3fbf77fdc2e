#pragma once

#include <cstdint>
#include <memory>

#include "platform/desktop_api.h"

namespace nuobobo::awareness {

// Milliseconds from tick `earlier` to tick `later` of the 32-bit tick counter,
// right across its wrap-around to 0 (about every 49.7 days).
std::uint32_t tick_difference(std::uint32_t later, std::uint32_t earlier);

// Seconds since the last keyboard or mouse input. Where the desktop
// functions are missing, or the call fails, the answer is 0.0.
class IdleDetector final {
 public:
  explicit IdleDetector(std::shared_ptr<const platform::DesktopApi> desktop);

  double seconds() const;

 private:
  std::shared_ptr<const platform::DesktopApi> desktop_;  // null when not available
};

}  // namespace nuobobo::awareness
