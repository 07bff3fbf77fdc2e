/*
 * Measures idle time as the gap between two readings of a wrapping 32-bit millisecond counter,
 * converted to seconds.
 */
#include "awareness/idle_detector.h"

namespace nuobobo::awareness {

// With later 5 and earlier 4294967290 the result is 11, not a negative number.
std::uint32_t tick_difference(std::uint32_t later, std::uint32_t earlier) {
  // Unsigned arithmetic is modulo 2^32 by definition.
  return static_cast<std::uint32_t>(later - earlier);
}

IdleDetector::IdleDetector(std::shared_ptr<const platform::DesktopApi> desktop)
    : desktop_(desktop != nullptr && desktop->available() ? std::move(desktop) : nullptr) {}

double IdleDetector::seconds() const {
  if (desktop_ == nullptr) {
    return 0.0;
  }
  const auto last_input = desktop_->last_input_tick();
  if (!last_input) {
    return 0.0;
  }
  // The current tick is read after the input tick. In the other order, input arriving in between
  // would make the difference wrap to about 4.29 million seconds.
  return static_cast<double>(tick_difference(desktop_->tick_count(), *last_input)) / 1000.0;
}

}  // namespace nuobobo::awareness
