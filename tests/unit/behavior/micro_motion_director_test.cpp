/*
 * Checks when the director lets an idle pet blink or glance and which of the two it picks. The
 * first update() only sets a due time; a later one that is due and allowed to start returns a
 * gesture and draws the pause to the next. Random numbers come from a script, so the order of the
 * draws is part of what is tested: first the gesture, then the pause.
 */
#include <array>
#include <optional>

#include <gtest/gtest.h>

#include "behavior/micro_motion_director.h"
#include "support/scripted_rng.h"

using nuobobo::animation::PetAction;
using nuobobo::behavior::MicroMotionDirector;
using nuobobo::pet::PetState;
using nuobobo::testing::ScriptedRng;

namespace {

// The chance of a glance in a default PetState: a draw below it glances, one above it blinks.
// Written out by hand, so a change to the formula or to the starting state shows up here.
constexpr double DEFAULT_GLANCE_WEIGHT = 0.2 + 0.34 * 0.28 + 0.08 * 0.42;  // 0.3288

// A director whose first gesture is due at 2.0 s (first update at 0.0).
struct Armed {
  // Must stay declared before director, which is constructed with its address; members are built
  // in this order.
  ScriptedRng rng{0.5};
  MicroMotionDirector director;
  explicit Armed(const char16_t* level = u"balanced") : director(&rng, QStringView(level)) {
    rng.push({0.0});
    director.update(0.0, PetState{}, true, false);
  }
};

}  // namespace

TEST(MicroMotion, FirstUpdateSchedulesTwoToFiveSecondsAhead) {
  // The delay is 2 + 3 * r, so from 10.0 a draw of 0.5 gives 13.5.
  for (const auto& [r, due] : std::array<std::pair<double, double>, 3>{{{0.0, 12.0}, {0.5, 13.5}, {0.999, 14.997}}}) {
    ScriptedRng rng;
    MicroMotionDirector director(&rng);
    rng.push({r});
    EXPECT_EQ(director.update(10.0, PetState{}, true, false), std::nullopt);
    ASSERT_TRUE(director.next_gesture_at());
    EXPECT_NEAR(*director.next_gesture_at(), due, 1e-9);
    EXPECT_EQ(director.update(due - 0.01, PetState{}, true, false), std::nullopt);
  }
}

TEST(MicroMotion, GlanceWeightFollowsTheLifeStateAndGestureIsDrawnBeforeThePause) {
  PetState tired_annoyed;
  tired_annoyed.energy = 0.3;
  tired_annoyed.annoyance = 0.4;
  // About 0.163, so low energy and annoyance together halve the chance. The cases sit 1e-9 on
  // either side of each threshold.
  const double tired_weight = DEFAULT_GLANCE_WEIGHT * 0.42 * 1.18;
  struct Case {
    PetState state;
    double r;
    PetAction expected;
  };
  const std::array<Case, 4> cases = {{
      {PetState{}, DEFAULT_GLANCE_WEIGHT - 1e-9, PetAction::GLANCE},
      {PetState{}, DEFAULT_GLANCE_WEIGHT + 1e-9, PetAction::BLINK},
      {tired_annoyed, tired_weight - 1e-9, PetAction::GLANCE},
      {tired_annoyed, tired_weight + 1e-9, PetAction::BLINK},
  }};
  for (const Case& c : cases) {
    Armed armed;
    armed.rng.push({c.r, 0.25});  // gesture, then the pause 6 + 8 * 0.25
    EXPECT_EQ(armed.director.update(2.0, c.state, true, false), c.expected) << c.r;
    EXPECT_DOUBLE_EQ(*armed.director.next_gesture_at(), 2.0 + 8.0);
    // Exactly two numbers were drawn, no more and no fewer.
    EXPECT_TRUE(armed.rng.drained());
  }
}

TEST(MicroMotion, ReducedMotionOnlyBlinksWithLongerPauses) {
  // The balanced pause of 6 to 14 s times 1.7. The first draw, 0.0, would normally mean a glance;
  // it is still used up, or the second case would get 10.2 and not 23.8.
  for (const auto& [r_pause, pause] : std::array<std::pair<double, double>, 2>{{{0.0, 10.2}, {1.0, 23.8}}}) {
    Armed armed;
    armed.rng.push({0.0, r_pause});
    EXPECT_EQ(armed.director.update(2.0, PetState{}, true, true), PetAction::BLINK);
    EXPECT_NEAR(*armed.director.next_gesture_at(), 2.0 + pause, 1e-9);
  }
}

TEST(MicroMotion, ADueGestureWaitsForCanStart) {
  Armed armed;
  EXPECT_EQ(armed.director.update(3.0, PetState{}, false, false), std::nullopt);
  EXPECT_EQ(armed.director.update(9.0, PetState{}, false, false), std::nullopt);
  // Waiting does not move the due time, so the gesture comes as soon as it is allowed.
  EXPECT_EQ(*armed.director.next_gesture_at(), 2.0);
  EXPECT_TRUE(armed.director.update(9.02, PetState{}, true, false).has_value());
  // The next pause counts from 9.02, so the time spent waiting is not made up with extra gestures.
  EXPECT_EQ(armed.director.update(9.04, PetState{}, true, false), std::nullopt);
}

TEST(MicroMotion, DeferUsesTheLevelPauseWithAMinimum) {
  struct Case {
    const char16_t* level;
    double minimum;
    double r;
    double expected_delay;
  };
  // The delay is the larger of the level's pause and the minimum: balanced at 0.5 draws 10 s, and
  // the minimum lifts it to 20. An unknown level behaves like balanced.
  const std::array<Case, 6> cases = {{
      {u"lively", 3.0, 0.0, 4.0},
      {u"balanced", 3.0, 0.0, 6.0},
      {u"calm", 3.0, 0.0, 10.0},
      {u"calm", 3.0, 1.0, 19.0},
      {u"balanced", 20.0, 0.5, 20.0},
      {u"SOMETHING", 1.5, 0.0, 6.0},
  }};
  for (const Case& c : cases) {
    ScriptedRng rng;
    MicroMotionDirector director(&rng, QStringView(c.level));
    rng.push({c.r});
    director.defer(50.0, c.minimum);
    EXPECT_DOUBLE_EQ(*director.next_gesture_at(), 50.0 + c.expected_delay)
        << QStringView(c.level).toString().toStdString();
  }
}

TEST(MicroMotion, LevelChangeAppliesToLaterPausesAndDefersWhenTimed) {
  Armed armed;
  armed.director.set_activity_level(u"Lively");
  EXPECT_EQ(armed.director.activity_level(), QStringLiteral("lively"));
  EXPECT_EQ(*armed.director.next_gesture_at(), 2.0);  // untouched without a time

  armed.rng.push({0.0});
  // With a time given, the old due time is replaced at once: 30 plus the shortest calm pause of
  // 10.
  armed.director.set_activity_level(u"calm", 30.0);
  EXPECT_DOUBLE_EQ(*armed.director.next_gesture_at(), 40.0);

  armed.rng.push({0.9, 0.5});  // blink, then a calm pause 10 + 9 * 0.5
  EXPECT_EQ(armed.director.update(40.0, PetState{}, true, false), PetAction::BLINK);
  EXPECT_DOUBLE_EQ(*armed.director.next_gesture_at(), 54.5);
}
