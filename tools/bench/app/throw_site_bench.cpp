// What recording throw sites costs. Every throw of the process passes the
// recording hook (Qt, the JSON reader and our own code throw and catch in
// normal work), so the hook keeps raw return addresses only; the symbols are
// looked up when a crash report is written.
//
//   ThrowAndCatch/<depth>   a throw caught <depth> calls further up, hook included
//   RecordFrames/<depth>    the hook's own work at that depth: 64 raw addresses
//   TraceForReport          turning one recorded throw into the report's text
#include <array>
#include <cstddef>
#include <exception>
#include <stdexcept>

#include <benchmark/benchmark.h>
#include <boost/stacktrace.hpp>

#include "app/throw_site.h"

namespace {

[[gnu::noinline]] void throw_at(int depth) {
  if (depth <= 0) {
    throw std::runtime_error("benchmark");
  }
  throw_at(depth - 1);
  benchmark::ClobberMemory();  // keeps the recursion from becoming a loop
}

[[gnu::noinline]] std::size_t record_at(int depth) {
  if (depth <= 0) {
    std::array<boost::stacktrace::frame::native_frame_ptr_t, 64> frames{};
    return boost::stacktrace::safe_dump_to(1, frames.data(), sizeof(frames));
  }
  const std::size_t stored = record_at(depth - 1);
  benchmark::ClobberMemory();
  return stored;
}

void ThrowAndCatch(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  for (auto _ : state) {
    try {
      throw_at(depth);
    } catch (const std::runtime_error& e) {
      benchmark::DoNotOptimize(e.what());
    }
  }
  state.SetLabel(nuobobo::app::records_throw_sites() ? "throw sites recorded" : "throw sites not recorded");
}
BENCHMARK(ThrowAndCatch)->Arg(5)->Arg(20)->Arg(60);

void RecordFrames(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(record_at(depth));
  }
}
BENCHMARK(RecordFrames)->Arg(5)->Arg(20)->Arg(60);

void TraceForReport(benchmark::State& state) {
  std::exception_ptr error;
  try {
    throw_at(20);
  } catch (...) {
    error = std::current_exception();
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(nuobobo::app::throw_trace_of(error));
  }
}
BENCHMARK(TraceForReport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
