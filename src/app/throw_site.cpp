#include "app/throw_site.h"

#include <array>
#include <cstring>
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
  const void* object = nullptr;  // the thrown object
  std::array<FramePtr, 64> frames{};
  std::size_t depth = 0;  // stored frames, terminating zero included
};

thread_local ThrowSite last_site;

// The thrown object an exception_ptr refers to (libstdc++ keeps exactly that
// pointer in it).
const void* thrown_object(const std::exception_ptr& error) {
#ifdef NUOBOBO_RECORD_THROW_SITES
  static_assert(sizeof(std::exception_ptr) == sizeof(void*));
  const void* object = nullptr;
  std::memcpy(&object, &error, sizeof object);
  return object;
#else
  (void)error;
  return nullptr;
#endif
}

}  // namespace

bool records_throw_sites() {
#ifdef NUOBOBO_RECORD_THROW_SITES
  return true;
#else
  return false;
#endif
}

std::string throw_trace_of(const std::exception_ptr& error) {
  if (!error || last_site.depth <= 1 || last_site.object != thrown_object(error)) {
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
  site.object = object;
  site.depth = boost::stacktrace::safe_dump_to(1, site.frames.data(), sizeof(site.frames));
  real(object, type, destructor);
  __builtin_unreachable();
}

// A new exception at the address of the recorded one means that one is gone:
// its trace must not be handed to the newcomer.
extern "C" void* __cxa_allocate_exception(std::size_t size) noexcept {
  using RealAllocate = void* (*)(std::size_t);
  static const auto real = reinterpret_cast<RealAllocate>(dlsym(RTLD_NEXT, "__cxa_allocate_exception"));
  void* object = real(size);
  auto& site = nuobobo::app::last_site;
  if (object == site.object) {
    site.object = nullptr;
    site.depth = 0;
  }
  return object;
}
#endif
