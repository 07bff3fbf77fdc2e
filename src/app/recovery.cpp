/*
 * Tracks through a JSON marker file whether a run ended cleanly, and writes a report for a fatal
 * failure. begin() judges the marker left behind and replaces it with an active one carrying a
 * fresh session id. heartbeat() and finish() read the file again and change it only while that id
 * is still theirs. record_exception() sets fatal_, which makes finish() leave the marker active,
 * so the next begin() counts a crash.
 */
#include "app/recovery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include <QDateTime>
#include <QLoggingCategory>
#include <QString>
#include <QUuid>

#include "app/version.h"
#include "core/clock.h"

namespace nuobobo::app {
namespace fs = std::filesystem;
using core::Json;

Q_LOGGING_CATEGORY(lcRecovery, "nuobobo.recovery")

namespace {

// On Windows each "\n" becomes "\r\n"; the report is handed over as finished bytes, so the line
// breaks are converted here.
std::string platform_text(std::string_view text) {
#ifdef _WIN32
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    if (c == '\n') {
      result += '\r';
    }
    result += c;
  }
  return result;
#else
  return std::string(text);
#endif
}

std::string report_file_name(double now) {
  // Fractions of a second are dropped, so 1.9 becomes 1. The name uses local time, while the
  // "time=" line in the report keeps the raw seconds.
  const auto seconds = static_cast<qint64>(std::floor(now));
  const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds);
  return "crash-" + local.toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString() + ".log";
}

std::string fixed3(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  return buffer;
}

// The previous run's count: an integer (not a boolean, not a real), at least 0.
std::int64_t previous_count(const Json& value) {
  // Comes before the signed case because is_number_integer() is also true for unsigned values, and
  // one above the int64 maximum would not survive that conversion. Such a value is clamped to the
  // maximum, and -3 becomes 0 below.
  if (value.is_number_unsigned()) {
    const auto count = value.get<std::uint64_t>();
    return count > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(count);
  }
  if (value.is_number_integer()) {
    return std::max<std::int64_t>(0, value.get<std::int64_t>());
  }
  return 0;
}

std::string utf8_path(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

CrashRecovery::CrashRecovery(fs::path marker_path, fs::path reports_dir, std::string version, Clock clock)
    : marker_path_(std::move(marker_path)),
      reports_dir_(std::move(reports_dir)),
      version_(std::move(version)),
      clock_(clock ? std::move(clock) : Clock(core::wall_seconds)),
      session_id_(QUuid::createUuid().toString(QUuid::Id128).toStdString()) {}

Json CrashRecovery::read_marker() const { return core::read_json_object(marker_path_); }

void CrashRecovery::write_marker(const Json& marker) const { core::write_json_atomic(marker_path_, marker); }

// A missing or non-string id counts as not owned, so a damaged or replaced marker is left
// untouched by the callers that check this.
bool CrashRecovery::owns(const Json& marker) const {
  const auto found = marker.find("session_id");
  return found != marker.end() && found->is_string() && found->get<std::string>() == session_id_;
}

RecoveryStatus CrashRecovery::begin() {
  const Json previous = read_marker();
  const auto active = previous.find("active");
  // A marker without "active" counts as a clean end, as on a first start.
  const bool unclean = active != previous.end() && core::json_truthy(*active);
  const auto found_count = previous.find("consecutive_crashes");
  const std::int64_t before = found_count != previous.end() ? previous_count(*found_count) : 0;
  std::int64_t count = 0;
  if (unclean) {
    // Stays at the maximum instead of overflowing. An active marker with count 1 gives 2 and thus
    // safe mode; with count 0 it gives 1 and a normal start; an inactive marker gives 0 whatever
    // its count.
    count = before == std::numeric_limits<std::int64_t>::max() ? before : before + 1;
  }
  const RecoveryStatus status{.unclean_exit = unclean, .consecutive_crashes = count, .safe_mode = count >= 2};

  const double now = clock_();
  // Built from scratch, so "last_error", "crash_report" and "clean_exit_at" of the earlier run do
  // not carry over.
  Json marker = Json::object();
  marker["active"] = true;
  marker["session_id"] = session_id_;
  marker["version"] = version_;
  marker["started_at"] = now;
  marker["last_heartbeat"] = now;
  marker["consecutive_crashes"] = count;
  marker["safe_mode"] = status.safe_mode;
  write_marker(marker);
  // Set after the write, so status() keeps its former value when write_marker() throws.
  status_ = status;
  return status;
}

void CrashRecovery::heartbeat() {
  Json marker = read_marker();
  if (!owns(marker)) {
    return;
  }
  marker["last_heartbeat"] = clock_();
  write_marker(marker);
}

fs::path CrashRecovery::record_exception(const Failure& failure) {
  // Set before anything that can throw: even if no report can be written, finish() must not mark
  // this run as clean.
  fatal_ = true;
  if (last_report_) {
    return *last_report_;
  }
  fs::create_directories(reports_dir_);
  const double now = clock_();
  const fs::path report = reports_dir_ / report_file_name(now);
  const std::string text = failure.text();
  std::string content;
  content += std::string(APP_NAME_EN) + ' ' + version_ + '\n';
  content += "session=" + session_id_ + '\n';
  content += "time=" + fixed3(now) + '\n';
  content += '\n';
  content += text;
  content += '\n';
  core::write_bytes_atomic(report, platform_text(content));
  // Known from here on, even when the marker cannot be written: the dialog
  // names it and later failures of this run write no second report.
  last_report_ = report;
  qCCritical(lcRecovery).noquote() << QString::fromStdString("Unhandled exception\n" + text);

  // Read again to keep the fields begin() wrote, such as the crash count. Ownership is not checked
  // here, unlike in heartbeat() and finish().
  Json marker = read_marker();
  marker["active"] = true;
  marker["last_error"] = failure.summary();
  marker["last_error_at"] = now;
  marker["crash_report"] = utf8_path(report);
  write_marker(marker);
  return report;
}

void CrashRecovery::finish() {
  if (fatal_) {
    return;
  }
  Json marker = read_marker();
  if (!owns(marker)) {
    return;
  }
  marker["active"] = false;
  marker["clean_exit_at"] = clock_();
  // A clean end breaks the row of crashes, so the next unclean end counts from 1 again.
  marker["consecutive_crashes"] = 0;
  marker["safe_mode"] = false;
  write_marker(marker);
  qCInfo(lcRecovery, "Clean quit");
}

}  // namespace nuobobo::app
