/*
 * Turns an exception_ptr into plain text fields: the trace of the throw or, failing that, of the
 * current call stack, then the type name and message found by rethrowing. The summary and full
 * text are built from those fields.
 */
#include "app/failure.h"

#if defined(__GNUC__)
#include <cxxabi.h>
#endif

#include <sstream>
#include <typeinfo>

#include <boost/core/demangle.hpp>
#include <boost/stacktrace.hpp>

#include "app/throw_site.h"

namespace nuobobo::app {

std::string Failure::summary() const { return type_name + ": " + message; }

std::string Failure::text() const {
  if (trace.empty()) {
    return summary();
  }
  std::string result = trace;
  if (result.back() != '\n') {
    result += '\n';
  }
  return result + summary();
}

namespace {

std::string current_trace() {
  // Skips this helper and describe_exception itself.
  const boost::stacktrace::stacktrace frames(2, static_cast<std::size_t>(-1));
  std::ostringstream out;
  out << "Traceback (innermost call first):\n";
  std::size_t index = 0;
  for (const boost::stacktrace::frame& frame : frames) {
    out << "  #" << index++ << ' ' << frame << '\n';
  }
  // No frames gives an empty string rather than a lone heading, so text() falls back to the
  // summary.
  return index == 0 ? std::string() : out.str();
}

}  // namespace

Failure describe_exception(const std::exception_ptr& error) {
  Failure failure;
  failure.trace = throw_trace_of(error);
  if (failure.trace.empty()) {
    failure.trace = current_trace();
  }
  // Rethrowing a null exception_ptr is undefined, so it is answered before the try block.
  if (!error) {
    failure.type_name = "unknown exception";
    return failure;
  }
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    failure.type_name = boost::core::demangle(typeid(e).name());
    failure.message = e.what();
  } catch (...) {
#if defined(__GNUC__)
    // Names exceptions not derived from std::exception: `throw 42` gives the type name "int" and
    // an empty message, hence the summary "int: ".
    const std::type_info* type = abi::__cxa_current_exception_type();
    failure.type_name = type != nullptr ? boost::core::demangle(type->name()) : "unknown exception";
#else
    failure.type_name = "unknown exception";
#endif
  }
  return failure;
}

}  // namespace nuobobo::app
