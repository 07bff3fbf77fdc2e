#pragma once

#include <string>

namespace nuobobo::app {

// The call trace of the most recent throw on this thread, one call per line,
// innermost first; empty where throw sites are not recorded. A handler that
// catches a failure reads it before anything else throws.
std::string last_throw_trace();

}  // namespace nuobobo::app
