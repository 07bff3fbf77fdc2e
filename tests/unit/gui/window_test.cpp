// The pet window on the offscreen platform, with a fake clock and fake
// screens: construction, sizing and placement, the frame loop's clamped
// delta, walking and hover pause, the life-state step, previews, state labels,
// visibility and saving.

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QTemporaryDir>
#include <QTimer>

#include "animation/player.h"
#include "animation/state_machine.h"
#include "behavior/activity_director.h"
#include "core/json_file.h"
#include "core/rng.h"
#include "support/fake_screens.h"
#include "pet/movement.h"
#include "pet/state_store.h"
#include "gui/display_names.h"
#include "gui/window.h"
#include "settings/config.h"

namespace nuobobo::gui {
namespace {

namespace fs = std::filesystem;
using animation::PetAction;
using core::Json;
using testing::FakeScreens;

constexpr double START = 100.0;
// This clock stands still, unlike `now_`, so a saved timestamp can be compared exactly.
constexpr double WALL_CLOCK = 1.8e9;
// Passed to the window as the current day and also written into a saved state, so both sides of
// the "first session today" check agree.
const QString TODAY = QStringLiteral("2026-12-20");

// Holds one window with its config, temporary data directory, fake clock and fake screens. A test
// calls make_window() first, then moves `now_` and the fake cursor and ticks the window by hand.
// The tests run no event loop of their own, so frames come from tick_at() and not from the
// window's real timers.
class PetWindowTest : public ::testing::Test {
 protected:
  fs::path data_dir() const { return fs::path(dir_.path().toStdString()); }

  // A window over the shipped artwork, with `settings` as its config.json.
  PetWindow& make_window(const Json& settings = Json::object()) {
    // The window was built on a reference to `*config_`, so it has to go before the config. A
    // second call in the same test therefore invalidates the reference returned by the first.
    window_.reset();
    config_.reset();
    // Empty settings write nothing, and they do not delete a config.json left by an earlier call
    // in the same test. A loop that needs different settings must pass them explicitly each time.
    if (!settings.empty()) {
      core::write_json_atomic(data_dir() / "config.json", settings);
    }
    // Created only after the file is written, so that the manager starts from the test's settings.
    config_ = std::make_unique<settings::ConfigManager>(data_dir() / "config.json");
    window_ = std::make_unique<PetWindow>(paths(), *config_, core::RecoveryStatus{}, environment());
    return *window_;
  }

  // The artwork comes from the source tree, while the life state goes to the temporary directory
  // next to config.json, so saves stay inside the test's own directory.
  WindowPaths paths() const {
    return WindowPaths{.assets_dir = std::filesystem::path(NUOBOBO_SOURCE_DIR) / "assets",
                       .state_path = data_dir() / "pet_state.json"};
  }

  // Builds a new environment for each window, because the generator is uniquely owned and is
  // handed over. The fixed seed gives each window the same random sequence. The clock lambda
  // captures the fixture, so a window must not outlive it. The screens are shared, which lets a
  // test change them after construction.
  PetWindow::Environment environment() {
    PetWindow::Environment env;
    env.clock = [this] { return now_; };
    env.wall_clock = [] { return WALL_CLOCK; };
    env.screens = screens_;
    env.rng = std::make_unique<core::Rng>(7);
    env.today = TODAY;
    return env;
  }

  // The clock is set before the tick, since the window reads the time through its environment.
  // `now` may lie before the current time; the clamping test relies on that.
  void tick_at(double now) {
    now_ = now;
    window_->tick();
  }

  // Ticks every 20 ms from the current time up to `until` (inclusive).
  void run_until(double until) {
    // The 1e-9 absorbs the rounding that repeated additions of 0.02 build up; without it the last
    // tick could be lost. A remainder shorter than 20 ms is not ticked, so `now_` can end slightly
    // before `until`.
    while (now_ + 0.02 <= until + 1e-9) {
      tick_at(now_ + 0.02);
    }
  }

  // Delivers the enter event synchronously, so its effects are visible when this returns, before
  // any tick. The event can live on the stack because sendEvent() does not take ownership.
  void hover() {
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(window_->x() + 10, window_->y() + 10));
    QCoreApplication::sendEvent(window_.get(), &enter);
  }

  // Declared first and so destroyed last: the window goes first, then the config and the screens,
  // and the directory is removed only when none of them can use it.
  QTemporaryDir dir_;
  double now_ = START;
  std::shared_ptr<FakeScreens> screens_ = std::make_shared<FakeScreens>();
  std::unique_ptr<settings::ConfigManager> config_;
  std::unique_ptr<PetWindow> window_;
};

TEST_F(PetWindowTest, BuildsStandingIdleAtTheDefaultPlace) {
  PetWindow& window = make_window();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("糯波波桌宠"));
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::Tool));
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.current_height(), 238);
  EXPECT_EQ(window.height(), 322);
  // First start: 80 px left of the work area's right edge, on its bottom.
  EXPECT_EQ(window.x(), 1920 - window.width() - 80);
  // 1040 is one past the work area's last pixel row. With a height of 322 the window's y is 718.
  EXPECT_EQ(window.y() + window.height(), 1040);
  EXPECT_EQ(window.action_machine().current(), PetAction::IDLE);
  ASSERT_TRUE(window.player().clip().has_value());
  EXPECT_EQ(window.player().clip()->action, PetAction::IDLE);
  EXPECT_FALSE(window.player().clip()->frames.empty());
  EXPECT_TRUE(window.timer().isActive());
  EXPECT_EQ(window.timer().interval(), 20);
  EXPECT_TRUE(window.persistence_timer().isActive());
  EXPECT_EQ(window.persistence_timer().interval(), 30000);
  // The start is counted; nothing is written yet.
  EXPECT_EQ(window.pet_state().sessions, 1);
  EXPECT_TRUE(window.first_session_today());
  EXPECT_FALSE(fs::exists(data_dir() / "pet_state.json"));
}

TEST_F(PetWindowTest, TopmostOnlyWhenTheSettingSaysSo) {
  EXPECT_FALSE(make_window(Json{{"topmost", false}}).windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(PetWindowTest, SecondStartOfTheDayIsNotTheFirst) {
  pet::PetState saved;
  saved.sessions = 4;
  saved.last_session_date = TODAY;
  // Must be saved before make_window(), because the window loads the state while it is
  // constructed. The stored 4 sessions then become 5, and the equal date makes this a later
  // session of the same day.
  pet::PetStateStore(data_dir() / "pet_state.json", [] { return WALL_CLOCK; }).save(saved);
  PetWindow& window = make_window();
  EXPECT_EQ(window.pet_state().sessions, 5);
  EXPECT_FALSE(window.first_session_today());
}

TEST_F(PetWindowTest, UnreadableManifestFailsConstruction) {
  const fs::path bundle = data_dir() / "bundle";
  // This is well-formed JSON, so the failure comes from "actions" being a number and not from the
  // parser.
  core::write_bytes_atomic(bundle / "assets/manifests/actions.json", "{\"actions\": 3}");
  settings::ConfigManager config(data_dir() / "config.json");
  WindowPaths broken = paths();
  broken.assets_dir = bundle / "assets";
  EXPECT_THROW(PetWindow(broken, config, {}, environment()), std::runtime_error);
}

TEST(PetWindowSizing, NormalisesStoredSizes) {
  struct Case {
    Json value;
    double expected;
  };
  // The result is one of 0.55, 0.7 and 0.9, but not simply the nearest: 0.891 is 0.009 away from
  // 0.9 and snaps to it, while 0.539 is 0.011 away from 0.55 and falls back to 0.7. Numeric text
  // is accepted; other text, null and arrays give 0.7.
  const std::array cases{
      Case{0.705, 0.7}, Case{0.72, 0.7},  Case{0.9, 0.9},    Case{0.891, 0.9},   Case{0.55, 0.55},
      Case{0.539, 0.7}, Case{1, 0.7},     Case{"0.9", 0.9},  Case{"abc", 0.7},   Case{"", 0.7},
      Case{nullptr, 0.7}, Case{Json::array({0.9}), 0.7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PetWindow::_normalized_size(c.value), c.expected) << c.value.dump();
  }
  // Each height is 340 times the size, for example 0.55 * 340 = 187.
  EXPECT_EQ(PetWindow::_height_for_size(0.55), 187);
  EXPECT_EQ(PetWindow::_height_for_size(0.7), 238);
  EXPECT_EQ(PetWindow::_height_for_size(0.9), 306);
}

TEST_F(PetWindowTest, WindowHeightFollowsTheStoredSize) {
  struct Case {
    double size;
    int display_height;
    int window_height;
  };
  // The window is 84 px taller than the pet at each size: 187 + 84 = 271, 238 + 84 = 322 and 306 +
  // 84 = 390.
  for (const Case& c : {Case{0.55, 187, 271}, Case{0.705, 238, 322}, Case{0.9, 306, 390}}) {
    PetWindow& window = make_window(Json{{"size", c.size}});
    EXPECT_EQ(window.current_height(), c.display_height) << c.size;
    EXPECT_EQ(window.height(), c.window_height) << c.size;
    // Room for the widest frame of the size plus the side margins.
    EXPECT_GT(window.width(), 2 * (static_cast<int>(c.display_height * 0.062) + 6)) << c.size;
  }
}

TEST_F(PetWindowTest, SetSizeStoresTheLevelAndStandsOnTheBottom) {
  PetWindow& window = make_window();
  // Lifts the window off the floor, so the check below proves that set_size() puts it back on the
  // bottom while keeping x.
  window.move(300, 100);
  window.set_size(0.9);
  EXPECT_EQ(window.current_height(), 306);
  EXPECT_EQ(window.height(), 390);
  EXPECT_EQ(window.x(), 300);
  EXPECT_EQ(window.y() + window.height(), 1040);
  EXPECT_EQ(core::read_json_object(data_dir() / "config.json").value("size", Json()), 0.9);
  EXPECT_EQ(window.player().clip()->frames.front()->size.height(), 306);

  // 0.72 is normalised before it is stored, so the file holds 0.7 and not the value passed in.
  window.set_size(0.72);
  EXPECT_EQ(window.current_height(), 238);
  EXPECT_EQ(core::read_json_object(data_dir() / "config.json").value("size", Json()), 0.7);
}

TEST_F(PetWindowTest, RestoresTheStoredXAndStandsOnTheWorkArea) {
  // A second screen to the right, with a shorter work area.
  screens_->screens.push_back({QRect(1920, 0, 1280, 720), pet::WorkArea{1920, 0, 3199, 699}});
  struct Case {
    const char* name;
    Json x;
    Json y;
    std::optional<int> expected_x;  // absent: this many pixels left of the right edge
    int right_gap;
    int expected_bottom;
  };
  // The stored y does not decide the height: y 200 still ends with the bottom at 1040. Position
  // values count only as a pair of integers; reals, text or a missing y lead to the default place,
  // 80 px from the right edge. An integer x that is too large is clamped instead, leaving a gap of
  // 0.
  const std::array cases{
      Case{"stored", 100, 200, 100, 0, 1040},
      Case{"beyond the right edge", 1800, 800, std::nullopt, 0, 1040},
      Case{"on the second screen", 2000, 100, 2000, 0, 700},
      Case{"real numbers", 100.0, 200.0, std::nullopt, 80, 1040},
      Case{"text", "100", "200", std::nullopt, 80, 1040},
      Case{"only x", 100, nullptr, std::nullopt, 80, 1040},
      Case{"far outside any screen", 2147483647, -2147483647, std::nullopt, 0, 1040},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PetWindow& window = make_window(Json{{"x", c.x}, {"y", c.y}});
    // The window's width depends on the artwork, so positions at the right edge are computed from
    // it and not written as numbers.
    EXPECT_EQ(window.x(), c.expected_x.value_or(1920 - window.width() - c.right_gap));
    EXPECT_EQ(window.y() + window.height(), c.expected_bottom);
  }
}

// With no work area to stand on, the stored y is kept as it is, unlike in the test above.
TEST_F(PetWindowTest, StaysWhereItIsWithoutAnyScreen) {
  screens_->screens.clear();
  PetWindow& window = make_window(Json{{"x", 100}, {"y", 200}});
  EXPECT_EQ(window.pos(), QPoint(100, 200));
}

TEST_F(PetWindowTest, SnapClampsIntoTheWorkAreaAndStopsWalking) {
  PetWindow& window = make_window(Json{{"mode", "follow"}});
  // A cursor far to the left makes the following pet start walking on the first tick. The ASSERT
  // below matters: without a walk in progress, the later check that snapping stops it would prove
  // nothing.
  screens_->cursor = QPoint(100, 1000);
  tick_at(START + 0.02);
  ASSERT_TRUE(window.movement().is_walking());

  window.move(5000, 40);  // off every screen: the window's own screen decides (here the primary)
  window.snap_into_screen();
  EXPECT_EQ(window.x(), 1920 - window.width());
  EXPECT_EQ(window.y() + window.height(), 1040);
  EXPECT_FALSE(window.movement().is_walking());

  window.move(-300, 40);
  window.snap_into_screen();
  EXPECT_EQ(window.x(), 0);
}

TEST_F(PetWindowTest, FrameDeltaIsClamped) {
  struct Case {
    double gap;
    double advance;
  };
  PetWindow& window = make_window();
  // A frame advances the animation by at least 1 ms and at most 100 ms. `now_` carries over
  // between cases, so the last one really sets the clock back by a second, and the animation still
  // moves forward by 1 ms.
  for (const Case& c : {Case{2.0, 0.1}, Case{0.0002, 0.001}, Case{0.05, 0.05}, Case{-1.0, 0.001}}) {
    const double before = window.player().elapsed_seconds();
    tick_at(now_ + c.gap);
    EXPECT_NEAR(window.player().elapsed_seconds() - before, c.advance, 1e-12) << c.gap;
  }
}

TEST_F(PetWindowTest, LifeStateGetsTheRealElapsedTimeEveryFiveSeconds) {
  PetWindow& window = make_window();
  // A copy, aged by hand below and compared with the window's own state after each step.
  pet::PetState expected = window.pet_state();
  tick_at(START + 2.0);
  tick_at(START + 4.99);
  EXPECT_EQ(window.pet_state(), expected);  // not yet 5 s

  tick_at(START + 5.02);
  // The whole 5.02 s are applied, not a round 5, and the next period counts from there. At START +
  // 9.0 only 3.98 s have passed, so nothing changes yet.
  expected.advance(5.02, u"idle");
  EXPECT_EQ(window.pet_state(), expected);

  tick_at(START + 9.0);
  EXPECT_EQ(window.pet_state(), expected);
  tick_at(START + 17.0);  // a stalled loop: the whole 11.98 s still count
  expected.advance(17.0 - 5.02, u"idle");
  EXPECT_EQ(window.pet_state(), expected);
}

TEST_F(PetWindowTest, FollowingPetWalksAndAgesAsWalking) {
  PetWindow& window = make_window(Json{{"mode", "follow"}});
  screens_->cursor = QPoint(100, 1000);
  const int start_x = window.x();
  pet::PetState expected = window.pet_state();

  // Stops just short of the 5 s life-state step: the pet has already walked more than 300 px, but
  // its state must still be untouched. The next tick crosses the limit.
  run_until(START + 4.98);
  EXPECT_EQ(window.action_machine().current(), PetAction::WALKING);
  EXPECT_LT(window.x(), start_x - 300);
  EXPECT_EQ(window.movement().direction(), QStringLiteral("left"));
  EXPECT_TRUE(QString::fromStdString(window.player().clip()->asset_id).endsWith(u"_left"));
  EXPECT_EQ(window.pet_state(), expected);

  tick_at(START + 5.02);
  expected.advance(5.02, u"walking");
  EXPECT_EQ(window.pet_state(), expected);
}

TEST_F(PetWindowTest, HoverPauseStopsWalking) {
  for (const bool pause : {true, false}) {
    SCOPED_TRACE(pause ? "hover pause on" : "hover pause off");
    // Both rounds share the fixture, so the clock goes back before the second window is built.
    now_ = START;
    PetWindow& window = make_window(Json{{"mode", "follow"}, {"comfort", {{"hover_pause", pause}}}});
    screens_->cursor = QPoint(100, 1000);
    run_until(START + 1.0);
    ASSERT_EQ(window.action_machine().current(), PetAction::WALKING);

    hover();
    EXPECT_TRUE(window.hovered());
    const int x = window.x();
    tick_at(now_ + 0.02);
    // Compares two booleans: with the pause on, x must stay the same; with it off, x must have
    // changed.
    EXPECT_EQ(window.x() == x, pause);
    EXPECT_EQ(window.action_machine().current(), pause ? PetAction::IDLE : PetAction::WALKING);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&window, &leave);
    EXPECT_FALSE(window.hovered());
    run_until(now_ + 0.2);
    EXPECT_EQ(window.action_machine().current(), PetAction::WALKING);
  }
}

TEST_F(PetWindowTest, HoverPausePostponesTheNextActivity) {
  PetWindow& window = make_window();
  ASSERT_TRUE(window.activity_director().start(behavior::ActivityKind::OBSERVE, now_));
  // The clock moves without a tick, so the postponement can only come from the enter event itself.
  // The next decision is then due 5 s after the hover, at 106.
  now_ = START + 1.0;
  hover();
  EXPECT_FALSE(window.activity_director().active());
  EXPECT_EQ(window.activity_director().next_decision_at(), START + 1.0 + 5.0);
}

TEST_F(PetWindowTest, PreviewShowsTheActionAtOnce) {
  PetWindow& window = make_window();
  ASSERT_TRUE(window._request_action(PetAction::DRAGGING, now_, "drag", true));

  // An unknown name must leave the current action alone. The known one below replaces even the
  // drag.
  window._preview_action(QStringLiteral("NOT_AN_ACTION"));
  EXPECT_EQ(window.action_machine().current(), PetAction::DRAGGING);

  window._preview_action(QStringLiteral("HAPPY"));
  EXPECT_EQ(window.action_machine().current(), PetAction::HAPPY);
  EXPECT_EQ(window.action_machine().reason(), "panel_preview");
  EXPECT_EQ(window.player().clip()->action, PetAction::HAPPY);
  // A HAPPY preview gives the walker no rest, in contrast to the sleep preview below.
  EXPECT_EQ(window.movement().rest_until(), 0.0);
}

TEST_F(PetWindowTest, SleepPreviewAlsoRestsTheWalkerAndEndsTheActivity) {
  PetWindow& window = make_window();
  ASSERT_TRUE(window.activity_director().start(behavior::ActivityKind::MURMUR, now_));
  window._preview_action(QStringLiteral("SLEEPING"));
  EXPECT_EQ(window.action_machine().current(), PetAction::SLEEPING);
  EXPECT_FALSE(window.activity_director().active());
  // Only the range of the rest is fixed: 6 to 14 s from now, here 106 to 114.
  EXPECT_GE(window.movement().rest_until(), START + 6.0);
  EXPECT_LE(window.movement().rest_until(), START + 14.0);
}

TEST_F(PetWindowTest, StateLabelFollowsActionAndCondition) {
  struct Case {
    const char* name;
    PetAction action;
    double energy, annoyance, boredom, mood, affinity;
    const char* label;
  };
  // The rows pin the priority as well as the limits. An action other than idle wins over energy
  // 0.1. For an idle pet, tiredness at 0.29 beats annoyance, boredom and mood that would also
  // qualify; energy 0.3 no longer counts as tired, so annoyance 0.34 decides. Boredom 0.7 then
  // comes before a good mood.
  const std::array cases{
      Case{"talking", PetAction::TALKING, 0.1, 0.0, 0.0, 0.6, 0.4, "说话"},
      Case{"tired", PetAction::IDLE, 0.29, 0.5, 0.9, 0.9, 0.9, "有点困"},
      Case{"annoyed", PetAction::IDLE, 0.3, 0.34, 0.9, 0.9, 0.9, "闹脾气"},
      Case{"restless", PetAction::IDLE, 0.8, 0.0, 0.7, 0.9, 0.9, "想走走"},
      Case{"cheerful", PetAction::IDLE, 0.8, 0.0, 0.1, 0.78, 0.58, "心情很好"},
      Case{"affectionate", PetAction::IDLE, 0.8, 0.0, 0.1, 0.5, 0.76, "很亲近"},
      Case{"steady", PetAction::IDLE, 0.8, 0.0, 0.1, 0.6, 0.5, "待机"},
  };
  PetWindow& window = make_window();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window._request_action(c.action, now_, "test", true);
    // A reference to the live state, so the values set here are what the label is computed from.
    pet::PetState& state = window.pet_state();
    state.energy = c.energy;
    state.annoyance = c.annoyance;
    state.boredom = c.boredom;
    state.mood = c.mood;
    state.affinity = c.affinity;
    EXPECT_EQ(window._display_state_name(), QString::fromUtf8(c.label));
  }
  for (const StateName& entry : STATE_NAMES) {
    // IDLE is left out because its label depends on the condition. Actions the window refuses are
    // skipped, so this checks only those it really entered.
    if (entry.action != PetAction::IDLE && window._request_action(entry.action, now_, "test", true)) {
      EXPECT_EQ(window._display_state_name(), entry.name.toString());
    }
  }
}

TEST_F(PetWindowTest, ToggleHidesAndShowsWhileTheLoopRuns) {
  PetWindow& window = make_window();
  window.toggle_visible();
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.timer().isActive());
  EXPECT_TRUE(window.persistence_timer().isActive());
  // Hiding must not pause the pet: a tick still advances the animation while the window is
  // invisible.
  const double before = window.player().elapsed_seconds();
  tick_at(now_ + 0.02);
  EXPECT_GT(window.player().elapsed_seconds(), before);

  window.toggle_visible();
  EXPECT_TRUE(window.isVisible());
  window.hide();
  window.activate_from_shortcut();
  EXPECT_TRUE(window.isVisible());
}

TEST_F(PetWindowTest, SnapshotSavesPositionAndLifeState) {
  PetWindow& window = make_window();
  window.move(321, 654);
  // Changes only the state in memory; save_snapshot() is what brings it to disk, along with the
  // session counted at the start.
  window.pet_state().mood = 0.5;
  window.save_snapshot();
  const Json config = core::read_json_object(data_dir() / "config.json");
  EXPECT_EQ(config.value("x", Json()), 321);
  EXPECT_EQ(config.value("y", Json()), 654);
  const Json state = core::read_json_object(data_dir() / "pet_state.json");
  EXPECT_EQ(state.value("mood", Json()), 0.5);
  EXPECT_EQ(state.value("sessions", Json()), 1);
  // The timestamp comes from the wall clock and not from the frame clock, which stands at 100
  // here.
  EXPECT_EQ(state.value("last_saved_at", Json()), WALL_CLOCK);
}

TEST_F(PetWindowTest, FailedPeriodicSaveKeepsThePetRunning) {
  PetWindow& window = make_window();
  // Made after the window, so construction does not meet a directory at the state path and only
  // the saves fail.
  fs::create_directories(data_dir() / "pet_state.json");  // cannot be replaced by a file
  // A direct save passes the error to its caller, while the periodic one has to swallow it, or a
  // failing disk would end the pet.
  EXPECT_THROW(window.save_snapshot(), std::exception);
  EXPECT_NO_THROW(window._save_periodically());
  // The settings were still written.
  EXPECT_EQ(core::read_json_object(data_dir() / "config.json").value("x", Json()), window.x());
}

}  // namespace
}  // namespace nuobobo::gui
