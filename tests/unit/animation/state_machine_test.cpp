/*
 * Checks the rules by which the pet's action state machine moves from one action to the next. A
 * table of specs supplies priority, interruptibility, duration and return state; request() weighs
 * a new action against the current one, and update() completes timed actions into the queued
 * action or the return state. Time is passed in by the caller, so each test picks exact moments.
 * The last tests cover start-up and the exceptions for bad names and actions absent from the
 * table.
 */
#include "animation/state_machine.h"

#include <array>
#include <stdexcept>

#include <gtest/gtest.h>

namespace nuobobo::animation {
namespace {

// Only action and priority are required. The defaults describe an interruptible action that does
// not loop, has no time limit and returns to IDLE.
ActionSpec spec(PetAction action, int priority, bool interruptible = true,
                std::optional<int> duration_ms = std::nullopt, bool loop = false,
                PetAction return_state = PetAction::IDLE) {
  ActionSpec s;
  s.action = action;
  s.asset_id = std::string(to_string(action));
  s.priority = priority;
  s.interruptible = interruptible;
  s.duration_ms = duration_ms;
  s.loop = loop;
  s.return_state = return_state;
  return s;
}

// A small table made for these tests, with one action for each rule. SLEEPING has a duration but
// loops, EATING neither loops nor has a duration, and GLANCE returns to itself. FALLING is left
// out on purpose, because the failure test needs an action without a spec.
ActionSpecs table() {
  ActionSpecs specs;
  for (const ActionSpec& s : {
           spec(PetAction::IDLE, 0, true, std::nullopt, true),
           spec(PetAction::BLINK, 1),
           spec(PetAction::TALKING, 2),
           spec(PetAction::THINKING, 2, false),
           spec(PetAction::HAPPY, 3, true, 1000),
           spec(PetAction::LANDING, 5, false, 400),
           spec(PetAction::DIZZY, 4, true, 1500),
           spec(PetAction::DRAGGING, 9, false, std::nullopt, true),
           spec(PetAction::SLEEPING, 1, true, 5000, true),
           spec(PetAction::EATING, 3, true, std::nullopt),
           spec(PetAction::GLANCE, 1, true, 600, false, PetAction::GLANCE),
       }) {
    specs.emplace(s.action, s);
  }
  return specs;
}

struct PriorityCase {
  PetAction current;  // TALKING: interruptible, 2; THINKING: not interruptible, 2
  PetAction target;
  bool force;
  bool accepted;
};

class PriorityRule : public ::testing::TestWithParam<PriorityCase> {};

TEST_P(PriorityRule, DecidesByPriorityAndInterruptibility) {
  const PriorityCase c = GetParam();
  ActionStateMachine machine(table());
  // Forced, so that the starting action is reached whatever its priority; the request under test
  // follows at 2.0.
  ASSERT_TRUE(machine.request(c.current, 1.0, "setup", true));
  const auto change = machine.request(c.target, 2.0, "probe", c.force);
  EXPECT_EQ(change.has_value(), c.accepted);
  EXPECT_EQ(machine.current(), c.accepted ? c.target : c.current);
  // A refused request must leave the entry time alone, or it would prolong a timed action.
  EXPECT_DOUBLE_EQ(machine.entered_at(), c.accepted ? 2.0 : 1.0);
  if (change) {
    EXPECT_EQ(*change, (StateChange{c.current, c.target, "probe"}));
    EXPECT_EQ(machine.reason(), "probe");
  }
}

// An interruptible action yields to equal or higher priority: TALKING (2) gives way to THINKING
// (2) but not to BLINK (1). One that is not interruptible yields only to higher priority, so
// THINKING keeps out TALKING (2) and lets in HAPPY (3). Force overrides both rules.
INSTANTIATE_TEST_SUITE_P(
    Cases, PriorityRule,
    ::testing::Values(PriorityCase{PetAction::TALKING, PetAction::THINKING, false, true},
                      PriorityCase{PetAction::TALKING, PetAction::BLINK, false, false},
                      PriorityCase{PetAction::TALKING, PetAction::HAPPY, false, true},
                      PriorityCase{PetAction::THINKING, PetAction::TALKING, false, false},
                      PriorityCase{PetAction::THINKING, PetAction::HAPPY, false, true},
                      PriorityCase{PetAction::THINKING, PetAction::BLINK, true, true},
                      PriorityCase{PetAction::DRAGGING, PetAction::IDLE, true, true}));

TEST(ActionStateMachine, RequestingTheCurrentActionChangesNothing) {
  ActionStateMachine machine(table());
  ASSERT_TRUE(machine.request(PetAction::LANDING, 3.0, "hard_landing", true));
  machine.queue_after_current(PetAction::DIZZY);
  // Even a forced request for the current action returns nothing. Its timer, its reason and the
  // queued action stay as they were.
  EXPECT_FALSE(machine.request(PetAction::LANDING, 3.2, "again", true));
  EXPECT_DOUBLE_EQ(machine.entered_at(), 3.0);
  EXPECT_EQ(machine.queued(), PetAction::DIZZY);
  EXPECT_EQ(machine.reason(), "hard_landing");
}

TEST(ActionStateMachine, AcceptedRequestDropsTheQueuedAction) {
  ActionStateMachine machine(table());
  machine.request(PetAction::LANDING, 3.0, "hard_landing", true);
  machine.queue_after_current("DIZZY");
  ASSERT_TRUE(machine.request(PetAction::DRAGGING, 3.1, "drag_start", true));
  EXPECT_FALSE(machine.queued());
  ASSERT_TRUE(machine.request(PetAction::IDLE, 4.0, "movement_stop", true));
  ASSERT_TRUE(machine.request(PetAction::HAPPY, 5.0, "activity_delight"));
  // HAPPY ends at 5.0 + 1.0 = 6.0. Landing in its return state shows that DIZZY did not linger in
  // the queue through the forced changes.
  EXPECT_EQ(machine.update(6.0)->current, PetAction::IDLE);  // not DIZZY
}

TEST(ActionStateMachine, TimedActionCompletesIntoQueuedOrReturnState) {
  for (const bool queue : {false, true}) {
    ActionStateMachine machine(table());
    ASSERT_TRUE(machine.request("HAPPY", 10.0, "activity_delight"));
    if (queue) {
      machine.queue_after_current(PetAction::DIZZY);
    }
    EXPECT_FALSE(machine.update(10.99));
    // The end is inclusive: 0.99 s is too early for the 1000 ms action, and exactly 1.0 s
    // completes it. The reason is made from the lower-case action name and "_complete".
    const auto change = machine.update(11.0);
    ASSERT_TRUE(change);
    const PetAction next = queue ? PetAction::DIZZY : PetAction::IDLE;
    EXPECT_EQ(*change, (StateChange{PetAction::HAPPY, next, "happy_complete"}));
    EXPECT_EQ(machine.current(), next);
    EXPECT_DOUBLE_EQ(machine.entered_at(), 11.0);
    EXPECT_FALSE(machine.queued());
  }
}

TEST(ActionStateMachine, CompletionIgnoresPriorityOfTheNextAction) {
  ActionStateMachine machine(table());
  machine.request(PetAction::LANDING, 0.5, "landing", true);
  machine.queue_after_current(PetAction::DIZZY);  // lower priority than LANDING
  // LANDING runs 400 ms from 0.5, so it completes at 0.9. DIZZY (4) could not have interrupted it
  // (5), but completion does not compare priorities.
  EXPECT_EQ(machine.update(0.9)->current, PetAction::DIZZY);
}

TEST(ActionStateMachine, LoopingOrOpenEndedActionsNeverCompleteByTime) {
  for (const PetAction action : {PetAction::SLEEPING, PetAction::EATING, PetAction::IDLE}) {
    ActionStateMachine machine(table());
    // For IDLE this request changes nothing, as the machine already starts there.
    machine.request(action, 1.0, "probe", true);
    EXPECT_FALSE(machine.update(1e6)) << to_string(action);
    EXPECT_EQ(machine.current(), action);
  }
}

TEST(ActionStateMachine, ActionReturningToItselfRestartsItsTimer) {
  ActionStateMachine machine(table());
  machine.request(PetAction::GLANCE, 2.0, "idle_micro_motion");
  const auto change = machine.update(2.6);
  ASSERT_TRUE(change);
  EXPECT_EQ(*change, (StateChange{PetAction::GLANCE, PetAction::GLANCE, "glance_complete"}));
  EXPECT_DOUBLE_EQ(machine.entered_at(), 2.6);
  // The second round is timed from 2.6, not from 2.0, so its 600 ms end at 3.2.
  EXPECT_FALSE(machine.update(3.1));
  EXPECT_TRUE(machine.update(3.2));
}

TEST(ActionStateMachine, StartsInIdleAndMayCompleteItAtOnce) {
  ActionSpecs specs = table();
  // Gives IDLE a duration and another return state, so that the starting action can complete. No
  // request sets its entry time; start-up counts as time 0.
  specs[PetAction::IDLE] = spec(PetAction::IDLE, 0, true, 3000, false, PetAction::BLINK);
  ActionStateMachine machine(specs);
  EXPECT_EQ(machine.current(), PetAction::IDLE);
  EXPECT_EQ(machine.reason(), "startup");
  EXPECT_EQ(machine.spec().duration_ms, 3000);
  EXPECT_FALSE(machine.update(2.9));
  EXPECT_EQ(machine.update(3.0)->current, PetAction::BLINK);
}

TEST(ActionStateMachine, Failures) {
  ActionSpecs no_idle = table();
  no_idle.erase(PetAction::IDLE);
  try {
    ActionStateMachine refused(no_idle);
    FAIL() << "a table without IDLE was accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "IDLE action is required");
  }

  ActionStateMachine machine(table());
  // FALLING is a valid action that this table lacks, hence out_of_range. The two calls after it
  // pass names that match no action, hence invalid_argument; "happy" fails because names are
  // case-sensitive.
  EXPECT_THROW(machine.request(PetAction::FALLING, 1.0, "drag_release", true), std::out_of_range);
  EXPECT_THROW(machine.request("happy", 1.0, "x"), std::invalid_argument);
  EXPECT_THROW(machine.queue_after_current("NAP"), std::invalid_argument);
  // The calls that threw have left both the current action and the queue unchanged.
  EXPECT_EQ(machine.current(), PetAction::IDLE);
  EXPECT_FALSE(machine.queued());

  // Completing into an action the table does not describe surfaces on the next look-up.
  machine.request(PetAction::HAPPY, 0.0, "x");
  machine.queue_after_current(PetAction::FALLING);
  // update() looks up the spec of the action that is ending, not of the one it enters, so this
  // step succeeds and leaves the machine in FALLING.
  ASSERT_TRUE(machine.update(1.0));
  EXPECT_THROW(machine.spec(), std::out_of_range);
  EXPECT_THROW(machine.update(2.0), std::out_of_range);
}

}  // namespace
}  // namespace nuobobo::animation
