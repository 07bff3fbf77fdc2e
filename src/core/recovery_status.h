#pragma once

#include <cstdint>

namespace nuobobo::core {

// How this start came about: whether the previous run ended uncleanly, how
// many unclean ends came in a row, and whether this run is in safe mode.
struct RecoveryStatus final {
  bool unclean_exit = false;
  std::int64_t consecutive_crashes = 0;  // unclean ends in a row, the previous run included
  bool safe_mode = false;                // consecutive_crashes >= 2

  bool operator==(const RecoveryStatus&) const = default;
};

}  // namespace nuobobo::core
