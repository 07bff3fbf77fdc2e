/*
 * Checks the pieces that run around program start and fatal failure: command line and environment
 * parsing, safe-mode settings, update service set-up, exception description, crash reporting and
 * the start line in the log. The fatal tests feed a Failure to FatalHandler, which works with
 * CrashRecovery for the report and marker, while injected callbacks record the dialog and exit
 * status instead of ending the test process. Logging is process-wide here, so tests that read a
 * log first point it into their own temporary directory.
 */
#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/background_update_service.h"
#include "app/paths.h"
#include "app/update_client.h"
#include "app/fatal_handler.h"
#include "app/failure.h"
#include "app/logging.h"
#include "app/throw_site.h"
#include "app/recovery.h"
#include "settings/config.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace nuobobo::app {

// Outside the anonymous namespace so that its name survives in any trace.
[[gnu::noinline]] void failing_helper_for_trace() { throw std::runtime_error("from the helper"); }

namespace {
namespace fs = std::filesystem;
using core::Json;
using testing::read_text;
using testing::TempDir;
using testing::write_text;

TEST(SmokeExit, ParsesAndClampsTheDelay) {
  struct Case {
    const char* text;
    std::optional<int> expected;
  };
  // Results are held between 250 and 60000 ms, so "-5" gives 250 and "100000" gives 60000. Numbers
  // too large for an integer type are still numbers and clamp by their sign, while surrounding
  // whitespace and one leading plus are accepted. Text that is not wholly one integer gives no
  // value, which differs from a delay of 0.
  const std::array cases{
      Case{"1200", 1200},         Case{" \t1200\n", 1200},   Case{"+300", 300},
      Case{"0", 250},             Case{"-5", 250},           Case{"100000", 60000},
      Case{"99999999999999999999999999", 60000},             Case{"-99999999999999999999", 250},
      Case{"", std::nullopt},     Case{"   ", std::nullopt}, Case{"abc", std::nullopt},
      Case{"12a", std::nullopt},  Case{"1.5", std::nullopt}, Case{"-", std::nullopt},
      Case{"+-3", std::nullopt},  Case{"1 000", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_smoke_exit_ms(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(UpdateServiceAtStartUp, ReadsTheRealReleaseFeedForThisVersion) {
  const TempDir dir;
  // Set before the service is made, because the updates directory checked below is derived from
  // this variable and not from the application paths.
  const testing::ScopedEnv data("NUOBOBO_DATA_DIR", dir.path().c_str());
  const AppPaths paths{.app_dir = dir / "opt", .bundle_dir = dir / "opt", .packaged = true};
  const std::shared_ptr<BackgroundUpdateService> service = make_update_service(paths);
  const UpdateClient& client = service->client();
  // The version is spelled out here and in the version line and start record tests, so a release
  // bump has to touch all of them.
  EXPECT_EQ(client.installed_version(), QStringLiteral("0.2.0"));
  EXPECT_EQ(client.updates_dir(), dir / "updates");
  EXPECT_EQ(client.repository(), GITHUB_REPOSITORY.toString());
  EXPECT_EQ(client.endpoints().api_origin, QStringLiteral("https://api.github.com"));
  EXPECT_EQ(client.endpoints().download_origin, QStringLiteral("https://github.com"));
  EXPECT_EQ(client.endpoints().asset_origins,
            (QStringList{QStringLiteral("https://release-assets.githubusercontent.com"),
                         QStringLiteral("https://objects.githubusercontent.com")}));
  // The real feed adds no certificates of its own to the TLS set-up.
  EXPECT_TRUE(client.endpoints().extra_ca_certificates.isEmpty());
  // Building the service must not begin any work by itself; both flags are still false right after
  // construction.
  EXPECT_FALSE(service->checking());
  EXPECT_FALSE(service->downloading());
}

TEST(VersionQuery, AnyArgumentAfterTheProgramName) {
  using Args = std::vector<std::string>;
  EXPECT_TRUE(is_version_query(Args{"nuobobo", "-V"}));
  EXPECT_TRUE(is_version_query(Args{"nuobobo", "--foo", "--version", "bar"}));
  EXPECT_FALSE(is_version_query(Args{"-V"}));  // the program's own name
  // Matching is exact and case-sensitive: a lower-case v, an attached value, a doubled letter and
  // the bare word are all refused.
  EXPECT_FALSE(is_version_query(Args{"nuobobo", "-v", "--version=1", "-VV", "version"}));
  EXPECT_EQ(version_line(), "糯波波桌宠 v0.2.0\n");
}

TEST(Platform, RunsOnX11UnderWaylandUnlessTheUserChose) {
  struct Case {
    const char* name;
    const char* wayland;
    const char* display;
    const char* chosen;
    const char* expected;  // nullptr: left unset
  };
  // The switch to xcb needs both displays present and no earlier choice. The third case shows why
  // DISPLAY matters: without XWayland, forcing xcb would leave Qt with no X server to connect to.
  const std::array cases{
      Case{"Wayland with XWayland", "wayland-0", ":0", nullptr, "xcb"},
      Case{"the user's choice stays", "wayland-0", ":0", "wayland", "wayland"},
      Case{"no XWayland", "wayland-0", nullptr, nullptr, nullptr},
      Case{"plain X11", nullptr, ":0", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
    const testing::ScopedEnv display("DISPLAY", c.display);
    // The function under test changes the real process environment, so each case first puts all
    // three variables into a known state, a null pointer standing for unset.
    const testing::ScopedEnv platform("QT_QPA_PLATFORM", c.chosen);
    prefer_x11_under_wayland();
    const char* now = std::getenv("QT_QPA_PLATFORM");
    if (c.expected == nullptr) {
      EXPECT_EQ(now, nullptr);
    } else {
      ASSERT_NE(now, nullptr);
      EXPECT_STREQ(now, c.expected);
    }
  }
}

TEST(SafeMode, MasksTheSettingsWithoutWritingThem) {
  TempDir dir;
  const fs::path file = dir / "config.json";
  write_text(file, R"({"schema_version": 5, "mode": "follow",
    "awareness": {"enabled": true, "poll_interval_ms": 2000},
    "comfort": {"reduced_motion": false, "desktop_surfaces": true, "hover_pause": false}})");
  settings::ConfigManager config(file);
  // Overrides are laid over the loaded values key by key. Sections are merged, not replaced, which
  // is why poll_interval_ms still reads 2000 below.
  config.apply_runtime_overrides(safe_mode_overrides());

  EXPECT_EQ(config.get("mode"), "still");
  const Json awareness = config.section("awareness");
  EXPECT_EQ(awareness["enabled"], false);
  EXPECT_EQ(awareness["poll_interval_ms"], 2000);
  const Json comfort = config.section("comfort");
  EXPECT_EQ(comfort["reduced_motion"], true);
  EXPECT_EQ(comfort["desktop_surfaces"], false);
  EXPECT_EQ(comfort["hover_pause"], false);

  // Saving while the overrides are active is the risky moment: if the masked view were written,
  // one safe-mode run would permanently turn off the user's follow mode and awareness.
  config.save();
  const Json saved = core::read_json_object(file);
  EXPECT_EQ(saved["mode"], "follow");
  EXPECT_EQ(saved["awareness"]["enabled"], true);
  EXPECT_EQ(saved["comfort"]["reduced_motion"], false);
  EXPECT_EQ(saved["comfort"]["desktop_surfaces"], true);
}

TEST(FailureDescription, NamesTheThrownTypeAndMessage) {
  // Describes the exception while it is still being handled. If the callable does not throw, the
  // empty Failure makes the type name checks fail instead of passing unnoticed.
  const auto describe = [](auto&& thrower) {
    try {
      thrower();
    } catch (...) {
      return describe_exception(std::current_exception());
    }
    return Failure{};
  };
  const Failure runtime = describe([] { throw std::runtime_error("坏了"); });
  EXPECT_EQ(runtime.type_name, "std::runtime_error");
  EXPECT_EQ(runtime.message, "坏了");
  EXPECT_EQ(runtime.summary(), "std::runtime_error: 坏了");
  EXPECT_FALSE(runtime.trace.empty());
  // The summary comes last, after the trace and a newline, so the cause is the final line of the
  // text.
  EXPECT_TRUE(runtime.text().ends_with("\nstd::runtime_error: 坏了"));

  // Any type can be thrown in C++; one not derived from std::exception has no what(), so only its
  // type name is reported.
  const Failure odd = describe([] { throw 42; });
  EXPECT_EQ(odd.type_name, "int");
  EXPECT_EQ(odd.message, "");

  // The trace leads to the throw, not merely to the handler that caught it.
  // Builds that do not record throw sites take the trace where it was caught.
  if (records_throw_sites()) {
    // This needs the helper to keep a stack frame of its own, which is why it is marked noinline.
    const Failure deep = describe(failing_helper_for_trace);
    EXPECT_NE(deep.trace.find("failing_helper_for_trace"), std::string::npos) << deep.trace;
  }

  // A failure that was never thrown here does not borrow the last throw's trace.
  try {
    failing_helper_for_trace();
  } catch (const std::exception&) {
  }
  // The helper's throw just above is the most recent one, so a lookup that ignored which exception
  // it was given would return that trace here.
  const Failure stored = describe_exception(std::make_exception_ptr(std::logic_error("stored")));
  EXPECT_EQ(stored.summary(), "std::logic_error: stored");
  EXPECT_EQ(stored.trace.find("failing_helper_for_trace"), std::string::npos) << stored.trace;

  EXPECT_EQ(describe_exception(nullptr).type_name, "unknown exception");
  // The newline belongs to the trace: with no trace, as in the next check, the text is just the
  // summary.
  EXPECT_EQ((Failure{.type_name = "E", .message = "m", .trace = "t"}.text()), "t\nE: m");
  EXPECT_EQ((Failure{.type_name = "E", .message = "m"}.text()), "E: m");
}

// Members are initialised in declaration order: the directory first, then the recovery object with
// paths inside it, then the handler that uses the recovery object. Destruction runs in reverse, so
// the directory outlives both.
class FatalHandlerTest : public ::testing::Test {
 protected:
  FatalHandlerTest() {
    configure_logging(dir_ / "logs/nuobobo.log");
    // The session is opened before any failure is handled, so the marker file describes a running
    // session when the handler updates it.
    recovery_.begin();
  }
  // The destructor body runs before the members are destroyed, so the log file is closed while its
  // directory still exists.
  ~FatalHandlerTest() override { close_logging(); }

  TempDir dir_;
  CrashRecovery recovery_{dir_ / "session_recovery.json", dir_ / "logs/crashes", "0.2.0"};
  std::vector<std::pair<QString, QString>> dialogs_;
  std::vector<int> exits_;
  // The callbacks only record their arguments. handle_fatal therefore returns here, which lets a
  // test look at the results and call it again.
  FatalHandler handler_{recovery_,
                        [this](const QString& title, const QString& text) { dialogs_.emplace_back(title, text); },
                        [this](int status) { exits_.push_back(status); }};
};

TEST_F(FatalHandlerTest, SavesTellsAndExitsWithOne) {
  handler_.handle_fatal(Failure{.type_name = "std::runtime_error", .message = "boom"});

  ASSERT_TRUE(recovery_.last_report());
  const fs::path report = *recovery_.last_report();
  EXPECT_TRUE(fs::is_regular_file(report));
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].first, QStringLiteral("糯波波需要重新启动"));
  EXPECT_EQ(dialogs_[0].second, QStringLiteral("糯波波遇到了意外，已经保存恢复信息。\n"
                                               "重新打开会恢复上次状态；若连续失败，将自动进入安全模式。\n\n"
                                               "诊断记录：") +
                                    QString::fromStdString(report.string()));
  EXPECT_EQ(exits_, std::vector<int>{1});
  // The log is read while logging is still open, so the record has to reach the file at once; a
  // buffered one could be lost when the process exits.
  EXPECT_NE(read_text(dir_ / "logs/nuobobo.log").find(" CRITICAL nuobobo.app: Fatal error saved to " + report.string()),
            std::string::npos);
  // The marker stays active after a fatal error, so the session does not look as if it had ended
  // cleanly.
  EXPECT_EQ(core::read_json_object(dir_ / "session_recovery.json")["active"], true);
}

TEST_F(FatalHandlerTest, LaterFailuresOnlyRepeatTheExit) {
  handler_.handle_fatal(Failure{.type_name = "A", .message = "first"});
  handler_.handle_fatal(Failure{.type_name = "B", .message = "second"});
  EXPECT_EQ(dialogs_.size(), 1u);
  // The second failure must still ask for the exit, or a process whose first exit request had no
  // effect would keep running.
  EXPECT_EQ(exits_, (std::vector<int>{1, 1}));
  // The first failure is kept because it is the likely cause; later ones are often its
  // consequences.
  EXPECT_EQ(core::read_json_object(dir_ / "session_recovery.json")["last_error"], "A: first");
}

TEST_F(FatalHandlerTest, StillTellsAndExitsWhenTheReportCannotBeWritten) {
  write_text(dir_ / "blocker", "");
  // A regular file stands where the parent directory should be, so the crash directory cannot be
  // created, even by a privileged user whom permission bits would not stop.
  CrashRecovery broken(dir_ / "session_recovery.json", dir_ / "blocker/crashes", "0.2.0");
  FatalHandler handler(broken, [this](const QString& title, const QString& text) { dialogs_.emplace_back(title, text); },
                       [this](int status) { exits_.push_back(status); });
  handler.handle_fatal(Failure{.type_name = "E", .message = "m"});
  EXPECT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(exits_, std::vector<int>{1});
  EXPECT_NE(read_text(dir_ / "logs/nuobobo.log").find("Fatal error could not be saved"), std::string::npos);
}

}  // namespace
}  // namespace nuobobo::app

namespace nuobobo::app {
namespace {

// Where the crash report and the marker go decides what the dialog can name;
// a later failure of the same run never writes a second report.
TEST(FatalHandlerFiles, TheDialogNamesTheReportWheneverOneWasWritten) {
  // The two flags choose independently which path lies below the blocking file, and log_line is
  // the text that outcome must leave in the log.
  struct Case {
    const char* name;
    bool reports_writable;
    bool marker_writable;
    const char* log_line;
  };
  const std::array cases{
      Case{"both written", true, true, "Fatal error saved to "},
      Case{"marker cannot be written", true, false, "Crash marker could not be updated: "},
      Case{"report cannot be written", false, true, "Fatal error could not be saved: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_text(dir / "blocker", "a file where a directory should be");
    configure_logging(dir / "logs/nuobobo.log");
    const fs::path reports = c.reports_writable ? dir / "logs/crashes" : dir / "blocker/crashes";
    const fs::path marker = c.marker_writable ? dir / "session_recovery.json" : dir / "blocker/session_recovery.json";
    CrashRecovery recovery(marker, reports, "0.2.0");
    std::vector<QString> dialogs;
    std::vector<int> exits;
    FatalHandler handler(
        recovery, [&dialogs](const QString&, const QString& text) { dialogs.push_back(text); },
        [&exits](int status) { exits.push_back(status); });

    handler.handle_fatal(Failure{.type_name = "std::runtime_error", .message = "first"});
    handler.handle_fatal(Failure{.type_name = "std::runtime_error", .message = "second"});
    // Closed before the log is read and before the next case points logging at another directory.
    close_logging();

    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(exits, (std::vector<int>{1, 1}));
    // Only the report's own success counts. In the second case the marker fails after the report
    // is written, yet the report is still known and the dialog names it.
    EXPECT_EQ(recovery.last_report().has_value(), c.reports_writable);
    const QString shown = c.reports_writable ? QString::fromStdString(recovery.last_report()->string()) : QString();
    EXPECT_EQ(dialogs[0], FatalHandler::dialog_text(shown));
    if (c.reports_writable) {
      // Two failures were handled, so a count of 1 shows that the second wrote no file; the next
      // check shows that the file holds the first.
      EXPECT_EQ(std::distance(fs::directory_iterator(reports), fs::directory_iterator()), 1);
      EXPECT_NE(read_text(*recovery.last_report()).find("std::runtime_error: first"), std::string::npos);
    }
    const std::string log = read_text(dir / "logs/nuobobo.log");
    EXPECT_NE(log.find(c.log_line), std::string::npos) << log;
    EXPECT_NE(log.find("Further failure after the fatal error: std::runtime_error: second"), std::string::npos);
  }
}

TEST(FatalHandlerFiles, LaterFailuresAreLoggedUpToALimit) {
  TempDir dir;
  configure_logging(dir / "logs/nuobobo.log");
  CrashRecovery recovery(dir / "session_recovery.json", dir / "logs/crashes", "0.2.0");
  FatalHandler handler(recovery, [](const QString&, const QString&) {}, [](int) {});
  // The loop makes MAX_LOGGED_LATER + 11 calls. Number 0 is the fatal error itself, which leaves
  // MAX_LOGGED_LATER + 10 later ones, 10 more than may be logged.
  for (int i = 0; i <= FatalHandler::MAX_LOGGED_LATER + 10; ++i) {
    handler.handle_fatal(Failure{.type_name = "E", .message = std::to_string(i)});
  }
  close_logging();
  const std::string log = read_text(dir / "logs/nuobobo.log");
  std::size_t later = 0;
  // Each search resumes one character past the previous hit, so every occurrence is counted once
  // and the loop ends.
  for (std::size_t at = log.find("Further failure"); at != std::string::npos; at = log.find("Further failure", at + 1)) {
    ++later;
  }
  EXPECT_EQ(later, static_cast<std::size_t>(FatalHandler::MAX_LOGGED_LATER));
  // Because call 0 is the fatal one, the message number equals the position among the later
  // failures. The last record written is thus number MAX_LOGGED_LATER, and it also announces the
  // cut-off.
  EXPECT_NE(log.find("E: " + std::to_string(FatalHandler::MAX_LOGGED_LATER) + " (later ones are not logged)"),
            std::string::npos);
}

TEST(StartRecord, NamesVersionSystemPlatformAndMode) {
  struct Case {
    RecoveryStatus status;
    const char* mode;
  };
  // The status fields are, in order, whether the last run ended uncleanly, how many did so in a
  // row, and whether safe mode is on. A single unclean end is worded without a number; the count
  // appears in the safe-mode text.
  const std::array cases{
      Case{{false, 0, false}, "normal mode"},
      Case{{true, 1, false}, "normal mode after an unclean end"},
      Case{{true, 2, true}, "safe mode after 2 unclean ends in a row"},
      Case{{true, 5, true}, "safe mode after 5 unclean ends in a row"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(start_record(c.status, QStringLiteral("Debian GNU/Linux 12 (bookworm)"), QStringLiteral("xcb")),
              QStringLiteral("Started NuoBoBo Desktop Pet 0.2.0 on Debian GNU/Linux 12 (bookworm) (xcb); ") +
                  QString::fromLatin1(c.mode));
  }
}

}  // namespace
}  // namespace nuobobo::app
