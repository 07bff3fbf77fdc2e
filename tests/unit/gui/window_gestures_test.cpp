// Pointer gestures in the pet window, with fake screens and clock: dragging
// and throwing, catching in flight, click and long-press reactions, pokes
// turning angry, the double-click food panel and feeding, the counters the
// life-state file keeps, and presses whose release never arrives.

#include <array>
#include <filesystem>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include <QMenu>

#include "animation/state_machine.h"
#include "gui/food_panel.h"
#include "pet/interaction.h"
#include "pet/movement.h"
#include "pet/physics.h"
#include "pet/state_store.h"
#include "pickup_fixture.h"

namespace nuobobo::gui {
namespace {

using animation::PetAction;
using core::Json;

// Normalised places on the sprite box for each region.
struct Place {
  const char* region;
  double nx, ny;
};
constexpr std::array<Place, 4> PLACES{{
    {"head", 0.5, 0.1},
    {"face", 0.5, 0.3},
    {"tail", 0.1, 0.6},
    {"body", 0.5, 0.6},
}};

class GestureTest : public testing::PickupFixture {
 protected:
  QPoint at(const char* region) const {
    for (const Place& p : PLACES) {
      if (std::string_view(p.region) == region) {
        return on_sprite(p.nx, p.ny);
      }
    }
    return on_sprite(0.5, 0.6);
  }

  // A press and release on `region` without moving; the click timer is then
  // left to the test.
  void click(const char* region) {
    const QPoint point = at(region);
    press(point);
    now_ += 0.05;
    release(point);
  }

  // A click whose reaction runs when the click timer fires.
  void click_and_react(const char* region) {
    click(region);
    ASSERT_TRUE(window_->click_timer().isActive());
    window_->click_timer().stop();
    window_->_do_click_reaction();
  }

  // Presses `from`, moves in steps of `step` every 20 ms, releases after the
  // last step.
  void drag(QPoint from, QPoint step, int steps) {
    press(from);
    QPoint pointer = from;
    for (int i = 0; i < steps; ++i) {
      now_ += 0.02;
      pointer += step;
      move_to(pointer);
    }
    now_ += 0.02;
    pointer += step;
    release(pointer);
  }

  pet::PetState saved_state() {
    window_->save_snapshot();
    return window_->state_store().load();
  }
};

TEST_F(GestureTest, DraggingMovesTheWindowWithThePointer) {
  PetWindow& window = make_pet();
  const QPoint grab = at("body");
  const QPoint start = window.pos();
  press(grab);
  EXPECT_TRUE(window.interaction().active());
  move_to(grab + QPoint(4, 2));  // 6 px: not yet a drag
  EXPECT_EQ(window.pos(), start);
  EXPECT_FALSE(window.interaction().dragging());

  // The drag starts where the pointer then is: that point of the pet stays
  // under the pointer from there on, above the screen too.
  move_to(grab + QPoint(-4, -4));
  EXPECT_TRUE(window.interaction().dragging());
  EXPECT_EQ(window.action_machine().current(), PetAction::DRAGGING);
  EXPECT_EQ(window.action_machine().reason(), "drag_start");
  EXPECT_EQ(window.pos(), start);
  move_to(grab + QPoint(-44, -304));
  EXPECT_EQ(window.pos(), start + QPoint(-40, -300));
  move_to(grab + QPoint(-44, -2004));
  EXPECT_EQ(window.pos(), start + QPoint(-40, -2000));
  // The loop leaves a held pet where the pointer has it.
  run_for(0.2);
  EXPECT_EQ(window.pos(), start + QPoint(-40, -2000));
  EXPECT_EQ(window.action_machine().current(), PetAction::DRAGGING);
}

TEST_F(GestureTest, DraggedSidewaysThePetTurnsOnlyBeyondTenPixels) {
  PetWindow& window = make_pet();
  const QPoint grab = at("body");
  press(grab);
  move_to(grab + QPoint(0, -20));
  ASSERT_TRUE(window.interaction().dragging());
  move_to(grab + QPoint(-8, -20));
  EXPECT_EQ(window.movement().direction(), QStringLiteral("down"));
  move_to(grab + QPoint(-19, -20));
  EXPECT_EQ(window.movement().direction(), QStringLiteral("left"));
  move_to(grab + QPoint(0, -20));
  EXPECT_EQ(window.movement().direction(), QStringLiteral("right"));
}

TEST_F(GestureTest, ReleaseThrowsWithTheReleaseVelocity) {
  struct Case {
    const char* name;
    QPoint step;  // per 20 ms
    const char* reason;
    const char* line_key;
  };
  // 19 px every 20 ms is 950 px/s, 17 px 850 px/s; the line lies at 900.
  const std::array cases{
      Case{"fast", QPoint(19, 0), "fast_release", "drag_fast"},
      Case{"gentle", QPoint(17, 0), "drag_release", "drag_gentle"},
      Case{"fast upward", QPoint(0, -30), "fast_release", "drag_fast"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PetWindow& window = make_pet();
    window.move(400, 200);
    drag(at("body"), c.step, 10);
    EXPECT_FALSE(window.interaction().active());
    EXPECT_TRUE(window.physics().active());
    EXPECT_NEAR(window.physics().velocity_x(), c.step.x() * 50.0, 1e-6);
    EXPECT_NEAR(window.physics().velocity_y(), c.step.y() * 50.0, 1e-6);
    EXPECT_EQ(window.action_machine().current(), PetAction::FALLING);
    EXPECT_EQ(window.action_machine().reason(), c.reason);
    EXPECT_TRUE(bubble_says_one_of("interaction", c.line_key)) << window.bubble().text.toStdString();
    EXPECT_EQ(window.pet_state().total_drags, 1);
    EXPECT_FALSE(window.click_timer().isActive());
    ASSERT_TRUE(run_until_settled());
    EXPECT_EQ(window.y() + window.height(), 1040);
  }
}

TEST_F(GestureTest, PressingAPetInFlightCatchesItAndLettingGoDropsIt) {
  PetWindow& window = make_pet();
  window.move(600, 100);
  window._launch_throw(500.0, -300.0, "test_throw");
  run_for(0.1);
  const QPoint caught_at = window.pos();
  press(at("body"));
  EXPECT_FALSE(window.physics().active());
  EXPECT_EQ(window.action_machine().current(), PetAction::DRAGGING);
  EXPECT_EQ(window.action_machine().reason(), "midair_catch");
  run_for(0.1);
  EXPECT_EQ(window.pos(), caught_at);

  release(at("body"));
  EXPECT_TRUE(window.physics().active());
  EXPECT_EQ(window.physics().velocity_x(), 0.0);
  EXPECT_EQ(window.physics().velocity_y(), 0.0);
  EXPECT_EQ(window.action_machine().reason(), "caught_release");
  EXPECT_EQ(window.pet_state().total_drags, 1);
  EXPECT_FALSE(window.click_timer().isActive());
  ASSERT_TRUE(run_until_settled());
  EXPECT_EQ(window.x(), caught_at.x());
}

TEST_F(GestureTest, ClickReactionsByRegion) {
  struct Case {
    const char* region;
    double annoyance;
    PetAction action;
    const char* reason;
    const char* line_file;
    const char* line_key;
    int pats, pokes;
  };
  const std::array cases{
      Case{"head", 0.5, PetAction::HEAD_PAT, "head_pat", "interaction", "head", 1, 0},
      Case{"face", 0.04, PetAction::POKE_REACT, "poke_face", "interaction", "face", 0, 1},
      Case{"body", 0.04, PetAction::POKE_REACT, "poke_body", "interaction", "body", 0, 1},
      Case{"body", 0.25, PetAction::ANGRY, "poke_body", "interaction", "body", 0, 1},  // 0.262 after the tap
      Case{"tail", 0.9, PetAction::TAIL_REACT, "tail_touch", "routine", "tail_touch", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.region) + " " + std::to_string(c.annoyance));
    std::filesystem::remove(data_dir() / "pet_state.json");
    PetWindow& window = make_pet();
    window.pet_state().annoyance = c.annoyance;
    click(c.region);
    // Nothing happens before the click timer fires.
    EXPECT_EQ(window.click_timer().interval(), 280);
    EXPECT_EQ(window.action_machine().current(), PetAction::IDLE);
    EXPECT_EQ(window.pending_click_region(), QString::fromUtf8(c.region));
    ASSERT_TRUE(window.click_timer().isActive());
    window.click_timer().stop();
    window._do_click_reaction();
    EXPECT_EQ(window.action_machine().current(), c.action);
    EXPECT_EQ(window.action_machine().reason(), c.reason);
    EXPECT_TRUE(bubble_says_one_of(c.line_file, c.line_key)) << window.bubble().text.toStdString();
    // Counted in the life-state file.
    const pet::PetState saved = saved_state();
    EXPECT_EQ(saved.total_head_pats, c.pats);
    EXPECT_EQ(saved.total_pokes, c.pokes);
  }
}

TEST_F(GestureTest, ThirdPokeWithinFiveSecondsTurnsAngry) {
  struct Step {
    double at;
    const char* region;
    PetAction action;
    const char* reason;
  };
  // Pokes at 1, 2 and 6 s still count three within 5 s; a head pat is no poke.
  const std::array steps{
      Step{0.0, "body", PetAction::POKE_REACT, "poke_body"},
      Step{1.0, "face", PetAction::POKE_REACT, "poke_face"},
      Step{2.0, "tail", PetAction::ANGRY, "repeated_poke"},
      Step{6.0, "body", PetAction::ANGRY, "repeated_poke"},
      Step{12.0, "body", PetAction::POKE_REACT, "poke_body"},
      Step{12.5, "head", PetAction::HEAD_PAT, "head_pat"},
      Step{13.0, "body", PetAction::POKE_REACT, "poke_body"},
  };
  PetWindow& window = make_pet();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at);
    now_ = START + s.at;
    window._request_action(PetAction::IDLE, now_, "test", true);  // each reaction starts from rest
    click_and_react(s.region);
    EXPECT_EQ(window.action_machine().current(), s.action);
    EXPECT_EQ(window.action_machine().reason(), s.reason);
  }
  EXPECT_TRUE(bubble_says_one_of("interaction", "body"));
  EXPECT_EQ(window.pet_state().total_pokes, 6);
  EXPECT_EQ(window.pet_state().total_head_pats, 1);
  EXPECT_EQ(window.recent_pokes().size(), 6u);
}

TEST_F(GestureTest, HoldingTheHeadOrFaceIsALongPat) {
  struct Case {
    const char* region;
    bool hold_timer;
  };
  for (const Case& c : {Case{"face", true}, Case{"head", true}, Case{"body", false}, Case{"tail", false}}) {
    SCOPED_TRACE(c.region);
    PetWindow& window = make_pet();
    press(at(c.region));
    EXPECT_EQ(window.hold_timer().isActive(), c.hold_timer);
    EXPECT_EQ(window.hold_timer().interval(), 620);
    if (c.hold_timer) {
      now_ += 0.62;
      window.hold_timer().stop();
      window._do_long_press_reaction();
      EXPECT_EQ(window.action_machine().current(), PetAction::HEAD_PAT);
      EXPECT_EQ(window.action_machine().reason(), "long_head_pat");
      EXPECT_EQ(window.pet_state().total_head_pats, 1);
    }
    now_ += 1.0;
    release(at(c.region));
    // After a long pat the release is no click; otherwise it is.
    EXPECT_EQ(window.click_timer().isActive(), !c.hold_timer);
  }
}

TEST_F(GestureTest, DraggingCancelsTheLongPat) {
  PetWindow& window = make_pet();
  press(at("head"));
  ASSERT_TRUE(window.hold_timer().isActive());
  move_to(at("head") + QPoint(0, -30));
  EXPECT_FALSE(window.hold_timer().isActive());
  window._do_long_press_reaction();  // a timer that fired anyway changes nothing
  EXPECT_EQ(window.action_machine().current(), PetAction::DRAGGING);
  EXPECT_EQ(window.pet_state().total_head_pats, 0);
}

TEST_F(GestureTest, DoubleClickOpensTheFoodPanelWithoutAPoke) {
  PetWindow& window = make_pet();
  window.move(800, window.y());
  click("body");
  ASSERT_TRUE(window.click_timer().isActive());
  now_ += 0.1;
  double_click(at("body"));
  EXPECT_FALSE(window.click_timer().isActive());
  release(at("body"));
  EXPECT_FALSE(window.click_timer().isActive());
  EXPECT_TRUE(window.food_panel().isVisible());
  // Centred over the pet, its bottom edge 10 px above the bubble band's end.
  EXPECT_EQ(window.food_panel().x(), std::lround(800 + window.width() / 2.0 - 168));
  EXPECT_EQ(window.food_panel().geometry().bottom() + 1, window.y() + 56);
  EXPECT_EQ(window.action_machine().current(), PetAction::IDLE);
  EXPECT_EQ(window.pet_state().total_pokes, 0);
}

TEST_F(GestureTest, FeedingAndTheRepeatedFeedLine) {
  PetWindow& window = make_pet();
  window._open_food_panel();
  ASSERT_TRUE(window.food_panel().isVisible());
  const double energy = window.pet_state().energy;
  struct Step {
    double at;
    const char* file;
    const char* key;
  };
  const std::array steps{Step{0.0, "interaction", "food"}, Step{5.0, "interaction", "food"},
                         Step{20.0, "routine", "repeated_feed"}, Step{41.0, "interaction", "food"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at);
    now_ = START + s.at;
    window._request_action(PetAction::IDLE, now_, "test", true);
    window.on_food(QStringLiteral("小鱼"));
    EXPECT_FALSE(window.food_panel().isVisible());
    EXPECT_EQ(window.action_machine().current(), PetAction::EATING);
    EXPECT_EQ(window.action_machine().reason(), "feed");
    EXPECT_TRUE(bubble_says_one_of(s.file, s.key)) << window.bubble().text.toStdString();
  }
  EXPECT_GT(window.pet_state().energy, energy);
  EXPECT_EQ(saved_state().total_feedings, 4);
}

TEST_F(GestureTest, PressingAWalkingPetStopsTheWalk) {
  PetWindow& window = make_pet(Json{{"mode", "follow"}});
  screens_->cursor = QPoint(20, 1000);
  run_for(0.5);
  ASSERT_EQ(window.action_machine().current(), PetAction::WALKING);
  press(at("body"));
  tick();
  EXPECT_EQ(window.action_machine().current(), PetAction::IDLE);
  EXPECT_EQ(window.action_machine().reason(), "movement_stop");
  const QPoint held = window.pos();
  run_for(0.5);
  EXPECT_EQ(window.pos(), held);
}

TEST_F(GestureTest, APressThatLosesItsReleaseEndsAtThePointer) {
  enum class Loss { HIDDEN, BUTTON_UP, GRAB_DROPPED, POPUP };
  struct Case {
    const char* name;
    Loss loss;
    bool dragged;
  };
  const std::array cases{
      Case{"hidden while dragged", Loss::HIDDEN, true},
      Case{"button let go elsewhere while dragged", Loss::BUTTON_UP, true},
      Case{"the desktop dropped the grab while dragged", Loss::GRAB_DROPPED, true},
      Case{"a popup took the pointer while dragged", Loss::POPUP, true},
      Case{"hidden while the head is held", Loss::HIDDEN, false},
      Case{"button let go elsewhere while the head is held", Loss::BUTTON_UP, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screens_->left_button = true;
    input_->button_down = true;
    PetWindow& window = make_pet();
    window.move(300, window.y());
    const QPoint grab = at("head");
    press(grab);
    ASSERT_TRUE(window.hold_timer().isActive());
    if (c.dragged) {
      for (int i = 1; i <= 5; ++i) {
        now_ += 0.02;
        move_to(grab + QPoint(20 * i, 0));
      }
    }
    screens_->cursor = grab + QPoint(c.dragged ? 130 : 0, 0);  // where the pointer is now
    QMenu menu;
    switch (c.loss) {
      case Loss::HIDDEN:
        window.hide();
        break;
      case Loss::BUTTON_UP:  // the desktop does not tell; the program's events do
        input_->button_down.reset();
        screens_->left_button = false;
        break;
      case Loss::GRAB_DROPPED:  // the program's events still say held
        input_->button_down = false;
        break;
      case Loss::POPUP:
        menu.addAction(QStringLiteral("x"));
        menu.popup(QPoint(10, 10));
        break;
    }
    now_ += 0.02;
    tick();
    menu.hide();
    EXPECT_FALSE(window.interaction().active());
    EXPECT_FALSE(window.hold_timer().isActive());
    if (c.dragged) {
      // A release at the pointer: a throw with the drag's speed.
      EXPECT_TRUE(window.physics().active());
      EXPECT_GT(window.physics().velocity_x(), 500.0);
      EXPECT_EQ(window.action_machine().current(), PetAction::FALLING);
      EXPECT_EQ(window.pet_state().total_drags, 1);
    } else {
      // A click on the head, reacting when the click timer fires.
      EXPECT_TRUE(window.click_timer().isActive());
      EXPECT_EQ(window.pending_click_region(), QStringLiteral("head"));
    }
    // Walking and the loop go on.
    window.show();
    screens_->left_button = true;
    input_->button_down = true;
    EXPECT_TRUE(run_until_settled());
    EXPECT_EQ(window.y() + window.height(), 1040);
  }
}

TEST_F(GestureTest, PointerInputOnlyWherePaintedFollowsTheOutline) {
  PetWindow& window = make_pet();
  tick();
  ASSERT_EQ(input_->regions.size(), 1u);
  EXPECT_EQ(input_->regions.back().window, static_cast<platform::WindowHandle>(window.winId()));
  // The empty bubble band and the corners pass clicks on; the body takes them.
  EXPECT_FALSE(input_->covers(3, 3));
  EXPECT_FALSE(input_->covers(window.width() - 3, 3));
  EXPECT_FALSE(input_->covers(2, window.height() - 2));
  const QPoint body = at("body") - window.pos();
  EXPECT_TRUE(input_->covers(body.x(), body.y()));

  // The same outline asks for nothing; a new pose's outline is set again.
  run_for(0.1);
  const std::size_t before = input_->regions.size();
  EXPECT_LE(before, 2u);
  window._request_action(PetAction::ANGRY, now_, "test", true, true);
  tick();
  EXPECT_EQ(input_->regions.size(), before + 1);

  // A bubble is painted, so it takes clicks too.
  window.say(QStringLiteral("你好呀"));
  tick();
  EXPECT_TRUE(input_->covers(window.width() / 2, 40));
}

TEST_F(GestureTest, ADesktopThatCannotLimitInputIsNotAskedAgain) {
  input_->limits = false;
  PetWindow& window = make_pet();
  tick();
  ASSERT_EQ(input_->regions.size(), 1u);
  window._request_action(PetAction::ANGRY, now_, "test", true, true);
  run_for(1.0);
  EXPECT_EQ(input_->regions.size(), 1u);
}

}  // namespace
}  // namespace nuobobo::gui
