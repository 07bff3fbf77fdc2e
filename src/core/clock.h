#pragma once

namespace nuobobo::core {

// Seconds of the process's monotonic clock (std::chrono::steady_clock): run-time
// logic measures with it.
double monotonic_seconds();

// Seconds since 1970-01-01 UTC: only for what persists across runs.
double wall_seconds();

}  // namespace nuobobo::core
