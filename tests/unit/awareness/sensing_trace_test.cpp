// Nothing sensed about other applications leaves the process: capturing the
// window in front, classifying it, scheduling its events and reacting to them
// write no file and never log its title or executable name.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include "app/logging.h"
#include "awareness/privacy.h"
#include "awareness/sensor.h"
#include "behavior/behavior_engine.h"
#include "behavior/classifier.h"
#include "behavior/scheduler.h"
#include "support/fake_desktop_api.h"

namespace nuobobo::awareness {
namespace {

using behavior::EventType;
using nuobobo::testing::FakeDesktopApi;

// Every message Qt hands out, at any level, while the handler is installed.
std::vector<QString>& captured_messages() {
  // A Qt message handler is a plain function pointer and can't carry state of its own, so the
  // messages live in a function static that is created on first use.
  static std::vector<QString> messages;
  return messages;
}

void capture_message(QtMsgType, const QMessageLogContext& context, const QString& text) {
  // The category is stored along with the text, so a name that slipped into a category would be
  // found by the search as well. A null category becomes empty text.
  captured_messages().push_back(QString::fromUtf8(context.category != nullptr ? context.category : "") +
                                QStringLiteral(": ") + text);
}

// Supplies a line for whatever event it is asked about, so a reaction does not end for want of
// text. The line holds neither title nor process name, and picks shows afterwards that the engine
// got this far.
class FixedLines final : public behavior::EventLineSource {
 public:
  std::optional<QString> pick_for_event(EventType, const QString&, const QString&) override {
    ++picks;
    return QStringLiteral("在看视频呀");
  }
  int picks = 0;
};

std::filesystem::path path_of(const QTemporaryDir& dir) {
  return std::filesystem::path(dir.path().toStdString());
}

QStringList entries(const QTemporaryDir& dir) {
  // Hidden and system entries count as traces too. Leaving out the two dot entries makes an
  // untouched directory give an empty list.
  return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

TEST(SensingLeavesNoTrace, TitlesAndProcessNamesNeverReachTheLogOrAFile) {
  QTemporaryDir log_dir;
  QTemporaryDir work_dir;
  QTemporaryDir rules_dir;
  ASSERT_TRUE(log_dir.isValid() && work_dir.isValid() && rules_dir.isValid());
  // The same marker goes into the window titles and the executable name, so one search covers
  // both.
  const QString marker = QStringLiteral("nb-marker-5q7z");
  const QString process = marker + QStringLiteral(".exe");

  // Relative paths and the program's data directory both lead into work_dir.
  const QString previous_dir = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(work_dir.path()));
  qputenv("NUOBOBO_DATA_DIR", work_dir.path().toUtf8());
  // Debug messages are switched on so that the quietest level is searched too.
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
  qInstallMessageHandler(capture_message);  // the log router passes every message on to it
  const std::filesystem::path log_file = path_of(log_dir) / "nuobobo.log";
  // The handler has to be installed before this call, so that the router finds it and can forward
  // to it. The info line that follows is a control: it must turn up in both the file and the
  // captured messages.
  app::configure_logging(log_file);
  qInfo("sensing check: logging is on");

  // Rules files the loaders refuse, one of them naming the marker.
  std::ofstream(path_of(rules_dir) / "broken.json", std::ios::binary)
      << R"({"process_names": [")" << process.toStdString() << R"(")";
  // The temporary stream above closes at its semicolon, so the file is complete on disk by now.
  // Its JSON breaks off right after the process name, and a parse error that quoted its input
  // would carry the marker into the log.
  EXPECT_TRUE(PrivacyPolicy(path_of(rules_dir) / "broken.json").process_names().isEmpty());
  EXPECT_TRUE(behavior::AppClassifier(path_of(rules_dir) / "missing.json").executables().isEmpty());

  // Built from the source directory because the current directory is work_dir by now.
  const auto assets = std::filesystem::path(NUOBOBO_SOURCE_DIR) / "assets";
  auto desktop = std::make_shared<FakeDesktopApi>();
  desktop->executables[77] = process;
  const ContextSensor sensor(std::make_shared<const behavior::AppClassifier>(assets / "app_categories.json"),
                             PrivacyPolicy(assets / "privacy_rules.json"), desktop, {},
                             [] { return 1'766'000'000.0; });
  behavior::ContextEventScheduler scheduler;
  FixedLines lines;
  behavior::BehaviorEngine engine(lines, behavior::Cooldown(0.0, 0.0));
  // A fixed date and hour, so events that depend on the time of day do not depend on when the test
  // runs.
  const QDateTime late_evening(QDate(2026, 12, 20), QTime(23, 30));

  // Polls that between them give every kind of event, a reaction, and both
  // ways of being private.
  struct Poll {
    double now;
    const char* title_suffix;
    bool fullscreen;
    std::uint32_t idle_ms;
    bool read_title;
    bool custom_private;
  };
  // Scheduler and engine live across the whole list, so order and times matter: fullscreen holds
  // from 1.0 to 16.0, the user is idle at 17.0 and back at 18.0. The last two polls are private,
  // one through its title and one through the custom list.
  constexpr std::array polls = {
      Poll{0.0, " - YouTube", false, 0, true, false},
      Poll{1.0, " - YouTube", true, 0, true, false},
      Poll{2.0, " - YouTube", true, 0, true, false},
      Poll{16.0, " - YouTube", true, 0, true, false},
      Poll{17.0, " - YouTube", true, 400'000, true, false},
      Poll{18.0, " - YouTube", false, 0, true, false},
      Poll{19.0, " - YouTube", false, 0, false, false},
      Poll{20.0, " — Mozilla Firefox Private Browsing", false, 0, true, false},
      Poll{21.0, ".pdf", false, 0, true, true},
  };
  std::set<EventType> seen;
  for (const Poll& poll : polls) {
    desktop->show(0x77, {.title = marker + QString::fromUtf8(poll.title_suffix),
                         .pid = 77,
                         .style = poll.fullscreen ? 0 : 0x00C00000,
                         .rect = platform::ScreenRect{0, 0, 1920, 1080}});
    desktop->tick = 1'000'000;
    // The fake clock stands still and idle time is made by moving the last input back: 1'000'000 -
    // 400'000 is 600'000, which reads as 400 s idle.
    desktop->last_input = desktop->tick - poll.idle_ms;
    const QStringList custom = poll.custom_private ? QStringList{process} : QStringList{};
    const auto snapshot = sensor.capture(poll.read_title, true, custom);
    ASSERT_TRUE(snapshot.has_value());
    const auto events = scheduler.observe(*snapshot, poll.now, late_evening);
    for (const auto& event : events) {
      seen.insert(event.type);
    }
    engine.react(*snapshot, events, QStringLiteral("gentle"));
  }
  // The run went through every path it means to check.
  EXPECT_EQ(seen.size(), behavior::ALL_EVENT_TYPES.size());
  // Without a picked line the reaction code would not have run, and finding no marker would say
  // nothing about it.
  EXPECT_GT(lines.picks, 0);

  // Teardown runs in reverse: the log is closed before it is read back and before the handler it
  // forwards to is removed. The old current directory is restored because Windows does not remove
  // a directory that is in use as one.
  app::close_logging();
  qInstallMessageHandler(nullptr);
  QLoggingCategory::setFilterRules(QString());
  qunsetenv("NUOBOBO_DATA_DIR");
  ASSERT_TRUE(QDir::setCurrent(previous_dir));

  QFile log(QString::fromStdString(log_file.string()));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString logged = QString::fromUtf8(log.readAll());
  // Checked before the absence of the marker, since an empty log would pass that check for the
  // wrong reason.
  EXPECT_TRUE(logged.contains(u"sensing check")) << logged.toStdString();
  // Case is ignored because names are folded for comparison and could be logged in that form.
  EXPECT_FALSE(logged.contains(marker, Qt::CaseInsensitive)) << logged.toStdString();

  const std::vector<QString>& messages = captured_messages();
  EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                          [](const QString& m) { return m.contains(u"sensing check"); }));
  for (const QString& message : messages) {
    EXPECT_FALSE(message.contains(marker, Qt::CaseInsensitive)) << message.toStdString();
  }
  // Relative paths and the data directory both point here, so a stray file from either route would
  // show up.
  EXPECT_EQ(entries(work_dir), QStringList());
  // An exact list, so a second file beside the log would fail as well.
  EXPECT_EQ(entries(log_dir), QStringList{QStringLiteral("nuobobo.log")});
}

}  // namespace
}  // namespace nuobobo::awareness
