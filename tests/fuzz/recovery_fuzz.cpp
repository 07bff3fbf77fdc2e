// The crash-marker loader on arbitrary file bytes: whatever the previous
// marker holds, begin() yields a consistent status and an active marker of
// this run, and a clean finish makes the next start a clean one.
#include <cstddef>
#include <cstdint>

#include "app/recovery.h"
#include "core/json_file.h"
#include "fuzz_files.h"

using nuobobo::app::CrashRecovery;
using nuobobo::core::Json;
using nuobobo::fuzz::check;

namespace {

constexpr double NOW = 1767225600.25;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    nuobobo::fuzz::drop_log_records();
    return true;
  }();
  (void)quiet;
  static const auto dir = nuobobo::fuzz::scratch_dir();
  static const auto marker = dir / "session_recovery.json";
  static const auto reports = dir / "crashes";

  nuobobo::fuzz::write_file(marker, nuobobo::fuzz::as_text(data, size));
  CrashRecovery recovery(marker, reports, "0.2.0", [] { return NOW; });
  const auto status = recovery.begin();
  check(status.consecutive_crashes >= 0);
  check(status.unclean_exit == (status.consecutive_crashes > 0));
  check(status.safe_mode == (status.consecutive_crashes >= 2));

  const Json active = nuobobo::core::read_json_object(marker);
  check(active.value("active", Json()) == true);
  check(active.value("session_id", Json()) == recovery.session_id());
  check(active.value("consecutive_crashes", Json()) == status.consecutive_crashes);
  check(active.value("safe_mode", Json()) == status.safe_mode);

  recovery.heartbeat();
  recovery.finish();
  const Json clean = nuobobo::core::read_json_object(marker);
  check(clean.value("active", Json()) == false);
  check(clean.value("consecutive_crashes", Json()) == 0);

  CrashRecovery next(marker, reports, "0.2.0", [] { return NOW + 1.0; });
  check(!next.begin().unclean_exit);
  return 0;
}
