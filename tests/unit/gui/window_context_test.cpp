// The pet window's context polling: the poll timer, the steps of one poll,
// hiding for full screen and the user's own showing and hiding, the awareness
// switches (with safe mode's overrides), the privacy notice, and that nothing
// sensed reaches a file or a log message.

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QTimer>

#include "animation/state_machine.h"
#include "behavior/activity_director.h"
#include "behavior/behavior_engine.h"
#include "behavior/scheduler.h"
#include "core/json_file.h"
#include "gui/food_panel.h"
#include "pet/movement.h"
#include "settings/settings_view.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

namespace nuobobo::gui {
namespace {

namespace fs = std::filesystem;
using animation::PetAction;
using core::Json;

// Reads from the source tree, so the expected lines come from the shipped dialogue file itself and
// a reworded line needs no change here. Tests ask whether the returned list contains the line
// said, not which of them it is.
QStringList shipped_lines(const char* file) {
  const Json content =
      core::read_json_object(fs::path(NUOBOBO_SOURCE_DIR) / "assets/dialogue" / (std::string(file) + ".json"));
  QStringList lines;
  for (const auto& line : content.at("lines").at("standard")) {
    lines.append(QString::fromStdString(line.get<std::string>()));
  }
  return lines;
}

// Settings that let reactions come quickly: a short dwell, no cooldowns.
Json quick_settings(Json awareness = Json::object()) {
  // Zero cooldowns leave the dwell as the one timing setting given here, so a test can work out by
  // adding seconds when a line is due.
  Json settings{{"schema_version", 5},
                {"awareness",
                 {{"min_dwell_seconds", 5}, {"global_cooldown_seconds", 0}, {"context_cooldown_seconds", 0}}}};
  // Merged key by key rather than replacing the whole section: {"hide_on_fullscreen", true} is
  // added and the three timing values above stay, while a key given again overrides its default.
  for (const auto& [key, value] : awareness.items()) {
    settings["awareness"][key] = value;
  }
  return settings;
}

// The helpers are public because the step table in one test holds lambdas that call them through a
// plain ContextTest&, where protected members would be out of reach.
class ContextTest : public testing::WindowFixture {
 public:
  // Calls the poll directly instead of waiting for the awareness timer, so a test decides exactly
  // when each poll happens. Only the fake clock moves: the window's tick() is not run for the
  // skipped time. Seconds add up from START, so the first poll_after(1.0) polls at 101.
  void poll_after(double seconds) {
    now_ += seconds;
    window_->_poll_context();
  }
  void show_editor() { show_app(0x11, QStringLiteral("code"), QStringLiteral("main.cpp - nuobobo - Visual Studio Code")); }
  // The final true makes show_app use a style without frame bits and a rectangle of 1920 by 1080
  // from the origin. The handle differs from the editor's, so going from one to the other is also
  // a change of window.
  void show_fullscreen_video() { show_app(0x22, QStringLiteral("mpv"), QStringLiteral("movie.mkv - mpv"), true); }
};

// ---- the poll timer ----------------------------------------------------------------

TEST_F(ContextTest, PollPeriodIsTheSettingKeptWithinItsBounds) {
  struct Case {
    // Kept as Json so that one table can hold signed, unsigned, floating and text values just as
    // config.json would give them.
    Json stored;
    int interval;
  };
  // The low 32 bits of 1 << 40 are all zero, so narrowing it to int before clamping would give 0
  // and then 500, not the maximum. 1 << 63 fits only an unsigned 64-bit value and would turn
  // negative as a signed one. 1e15 is a whole number but stored as floating point, so it counts as
  // no integer and gives 1000.
  const std::array cases{
      Case{100, 500}, Case{499, 500}, Case{500, 500}, Case{1000, 1000}, Case{2500, 2500}, Case{-5, 500},
      // Beyond the int range: kept at the longest period instead of wrapping.
      Case{static_cast<std::int64_t>(1) << 40, settings::MAX_POLL_INTERVAL_MS},
      Case{static_cast<std::uint64_t>(1) << 63, settings::MAX_POLL_INTERVAL_MS},
      Case{static_cast<std::int64_t>(-1) << 40, 500},
      // Not an integer: the default.
      Case{"fast", 1000}, Case{750.7, 1000}, Case{1e15, 1000},
  };
  // Each pass rewrites config.json and builds a new window, since make_window destroys the one
  // before. The reference from an earlier pass is dead after that.
  for (const Case& c : cases) {
    PetWindow& window = make_window(Json{{"awareness", {{"poll_interval_ms", c.stored}}}});
    EXPECT_TRUE(window.awareness_timer().isActive()) << c.stored.dump();
    EXPECT_EQ(window.awareness_timer().interval(), c.interval) << c.stored.dump();
  }
  EXPECT_FALSE(make_window(Json{{"awareness", {{"enabled", false}}}}).awareness_timer().isActive());
}

TEST_F(ContextTest, WithAwarenessOffNothingIsRead) {
  PetWindow& window = make_window(Json{{"awareness", {{"enabled", false}}}});
  // An application is put in front so that there is something to read; the zero counts below would
  // mean little on an empty desktop.
  show_editor();
  // Gives work queued while the window was built a chance to run before the counters are looked
  // at.
  QCoreApplication::processEvents();
  EXPECT_FALSE(window.awareness_timer().isActive());
  EXPECT_EQ(desktop_->executable_calls, 0);
  EXPECT_EQ(desktop_->last_input_calls, 0);
}

// ---- one poll ----------------------------------------------------------------------

TEST_F(ContextTest, OnePollFeedsTrackerDirectorSchedulerAndSaysOneReaction) {
  // Dwell of 5 s, traced from START: the editor is first seen at 103. At 106 it has stayed 3 s, so
  // nothing is said; at 109 it has stayed 6 s and the line comes. The mail page is first seen at
  // 110 and has stayed 10 s at 120, well past the dwell, so only its being private keeps the pet
  // silent.
  PetWindow& window = make_window(quick_settings());
  struct Step {
    const char* name;
    // Changes the fake desktop before the poll. An empty lambda leaves the same window in front,
    // which is how a stay is built up over several steps.
    std::function<void(ContextTest&)> world;
    double after;  // seconds since the previous poll
    bool observed;  // the surface tracker read the window in front
    const char* category;
    bool is_private;
    QStringList lines;  // the line said in this poll; empty: none
  };
  const std::array steps{
      Step{"nothing in front", [](ContextTest& t) { t.desktop_->foreground = 0; }, 1.0, false, "unknown", false, {}},
      Step{"the pet's own window",
           [](ContextTest& t) {
             // The process id is this test's own, which makes the window one of the pet's; the
             // poll must then leave the category unknown and the rectangle unread.
             t.show_app(0x33, QStringLiteral("nuobobo"), QStringLiteral("糯波波桌宠"), false,
                        static_cast<std::uint32_t>(QCoreApplication::applicationPid()));
           },
           1.0, false, "unknown", false, {}},
      Step{"an editor comes to the front", [](ContextTest& t) { t.show_editor(); }, 1.0, true, "coding", false, {}},
      Step{"the editor stays", [](ContextTest&) {}, 3.0, true, "coding", false, {}},
      Step{"the editor stays past the dwell", [](ContextTest&) {}, 3.0, true, "coding", false,
           shipped_lines("coding")},
      Step{"web mail, private",
           [](ContextTest& t) {
             t.show_app(0x44, QStringLiteral("firefox"), QStringLiteral("Inbox - Gmail — Mozilla Firefox"));
           },
           1.0, true, "browser", true, {}},
      Step{"web mail stays, never a line", [](ContextTest&) {}, 10.0, true, "browser", true, {}},
  };
  for (const Step& step : steps) {
    step.world(*this);
    // Compared as a difference, because the reader's count runs on over the whole test and is not
    // reset between steps.
    const int reads = rects_->reads;
    const QString last = window.last_line();
    // An activity is running before every poll, so active() afterwards tells whether the poll
    // interrupted it. A silent poll must leave it running, and a reaction must end it.
    window.activity_director().start(behavior::ActivityKind::OBSERVE, now_);
    poll_after(step.after);
    EXPECT_EQ(rects_->reads > reads, step.observed) << step.name;
    EXPECT_EQ(window.activity_director().context().category.toStdString(), step.category) << step.name;
    EXPECT_EQ(window.activity_director().context().is_private, step.is_private) << step.name;
    if (step.lines.isEmpty()) {
      EXPECT_EQ(window.last_line(), last) << step.name;
      EXPECT_TRUE(window.activity_director().active()) << step.name;
    } else {
      EXPECT_TRUE(step.lines.contains(window.last_line())) << step.name;
      EXPECT_EQ(window.bubble().text, window.last_line()) << step.name;
      EXPECT_EQ(window.action_machine().current(), PetAction::TALKING) << step.name;
      EXPECT_FALSE(window.activity_director().active()) << step.name << ": a reaction interrupts";
    }
    // Ends the activity that a silent step left running, so the next step starts its own from the
    // same state.
    window.activity_director().interrupt(now_);
  }
}

TEST_F(ContextTest, LateNightIsTheLocalHourFromTwentyThreeOn) {
  struct Case {
    double wall;  // UTC, the fixture's local time
    bool late;
  };
  // WALL_CLOCK is 08:00, so the cases fall at 08:00, 22:59:24, 23:00, 23:59:24 and 00:00 the next
  // day. Only the hour 23 counts: midnight is already not late.
  for (const Case& c : {Case{WALL_CLOCK, false}, Case{WALL_CLOCK + 14.99 * 3600, false},
                        Case{WALL_CLOCK + 15 * 3600, true}, Case{WALL_CLOCK + 15.99 * 3600, true},
                        Case{WALL_CLOCK + 16 * 3600, false}}) {
    PetWindow& window = make_window(quick_settings());
    show_editor();
    // Set after the window is built, which works because the window's wall clock is a lambda that
    // reads wall_ at each call.
    wall_ = c.wall;
    poll_after(1.0);
    EXPECT_EQ(window.activity_director().context().late_night, c.late) << c.wall;
  }
  wall_ = WALL_CLOCK;
}

// ---- full screen and the user's own hiding -------------------------------------------

TEST_F(ContextTest, FullScreenHidingAndTheUsersShowAndHide) {
  enum class Do { FULL_SCREEN, WINDOWED, NOTHING_IN_FRONT, USER_TOGGLE, USER_HIDE, SHORTCUT, SETTING_OFF };
  // The two values are checked together because a hidden pet comes in two kinds. With the flag
  // set, full screen hid it and its end brings it back; with the flag clear, the user hid it and
  // polls must leave it hidden. Showing or hiding by the user clears the flag even while the
  // full-screen window is still in front.
  struct Expect {
    Do action;
    bool visible;
    bool flag;
  };
  struct Case {
    const char* name;
    // The value at the start of the case. SETTING_OFF can change it midway, and that step alone
    // neither shows the pet nor clears the flag: two polls without full screen are still needed.
    bool hide_on_fullscreen;
    std::vector<Expect> steps;
  };
  // Full screen and its end each need two polls in agreement.
  const std::array cases{
      Case{"hidden while full screen, shown after",
           true,
           {{Do::FULL_SCREEN, true, false}, {Do::FULL_SCREEN, false, true}, {Do::WINDOWED, false, true},
            {Do::WINDOWED, true, false}}},
      Case{"closed with nothing left in front, and full screen again",
           true,
           {{Do::FULL_SCREEN, true, false}, {Do::FULL_SCREEN, false, true}, {Do::NOTHING_IN_FRONT, false, true},
            {Do::NOTHING_IN_FRONT, true, false}, {Do::FULL_SCREEN, true, false}, {Do::FULL_SCREEN, false, true}}},
      Case{"nothing in front does not show a pet the user hid",
           true,
           {{Do::USER_TOGGLE, false, false}, {Do::NOTHING_IN_FRONT, false, false}, {Do::NOTHING_IN_FRONT, false, false}}},
      Case{"the setting off leaves the pet", false, {{Do::FULL_SCREEN, true, false}, {Do::FULL_SCREEN, true, false}}},
      Case{"switched off while hidden, shown after all",
           true,
           {{Do::FULL_SCREEN, true, false}, {Do::FULL_SCREEN, false, true}, {Do::SETTING_OFF, false, true},
            {Do::WINDOWED, false, true}, {Do::WINDOWED, true, false}}},
      Case{"shown and hidden again by the user stays hidden",
           true,
           {{Do::FULL_SCREEN, true, false}, {Do::FULL_SCREEN, false, true}, {Do::USER_TOGGLE, true, false},
            {Do::USER_TOGGLE, false, false}, {Do::WINDOWED, false, false}, {Do::WINDOWED, false, false}}},
      Case{"hidden from the panel while hidden for full screen stays hidden",
           true,
           {{Do::FULL_SCREEN, true, false}, {Do::FULL_SCREEN, false, true}, {Do::USER_HIDE, false, false},
            {Do::WINDOWED, false, false}, {Do::WINDOWED, false, false}}},
      Case{"hidden by the user first is left alone",
           true,
           {{Do::USER_TOGGLE, false, false}, {Do::FULL_SCREEN, false, false}, {Do::FULL_SCREEN, false, false},
            {Do::WINDOWED, false, false}, {Do::WINDOWED, false, false}}},
      Case{"called back by a second start, then hidden by the user",
           true,
           {{Do::FULL_SCREEN, true, false}, {Do::FULL_SCREEN, false, true}, {Do::SHORTCUT, true, false},
            {Do::USER_TOGGLE, false, false}, {Do::WINDOWED, false, false}, {Do::WINDOWED, false, false}}},
  };
  for (const Case& c : cases) {
    PetWindow& window = make_window(quick_settings({{"hide_on_fullscreen", c.hide_on_fullscreen}}));
    FoodPanel panel([](const QString&) {});
    window._add_pet_panel(panel);
    // One poll with an ordinary framed window comes first, so each case starts from a desktop
    // known not to be full screen, and its first FULL_SCREEN step is the first of the two polls
    // needed.
    show_editor();
    poll_after(1.0);
    int index = 0;
    for (const Expect& step : c.steps) {
      // The panel is reopened only beside a visible pet. Opening it next to a hidden one would
      // make the check at the end of the step fail for a reason of the test's own making.
      if (window.isVisible()) {
        panel.popup_at(500, 500);  // the panel is open beside the pet before every step
      }
      switch (step.action) {
        case Do::FULL_SCREEN:
          show_fullscreen_video();
          poll_after(1.0);
          break;
        case Do::WINDOWED:
          show_editor();
          poll_after(1.0);
          break;
        case Do::NOTHING_IN_FRONT:
          // Handle 0 stands for no window in front. Two such polls count as the end of full screen
          // just as two polls of a framed window do.
          desktop_->foreground = 0;
          poll_after(1.0);
          break;
        // From here on the steps do not poll and the clock stands still, so what they change must
        // be visible as soon as the call returns.
        case Do::USER_TOGGLE:
          window.toggle_visible();
          break;
        case Do::USER_HIDE:
          window._hide_by_user();
          break;
        case Do::SHORTCUT:
          window.activate_from_shortcut();
          break;
        case Do::SETTING_OFF:
          window._set_awareness_flag("hide_on_fullscreen", false);
          break;
      }
      EXPECT_EQ(window.isVisible(), step.visible) << c.name << ", step " << index;
      EXPECT_EQ(window.hidden_by_fullscreen(), step.flag) << c.name << ", step " << index;
      // Wherever the pet went out of sight, its panels went with it.
      if (!window.isVisible()) {
        EXPECT_FALSE(panel.isVisible()) << c.name << ", step " << index;
      }
      ++index;
    }
  }
}

TEST_F(ContextTest, ReactionsGoOnIntoTheHiddenBubble) {
  PetWindow& window = make_window(quick_settings({{"hide_on_fullscreen", true}}));
  show_app(0x55, QStringLiteral("mpv"), QStringLiteral("movie.mkv - mpv"), true);
  // The video is first seen at 101 and the pet is hidden from the second poll, at 102. The 5 s
  // dwell cannot be over before 106, so the line is said while the pet is already out of sight.
  // The last poll, at 108, leaves some room.
  for (int i = 0; i < 8; ++i) {
    poll_after(1.0);
  }
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(shipped_lines("video").contains(window.last_line()));
}

// ---- the switches -------------------------------------------------------------------------

TEST_F(ContextTest, SwitchingAwarenessSaysSoAndForgetsSchedulerAndCooldowns) {
  PetWindow& window =
      make_window(Json{{"schema_version", 5}, {"awareness", {{"min_dwell_seconds", 5}, {"global_cooldown_seconds", 150}}}});
  show_editor();
  // First seen at 101 and polled again at 107, which is 6 s against a dwell of 5, so the line is
  // said at 107.
  poll_after(1.0);
  poll_after(6.0);
  ASSERT_TRUE(shipped_lines("coding").contains(window.last_line()));
  const QString key = behavior::BehaviorEngine::context_key(behavior::EventType::APP_STAY, QStringLiteral("coding"));
  // Shows that the cooldown really holds at this moment; without it, the same question answered
  // with true further down would prove nothing.
  EXPECT_FALSE(window.behavior_engine().cooldown().can_fire(key, now_));

  window.set_awareness_enabled(false);
  EXPECT_EQ(window.last_line(), QStringLiteral("本地环境感知已暂停。"));
  EXPECT_FALSE(window.awareness_timer().isActive());
  // Read back from disk rather than from the settings object, so this covers the saving as well.
  EXPECT_EQ(core::read_json_object(data_dir() / "config.json")["awareness"]["enabled"], false);

  // Goes straight to the store, past the window, so the running scheduler is not told of it.
  config_->set_nested("awareness", "min_dwell_seconds", 9);  // read at the next rebuild
  window.set_awareness_enabled(true);
  EXPECT_EQ(window.last_line(), QStringLiteral("本地环境感知已开启。"));
  EXPECT_TRUE(window.awareness_timer().isActive());
  // The clock has not moved since the line at 107, so only a forgotten firing can allow the key
  // again. The global cooldown is still 150 s, as checked below, so it was not simply shortened.
  EXPECT_TRUE(window.behavior_engine().cooldown().can_fire(key, now_));
  EXPECT_DOUBLE_EQ(window.context_scheduler().min_dwell_seconds(), 9.0);
  EXPECT_DOUBLE_EQ(window.behavior_engine().cooldown().global_seconds(), 150.0);
  // A fresh scheduler: the editor in front is a new context again.
  poll_after(1.0);
  // Seen anew at 108 and now at 114: 6 s would be enough for the old dwell of 5 but not for 9, so
  // the last line is still the announcement. At 117 exactly 9 s have passed and the line comes,
  // which also shows that reaching the dwell is enough. That is 10 s after the earlier line, far
  // inside the 150 s.
  poll_after(6.0);
  EXPECT_EQ(window.last_line(), QStringLiteral("本地环境感知已开启。"));
  poll_after(3.0);
  EXPECT_TRUE(shipped_lines("coding").contains(window.last_line()));
}

TEST_F(ContextTest, AwarenessFlagsAreStoredSilently) {
  for (const char* key : {"read_window_title", "idle_detection", "hide_on_fullscreen"}) {
    // With no settings given, make_window writes no config.json but leaves an existing one in
    // place. The flags stored in earlier passes are therefore still in the file when the next
    // window loads it.
    PetWindow& window = make_window();
    // Turned on first so that the following call is a real change to false and not a repeat of a
    // value already there.
    window._set_awareness_flag(key, true);
    window._set_awareness_flag(key, false);
    EXPECT_EQ(core::read_json_object(data_dir() / "config.json")["awareness"][key], false) << key;
    EXPECT_TRUE(window.last_line().isEmpty()) << key;
  }
  // Idle detection off: the next poll measures no idle time.
  PetWindow& window = make_window();
  window._set_awareness_flag("idle_detection", false);
  show_editor();
  // A wide gap between the current tick and the last input, so that a poll which did measure would
  // have something to find. The call counter below is the stronger check, since it shows the input
  // time was not even asked for.
  desktop_->tick = 900'000;
  desktop_->last_input = 0;
  poll_after(1.0);
  EXPECT_EQ(desktop_->last_input_calls, 0);
  EXPECT_FALSE(window.activity_director().context().user_idle);
}

// In safe mode the store masks these settings for the run; the user's own
// change of one lifts its mask, so what the panel shows is what is in force.
TEST_F(ContextTest, AUsersChangeLiftsTheSafeModeOverride) {
  // Each override is the opposite of what the test later chooses, so every change by the user has
  // a mask to lift.
  const Json overrides = Json::parse(R"({"mode": "still", "awareness": {"enabled": false},
                                         "comfort": {"reduced_motion": true, "desktop_surfaces": false}})");
  const core::RecoveryStatus safe{.unclean_exit = true, .consecutive_crashes = 2, .safe_mode = true};

  // The empty settings write no file, and the overrides are laid on before the window is built, so
  // it already starts with awareness masked off and its timer stopped.
  PetWindow& window = make_window(Json::object(), safe, overrides);
  EXPECT_FALSE(window.awareness_timer().isActive());
  window.set_awareness_enabled(true);
  EXPECT_EQ(window.last_line(), QStringLiteral("本地环境感知已开启。"));
  EXPECT_TRUE(window.settings().awareness_enabled());
  EXPECT_TRUE(window.awareness_timer().isActive());
  // The file must hold the user's choice. The masking value belongs to this run and must not end
  // up there.
  EXPECT_EQ(core::read_json_object(data_dir() / "config.json")["awareness"]["enabled"], true);

  struct Case {
    const char* section;  // nullptr: top level
    const char* key;
    Json chosen;
    // Reads the value through the settings view, where a mask would still show, and wraps it in
    // Json so that text and booleans fit in one table.
    std::function<Json(const settings::SettingsView&)> in_force;
  };
  const std::array cases{
      Case{nullptr, "mode", "follow", [](const settings::SettingsView& v) { return Json(v.mode().toStdString()); }},
      Case{"comfort", "reduced_motion", false, [](const settings::SettingsView& v) { return Json(v.reduced_motion()); }},
      Case{"comfort", "desktop_surfaces", true,
           [](const settings::SettingsView& v) { return Json(v.desktop_surfaces()); }},
  };
  for (const Case& c : cases) {
    // Makes sure the mask is in force beforehand. If the value were already the chosen one, the
    // check after the change would pass without the change doing anything.
    ASSERT_NE(c.in_force(window.settings()), c.chosen) << c.key;
    if (c.section) {
      window._store_user_setting(c.section, c.key, c.chosen);
    } else {
      window._store_user_setting(c.key, c.chosen);
    }
    EXPECT_EQ(c.in_force(window.settings()), c.chosen) << c.key;
    const Json saved = core::read_json_object(data_dir() / "config.json");
    EXPECT_EQ(c.section ? saved[c.section][c.key] : saved[c.key], c.chosen) << c.key;
  }
}

TEST_F(ContextTest, PrivacyNoticeShowsTheFourParagraphs) {
  PetWindow& window = make_window();
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // Queued before the notice is opened, because the call below blocks in the message box's own
  // event loop; the timer fires inside that loop. This is a real Qt timer and a real box, not the
  // fixture's recorded ones.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    // Copied out while the box is open, so the checks after the call do not depend on the box
    // still existing.
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    box->accept();
  });
  window._show_privacy_notice();
  EXPECT_EQ(title, QStringLiteral("本地隐私规则"));
  EXPECT_EQ(icon, QMessageBox::Information);
  const QStringList paragraphs = text.split(QStringLiteral("\n\n"));
  // An assertion, not an expectation, because the lines below index up to paragraphs[3].
  ASSERT_EQ(paragraphs.size(), 4);
  EXPECT_EQ(paragraphs[0], QStringLiteral("环境感知只在本机读取前台进程名、窗口标题、空闲时长和全屏状态。"));
  EXPECT_EQ(paragraphs[1], QStringLiteral("开启“窗口落脚”时，只额外读取前台窗口句柄和外框位置，用来判断顶部落点与随动；不会读取窗口内容。"));
  EXPECT_EQ(paragraphs[2], QStringLiteral("密码管理器、支付/银行、远程桌面、聊天和邮件应用，以及无痕窗口默认不保留标题，也不会触发台词。"));
  EXPECT_EQ(paragraphs[3], QStringLiteral("不会截图、不会读取浏览历史、不会把感知数据发送到网络。"));
  EXPECT_FALSE(text.contains(QStringLiteral("\n\n\n")));
}

// ---- nothing sensed leaves the poll -------------------------------------------------------

std::vector<QString>& messages() {
  // A static list, because Qt takes the message handler as a plain function pointer that cannot
  // capture anything. It lives as long as the process, so the test that uses it clears it first.
  static std::vector<QString> list;
  return list;
}

// Keeps the text and passes nothing on, so while it is installed Qt's messages appear in the list
// and not on the console.
void keep_message(QtMsgType, const QMessageLogContext&, const QString& text) { messages().push_back(text); }

TEST_F(ContextTest, NothingSensedReachesAFileOrALogMessage) {
  const QString marker = QStringLiteral("nb-window-marker-8k2");
  messages().clear();
  // Debug output is switched on for all categories, so a debug message that would normally be
  // dropped is searched for the marker too.
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
  const QtMessageHandler previous = qInstallMessageHandler(keep_message);
  {
    PetWindow& window = make_window(quick_settings({{"hide_on_fullscreen", true}}));
    // The marker travels by a different way each time: in a private title, in an editor's title,
    // as the name of the executable, and in the title of a full-screen player.
    const std::array<std::pair<QString, QString>, 4> fronts{{
        {QStringLiteral("firefox"), QStringLiteral("Incognito ") + marker},  // private by its title
        {QStringLiteral("code"), marker + QStringLiteral(".cpp - Visual Studio Code")},
        {marker, QStringLiteral("plain window")},  // an executable named after the marker
        {QStringLiteral("mpv"), marker + QStringLiteral(".mkv - mpv")},
    }};
    for (const auto& [executable, title] : fronts) {
      show_app(0x66, executable, title, executable == u"mpv");
      // The eight polls lie 1.2 s apart, 8.4 s from first to last, so each front outlasts the 5 s
      // dwell and can reach its reaction. The ticks between polls let the window's own loop run on
      // what was sensed.
      for (int poll = 0; poll < 8; ++poll) {
        poll_after(1.0);
        run_until(now_ + 0.2);
      }
    }
    EXPECT_FALSE(window.last_line().contains(marker));
    // Writes the life state now, so that its file exists and holds the state after all four fronts
    // when the directory is searched.
    window.save_snapshot();
  }
  // The handler is put back before the list is walked, since a message arriving in the loop would
  // otherwise grow the vector under its iterators.
  qInstallMessageHandler(previous);
  QLoggingCategory::setFilterRules(QString());
  for (const QString& message : messages()) {
    EXPECT_FALSE(message.contains(marker)) << message.toStdString();
  }
  const std::string needle = marker.toStdString();
  int files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data_dir())) {
    if (entry.is_regular_file()) {
      ++files;
      EXPECT_EQ(testing::read_text(entry.path()).find(needle), std::string::npos) << entry.path();
    }
  }
  // Guards the search itself: in an empty directory the loop would find no marker and pass without
  // having looked at anything.
  EXPECT_GE(files, 2);  // the settings and the life state
}

}  // namespace
}  // namespace nuobobo::gui
