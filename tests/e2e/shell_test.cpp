// Start-up, the single-instance hand-over, unattended exit, safe mode and the
// two failure paths of the real program.

#include <array>
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "pet_process.h"

namespace nuobobo::e2e {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using core::Json;

// Passed as the predicate to wait_until. The one-argument find_windows skips a minimised window;
// passing false as the second argument still finds it, which the second-start test uses.
bool pet_window_visible() { return !find_windows(exact_title(PET_TITLE)).isEmpty(); }

// Waits for the marker of a new run (another session id than `previous`).
Json wait_for_new_marker(const fs::path& marker, const Json& previous) {
  // Declared outside the lambda so that the last marker read survives the wait. The result of
  // wait_until is dropped: after a timeout the caller gets that last read, and its own
  // expectations judge it.
  Json current;
  wait_until([&] {
    current = read_json(marker);
    // The contains check comes first because operator[] on a non-const Json object would insert a
    // null for a missing key. With no session_id in `previous` the fallback is null, so the first
    // id to appear counts as new; with "old" in it, the wait goes on until the id differs from
    // "old".
    return current.contains("session_id") && current["session_id"] != previous.value("session_id", Json());
  });
  return current;
}

TEST(ShellE2E, VersionQueryPrintsAndTouchesNothing) {
  // The short form alone, and the long form behind another option, so the query must also be
  // recognised when it is not the first argument.
  const std::array<QStringList, 2> arg_lists{QStringList{QStringLiteral("-V")},
                                             QStringList{QStringLiteral("--quiet"), QStringLiteral("--version")}};
  for (const QStringList& args : arg_lists) {
    SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
    PetSandbox sandbox;
    auto pet = sandbox.process();
    // No display and the X11 plugin forced: a Qt application could not even start.
    pet->env(QStringLiteral("DISPLAY"), QString()).env(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Running inside the sandbox root means that a file created under a relative path would also
    // land there and be caught by the emptiness check below.
    pet->working_directory(sandbox.root());
    ASSERT_TRUE(pet->start(args));
    ASSERT_TRUE(pet->wait_for_exit());
    EXPECT_EQ(pet->exit_code(), 0);
    EXPECT_EQ(pet->standard_output(), QStringLiteral("糯波波桌宠 v0.2.0\n"));
    EXPECT_EQ(pet->standard_error(), QString());
    // Looks at the root rather than at the data directory, so even an empty folder left there
    // fails the test.
    EXPECT_TRUE(fs::is_empty(sandbox.root())) << "something was created";
  }
}

TEST(ShellE2E, UnattendedExitIsACleanQuit) {
  REQUIRE_DISPLAY();
  for (const char* value : {"0", "-40"}) {  // both clamp to 250 ms
    SCOPED_TRACE(value);
    PetSandbox sandbox;
    auto pet = sandbox.process();
    pet->env(QStringLiteral("NUOBOBO_SMOKE_EXIT_MS"), QString::fromLatin1(value));
    ASSERT_TRUE(pet->start());
    ASSERT_TRUE(pet->wait_for_exit(20s)) << "did not quit by itself";
    EXPECT_EQ(pet->exit_code(), 0) << pet->standard_error().toStdString();

    const Json marker = read_json(sandbox.data_dir() / "session_recovery.json");
    // value() gives null for a missing key, and null equals neither false nor 0. An absent field
    // therefore fails the expectation instead of throwing.
    EXPECT_EQ(marker.value("active", Json()), false);
    EXPECT_EQ(marker.value("consecutive_crashes", Json()), 0);
    EXPECT_TRUE(marker.contains("clean_exit_at"));
    EXPECT_TRUE(fs::is_regular_file(sandbox.data_dir() / "logs/nuobobo.log"));
    EXPECT_TRUE(fs::is_directory(sandbox.data_dir() / "updates"));
    // Quitting saved the window position with complete settings.
    const Json config = read_json(sandbox.data_dir() / "config.json");
    EXPECT_EQ(config.value("schema_version", Json()), 5);
    // Only the type is checked, because the test sets no position: the numbers depend on where the
    // pet was placed.
    EXPECT_TRUE(config.value("x", Json()).is_number_integer());
    EXPECT_TRUE(config.value("y", Json()).is_number_integer());
  }
}

TEST(ShellE2E, UnparsableUnattendedDelayIsIgnored) {
  REQUIRE_DISPLAY();
  for (const char* value : {"abc", ""}) {
    SCOPED_TRACE(value);
    PetSandbox sandbox;
    auto pet = sandbox.process();
    pet->env(QStringLiteral("NUOBOBO_SMOKE_EXIT_MS"), QString::fromLatin1(value));
    ASSERT_TRUE(pet->start());
    ASSERT_TRUE(wait_until(pet_window_visible));
    // False means that the process is still running when the time is up. 1500 ms is six times the
    // 250 ms clamp, so a value wrongly read as 0 would have ended the run by now.
    EXPECT_FALSE(pet->wait_for_exit(1500ms));  // well past the shortest delay
    // With the delay ignored, nothing else in this test ends the pet. The active marker left
    // behind by the kill does no harm, as each value gets its own sandbox.
    pet->kill();
  }
}

TEST(ShellE2E, SecondStartShowsTheRunningPetAndEnds) {
  REQUIRE_DISPLAY();
  PetSandbox sandbox;
  auto first = sandbox.process();
  // Has to outlast the whole exchange, including the wait of up to 15 s for the second start,
  // since the first pet must still be running at the end.
  first->env(QStringLiteral("NUOBOBO_SMOKE_EXIT_MS"), QStringLiteral("30000"));
  ASSERT_TRUE(first->start());
  ASSERT_TRUE(wait_until(pet_window_visible));
  const QString window = find_windows(exact_title(PET_TITLE)).first();
  // Hides the pet first, so that a visible window later on can be put down to the second start.
  run_tool(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QStringLiteral("--sync"), window});
  ASSERT_TRUE(wait_until([] { return !pet_window_visible(); }));
  // Minimised but not closed: the window still exists when hidden ones are included in the search.
  ASSERT_FALSE(find_windows(exact_title(PET_TITLE), false).isEmpty());

  const fs::path marker = sandbox.data_dir() / "session_recovery.json";
  const fs::path log = sandbox.data_dir() / "logs/nuobobo.log";
  // Both files are captured once the first pet is up and before the second start, so a difference
  // afterwards would mean that the second start opened a session or wrote to the log.
  const std::string marker_before = read_file(marker);
  const std::string log_before = read_file(log);

  // Gets no exit delay of its own, so an end within 15 s comes from the hand-over and not from the
  // unattended exit.
  auto second = sandbox.process();
  ASSERT_TRUE(second->start());
  ASSERT_TRUE(second->wait_for_exit(15s));
  EXPECT_EQ(second->exit_code(), 0);
  EXPECT_TRUE(wait_until(pet_window_visible)) << "the running pet was not shown";
  EXPECT_TRUE(first->running());
  EXPECT_EQ(read_file(marker), marker_before);
  EXPECT_EQ(read_file(log), log_before);
}

TEST(ShellE2E, SafeModeMasksButKeepsTheUserSettings) {
  REQUIRE_DISPLAY();
  PetSandbox sandbox;
  const fs::path marker = sandbox.data_dir() / "session_recovery.json";
  // Poses as a run that never ended cleanly, with one crash already counted. The start below adds
  // one, 1 + 1 = 2, and that count brings safe mode.
  write_file(marker, R"({"active": true, "session_id": "old", "consecutive_crashes": 1})");
  write_file(sandbox.data_dir() / "config.json", R"({"schema_version": 5, "mode": "follow",
    "awareness": {"enabled": true}, "comfort": {"reduced_motion": false, "desktop_surfaces": true}})");

  auto pet = sandbox.process();
  pet->env(QStringLiteral("NUOBOBO_SMOKE_EXIT_MS"), QStringLiteral("2000"));
  ASSERT_TRUE(pet->start());
  const Json during = wait_for_new_marker(marker, read_json(marker));
  EXPECT_EQ(during.value("safe_mode", Json()), true);
  EXPECT_EQ(during.value("consecutive_crashes", Json()), 2);
  ASSERT_TRUE(pet->wait_for_exit());
  EXPECT_EQ(pet->exit_code(), 0);

  // Read after the exit, because quitting saves the settings: values masked for safe mode would
  // show up here if they had been written back.
  const Json config = read_json(sandbox.data_dir() / "config.json");
  EXPECT_EQ(config["mode"], "follow");
  EXPECT_EQ(config["awareness"]["enabled"], true);
  EXPECT_EQ(config["comfort"]["reduced_motion"], false);
  EXPECT_EQ(config["comfort"]["desktop_surfaces"], true);
  // A clean quit clears both the count and the safe mode flag, so one good run is enough to leave
  // safe mode.
  const Json after = read_json(marker);
  EXPECT_EQ(after["active"], false);
  EXPECT_EQ(after["safe_mode"], false);
  EXPECT_EQ(after["consecutive_crashes"], 0);
}

TEST(ShellE2E, TwoKillsInARowMakeTheThirdStartSafeMode) {
  REQUIRE_DISPLAY();
  PetSandbox sandbox;
  const fs::path marker = sandbox.data_dir() / "session_recovery.json";
  const fs::path settings = sandbox.data_dir() / "config.json";
  write_file(settings, R"({"schema_version": 5, "mode": "follow", "size": 0.9,
    "awareness": {"enabled": true}, "comfort": {"reduced_motion": false, "desktop_surfaces": true}})");

  // The first start finds no marker and counts 0; the second finds the one left active by the
  // first kill and counts 1. Both are still in normal mode; the third start below reaches 2.
  for (int expected_count : {0, 1}) {
    SCOPED_TRACE(expected_count);
    // Read before the start, so that the id of the killed run is the one the wait compares
    // against. In the first round there is no marker yet.
    const Json before = read_json(marker);
    auto pet = sandbox.process();
    ASSERT_TRUE(pet->start());
    const Json during = wait_for_new_marker(marker, before);
    EXPECT_EQ(during.value("active", Json()), true);
    EXPECT_EQ(during.value("consecutive_crashes", Json()), expected_count);
    EXPECT_EQ(during.value("safe_mode", Json()), false);
    ASSERT_TRUE(wait_until(pet_window_visible));
    pet->kill();  // SIGKILL: nothing of the program runs after this
    // The killed process must be gone before the next start, which would otherwise meet a running
    // pet and hand over to it instead of opening a session.
    ASSERT_FALSE(pet->running());
  }

  auto third = sandbox.process();
  third->env(QStringLiteral("NUOBOBO_SMOKE_EXIT_MS"), QStringLiteral("1500"));
  ASSERT_TRUE(third->start());
  const Json during = wait_for_new_marker(marker, read_json(marker));
  EXPECT_EQ(during.value("consecutive_crashes", Json()), 2);
  EXPECT_EQ(during.value("safe_mode", Json()), true);
  ASSERT_TRUE(third->wait_for_exit());
  EXPECT_EQ(third->exit_code(), 0) << third->standard_error().toStdString();

  const Json config = read_json(settings);
  EXPECT_EQ(config["mode"], "follow");
  // Compares exactly: both sides are the double nearest to 0.9, provided the saved file keeps
  // enough digits to read back the same value.
  EXPECT_EQ(config["size"], 0.9);
  EXPECT_EQ(config["awareness"]["enabled"], true);
  EXPECT_EQ(config["comfort"]["reduced_motion"], false);
  EXPECT_EQ(config["comfort"]["desktop_surfaces"], true);
  const Json after = read_json(marker);
  EXPECT_EQ(after["active"], false);
  EXPECT_EQ(after["consecutive_crashes"], 0);
  EXPECT_TRUE(after.contains("clean_exit_at"));
}

// After a failed run the next start finds the marker active: one unclean end.
void expect_next_start_counts_an_unclean_end(const PetSandbox& sandbox) {
  // A failed ASSERT in here returns from this helper alone, not from the calling test, so the
  // tests call it as their last step.
  const fs::path marker = sandbox.data_dir() / "session_recovery.json";
  const Json failed = read_json(marker);
  auto next = sandbox.process();
  next->env(QStringLiteral("NUOBOBO_SMOKE_EXIT_MS"), QStringLiteral("1000"));
  ASSERT_TRUE(next->start());
  // A start that met a running pet would hand over and leave the marker unchanged. A new session
  // id therefore shows that the failed run no longer holds the channel.
  const Json during = wait_for_new_marker(marker, failed);
  // One unclean end stays below the count of 2 that brings safe mode, so this start is still a
  // normal one.
  EXPECT_EQ(during.value("consecutive_crashes", Json()), 1);
  EXPECT_EQ(during.value("safe_mode", Json()), false);
  ASSERT_TRUE(next->wait_for_exit());
  EXPECT_EQ(next->exit_code(), 0) << "the channel was not released";
}

fs::path only_crash_report(const PetSandbox& sandbox) {
  const fs::path dir = sandbox.data_dir() / "logs/crashes";
  std::vector<fs::path> reports;
  // directory_iterator throws on a missing directory, and without a crash the folder may not
  // exist.
  if (fs::is_directory(dir)) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      reports.push_back(entry.path());
    }
  }
  // An empty path stands for none as well as for several, so a caller that asserts a non-empty
  // result also asserts that there is exactly one report.
  return reports.size() == 1 ? reports.front() : fs::path();
}

TEST(ShellE2E, WindowConstructionFailureIsReportedAndReleasesTheChannel) {
  REQUIRE_DISPLAY();
  REQUIRE_TEST_HOOKS();
  PetSandbox sandbox;
  auto pet = sandbox.process();
  pet->env(QStringLiteral("NUOBOBO_TEST_FAULT"), QStringLiteral("window"));
  ASSERT_TRUE(pet->start());
  // The dialog holds up the end of the run until it is closed, so this has to come before the wait
  // for the exit. The title differs from that of a failure in a running pet.
  EXPECT_TRUE(dismiss_dialog(QStringLiteral("糯波波桌宠出错")));
  ASSERT_TRUE(pet->wait_for_exit());
  // Needed before the comparison below: an optional without a value is unequal to 0 and would pass
  // it.
  ASSERT_TRUE(pet->exit_code().has_value());
  EXPECT_NE(pet->exit_code(), 0);

  const fs::path report = only_crash_report(sandbox);
  ASSERT_FALSE(report.empty());
  EXPECT_NE(read_file(report).find("std::runtime_error: test fault while building the window"), std::string::npos);
  const Json marker = read_json(sandbox.data_dir() / "session_recovery.json");
  // Still active because the run did not end cleanly; this is what makes the next start count one
  // unclean end.
  EXPECT_EQ(marker["active"], true);
  EXPECT_EQ(marker["crash_report"], report.string());

  expect_next_start_counts_an_unclean_end(sandbox);
}

TEST(ShellE2E, FailureInATimerEndsWithStatusOne) {
  REQUIRE_DISPLAY();
  REQUIRE_TEST_HOOKS();
  PetSandbox sandbox;
  auto pet = sandbox.process();
  pet->env(QStringLiteral("NUOBOBO_TEST_FAULT"), QStringLiteral("timer"));
  ASSERT_TRUE(pet->start());
  EXPECT_TRUE(dismiss_dialog(QStringLiteral("糯波波需要重新启动")));
  ASSERT_TRUE(pet->wait_for_exit());
  EXPECT_EQ(pet->exit_code(), 1);

  const fs::path report = only_crash_report(sandbox);
  ASSERT_FALSE(report.empty());
  const std::string text = read_file(report);
  EXPECT_TRUE(text.starts_with("NuoBoBo Desktop Pet 0.2.0\nsession="));
  EXPECT_NE(text.find("std::runtime_error: test fault in a timer"), std::string::npos);
  // The report has a blank line before its failure section. The exception text directly after it
  // would mean that no trace was printed in between.
  EXPECT_EQ(text.find("\n\nstd::runtime_error"), std::string::npos) << "no call trace before the failure";
  const std::string log = read_file(sandbox.data_dir() / "logs/nuobobo.log");
  EXPECT_NE(log.find(" CRITICAL nuobobo.recovery: Unhandled exception\n"), std::string::npos);
  EXPECT_NE(log.find(" CRITICAL nuobobo.app: Fatal error saved to " + report.string() + "\n"), std::string::npos);
  const Json marker = read_json(sandbox.data_dir() / "session_recovery.json");
  EXPECT_EQ(marker["active"], true);
  EXPECT_EQ(marker["last_error"], "std::runtime_error: test fault in a timer");

  expect_next_start_counts_an_unclean_end(sandbox);
}


// A failure while the run closes down (after the event loop has ended) is a
// fatal failure like any other, not a start-up failure.
TEST(ShellE2E, FailureWhileQuittingEndsWithStatusOne) {
  REQUIRE_DISPLAY();
  REQUIRE_TEST_HOOKS();
  PetSandbox sandbox;
  auto pet = sandbox.process();
  pet->env(QStringLiteral("NUOBOBO_TEST_FAULT"), QStringLiteral("quit"));
  // The fault sits in the closing down, so the run needs this delay to begin quitting by itself
  // and reach it.
  pet->env(QStringLiteral("NUOBOBO_SMOKE_EXIT_MS"), QStringLiteral("1000"));
  ASSERT_TRUE(pet->start());
  EXPECT_TRUE(dismiss_dialog(QStringLiteral("糯波波需要重新启动")));
  // Tells the two failure paths apart: the start-up failure dialog has this title and must not
  // appear here.
  EXPECT_TRUE(find_windows(exact_title(QStringLiteral("糯波波桌宠出错"))).isEmpty());
  ASSERT_TRUE(pet->wait_for_exit());
  EXPECT_EQ(pet->exit_code(), 1);

  const fs::path report = only_crash_report(sandbox);
  ASSERT_FALSE(report.empty());
  EXPECT_NE(read_file(report).find("std::runtime_error: test fault while quitting"), std::string::npos);
  const std::string log = read_file(sandbox.data_dir() / "logs/nuobobo.log");
  EXPECT_NE(log.find(" CRITICAL nuobobo.app: Fatal error saved to " + report.string() + "\n"), std::string::npos);
  EXPECT_EQ(log.find("Clean quit"), std::string::npos);
  EXPECT_EQ(read_json(sandbox.data_dir() / "session_recovery.json")["active"], true);

  expect_next_start_counts_an_unclean_end(sandbox);
}

// A second failure while the restart dialog is open is logged; the dialog
// stays until the user closes it, and only then does the run end.
TEST(ShellE2E, SecondFailureLeavesTheRestartDialogOpen) {
  REQUIRE_DISPLAY();
  REQUIRE_TEST_HOOKS();
  PetSandbox sandbox;
  auto pet = sandbox.process();
  pet->env(QStringLiteral("NUOBOBO_TEST_FAULT"), QStringLiteral("timer-twice"));
  ASSERT_TRUE(pet->start());
  const QString title = QStringLiteral("糯波波需要重新启动");
  ASSERT_TRUE(wait_until([&] { return !find_windows(exact_title(title)).isEmpty(); }));
  const fs::path log = sandbox.data_dir() / "logs/nuobobo.log";
  // The log is the place where the second failure can be observed, so it is polled until the line
  // appears. Checking the dialog before that would prove nothing.
  ASSERT_TRUE(wait_until([&] {
    return read_file(log).find("Further failure after the fatal error: std::runtime_error: second test fault") !=
           std::string::npos;
  })) << read_file(log);
  EXPECT_FALSE(find_windows(exact_title(title)).isEmpty()) << "the second failure closed the dialog";
  EXPECT_TRUE(pet->running());
  EXPECT_TRUE(dismiss_dialog(title));
  ASSERT_TRUE(pet->wait_for_exit());
  EXPECT_EQ(pet->exit_code(), 1);
  const fs::path report = only_crash_report(sandbox);
  // The second failure must neither add a report, which would make this path empty, nor get into
  // the first one, which the last expectation checks.
  ASSERT_FALSE(report.empty()) << "not exactly one crash report";
  EXPECT_NE(read_file(report).find("std::runtime_error: test fault in a timer"), std::string::npos);
  EXPECT_EQ(read_file(report).find("second test fault"), std::string::npos);
}

}  // namespace
}  // namespace nuobobo::e2e
