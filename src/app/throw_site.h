#pragma once

#include <exception>
#include <string>

namespace nuobobo::app {

// The call trace of the throw of `error`, one call per line, innermost first,
// when it is the failure most recently thrown on this thread; empty otherwise
// and where throw sites are not recorded.
std::string throw_trace_of(const std::exception_ptr& error);

// Whether this build records throw sites at all (g++ with libstdc++ on Linux,
// outside sanitizer builds).
bool records_throw_sites();

}  // namespace nuobobo::app
