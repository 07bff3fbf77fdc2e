// The pet window's activities and speech: the director commands as the
// window carries them out, the rules of `say` and its display times, the
// start-up and routine lines, the gates of the two director phases, the
// activity level and interruptions.

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <QStringList>

#include "animation/state_machine.h"
#include "behavior/activity_director.h"
#include "behavior/micro_motion_director.h"
#include "core/json_file.h"
#include "dialogue/local_rules.h"
#include "gui/food_panel.h"
#include "gui/speech.h"
#include "pet/interaction.h"
#include "pet/movement.h"
#include "pet/physics.h"
#include "pet/state_store.h"
#include "support/scripted_rng.h"
#include "window_fixture.h"

namespace nuobobo::gui {
namespace {

namespace fs = std::filesystem;
using animation::PetAction;
using behavior::ActivityCommand;
using behavior::ActivityCueType;
using behavior::ActivityKind;
using core::Json;

// The lines of one entry of a shipped line file, for one personality (the
// standard lines when it has none of its own).
QStringList shipped_lines(const char* file, const char* key, const char* personality = "standard") {
  // Reads from the source tree rather than from a test's data folder, so the expected lines follow
  // the shipped files when their wording changes. Tests therefore check that a line is a member of
  // this list, not one fixed string.
  const Json content = core::read_json_object(fs::path(NUOBOBO_SOURCE_DIR) / "assets/dialogue" / (std::string(file) + ".json"));
  const Json& entry = content.at(key);
  const Json& list = entry.contains(personality) ? entry.at(personality) : entry.at("standard");
  QStringList lines;
  for (const auto& line : list) {
    lines.append(QString::fromStdString(line.get<std::string>()));
  }
  return lines;
}

class ActivitiesTest : public testing::WindowFixture {
 public:
  // A window whose random source is scripted (0.5 once the script is spent).
  PetWindow& make_scripted_window(std::initializer_list<double> draws = {}) {
    auto rng = std::make_unique<testing::ScriptedRng>(0.5);
    rng->push(draws);
    // The plain pointer has to be taken before the move, because rng is null afterwards. It owns
    // nothing; it lets a test push further draws and count them while rng_ holds the source. The
    // script is filled before make_window() so that it is ready when the window is built.
    scripted_ = rng.get();
    rng_ = std::move(rng);
    return make_window();
  }

  // An assets folder that is the shipped one but for the line files given
  // here (name without ".json" -> content).
  fs::path assets_with_lines(const std::map<std::string, Json>& files) {
    // Works by links: each top-level entry but "dialogue" is linked to the shipped one, while
    // "dialogue" is made as a real folder and filled file by file. If that folder were itself a
    // link, the files written below would land in the shipped assets. Call it once per data
    // folder, as create_symlink throws when the link already exists.
    const fs::path root = data_dir() / "install";
    const fs::path assets = root / "assets";
    fs::create_directories(assets / "dialogue");
    for (const fs::directory_entry& entry : fs::directory_iterator(assets_dir())) {
      if (entry.path().filename() != "dialogue") {
        fs::create_symlink(entry.path(), assets / entry.path().filename());
      }
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(assets_dir() / "dialogue")) {
      // A replaced file gets no link, so its name is free for the version written below. The
      // comparison uses the stem, which is why the map's keys carry no ".json".
      if (!files.contains(entry.path().stem().string())) {
        fs::create_symlink(entry.path(), assets / "dialogue" / entry.path().filename());
      }
    }
    for (const auto& [name, content] : files) {
      core::write_json_atomic(assets / "dialogue" / (name + ".json"), content);
    }
    return assets;
  }

  PetWindow& make_window_on(const fs::path& assets, core::RecoveryStatus status = {}) {
    // The old window goes first, while the config it was built with still exists. Replacing
    // config_ before that would leave the window with a reference to a destroyed object during its
    // own destruction.
    window_.reset();
    config_ = std::make_unique<settings::ConfigManager>(data_dir() / "config.json");
    window_ = std::make_unique<PetWindow>(WindowPaths{.assets_dir = assets, .state_path = data_dir() / "pet_state.json"},
                                          *config_, status, environment());
    return *window_;
  }

  // Starts `kind` and lets the director hand out its first cue, unexecuted.
  void start_activity(ActivityKind kind) {
    // The first cue is taken from the director and dropped, so the activity is running while the
    // window's pose, bubble and movement are untouched. Tests then hand the window a command of
    // their own and see its effect alone. An ASSERT failing here ends only this helper, not the
    // calling test.
    ASSERT_TRUE(window_->activity_director().start(kind, now_));
    window_->activity_director().update(now_, window_->pet_state(), true, false, true);
  }

  // True when no activity runs and the next decision lies 10 to 18 s after now_; with now_ at 100
  // that is 110 to 118. The range is measured from the present now_, so call it before moving the
  // clock on from the interruption. The presence check must stay ahead of the dereferences.
  bool interrupted_with_default_delay() const {
    const behavior::ActivityDirector& director = window_->activity_director();
    return !director.active() && director.next_decision_at() && *director.next_decision_at() >= now_ + 10.0 &&
           *director.next_decision_at() <= now_ + 18.0;
  }

  // Null until make_scripted_window() has run; tests that use make_window() must not touch it.
  testing::ScriptedRng* scripted_ = nullptr;
  // Kept in the fixture because the gate that opens the panel returns at once, while the panel has
  // to stay open for the frames that follow. A local in that lambda would be gone before the first
  // tick.
  std::unique_ptr<FoodPanel> panel_;
};

// ---- activity commands ---------------------------------------------------------

TEST_F(ActivitiesTest, CompleteAppliesThePayoffAndLeavesThePose) {
  PetWindow& window = make_window();
  // A pose other than IDLE is set first, so that a COMPLETE command that reset the pose would be
  // noticed.
  window._request_action(PetAction::HAPPY, now_, "test");
  pet::PetState expected = window.pet_state();
  expected.finish_activity(std::string_view("nap"));
  // Guards the comparison below: if finishing a nap changed nothing in this state, the equality
  // would hold even when the command did no work.
  ASSERT_NE(expected, window.pet_state());
  window._execute_activity_command({.activity = ActivityKind::NAP, .cue_type = ActivityCueType::COMPLETE}, now_);
  EXPECT_EQ(window.pet_state(), expected);
  EXPECT_EQ(window.action_machine().current(), PetAction::HAPPY);
  EXPECT_TRUE(window.bubble().text.isEmpty());
}

// The stroll is stepped by hand: start_activity() uses up the THINKING cue, and two seconds later
// the director hands out WALK. The window then tries to start the wander and the director is asked
// again at the same now_, which shows whether the cue is still running or was skipped.
TEST_F(ActivitiesTest, WalkStartsAShortWanderOrSkipsTheCue) {
  struct Case {
    const char* name;
    bool resting;  // the movement refuses short wanders for a while
    bool walking;
  };
  for (const Case& c : {Case{"accepted", false, true}, Case{"refused", true, false}}) {
    PetWindow& window = make_window();
    start_activity(ActivityKind::STROLL);  // THINKING first
    now_ += 2.0;
    const std::optional<ActivityCommand> walk =
        window.activity_director().update(now_, window.pet_state(), true, false, true);
    ASSERT_TRUE(walk && walk->cue_type == ActivityCueType::WALK) << c.name;
    if (c.resting) {
      // Resting is set after the director has handed out WALK, so the refusal comes from the
      // movement while the command is carried out and not from the director's planning.
      window.movement().rest_after_drag(now_);
    }
    window._execute_activity_command(*walk, now_);
    EXPECT_EQ(window.movement().is_walking(), c.walking) << c.name;
    // A refused walk is over at once: the next frame brings the plan's next
    // pose; an accepted one runs on.
    const std::optional<ActivityCommand> next =
        window.activity_director().update(now_, window.pet_state(), true, window.movement().is_walking(), true);
    // The director learns of the walk through the is_walking() argument above. While that is true
    // it hands out nothing; after a refusal it moves straight on to the THINKING pose that follows
    // the walk in the plan.
    if (c.walking) {
      EXPECT_FALSE(next) << c.name;
    } else {
      ASSERT_TRUE(next) << c.name;
      EXPECT_EQ(next->cue_type, ActivityCueType::ACTION) << c.name;
      EXPECT_EQ(next->action, PetAction::THINKING) << c.name;
    }
  }
}

// Energy decides whether a state line is considered at all, one draw decides whether it is used,
// and a further draw picks the line. The inner flag chooses between inner_voice and daily when no
// state line is used, and sets the pose in either case: THINKING for inner, TALKING for spoken.
TEST_F(ActivitiesTest, SpeakPicksStateInnerOrDailyLines) {
  struct Case {
    const char* name;
    double energy;                 // below 0.3: "tired"
    std::optional<double> chance;  // the state-line draw, when one is made
    bool inner;
    QStringList lines;  // where the line comes from
    PetAction pose;
  };
  // The two draws 0.71 and 0.72 enclose the limit for a state line: the lower one takes a "tired"
  // line, the higher one falls through to the usual file. Moving the chance in the code means
  // moving these two rows with it.
  const std::array cases{
      Case{"steady, inner", 0.78, std::nullopt, true, shipped_lines("inner_voice", "lines"), PetAction::THINKING},
      Case{"steady, spoken", 0.78, std::nullopt, false, shipped_lines("daily", "lines"), PetAction::TALKING},
      Case{"tired, state line", 0.2, 0.71, true, shipped_lines("state", "tired"), PetAction::THINKING},
      Case{"tired, spoken state line", 0.2, 0.1, false, shipped_lines("state", "tired"), PetAction::TALKING},
      Case{"tired, no state line", 0.2, 0.72, true, shipped_lines("inner_voice", "lines"), PetAction::THINKING},
  };
  for (const Case& c : cases) {
    PetWindow& window = make_scripted_window();
    window.pet_state().energy = c.energy;
    start_activity(ActivityKind::MURMUR);
    if (c.chance) {
      // Pushed only after the window is built and the activity started, so that neither can use up
      // the value. The count below starts here for the same reason. With a chance row the first
      // draw is this value and the second, for the line, is the default 0.5.
      scripted_->push({*c.chance});
    }
    const int draws_before = scripted_->draws();
    window._execute_activity_command(
        {.activity = ActivityKind::MURMUR, .cue_type = ActivityCueType::SPEAK, .duration_seconds = 4.5, .inner = c.inner},
        now_);
    // The steady pet draws only for the line itself.
    EXPECT_EQ(scripted_->draws() - draws_before, c.chance ? 2 : 1) << c.name;
    EXPECT_TRUE(c.lines.contains(window.last_line())) << c.name << ": " << window.last_line().toStdString();
    EXPECT_EQ(window.bubble().inner, c.inner) << c.name;
    EXPECT_EQ(window.bubble().text, SpokenLine::of(window.last_line(), c.inner).shown) << c.name;
    EXPECT_EQ(window.action_machine().current(), c.pose) << c.name;
    // A line of the activity does not interrupt it.
    EXPECT_TRUE(window.activity_director().active()) << c.name;
  }
}

// The result of the pose request steers the activity. A pose that is accepted or already showing
// keeps it running; a refused pose, or a command without one, interrupts it with the default
// delay. DRAGGING serves as the refusing pose because an unforced HAPPY cannot replace it.
TEST_F(ActivitiesTest, ActionRequestsThePoseAndARefusalEndsTheActivity) {
  struct Case {
    const char* name;
    std::optional<PetAction> before;  // forced first
    std::optional<PetAction> pose;    // of the command
    PetAction after;
    bool still_active;
  };
  const std::array cases{
      Case{"accepted", std::nullopt, PetAction::HAPPY, PetAction::HAPPY, true},
      Case{"already shown", PetAction::HAPPY, PetAction::HAPPY, PetAction::HAPPY, true},
      Case{"refused", PetAction::DRAGGING, PetAction::HAPPY, PetAction::DRAGGING, false},
      Case{"no pose", std::nullopt, std::nullopt, PetAction::IDLE, false},
  };
  for (const Case& c : cases) {
    PetWindow& window = make_window();
    start_activity(ActivityKind::DELIGHT);
    if (c.before) {
      // Forced, so that the starting pose is in place whatever the window was showing. The command
      // under test makes its request without force, and that difference is what allows a refusal.
      window._request_action(*c.before, now_, "test", true);
    }
    window._execute_activity_command(
        {.activity = ActivityKind::DELIGHT, .cue_type = ActivityCueType::ACTION, .action = c.pose, .duration_seconds = 1.2},
        now_);
    EXPECT_EQ(window.action_machine().current(), c.after) << c.name;
    EXPECT_EQ(window.activity_director().active(), c.still_active) << c.name;
    if (!c.still_active) {
      EXPECT_TRUE(interrupted_with_default_delay()) << c.name;
    }
  }
  // The reason names the activity.
  PetWindow& window = make_window();
  start_activity(ActivityKind::TIDY);
  window._execute_activity_command(
      {.activity = ActivityKind::TIDY, .cue_type = ActivityCueType::ACTION, .action = PetAction::SWEEPING}, now_);
  EXPECT_EQ(window.action_machine().current(), PetAction::SWEEPING);
  EXPECT_EQ(window.action_machine().reason(), "activity_tidy");
}

// ---- say ----------------------------------------------------------------------------

TEST_F(ActivitiesTest, SayRules) {
  // Three outcomes are checked apart: whether a line is shown, which pose it leaves and whether it
  // interrupts the activity. They are not tied together. An absent, empty or repeated line shows
  // nothing but still interrupts when it does not come from an activity, and preserve_action keeps
  // the pose while the bubble changes.
  struct Case {
    const char* name;
    std::optional<QString> previous;  // said before, from an activity
    std::optional<QString> text;
    bool inner;
    bool from_activity;
    bool preserve_action;
    bool shown;
    PetAction pose;
    const char* reason;
    bool interrupts;
  };
  const QString line = QStringLiteral("今天的泡泡好圆");
  const std::array cases{
      Case{"spoken", std::nullopt, line, false, false, false, true, PetAction::TALKING, "speech", true},
      Case{"inner", std::nullopt, line, true, false, false, true, PetAction::THINKING, "inner_voice", true},
      Case{"from an activity", std::nullopt, line, false, true, false, true, PetAction::TALKING, "speech", false},
      Case{"pose kept", std::nullopt, line, false, false, true, true, PetAction::IDLE, "startup", true},
      Case{"absent", std::nullopt, std::nullopt, false, false, false, false, PetAction::IDLE, "startup", true},
      Case{"empty", std::nullopt, QString(), false, false, false, false, PetAction::IDLE, "startup", true},
      Case{"empty from an activity", std::nullopt, QString(), false, true, false, false, PetAction::IDLE, "startup",
           false},
      Case{"the last line again", line, line, false, false, false, false, PetAction::IDLE, "startup", true},
      Case{"the last line again, inner", line, line, true, true, false, false, PetAction::IDLE, "startup", false},
      Case{"another line", line, QStringLiteral("海好大"), false, false, false, true, PetAction::TALKING, "speech",
           true},
  };
  for (const Case& c : cases) {
    PetWindow& window = make_window();
    if (c.previous) {
      // Said as an activity's line with the pose preserved, so the set-up leaves only the bubble
      // and the last line behind. The ten seconds that follow outlast any display time in the test
      // below; a repeat is thus refused because of the remembered line, not because its bubble is
      // still up.
      ASSERT_TRUE(window.say(c.previous, false, true, true)) << c.name;
      now_ += 10.0;
    }
    // Taken before the call because a refused line must leave the bubble exactly as it was, the
    // earlier line's text and times included.
    const Bubble before = window.bubble();
    start_activity(ActivityKind::OBSERVE);
    // Forces a known pose and reason. When say() leaves the pose alone, "startup" is still there
    // afterwards, which tells an untouched IDLE from one requested anew.
    window._request_action(PetAction::IDLE, now_, "startup", true);
    EXPECT_EQ(window.say(c.text, c.inner, c.from_activity, c.preserve_action), c.shown) << c.name;
    EXPECT_EQ(window.action_machine().current(), c.pose) << c.name;
    EXPECT_EQ(window.action_machine().reason(), c.reason) << c.name;
    // Only from_activity decides this. The two inner rows show it: the spoken-from-outside one
    // interrupts, the repeated one from an activity does not.
    EXPECT_EQ(window.activity_director().active(), !c.interrupts) << c.name;
    if (c.interrupts) {
      EXPECT_TRUE(interrupted_with_default_delay()) << c.name;
    }
    if (c.shown) {
      EXPECT_EQ(window.last_line(), *c.text) << c.name;
      EXPECT_EQ(window.bubble().text, SpokenLine::of(*c.text, c.inner).shown) << c.name;
      EXPECT_EQ(window.bubble().inner, c.inner) << c.name;
      EXPECT_DOUBLE_EQ(window.bubble().appeared_at, now_) << c.name;
      EXPECT_TRUE(window.bubble().visible(now_)) << c.name;
    } else {
      EXPECT_EQ(window.bubble(), before) << c.name;
    }
  }
}

TEST_F(ActivitiesTest, TheBubbleStaysForTheLinesDisplayTimeAndANewLineReplacesIt) {
  struct Case {
    QString text;
    bool inner;
    double seconds;
  };
  // The times fit 1.9 s plus 0.18 s a character, held between 2.9 and 5.4 s. Six characters give
  // 1.9 + 1.08 = 2.98 and nineteen give 5.32, while one would give 2.08 and is raised to 2.9, and
  // twenty-three would give 6.04 and are cut to 5.4. The brackets around an inner line do not
  // count, so six characters last 2.98 s with or without them. Neighbouring rows need different
  // text, since say() refuses the last line again.
  const std::array cases{
      Case{QStringLiteral("好"), false, 2.9},
      Case{QStringLiteral("好好好好好好"), false, 2.98},
      Case{QStringLiteral("（好好好好好好）"), true, 2.98},  // as inner_voice.json writes them
      Case{QStringLiteral("好好好好好好"), true, 2.98},
      Case{QStringLiteral("一二三四五六七八九十一二三四五六七八九"), false, 5.32},
      Case{QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二三"), false, 5.4},
  };
  PetWindow& window = make_window();
  for (const Case& c : cases) {
    now_ += 1.0;  // every line replaces the one before, still showing or not
    ASSERT_TRUE(window.say(c.text, c.inner)) << c.text.toStdString();
    EXPECT_NEAR(window.bubble().until - window.bubble().appeared_at, c.seconds, 1e-9) << c.text.toStdString();
    EXPECT_TRUE(window.bubble().visible(now_ + c.seconds - 0.01));
    // The end is exclusive: at the very moment the display time has passed, the bubble is no
    // longer visible.
    EXPECT_FALSE(window.bubble().visible(now_ + c.seconds));
    // Inner lines are shown in brackets whether or not the file already has them, so a line that
    // brings its own must not get a second pair.
    EXPECT_FALSE(window.bubble().text.startsWith(u"（（"));
  }
}

// ---- routine and start-up lines -------------------------------------------------------

TEST_F(ActivitiesTest, RoutineLinesAreSaidAfterTheirDelayWithThePersonalityOfThatMoment) {
  // The two entries cover both lookups: window_lost has a "gentle" text of its own, window_land
  // has only "standard" and must fall back to it.
  const fs::path assets = assets_with_lines(
      {{"routine", Json{{"window_lost", {{"standard", {"标准的话"}}, {"gentle", {"温和的话"}}}},
                        {"window_land", {{"standard", {"落脚的话"}}}}}}});
  PetWindow& window = make_window_on(assets);
  shots_.clear();  // the start-up line and the first update check
  window._schedule_routine_line(QStringLiteral("window_lost"), 900);
  // A negative delay is raised to 0, as the recorded timer shows, so a caller may pass the
  // difference of two times without checking its sign.
  window._schedule_routine_line(QStringLiteral("window_land"), -50);
  ASSERT_EQ(shots_.size(), 2U);
  EXPECT_EQ(shots_[0].ms, 900);
  EXPECT_EQ(shots_[1].ms, 0);
  EXPECT_TRUE(window.bubble().text.isEmpty());  // nothing until the timer fires

  // Changed between scheduling and firing. If the text were chosen when the line is scheduled, the
  // window would say the standard line here.
  config_->set("personality", "gentle");
  start_activity(ActivityKind::OBSERVE);
  shots_[0].run();
  EXPECT_EQ(window.bubble().text, QStringLiteral("温和的话"));
  EXPECT_EQ(window.action_machine().current(), PetAction::TALKING);
  EXPECT_TRUE(interrupted_with_default_delay());
  // Pending lines are not cancelled: both are said.
  shots_[1].run();
  EXPECT_EQ(window.bubble().text, QStringLiteral("落脚的话"));
}

TEST_F(ActivitiesTest, StartUpLineCases) {
  struct Case {
    const char* name;
    core::RecoveryStatus status;
    bool started_today_before;
    double affinity;
    QStringList lines;
  };
  const std::array cases{
      Case{"safe mode on the first start today", {.unclean_exit = true, .consecutive_crashes = 2, .safe_mode = true},
           false, 0.42, shipped_lines("routine", "safe_mode")},
      Case{"after a crash", {.unclean_exit = true, .consecutive_crashes = 1, .safe_mode = false}, true, 0.42,
           shipped_lines("routine", "recovered")},
      Case{"first start today", {}, false, 0.42, shipped_lines("routine", "first_today")},
      Case{"again today, new", {}, true, 0.42, shipped_lines("relationship", "new")},
      Case{"again today, familiar", {}, true, 0.6, shipped_lines("relationship", "familiar")},
      Case{"again today, close", {}, true, 0.9, shipped_lines("relationship", "close")},
  };
  for (const Case& c : cases) {
    fs::remove(data_dir() / "pet_state.json");
    pet::PetState saved;
    saved.affinity = c.affinity;
    if (c.started_today_before) {
      // Has to be the day that WALL_CLOCK falls on, or the rows for a further start today would
      // count as the first one. Rows without it leave the date at its default.
      saved.last_session_date = QStringLiteral("2027-01-15");
    }
    // The state must be on disk before make_window(), since the window picks its start-up line
    // from what was saved by the session before.
    pet::PetStateStore(data_dir() / "pet_state.json", [] { return WALL_CLOCK; }).save(saved);
    PetWindow& window = make_window(Json::object(), c.status);
    // One timer at 1.6 s, and the first update check's after it; nothing is
    // said before the first fires.
    ASSERT_EQ(shots_.size(), 2U) << c.name;
    EXPECT_EQ(shots_.front().ms, 1600) << c.name;
    EXPECT_EQ(shots_.back().ms, 10000) << c.name;
    EXPECT_TRUE(window.last_line().isEmpty()) << c.name;
    now_ += 1.6;
    fire_shots();
    EXPECT_TRUE(c.lines.contains(window.last_line())) << c.name << ": " << window.last_line().toStdString();
    EXPECT_TRUE(interrupted_with_default_delay()) << c.name;
  }
}

TEST_F(ActivitiesTest, AStartUpLineWantingStillMovesTheFirstDecision) {
  // With an empty routine file the start-up entry has no lines, so nothing is said. The timer's
  // callback must interrupt all the same, so that the first decision keeps its distance from
  // start-up even when a line is missing.
  PetWindow& window = make_window_on(assets_with_lines({{"routine", Json::object()}}));
  tick_at(now_ + 0.02);  // the first frame schedules the first decision 12-28 s on
  now_ += 1.6;
  fire_shots();
  EXPECT_TRUE(window.last_line().isEmpty());
  EXPECT_TRUE(window.bubble().text.isEmpty());
  EXPECT_TRUE(interrupted_with_default_delay());
  EXPECT_EQ(window.action_machine().current(), PetAction::IDLE);
}

// The expected list asks for "sharp" explicitly; shipped_lines() falls back to the standard lines
// if the file has none for it, just as the window is expected to.
TEST_F(ActivitiesTest, DailyLineComesFromTheDailyFile) {
  PetWindow& window = make_window(Json{{"personality", "sharp"}});
  window._say_daily_line();
  EXPECT_TRUE(shipped_lines("daily", "lines", "sharp").contains(window.last_line()));
  EXPECT_EQ(window.action_machine().current(), PetAction::TALKING);
}

TEST_F(ActivitiesTest, PersonalityIsTheNormalisedSetting) {
  struct Case {
    Json stored;
    const char* expected;
  };
  // The match is exact, case included: "Gentle" becomes "standard" although "gentle" is known. A
  // value of the wrong type, such as 42, also ends at "standard" instead of failing, so a
  // hand-edited config cannot stop the pet from speaking.
  for (const Case& c : {Case{"gentle", "gentle"}, Case{"Gentle", "standard"}, Case{"nobody", "standard"},
                        Case{42, "standard"}, Case{"community", "community"}}) {
    PetWindow& window = make_window();
    config_->set("personality", c.stored, false);
    EXPECT_EQ(window._personality().toStdString(), c.expected) << c.stored.dump();
  }
}

// ---- the gates of the two phases ---------------------------------------------------------

class PhaseGates;

// What holds the pet back from starting something of its own.
struct Gate {
  const char* name;
  // Called once, before the first tick. Whatever it sets up has to last by itself through the
  // whole run, as nothing renews it between frames.
  std::function<void(PhaseGates&, PetWindow&)> hold;
  // The expectation for activities is kept apart from the one for gestures because the two
  // directors are gated separately; a new gate may hold one and not the other.
  bool holds_activity;
  bool holds_gesture;
};

class PhaseGates : public ActivitiesTest {
 protected:
  // The "nothing" row is the control. It must start both a gesture and an activity within the same
  // run, otherwise the silence in the other rows would prove nothing.
  static std::vector<Gate> gates() {
    return {
        {"nothing", [](PhaseGates&, PetWindow&) {}, false, false},
        {"hover pause", [](PhaseGates& t, PetWindow&) { t.hover(); }, true, true},
        {"a pose other than IDLE",
         [](PhaseGates&, PetWindow& w) { w._request_action(PetAction::DRAGGING, std::nullopt, "test", true); },
         true, true},
        {"a pointer press",
         [](PhaseGates&, PetWindow& w) {
           // Pressed and never released, so the interaction stays in progress for the run.
           w.interaction().press(QPoint(5, 5), 5, 5, pet::BodyBox{0, 0, 100, 100}, 0);
         },
         true, true},
        {"a panel open",
         [](PhaseGates& t, PetWindow& w) {
           t.panel_ = std::make_unique<FoodPanel>([](const QString&) {});
           w._add_pet_panel(*t.panel_);
           t.panel_->popup_at(500, 500);
         },
         true, true},
    };
  }
};

// Each gate is put in place before the first tick, then the clock runs in frames past the first
// gesture and past the first decision. The scheduled times are read once, up front, because the
// directors may set new ones as they pass.
TEST_F(PhaseGates, NothingStartsWhileAGateHoldsAndEverythingWaitsForIt) {
  for (const Gate& gate : gates()) {
    PetWindow& window = make_window();
    gate.hold(*this, window);
    tick_at(now_ + 0.02);  // schedules the first decision and the first gesture
    const double decision = *window.activity_director().next_decision_at();
    const double gesture = *window.micro_motion_director().next_gesture_at();
    // Past the first gesture (2-5 s): no blink or glance while held.
    run_until(gesture + 0.1);
    const bool gestured = window.action_machine().current() == PetAction::BLINK ||
                          window.action_machine().current() == PetAction::GLANCE;
    EXPECT_EQ(gestured, !gate.holds_gesture) << gate.name;
    // Past the first decision (12-28 s): no activity while held.
    bool started = false;
    // A held pet is watched until just past its first decision. A free one gets up to 30 s more
    // and stops as soon as an activity starts: with the decision at 20 s, the held run ends at
    // about 20.1 s and the free one by about 50 s.
    while (now_ < decision + 0.1 || (!gate.holds_activity && !started && now_ < decision + 30)) {
      tick_at(now_ + 0.02);
      // Accumulated over the frames, so that an activity which starts and ends again before the
      // loop is over still counts.
      started = started || window.activity_director().active();
    }
    EXPECT_EQ(started, !gate.holds_activity) << gate.name;
  }
}

// A gate applies to starting, not to going on. The open panel would keep a new activity from
// beginning, yet the nap must still get from THINKING to SLEEPING, and no blink or glance may take
// its pose on the way.
TEST_F(ActivitiesTest, ARunningActivityHoldsGesturesButGoesOnWithAPanelOpen) {
  PetWindow& window = make_window();
  tick_at(now_ + 0.02);
  start_activity(ActivityKind::NAP);
  // Carries out by hand the opening cue that start_activity() dropped, so the nap begins in the
  // pose its plan expects.
  window._execute_activity_command({.activity = ActivityKind::NAP, .cue_type = ActivityCueType::ACTION,
                                    .action = PetAction::THINKING, .duration_seconds = 2.0},
                                   now_);
  FoodPanel panel([](const QString&) {});
  window._add_pet_panel(panel);
  panel.popup_at(500, 500);
  ASSERT_TRUE(window._pet_panel_open());
  bool slept = false;
  // 400 frames of 0.02 s make 8 s, enough for the nap to reach its sleeping pose while still being
  // the current activity at the end.
  for (int frame = 0; frame < 50 * 8; ++frame) {
    tick_at(now_ + 0.02);
    slept = slept || window.action_machine().current() == PetAction::SLEEPING;
    ASSERT_NE(window.action_machine().current(), PetAction::BLINK);
    ASSERT_NE(window.action_machine().current(), PetAction::GLANCE);
  }
  EXPECT_TRUE(slept);
  EXPECT_EQ(window.activity_director().current_activity(), ActivityKind::NAP);
}

TEST_F(ActivitiesTest, ReducedMotionOnlyBlinks) {
  PetWindow& window = make_window(Json{{"comfort", {{"reduced_motion", true}, {"activity_level", "lively"}}}});
  int blinks = 0;
  PetAction last = PetAction::IDLE;
  const double end = now_ + 60.0;
  while (now_ < end) {
    tick_at(now_ + 0.02);
    // Repeated after each frame, which keeps the next decision 1000 s away. Activities would
    // otherwise take over the pose and hold the gestures back.
    window.activity_director().interrupt(now_, 1000.0);  // gestures only
    const PetAction current = window.action_machine().current();
    EXPECT_NE(current, PetAction::GLANCE);
    // Counts the change into BLINK, not the frames that show it, so one blink lasting several
    // frames counts once.
    if (current == PetAction::BLINK && last != PetAction::BLINK) {
      ++blinks;
    }
    last = current;
  }
  EXPECT_GE(blinks, 3);
}

// The unwanted kinds are the ones that walk as part of their plan. Fifteen minutes of frames give
// the director many chances to pick one by mistake in either mode.
TEST_F(ActivitiesTest, MovementModesOtherThanWanderNeverWalkInAnActivity) {
  for (const char* mode : {"follow", "still"}) {
    PetWindow& window = make_window(Json{{"mode", mode}});
    screens_->cursor = window.geometry().center();  // near: following stands still
    const double end = now_ + 900.0;
    while (now_ < end) {
      tick_at(now_ + 0.02);
      if (const auto kind = window.activity_director().current_activity()) {
        EXPECT_NE(*kind, ActivityKind::STROLL) << mode;
        EXPECT_NE(*kind, ActivityKind::TIDY) << mode;
        EXPECT_NE(*kind, ActivityKind::WITHDRAW) << mode;
      }
    }
    // Makes sure that activities did take place; without any, the checks in the loop would never
    // have run and the test would pass empty.
    EXPECT_FALSE(window.activity_director().recent().empty()) << mode;
  }
}

// ---- interruptions and the activity level ------------------------------------------------------

TEST_F(ActivitiesTest, AnInterruptionWakesANappingPet) {
  PetWindow& window = make_window();
  start_activity(ActivityKind::NAP);
  // Puts the sleeping pose up without waiting for the plan to reach it. The interruption must
  // replace it with IDLE, or the pet would sleep on with no activity left to wake it.
  window._request_action(PetAction::SLEEPING, now_, "activity_nap");
  ASSERT_EQ(window.action_machine().current(), PetAction::SLEEPING);
  window._interrupt_activity();
  EXPECT_EQ(window.action_machine().current(), PetAction::IDLE);
  EXPECT_EQ(window.action_machine().reason(), "activity_interrupted");
  EXPECT_TRUE(interrupted_with_default_delay());
  // The interruption also pushes the next gesture back by at least 3 s, so waking is not followed
  // at once by a blink or glance.
  EXPECT_GE(*window.micro_motion_director().next_gesture_at(), now_ + 3.0);
}

TEST_F(ActivitiesTest, InterruptionDelays) {
  struct Case {
    const char* name;
    std::function<void(ActivitiesTest&, PetWindow&)> occasion;
    // Empty means the director draws the delay itself, so only its range can be checked. A given
    // delay is fixed and must be met exactly: 5 s for a hover, 1.5 s for a mode change.
    std::optional<double> delay;  // none: the director's 10-18 s
  };
  const std::array cases{
      Case{"a line not from an activity", [](ActivitiesTest&, PetWindow& w) { w.say(QStringLiteral("嗨")); },
           std::nullopt},
      Case{"a preview", [](ActivitiesTest&, PetWindow& w) { w._preview_action(QStringLiteral("HAPPY")); },
           std::nullopt},
      Case{"hover with hover pause", [](ActivitiesTest& t, PetWindow&) { t.hover(); }, 5.0},
      Case{"a mode change", [](ActivitiesTest&, PetWindow& w) { w._interrupt_activity(PetWindow::MODE_CHANGE_DELAY_SECONDS); },
           1.5},
  };
  for (const Case& c : cases) {
    PetWindow& window = make_window();
    start_activity(ActivityKind::OBSERVE);
    c.occasion(*this, window);
    EXPECT_FALSE(window.activity_director().active()) << c.name;
    if (c.delay) {
      EXPECT_DOUBLE_EQ(*window.activity_director().next_decision_at(), now_ + *c.delay) << c.name;
    } else {
      EXPECT_TRUE(interrupted_with_default_delay()) << c.name;
    }
  }
}

TEST_F(ActivitiesTest, ActivityLevelIsNormalisedAppliedAndStored) {
  struct Case {
    QString given;
    const char* level;
  };
  // Unlike the personality, the level ignores case: "CALM" is taken as "calm". Empty or unknown
  // text becomes "balanced". The config starts at "calm", so a level that fell back to the stored
  // value instead would show up in the last two rows.
  for (const Case& c : {Case{QStringLiteral("lively"), "lively"}, Case{QStringLiteral("CALM"), "calm"},
                        Case{QString(), "balanced"}, Case{QStringLiteral("hectic"), "balanced"}}) {
    PetWindow& window = make_window(Json{{"comfort", {{"activity_level", "calm"}}}});
    window.set_activity_level(c.given);
    EXPECT_EQ(window.activity_director().activity_level().toStdString(), c.level);
    EXPECT_EQ(window.micro_motion_director().activity_level().toStdString(), c.level);
    // Read back from the file, which shows that the normalised level was stored at once and not
    // only kept in memory. Both directors are checked above because each holds its own copy.
    EXPECT_EQ(core::read_json_object(data_dir() / "config.json")["comfort"]["activity_level"], c.level);
    // The next gesture is deferred by at least 2.5 s from now.
    EXPECT_GE(*window.micro_motion_director().next_gesture_at(), now_ + 2.5);
  }
}

}  // namespace
}  // namespace nuobobo::gui
