#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/failure.h"
#include "core/json_file.h"
#include "core/recovery_status.h"

namespace nuobobo::app {

using RecoveryStatus = core::RecoveryStatus;

// Keeps the crash marker ("session_recovery.json"): active from begin() until
// a clean finish(), refreshed by heartbeat(). An active marker found at start
// means the previous run ended uncleanly; two such ends in a row start the
// next run in safe mode. Unhandled failures become one crash report per run.
// GUI thread only.
class CrashRecovery final {
 public:
  using Clock = std::function<double()>;  // wall clock, seconds since 1970 UTC

  CrashRecovery(std::filesystem::path marker_path, std::filesystem::path reports_dir,
                std::string version, Clock clock = {});

  // Reads the previous marker, writes this run's active marker, returns and
  // keeps the status. Marker write failures throw.
  RecoveryStatus begin();

  // Refreshes "last_heartbeat" when this run still owns the marker.
  void heartbeat();

  // Writes the crash report (once per run; later calls only return its path),
  // remembers its path, logs the failure at critical level and records it in
  // the marker. Sets the fatal flag in every case. Write failures throw; once
  // the report is written, last_report() names it even if the marker write
  // then fails.
  std::filesystem::path record_exception(const Failure& failure);

  // Marks the marker clean (and logs "Clean quit") unless a failure was
  // recorded in this run or another run owns the marker.
  void finish();

  bool fatal() const { return fatal_; }
  const std::optional<std::filesystem::path>& last_report() const { return last_report_; }
  const RecoveryStatus& status() const { return status_; }
  const std::string& session_id() const { return session_id_; }

 private:
  core::Json read_marker() const;
  void write_marker(const core::Json& marker) const;
  bool owns(const core::Json& marker) const;

  std::filesystem::path marker_path_;
  std::filesystem::path reports_dir_;
  std::string version_;
  Clock clock_;
  std::string session_id_;
  RecoveryStatus status_;
  bool fatal_ = false;
  std::optional<std::filesystem::path> last_report_;
};

}  // namespace nuobobo::app
