/*
 * Follows the marker file that tells a clean end of a run from a crash. begin reads the marker
 * left by the previous run, works out the crash count and safe mode and writes a new active
 * marker. heartbeat and finish then update it, and record_exception writes a crash report and
 * leaves the marker active. The next begin thus learns of the failure from the file alone, which
 * is why tests make several CrashRecovery objects over the same path. Time comes from a member of
 * the fixture, so tests move the clock by hand.
 */
#include "app/recovery.h"

#include <array>
#include <stdexcept>

#include <QLoggingCategory>
#include <gtest/gtest.h>

#include "app/logging.h"
#include "core/json_file.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace nuobobo::app {
namespace {
namespace fs = std::filesystem;
using core::Json;
using testing::read_text;
using testing::TempDir;
using testing::write_text;

class CrashRecoveryTest : public ::testing::Test {
 protected:
  CrashRecovery make() {
    // The clock reads now_ through the fixture at each call, so advancing now_ also affects
    // objects made earlier. None of them may outlive the fixture.
    return CrashRecovery(marker_, reports_, "0.2.0", [this] { return now_; });
  }
  // Reads the file anew each time, so checks see what is on disk and not what an object remembers.
  Json marker() const { return core::read_json_object(marker_); }

  TempDir dir_;
  fs::path marker_ = dir_ / "session_recovery.json";
  fs::path reports_ = dir_ / "logs/crashes";
  // A quarter of a second is exact in binary, so times can be compared with == after sums and
  // after a trip through JSON.
  double now_ = 1797502635.25;
};

// A previous marker whose "active" counts as true adds one to its count, and safe mode starts at
// two: a count of 1 becomes 2 with safe mode on. Only integers are taken as a count, so 1.0 and
// true start from zero and give 1, and -3 is raised to 0 first. An inactive or unreadable marker
// gives zero whatever count it holds.
TEST_F(CrashRecoveryTest, BeginCountsUncleanEndsFromThePreviousMarker) {
  struct Case {
    const char* name;
    const char* previous;  // nullptr: no marker file
    RecoveryStatus expected;
  };
  const std::array cases{
      Case{"first start", nullptr, {false, 0, false}},
      Case{"second unclean end in a row", R"({"active": true, "consecutive_crashes": 1})", {true, 2, true}},
      Case{"real count does not count", R"({"active": true, "consecutive_crashes": 1.0})", {true, 1, false}},
      Case{"boolean count does not count", R"({"active": true, "consecutive_crashes": true})", {true, 1, false}},
      Case{"clean end resets", R"({"active": false, "consecutive_crashes": 5})", {false, 0, false}},
      Case{"negative count raised to zero", R"({"active": "yes", "consecutive_crashes": -3})", {true, 1, false}},
      Case{"empty list is false", R"({"active": [], "consecutive_crashes": 4})", {false, 0, false}},
      Case{"zero is false", R"({"active": 0.0, "consecutive_crashes": 4})", {false, 0, false}},
      Case{"object is true", R"({"active": {"a": 1}, "consecutive_crashes": 7})", {true, 8, true}},
      Case{"invalid JSON reads as absent", R"({"active": true,)", {false, 0, false}},
      Case{"a list reads as absent", R"([{"active": true}])", {false, 0, false}},
      Case{"byte-order mark reads as absent", "\xEF\xBB\xBF{\"active\": true}", {false, 0, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // begin in the round before left its own marker, which would otherwise be read by the "no
    // marker file" case.
    fs::remove(marker_);
    if (c.previous != nullptr) {
      write_text(marker_, c.previous);
    }
    CrashRecovery recovery = make();
    EXPECT_EQ(recovery.begin(), c.expected);
    EXPECT_EQ(recovery.status(), c.expected);
    // The new marker must carry the same count and mode, because the next start has nothing else
    // to go on.
    const Json written = marker();
    EXPECT_EQ(written["consecutive_crashes"], c.expected.consecutive_crashes);
    EXPECT_EQ(written["safe_mode"], c.expected.safe_mode);
  }
}

TEST_F(CrashRecoveryTest, BeginWritesAFreshActiveMarker) {
  write_text(marker_, R"({"active": true, "last_error": "old", "crash_report": "/x"})");
  CrashRecovery recovery = make();
  recovery.begin();
  // The old marker was active without a count, which gives 1. Its last_error and crash_report do
  // not appear in the new one. Comparing the text and not the parsed values also fixes how the
  // file is formatted.
  const Json expected = Json::parse(R"({"active": true, "session_id": ")" + recovery.session_id() +
                                    R"(", "version": "0.2.0", "started_at": 1797502635.25,
                                    "last_heartbeat": 1797502635.25, "consecutive_crashes": 1,
                                    "safe_mode": false})");
  EXPECT_EQ(read_text(marker_), core::dump_json(expected));
  EXPECT_EQ(recovery.session_id().size(), 32u);
  EXPECT_EQ(recovery.session_id().find_first_not_of("0123456789abcdef"), std::string::npos);
  // The id is what lets a run recognise its own marker, so two objects must not share one.
  EXPECT_NE(make().session_id(), recovery.session_id());
}

TEST_F(CrashRecoveryTest, CleanQuitAfterSafeModeResetsTheCount) {
  write_text(marker_, R"({"active": true, "consecutive_crashes": 3})");
  const TempDir log_dir;
  configure_logging(log_dir / "nuobobo.log");
  CrashRecovery recovery = make();
  // The count of 3 becomes 4, which is past the threshold.
  ASSERT_TRUE(recovery.begin().safe_mode);
  now_ += 30.0;
  recovery.heartbeat();
  now_ += 5.0;
  recovery.finish();
  // The log is closed before it is read back.
  close_logging();
  EXPECT_NE(read_text(log_dir / "nuobobo.log").find(" INFO nuobobo.recovery: Clean quit\n"), std::string::npos);
  const Json written = marker();
  EXPECT_EQ(written["active"], false);
  EXPECT_EQ(written["consecutive_crashes"], 0);
  EXPECT_EQ(written["safe_mode"], false);
  // 35.25 + 30 + 5 gives the 70.25 at the end. The heartbeat stays at 65.25, so finish does not
  // touch it.
  EXPECT_EQ(written["clean_exit_at"], 1797502670.25);
  EXPECT_EQ(written["last_heartbeat"], 1797502665.25);
  EXPECT_EQ(written["started_at"], 1797502635.25);

  // The next start is a clean one.
  EXPECT_EQ(make().begin(), RecoveryStatus{});
}

TEST_F(CrashRecoveryTest, AnotherRunsMarkerIsLeftAlone) {
  CrashRecovery recovery = make();
  recovery.begin();
  CrashRecovery newer = make();
  // The second begin replaces the marker with one that bears its own session id. The first run no
  // longer finds its id there and must not write, or it would mark the newer run as cleanly ended.
  newer.begin();
  const std::string before = read_text(marker_);
  // The clock moves on so that a heartbeat written by mistake would change the text.
  now_ += 100.0;
  recovery.heartbeat();
  recovery.finish();
  EXPECT_EQ(read_text(marker_), before);
}

TEST_F(CrashRecoveryTest, RecordsOneReportPerRunAndStaysActive) {
  const TempDir log_dir;
  configure_logging(log_dir / "nuobobo.log");
  CrashRecovery recovery = make();
  recovery.begin();
  EXPECT_FALSE(recovery.fatal());
  const Failure failure{.type_name = "std::runtime_error", .message = "坏了", .trace = "  #0 somewhere\n"};

  const fs::path report = recovery.record_exception(failure);
  now_ += 2.0;
  // The second failure returns the first report's path and leaves no trace of its own: the first
  // one is nearest to the cause.
  const fs::path again = recovery.record_exception(Failure{.type_name = "std::logic_error", .message = "later"});
  // After a recorded failure finish must not turn the run into a clean one. The checks below find
  // the marker active and no "Clean quit" in the log.
  recovery.finish();
  close_logging();

  EXPECT_EQ(again, report);
  EXPECT_TRUE(recovery.fatal());
  EXPECT_EQ(recovery.last_report(), report);
  ASSERT_EQ(std::distance(fs::directory_iterator(reports_), fs::directory_iterator()), 1);
  EXPECT_EQ(report.parent_path(), reports_);
  // The name uses local time. The moment is 10:17 UTC on 17 December, so the day may be the 16th
  // or the 18th elsewhere, and the prefix stops before the last digit.
  EXPECT_TRUE(report.filename().string().starts_with("crash-2026121"));
  EXPECT_EQ(report.extension(), ".log");
  EXPECT_EQ(read_text(report), "NuoBoBo Desktop Pet 0.2.0\nsession=" + recovery.session_id() +
                                   "\ntime=1797502635.250\n\n  #0 somewhere\nstd::runtime_error: 坏了\n");

  const Json written = marker();
  EXPECT_EQ(written["active"], true);
  EXPECT_EQ(written["session_id"], recovery.session_id());
  EXPECT_EQ(written["last_error"], "std::runtime_error: 坏了");
  // The time of the first failure, not the one two seconds later.
  EXPECT_EQ(written["last_error_at"], 1797502635.25);
  EXPECT_EQ(written["crash_report"], report.string());
  EXPECT_FALSE(written.contains("clean_exit_at"));

  const std::string log = read_text(log_dir / "nuobobo.log");
  EXPECT_NE(log.find(" CRITICAL nuobobo.recovery: Unhandled exception\n  #0 somewhere\nstd::runtime_error: 坏了\n"),
            std::string::npos);
  EXPECT_EQ(log.find("later"), std::string::npos);
  EXPECT_EQ(log.find("Clean quit"), std::string::npos);
}

TEST_F(CrashRecoveryTest, RecordWithoutMarkerWritesOnlyTheErrorMembers) {
  CrashRecovery recovery = make();
  // Without begin there is no marker to extend, so a small one is created. It is active, so the
  // next start counts the failure. An empty message still leaves the colon and space after the
  // type.
  const fs::path report = recovery.record_exception(Failure{.type_name = "int", .message = ""});
  const Json written = marker();
  ASSERT_EQ(written.size(), 4u);
  EXPECT_EQ(written["active"], true);
  EXPECT_EQ(written["last_error"], "int: ");
  EXPECT_EQ(written["crash_report"], report.string());
}

TEST_F(CrashRecoveryTest, ReportNameUsesLocalTime) {
  const testing::ScopedEnv tz("TZ", "UTC");
  ::tzset();
  CrashRecovery recovery = make();
  // 1797502635 is 10:17:15 UTC on 17 December 2026, and the fraction is dropped from the name.
  EXPECT_EQ(recovery.record_exception(Failure{.type_name = "E", .message = "m"}).filename(),
            "crash-20261217-101715.log");
}

}  // namespace
}  // namespace nuobobo::app
