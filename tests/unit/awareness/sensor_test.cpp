/*
 * Tests how one capture combines the desktop probes, the privacy rules and the categorizer into a
 * ContextSnapshot, and how a snapshot's identity decides whether two captures are the same
 * context. The fixture owns a fake desktop that its sensors share: a test puts a window in front
 * with show, captures, and compares. The stub categorizer echoes its input into the category,
 * which makes visible that classification gets the title even where the snapshot drops it for
 * privacy. Captures that should be ignored come back as an absent value.
 */
#include <memory>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "awareness/sensor.h"
#include "support/fake_desktop_api.h"

namespace nuobobo::awareness {
namespace {

using core::Json;
using nuobobo::testing::FakeDesktopApi;

// Names the category after the raw title it was given, so tests can see what
// the classifier was shown.
class TitleEchoCategorizer final : public AppCategorizer {
 public:
  QString classify(const QString& process_name, const QString& window_title) const override {
    // Joined with a bar, so one string comparison checks both arguments.
    return process_name + u'|' + window_title;
  }
};

class ContextSensorTest : public ::testing::Test {
 protected:
  // Process names by pid. The name for pid 100 differs in case from the private name in the
  // fixture's policy, so matching it also shows that case is ignored.
  ContextSensorTest() {
    desktop_->executables = {{100, QStringLiteral("KeePassXC.exe")},
                             {200, QStringLiteral("chrome.exe")},
                             {300, QStringLiteral("Code.exe")}};
  }

  // Builds a fresh sensor per call on the shared desktop_, so nothing carries over between
  // captures unless a test keeps the sensor. The clock is fixed, and its half second shows that
  // fractions reach the timestamp.
  ContextSensor sensor(std::vector<qint64> ignored = {}) const {
    return ContextSensor(std::make_shared<TitleEchoCategorizer>(),
                         PrivacyPolicy::from_json(Json::parse(
                             R"({"process_names": ["keepassxc.exe"], "title_keywords": ["incognito"]})")),
                         desktop_, std::move(ignored), [] { return 1'766'000'000.5; });
  }

  void show(platform::WindowHandle handle, std::uint32_t pid, const char* title, bool fullscreen = false) {
    // The rectangle covers the screen in both variants; the caption bits alone make a window not
    // fullscreen.
    desktop_->show(handle, {.title = QString::fromUtf8(title),
                            .pid = pid,
                            .style = fullscreen ? 0 : 0x00C00000,
                            .rect = platform::ScreenRect{0, 0, 1920, 1080}});
  }

  // Initialised here so that it exists before the constructor body fills in its executables.
  std::shared_ptr<FakeDesktopApi> desktop_ = std::make_shared<FakeDesktopApi>();
};

TEST_F(ContextSensorTest, CapturesTheWindowInFront) {
  show(0xA1, 300, "  main.cpp - Visual Studio Code ", true);
  // 65'000 - 5'000 ticks is 60 s idle. The title's outer blanks are gone both in the snapshot and
  // in what the categorizer was given.
  desktop_->tick = 65'000;
  desktop_->last_input = 5'000;
  const auto snapshot = sensor().capture(true, true);
  ASSERT_TRUE(snapshot.has_value());
  EXPECT_EQ(*snapshot, (ContextSnapshot{
                           .timestamp = 1'766'000'000.5,
                           .process_name = QStringLiteral("Code.exe"),
                           .window_title = QStringLiteral("main.cpp - Visual Studio Code"),
                           .pid = 300,
                           .idle_seconds = 60.0,
                           .is_fullscreen = true,
                           .category = QStringLiteral("Code.exe|main.cpp - Visual Studio Code"),
                           .window_handle = 0xA1,
                           .is_private = false,
                       }));
}

TEST_F(ContextSensorTest, PrivateApplicationKeepsNoTitleButIsStillClassifiedAndTested) {
  show(0xB1, 100, "Passwords.kdbx - KeePassXC", true);
  const auto snapshot = sensor().capture(true, true);
  ASSERT_TRUE(snapshot.has_value());
  EXPECT_TRUE(snapshot->is_private);
  EXPECT_EQ(snapshot->window_title, QString());
  // The category is worked out from the title before the title is dropped, so a private window is
  // still classified.
  EXPECT_EQ(snapshot->category, QStringLiteral("KeePassXC.exe|Passwords.kdbx - KeePassXC"));
  EXPECT_TRUE(snapshot->is_fullscreen);
  EXPECT_EQ(snapshot->identity().window_title, QString());

  // Another window of the same private process is the same context.
  show(0xB2, 100, "Banking.kdbx - KeePassXC");
  // Handle, title and fullscreen state all differ from the first window. The identities still
  // match because identity holds just process name, title and pid, and the title of a private
  // window is empty in it.
  EXPECT_EQ(sensor().capture(true, true)->identity(), snapshot->identity());
}

TEST_F(ContextSensorTest, TitleKeywordsApplyEvenWhenTitlesAreNotKept) {
  show(0xC1, 200, "New INCOGNITO tab - Google Chrome");
  // Turning title reading off must not turn the keyword rule off: the title is still looked at to
  // decide privacy, and the keyword matches whatever its case.
  for (const bool read_title : {true, false}) {
    const auto snapshot = sensor().capture(read_title, true);
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_TRUE(snapshot->is_private) << read_title;
    EXPECT_EQ(snapshot->window_title, QString()) << read_title;
  }
}

TEST_F(ContextSensorTest, TitleReadingDecidesWhetherATitleChangeIsANewContext) {
  const ContextSensor s = sensor();
  show(0xD1, 200, "Qt Documentation - Google Chrome");
  const auto first_on = s.capture(true, true);
  const auto first_off = s.capture(false, true);
  show(0xD2, 200, "CMake Reference - Google Chrome");
  const auto second_on = s.capture(true, true);
  const auto second_off = s.capture(false, true);

  // With titles kept, a new title in the same process is a new context. With titles off both are
  // empty, so name and pid alone decide and the two windows count as one.
  EXPECT_NE(first_on->identity(), second_on->identity());
  EXPECT_EQ(first_off->identity(), second_off->identity());
  EXPECT_EQ(first_off->window_title, QString());
  // The category still sees the raw title.
  EXPECT_EQ(second_off->category, QStringLiteral("chrome.exe|CMake Reference - Google Chrome"));
}

TEST_F(ContextSensorTest, CustomPrivateNamesComeFromEachCapture) {
  const ContextSensor s = sensor();
  show(0xE1, 300, "main.cpp");
  EXPECT_FALSE(s.capture(true, true)->is_private);
  // Custom names apply to the capture they are passed to and are not remembered, as the last line
  // shows. They match without regard to case; in the JSON form outer blanks are trimmed and the
  // number 1 is skipped.
  EXPECT_TRUE(s.capture(true, true, QStringList{QStringLiteral("code.EXE")})->is_private);
  EXPECT_TRUE(s.capture(true, true, Json::parse(R"([1, " Code.exe "])"))->is_private);
  EXPECT_FALSE(s.capture(true, true)->is_private);
}

TEST_F(ContextSensorTest, IdleDetectionOffDoesNotAskTheDesktop) {
  show(0xF1, 300, "main.cpp");
  // Without a recorded input a large tick could pass for a long idle time. The call counter shows
  // that the desktop was not asked, so 0.0 is not just a failed read.
  desktop_->tick = 900'000;
  const auto snapshot = sensor().capture(true, false);
  ASSERT_TRUE(snapshot.has_value());
  EXPECT_EQ(snapshot->idle_seconds, 0.0);
  EXPECT_EQ(desktop_->last_input_calls, 0);
}

TEST_F(ContextSensorTest, OwnAndIgnoredProcessesAndNoWindowGiveNothing) {
  // The test's own pid is left out although the ignore list is empty, so the program does not
  // sense its own windows.
  show(0x11, static_cast<std::uint32_t>(QCoreApplication::applicationPid()), "糯波波");
  EXPECT_EQ(sensor().capture(true, true), std::nullopt);

  show(0x12, 300, "main.cpp");
  EXPECT_EQ(sensor({300}).capture(true, true), std::nullopt);
  // An ignored pid that does not match leaves the capture alone, so the absent result above is due
  // to 300 being listed.
  EXPECT_TRUE(sensor({301}).capture(true, true).has_value());

  desktop_->foreground = 0;
  EXPECT_EQ(sensor().capture(true, true), std::nullopt);
}

TEST(ContextSensor, NeutralDesktopCapturesNothing) {
  const ContextSensor sensor(std::make_shared<TitleEchoCategorizer>(), PrivacyPolicy(),
                             platform::neutral_desktop_api());
  EXPECT_EQ(sensor.capture(true, true), std::nullopt);
}

TEST(ContextSnapshot, IdentityComparesFoldedNamesAndTitles) {
  ContextSnapshot a;
  a.process_name = QStringLiteral(" Code.EXE ");
  // Full case folding turns ß into ss, so both titles become strasse.txt; lower-casing would leave
  // them different. Outer blanks are trimmed as well, and idle time and category play no part in
  // the comparison.
  a.window_title = QStringLiteral("STRASSE.txt ");
  a.pid = 5;
  ContextSnapshot b = a;
  b.process_name = QStringLiteral("code.exe");
  b.window_title = QStringLiteral("straße.txt");
  b.idle_seconds = 40.0;
  b.category = QStringLiteral("coding");
  EXPECT_EQ(a.identity(), b.identity());

  ContextSnapshot other_pid = a;
  other_pid.pid = 6;
  EXPECT_NE(a.identity(), other_pid.identity());

  ContextSnapshot hidden = a;
  hidden.is_private = true;
  // Hiding removes the title but keeps the folded name and the pid, so private windows of
  // different processes stay apart.
  EXPECT_EQ(hidden.identity(), (ContextIdentity{QStringLiteral("code.exe"), QString(), 5}));
}

}  // namespace
}  // namespace nuobobo::awareness
