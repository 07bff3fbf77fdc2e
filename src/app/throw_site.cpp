#include "app/throw_site.h"

#include <array>
#include <sstream>

#include <boost/stacktrace.hpp>

// Throw sites are recorded with g++ and libstdc++ on Linux, and not in
// sanitizer builds, whose runtime has its own hook on throwing.
#if defined(__linux__) && defined(__GLIBCXX__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#define NUOBOBO_RECORD_THROW_SITES 1
#endif

namespace nuobobo::app {

namespace {

using FramePtr = boost::stacktrace::frame::native_frame_ptr_t;

// Raw return addresses only: recording must not allocate, since it also runs
// for std::bad_alloc.
struct ThrowSite {
  std::array<FramePtr, 64> frames{};
  std::size_t depth = 0;  // stored frames, terminating zero included
};

thread_local ThrowSite last_site;

}  // namespace

std::string last_throw_trace() {
  if (last_site.depth <= 1) {
    return {};
  }
  const auto trace =
      boost::stacktrace::stacktrace::from_dump(last_site.frames.data(), last_site.depth * sizeof(FramePtr));
  std::ostringstream out;
  out << "Traceback (innermost call first):\n";
  std::size_t index = 0;
  for (const boost::stacktrace::frame& frame : trace) {
    out << "  #" << index++ << ' ' << frame << '\n';
  }
  return out.str();
}

}  // namespace nuobobo::app

#ifdef NUOBOBO_RECORD_THROW_SITES
// Every throw of the process passes through here: the return addresses are
// kept for the crash report, then the C++ runtime's own __cxa_throw runs.
extern "C" [[noreturn]] void __cxa_throw(void* object, void* type, void (*destructor)(void*)) {
  using RealThrow = void (*)(void*, void*, void (*)(void*));
  static const auto real = reinterpret_cast<RealThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
  auto& site = nuobobo::app::last_site;
  site.depth = boost::stacktrace::safe_dump_to(1, site.frames.data(), sizeof(site.frames));
  real(object, type, destructor);
  __builtin_unreachable();
}
#endif
