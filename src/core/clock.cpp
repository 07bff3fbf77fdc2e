/*
 * Both functions convert a clock's time since its epoch to fractional seconds: one clock is
 * steady, the other follows the system time and can jump.
 */
#include "core/clock.h"

#include <chrono>

namespace nuobobo::core {

double monotonic_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double wall_seconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace nuobobo::core
