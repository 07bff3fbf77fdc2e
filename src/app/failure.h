#pragma once

#include <exception>
#include <string>

namespace nuobobo::app {

// One unhandled failure as the crash report and the log tell it.
struct Failure final {
  std::string type_name{};  // readable, demangled
  std::string message{};    // what() in UTF-8, or empty
  std::string trace{};      // one call per line, innermost first; may be empty

  bool operator==(const Failure&) const = default;

  // "<type name>: <message>"
  std::string summary() const;

  // The trace (when there is one) followed by the summary.
  std::string text() const;
};

// Describes `error` with the call trace of its throw where that was recorded
// (the failure most recently thrown on this thread), else with the trace of
// the handler that called this.
Failure describe_exception(const std::exception_ptr& error);

}  // namespace nuobobo::app
