/*
 * Writes through C stdio and flushes, because a buffered write can still fail then.
 */
#include "platform/console.h"

#include <cstdio>

namespace nuobobo::platform {

bool write_standard_output(std::string_view utf8) {
  const std::size_t written = std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  return std::fflush(stdout) == 0 && written == utf8.size();
}

}  // namespace nuobobo::platform
