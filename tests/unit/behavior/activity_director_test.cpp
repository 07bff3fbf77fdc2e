/*
 * Drives the activity director by hand: a test passes in the clock, the pet's meters and three
 * flags (may start, is walking, may move) and checks the command that comes back. Scores lead
 * through a weighted draw to a plan, whose cues are handed out one at a time until COMPLETE.
 * Completion records the activity in the recent list, starts its cooldown and draws the next
 * pause; an interrupt does not record anything. Random numbers come from a ScriptedRng that yields
 * pushed values first and then its fixed fallback, so the tests depend on the order of draws.
 */
#include <array>
#include <ostream>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "behavior/activity_director.h"
#include "support/scripted_rng.h"

using nuobobo::animation::PetAction;
using nuobobo::behavior::ActivityCommand;
using nuobobo::behavior::ActivityCueType;
using nuobobo::behavior::ActivityDirector;
using nuobobo::behavior::ActivityKind;
using nuobobo::behavior::ActivityScores;
using nuobobo::core::Json;
using nuobobo::pet::PetState;
using nuobobo::testing::ScriptedRng;

namespace nuobobo::behavior {
// Readable failure messages.
void PrintTo(ActivityKind kind, std::ostream* os) { *os << to_string(kind); }
}  // namespace nuobobo::behavior

namespace {

// Scores are an array indexed by the enum's value, so reordering the enum also reorders the
// expected lists below.
constexpr std::size_t at(ActivityKind kind) { return static_cast<std::size_t>(kind); }

// Sets the five meters that the score tests vary; anything else in PetState keeps its default.
PetState meters(double energy, double boredom, double mood, double affinity, double annoyance) {
  PetState state;
  state.energy = energy;
  state.boredom = boredom;
  state.mood = mood;
  state.affinity = affinity;
  state.annoyance = annoyance;
  return state;
}

// Runs the plan of `kind` to its completion, the clock stepping 0.25 s per
// frame and no walk ever starting. Returns the time of the completion.
double run_to_completion(ActivityDirector& director, ActivityKind kind, double now) {
  EXPECT_TRUE(director.start(kind, now));
  const PetState state;
  // 10000 frames of 0.25 s allow 2500 s for a plan, so one that hangs ends in a failure instead of
  // an endless loop. The time returned is that of the frame that completed, before the next step
  // is added.
  for (int frame = 0; frame < 10000; ++frame, now += 0.25) {
    const auto command = director.update(now, state, true, false, true);
    if (command && command->cue_type == ActivityCueType::COMPLETE) {
      EXPECT_EQ(command->activity, kind);
      return now;
    }
  }
  ADD_FAILURE() << "plan never completed";
  return now;
}

class ActivityDirectorTest : public ::testing::Test {
 protected:
  // Declared before the director, which keeps a pointer to it: members are built in this order and
  // destroyed in reverse. Draws that a test does not push come out as 0.5, the middle of a range.
  ScriptedRng rng_{0.5};
  ActivityDirector director_{&rng_};
  PetState state_;
};

}  // namespace

// One row of the score table. The name becomes part of the test's name, for which GoogleTest
// accepts letters, digits and underscores, and it has to be unique.
struct ScoreCase {
  const char* name;
  PetState state;
  const char* category;
  double idle_seconds;
  bool is_private;
  bool late_night;
  bool allow_movement;
  ActivityScores expected;  // observe, stroll, tidy, delight, nap, murmur, withdraw
};

class ActivityScoresTest : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(ActivityScoresTest, ScoresFollowLifeStateAndContext) {
  const ScoreCase& c = GetParam();
  ScriptedRng rng;
  ActivityDirector director(&rng);
  director.observe_context(QString::fromUtf8(c.category), c.idle_seconds, c.is_private, c.late_night);
  const ActivityScores scores = director.scores_for(c.state, 100.0, c.allow_movement);
  for (ActivityKind kind : nuobobo::behavior::ALL_ACTIVITY_KINDS) {
    EXPECT_NEAR(scores[at(kind)], c.expected[at(kind)], 1e-9) << nuobobo::behavior::to_string(kind);
  }
  // Scoring must not use up random numbers, or asking for scores would shift the draws of later
  // choices.
  EXPECT_EQ(rng.draws(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActivityScoresTest,
    ::testing::Values(
        ScoreCase{"defaults", PetState{}, "unknown", 0.0, false, false, true,
                  {1.372, 1.5356, 0.9168, 0.9408, 0.0, 0.6816, 0.0}},
        ScoreCase{"coding", PetState{}, "coding", 0.0, false, false, true,
                  {1.61896, 1.259192, 0.9168, 0.677376, 0.0, 0.286272, 0.0}},
        ScoreCase{"tired_annoyed_late", meters(0.3, 0.5, 0.5, 0.5, 0.3), "unknown", 0.0, false, true, true,
                  {1.625, 0.2694, 0.186, 0.3913, 6.15, 0.588, 0.96}},
        // An idle user makes a nap eligible even with plenty of energy.
        ScoreCase{"idle_private_still", PetState{}, "unknown", 300.0, true, false, false,
                  {1.53664, 0.0, 0.0, 0.9408, 0.8, 0.0, 0.0}},
        ScoreCase{"exhausted_furious_video", meters(0.2, 0.9, 0.1, 0.9, 0.95), "video", 0.0, false, false, true,
                  {2.4603, 0.319062, 0.2676, 0.11448, 6.93, 0.11844, 6.16}}),
    [](const ::testing::TestParamInfo<ScoreCase>& param_info) { return std::string(param_info.param.name); });

TEST_F(ActivityDirectorTest, RecentMemoryDampsByDistanceAndForgetsAfterSix) {
  // Positive scores matter here, since a score of 0 would match any factor and hide a wrong one.
  const PetState state = meters(0.5, 0.4, 0.6, 0.5, 0.3);  // every activity has a positive score
  const ActivityScores fresh = director_.scores_for(state, 0.0, true);
  double now = 0.0;
  for (ActivityKind kind : {ActivityKind::OBSERVE, ActivityKind::STROLL, ActivityKind::TIDY, ActivityKind::DELIGHT,
                            ActivityKind::MURMUR, ActivityKind::WITHDRAW}) {
    now = run_to_completion(director_, kind, now) + 1.0;
  }
  // Waiting out the cooldowns leaves the recent list as the one difference from the fresh scores.
  // The list does not fade with time, just with further completions.
  const double later = now + 10000.0;  // every cooldown is over
  const ActivityScores damped = director_.scores_for(state, later, true);
  // The newest entry is blocked outright. From the second newest the factor rises by 0.16 per
  // place, from 0.34 up to 0.82, and stays at 0.82 for the sixth. Nap has not run, so its score is
  // untouched.
  const std::array<std::pair<ActivityKind, double>, 7> factors = {{
      {ActivityKind::WITHDRAW, 0.0},  // the newest entry
      {ActivityKind::MURMUR, 0.34},
      {ActivityKind::DELIGHT, 0.50},
      {ActivityKind::TIDY, 0.66},
      {ActivityKind::STROLL, 0.82},
      {ActivityKind::OBSERVE, 0.82},
      {ActivityKind::NAP, 1.0},
  }};
  for (const auto& [kind, factor] : factors) {
    EXPECT_NEAR(damped[at(kind)], fresh[at(kind)] * factor, 1e-12) << nuobobo::behavior::to_string(kind);
  }

  run_to_completion(director_, ActivityKind::NAP, later);
  // The list runs from oldest to newest and holds six entries: the nap, as the seventh completion,
  // pushes out observe.
  const std::vector<ActivityKind> expected = {ActivityKind::STROLL, ActivityKind::TIDY,     ActivityKind::DELIGHT,
                                              ActivityKind::MURMUR, ActivityKind::WITHDRAW, ActivityKind::NAP};
  EXPECT_EQ(director_.recent(), expected);
}

TEST_F(ActivityDirectorTest, CooldownZeroesAScoreUntilItEnds) {
  const double done = run_to_completion(director_, ActivityKind::OBSERVE, 0.0);
  run_to_completion(director_, ActivityKind::DELIGHT, done);  // so observe is not the newest entry
  // The 48 s count from the completion of observe, not from its start, and the end is exclusive:
  // at 48.0 the score is back. It is then 1.372 * 0.34, because observe is now the second newest
  // entry.
  EXPECT_EQ(director_.scores_for(state_, done + 47.9, true)[at(ActivityKind::OBSERVE)], 0.0);
  EXPECT_NEAR(director_.scores_for(state_, done + 48.0, true)[at(ActivityKind::OBSERVE)], 1.372 * 0.34, 1e-12);
}

TEST_F(ActivityDirectorTest, WeightedChoiceWalksTheEnumerationOrder) {
  // Default scores: observe 1.372, stroll 1.5356, tidy 0.9168, delight 0.9408,
  // nap 0, murmur 0.6816, withdraw 0; total 5.4468.
  struct Case {
    double r;
    bool is_private;
    ActivityKind expected;
  };
  constexpr double total = 5.4468;
  // The draw is scaled by the total and compared with running sums in enum order: observe ends at
  // 1.372, stroll at 2.9076, tidy at 3.8244, delight at 4.7652 and murmur at 5.4468. The fourth
  // case aims at 4.7653, just past delight, and so lands in murmur.
  const std::array<Case, 6> cases = {{
      {0.0, false, ActivityKind::OBSERVE},
      {1.3719 / total, false, ActivityKind::OBSERVE},
      {1.3721 / total, false, ActivityKind::STROLL},
      {(total - 0.6816 + 0.0001) / total, false, ActivityKind::MURMUR},
      {0.999999, false, ActivityKind::MURMUR},
      {0.999999, true, ActivityKind::DELIGHT},  // murmur is never chosen in private
  }};
  for (const Case& c : cases) {
    ScriptedRng rng;
    ActivityDirector director(&rng);
    director.observe_context(u"unknown", 0.0, c.is_private, false);
    rng.push({c.r});
    EXPECT_EQ(director.choose_activity(state_, 0.0, true), c.expected) << c.r;
    EXPECT_TRUE(rng.drained());
  }
}

TEST_F(ActivityDirectorTest, ChoiceSkipsZeroScoresEvenWhenTheTargetIsZero) {
  // Makes observe the newest entry, so it scores 0 at the head of the enum. A target of 0 is
  // already reached by its running sum of 0, and a choice without a check for positive scores
  // would pick it.
  run_to_completion(director_, ActivityKind::OBSERVE, 0.0);
  rng_.push({0.0});
  EXPECT_EQ(director_.choose_activity(state_, 1000.0, true), ActivityKind::STROLL);
}

TEST_F(ActivityDirectorTest, FirstUpdateOnlySchedulesThenTheFirstCueComesInTheDecidingFrame) {
  rng_.push({0.25});  // initial delay 12 + 16 * 0.25 = 16 s
  EXPECT_EQ(director_.update(10.0, state_, true, false, true), std::nullopt);
  EXPECT_EQ(director_.next_decision_at(), 26.0);
  EXPECT_EQ(director_.update(25.99, state_, true, false, true), std::nullopt);
  // A decision that comes due while starting is not allowed stays due. The later update at 30.0
  // therefore decides at once, without a new delay.
  EXPECT_EQ(director_.update(26.0, state_, false, false, true), std::nullopt);  // cannot start
  EXPECT_FALSE(director_.active());

  rng_.push({0.0, 0.5});  // choice: observe; its THINKING lasts 2.5 + 1.1 * 0.5
  const auto command = director_.update(30.0, state_, true, false, true);
  const ActivityCommand expected{.activity = ActivityKind::OBSERVE,
                                 .cue_type = ActivityCueType::ACTION,
                                 .action = PetAction::THINKING,
                                 .duration_seconds = 3.05};
  ASSERT_TRUE(command);
  // Compared field by field because the duration is a computed floating-point value that needs a
  // tolerance.
  EXPECT_EQ(command->activity, expected.activity);
  EXPECT_EQ(command->action, expected.action);
  EXPECT_NEAR(command->duration_seconds, expected.duration_seconds, 1e-12);
  EXPECT_TRUE(director_.active());
  EXPECT_EQ(director_.current_activity(), ActivityKind::OBSERVE);
  EXPECT_TRUE(rng_.drained());
}

TEST_F(ActivityDirectorTest, StrollPlaysItsCuesInOrderThenCompletes) {
  ASSERT_TRUE(director_.start(ActivityKind::STROLL, 0.0));
  // A running plan is not replaced: start reports false and the stroll carries on, as the cues
  // below show.
  EXPECT_FALSE(director_.start(ActivityKind::NAP, 0.0));
  // Draws: thinking 0.9..1.4, walk duration 4..12 then distance 0.9..2.2,
  // thinking 1.5..2.3, then the pause after completion 42..105.
  rng_.push({0.0, 0.5, 1.0 - 1e-12, 0.5, 0.0});

  // A started plan hands out its first cue on the next update, not from start itself. The first
  // draw of 0.0 gives the shortest thinking time, 0.9 s.
  auto command = director_.update(0.0, state_, false, false, true);  // can-start does not matter now
  ASSERT_TRUE(command);
  EXPECT_EQ(command->cue_type, ActivityCueType::ACTION);
  EXPECT_EQ(command->action, PetAction::THINKING);
  EXPECT_DOUBLE_EQ(command->duration_seconds, 0.9);
  EXPECT_EQ(director_.update(0.89, state_, true, false, true), std::nullopt);

  command = director_.update(0.9, state_, true, false, true);
  ASSERT_TRUE(command);
  EXPECT_EQ(command->cue_type, ActivityCueType::WALK);
  EXPECT_EQ(command->action, std::nullopt);
  // 4 + 8 * 0.5 is 8 s. The distance is 0.9 + 1.3 times a draw just under 1, hence about 2.2,
  // checked with a tolerance.
  EXPECT_DOUBLE_EQ(command->duration_seconds, 8.0);
  EXPECT_NEAR(command->distance_body_widths, 2.2, 1e-9);
  EXPECT_FALSE(command->away_from_cursor);
  ASSERT_TRUE(director_.current_cue());
  EXPECT_EQ(director_.current_cue()->kind, ActivityCueType::WALK);

  // This update lets the director see the walk under way. After that the first update with walking
  // false ends the cue, here at 3.0, well before its deadline of 8.9.
  EXPECT_EQ(director_.update(1.0, state_, true, true, true), std::nullopt);  // walking
  command = director_.update(3.0, state_, true, false, true);               // the walk stopped
  ASSERT_TRUE(command);
  EXPECT_EQ(command->action, PetAction::THINKING);
  // 1.5 + 0.8 * 0.5 is 1.9 s, counted from 3.0 when the walk ended, so the plan completes at 4.9.
  EXPECT_DOUBLE_EQ(command->duration_seconds, 1.9);

  command = director_.update(4.9, state_, true, false, true);
  ASSERT_TRUE(command);
  // A COMPLETE command names the activity and leaves the other fields at their defaults.
  EXPECT_EQ(*command, (ActivityCommand{.activity = ActivityKind::STROLL, .cue_type = ActivityCueType::COMPLETE}));
  EXPECT_FALSE(director_.active());
  EXPECT_EQ(director_.current_cue(), std::nullopt);
  EXPECT_EQ(director_.recent(), std::vector<ActivityKind>{ActivityKind::STROLL});
  // The last draw of 0.0 gives the shortest pause, 42 s, counted from the completion.
  EXPECT_EQ(director_.next_decision_at(), 4.9 + 42.0);
  EXPECT_EQ(director_.scores_for(state_, 4.9 + 77.9, true)[at(ActivityKind::STROLL)], 0.0);
  EXPECT_TRUE(rng_.drained());
}

TEST_F(ActivityDirectorTest, WalkCueEndsAtDeadlineWhenTheWalkStopsOrWhenSkipped) {
  // Brings a director to the WALK cue of a withdrawal. ANGRY lasts 1.65 s with draws of 0.5, so an
  // update 2 s after the start is late enough to move on to the walk.
  const auto start_walk = [](ActivityDirector& director, double now) {
    director.start(ActivityKind::WITHDRAW, now);
    const PetState state;
    director.update(now, state, true, false, true);  // ANGRY
    const auto walk = director.update(now + 2.0, state, true, false, true);
    EXPECT_TRUE(walk && walk->cue_type == ActivityCueType::WALK && walk->away_from_cursor);
    return walk ? walk->duration_seconds : 0.0;
  };
  const auto next_cue = [this](ActivityDirector& director, double now, bool walking) {
    return director.update(now, state_, true, walking, true);
  };
  {  // the walk never starts: the cue waits for its whole duration
    ScriptedRng rng(0.5);
    ActivityDirector director(&rng);
    const double duration = start_walk(director, 0.0);
    EXPECT_DOUBLE_EQ(duration, 8.0);
    // The cue is timed from the update that handed it out, at 2.0, and not from the end of ANGRY
    // at 1.65. Its deadline is therefore 10.0.
    EXPECT_EQ(next_cue(director, 2.0 + 7.99, false), std::nullopt);
    const auto after = next_cue(director, 2.0 + 8.0, false);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->action, PetAction::THINKING);
  }
  {  // a seen walk that stops ends the cue early
    ScriptedRng rng(0.5);
    ActivityDirector director(&rng);
    start_walk(director, 0.0);
    // Walking has to be seen once before its absence can end the cue; otherwise the first block,
    // where no walk starts, would move on at once.
    EXPECT_EQ(next_cue(director, 2.5, true), std::nullopt);
    EXPECT_EQ(next_cue(director, 3.0, true), std::nullopt);
    const auto after = next_cue(director, 3.02, false);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->action, PetAction::THINKING);
  }
  {  // a refused walk is skipped on the next update
    ScriptedRng rng(0.5);
    ActivityDirector director(&rng);
    director.skip_walk(0.0);  // no plan: nothing happens
    start_walk(director, 0.0);
    // Used when the walk can't be carried out, so that the plan goes on to THINKING without
    // waiting for the 8 s to pass.
    director.skip_walk(2.0);
    const auto after = next_cue(director, 2.02, false);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->action, PetAction::THINKING);
  }
  {  // skip_walk outside a WALK cue changes nothing
    ScriptedRng rng(0.5);
    ActivityDirector director(&rng);
    director.start(ActivityKind::WITHDRAW, 0.0);
    director.update(0.0, state_, true, false, true);  // ANGRY for 1.65 s
    director.skip_walk(0.5);
    // ANGRY still runs until 1.65. Had the skip ended it, this update would return the WALK cue.
    EXPECT_EQ(next_cue(director, 1.0, false), std::nullopt);
  }
}

TEST_F(ActivityDirectorTest, MurmurSpeaksInnerBelowTheThreshold) {
  struct Case {
    double r;
    bool inner;
  };
  // The comparison is strict: 0.7199 gives the inner voice and 0.72 itself does not.
  for (const Case& c : std::array<Case, 3>{{{0.0, true}, {0.7199, true}, {0.72, false}}}) {
    ScriptedRng rng;
    ActivityDirector director(&rng);
    director.start(ActivityKind::MURMUR, 0.0);
    // The order of the pushes matters: swapped, the voice draw would set the duration and 4.6 s
    // would not come out.
    rng.push({0.5, c.r});  // duration first, then the voice
    const auto command = director.update(0.0, state_, true, false, true);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->cue_type, ActivityCueType::SPEAK);
    EXPECT_DOUBLE_EQ(command->duration_seconds, 4.6);
    EXPECT_EQ(command->inner, c.inner) << c.r;
    EXPECT_TRUE(rng.drained());
  }
}

TEST_F(ActivityDirectorTest, InterruptLeavesNoTraceAndSetsTheNextDecision) {
  director_.start(ActivityKind::NAP, 0.0);
  director_.update(0.0, state_, true, false, true);
  rng_.push({0.25});
  EXPECT_EQ(director_.interrupt(5.0), ActivityKind::NAP);
  EXPECT_FALSE(director_.active());
  EXPECT_TRUE(director_.recent().empty());
  // The pause after an interrupt has a range of its own. A draw of 0.25 gives 12 s here, while it
  // gives 16 s for the initial delay and 42 + 63 * 0.25 = 57.75 s after a completion.
  EXPECT_EQ(director_.next_decision_at(), 5.0 + 12.0);
  // Energy of 0.4 makes a nap eligible, so a positive score shows that the interrupted nap left
  // neither a cooldown nor an entry in the recent list.
  EXPECT_GT(director_.scores_for(meters(0.4, 0.28, 0.62, 0.42, 0.04), 5.0, true)[at(ActivityKind::NAP)], 0.0);

  struct Case {
    std::optional<double> delay;
    double expected;
  };
  // An explicit delay replaces the draw, and a negative one counts as 0, so -3.0 at time 50 gives
  // 50. The next decision is set even though there is nothing to interrupt.
  for (const Case& c : std::array<Case, 3>{{{-3.0, 50.0}, {1.5, 51.5}, {5.0, 55.0}}}) {
    EXPECT_EQ(director_.interrupt(50.0, c.delay), std::nullopt);  // nothing running
    EXPECT_EQ(director_.next_decision_at(), c.expected);
  }
}

TEST(ActivityLevel, NormalisationLowerCasesWithoutTrimming) {
  struct Case {
    const char16_t* value;
    const char* expected;
  };
  // Unknown and empty values fall back to balanced. The leading blank in the fourth case is kept
  // and makes it unknown.
  const std::array<Case, 6> cases = {{{u"", "balanced"},
                                      {u"LIVELY", "lively"},
                                      {u"Calm", "calm"},
                                      {u" calm", "balanced"},
                                      {u"fast", "balanced"},
                                      {u"balanced", "balanced"}}};
  for (const Case& c : cases) {
    EXPECT_EQ(nuobobo::behavior::normalized_activity_level(QStringView(c.value)), QString::fromUtf8(c.expected));
  }
  EXPECT_EQ(nuobobo::behavior::normalized_activity_level(Json("Lively")), QStringLiteral("lively"));
  // JSON that is not a string falls back too, including an array whose element would be a valid
  // level.
  for (const Json& odd : {Json(nullptr), Json(3), Json(true), Json::array({"calm"})}) {
    EXPECT_EQ(nuobobo::behavior::normalized_activity_level(odd), QStringLiteral("balanced")) << odd.dump();
  }
}

TEST(ActivityLevel, NextDecisionPauseScalesWithLevelQuietCategoryAndIdleUser) {
  struct Case {
    const char16_t* level;
    const char16_t* category;
    double idle_seconds;
    double factor;
  };
  // The factors multiply: in the last case 42 * 0.68 * 1.55 * 1.35 is 59.7618 s. The idle factor
  // begins at exactly 300 s, so 299.9 leaves the lively case at 0.68.
  const std::array<Case, 6> cases = {{
      {u"balanced", u"unknown", 0.0, 1.0},
      {u"calm", u"unknown", 0.0, 1.65},
      {u"lively", u"unknown", 299.9, 0.68},
      {u"balanced", u"game", 0.0, 1.55},
      {u"balanced", u"browser", 300.0, 1.35},
      {u"lively", u"document", 600.0, 0.68 * 1.55 * 1.35},
  }};
  for (const Case& c : cases) {
    ScriptedRng rng(0.0);  // the pause draw gives 42 s
    ActivityDirector director(&rng);
    director.observe_context(QStringView(c.category), c.idle_seconds, false, false);
    // The context is set first because passing a time makes the director draw the next decision at
    // once, from the context it knows by then.
    director.set_activity_level(QStringView(c.level), 100.0);
    ASSERT_TRUE(director.next_decision_at());
    EXPECT_NEAR(*director.next_decision_at(), 100.0 + 42.0 * c.factor, 1e-9) << QStringView(c.level).toString().toStdString();
  }
}

TEST_F(ActivityDirectorTest, LevelChangeDuringAnActivityLeavesItAlone) {
  director_.set_activity_level(u"lively");  // no time: nothing rescheduled
  EXPECT_EQ(director_.next_decision_at(), std::nullopt);
  EXPECT_EQ(director_.activity_level(), QStringLiteral("lively"));

  director_.start(ActivityKind::OBSERVE, 0.0);
  rng_.push({0.0});
  director_.update(0.0, state_, true, false, true);  // THINKING for 2.5 s
  // The count is kept because a reschedule would show up as an extra draw, even if its result were
  // thrown away.
  const int draws = rng_.draws();
  director_.set_activity_level(u"calm", 1.0);
  EXPECT_EQ(rng_.draws(), draws);
  EXPECT_EQ(director_.next_decision_at(), std::nullopt);
  EXPECT_TRUE(director_.active());
  EXPECT_EQ(director_.update(2.4, state_, true, false, true), std::nullopt);
  const auto done = director_.update(2.5, state_, true, false, true);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->cue_type, ActivityCueType::COMPLETE);
  // The new level takes effect when the plan completes: the pause is (42 + 31.5) * 1.65 = 121.275
  // s, counted from 2.5.
  EXPECT_NEAR(*director_.next_decision_at(), 2.5 + (42.0 + 63.0 * 0.5) * 1.65, 1e-9);
}

TEST(ActivityDirectorChoice, NothingEligibleSchedulesTheNextDecisionLikeACompletion) {
  ScriptedRng rng(0.0);
  ActivityDirector director_(&rng);
  const PetState state_;
  double now = 0.0;
  // Shortest draws everywhere; observe last so its 48 s cooldown still runs.
  for (ActivityKind kind : {ActivityKind::NAP, ActivityKind::TIDY, ActivityKind::WITHDRAW, ActivityKind::MURMUR,
                            ActivityKind::STROLL, ActivityKind::DELIGHT, ActivityKind::OBSERVE}) {
    now = run_to_completion(director_, kind, now);
  }
  // Confirms that there is nothing to choose from. Observe is blocked twice over, by its cooldown
  // and as the newest entry.
  for (double score : director_.scores_for(state_, now, true)) {
    EXPECT_EQ(score, 0.0);
  }
  // A delay of 0 makes the decision due in this same frame, without waiting for the pause drawn at
  // the last completion.
  director_.interrupt(now, 0.0);  // decide right away
  EXPECT_EQ(director_.update(now, state_, true, false, true), std::nullopt);
  EXPECT_FALSE(director_.active());
  // A fruitless decision still moves the next one on by a full pause; left due, it would be tried
  // again on every frame.
  EXPECT_EQ(director_.next_decision_at(), now + 42.0);
}

TEST(ActivityPlans, TableMatchesTheKindsAndWalksLastFourToTwelveSeconds) {
  for (ActivityKind kind : nuobobo::behavior::ALL_ACTIVITY_KINDS) {
    const auto& plan = nuobobo::behavior::plan_for(kind);
    // Guards the lookup: a plan stored under the wrong kind would play another activity's cues.
    EXPECT_EQ(plan.kind, kind);
    EXPECT_FALSE(plan.cues.empty());
    for (const auto& cue : plan.cues) {
      // The director itself sends COMPLETE once the last cue has ended, so it has no place inside
      // a plan.
      EXPECT_NE(cue.kind, ActivityCueType::COMPLETE);
      // The two go together in both directions: an ACTION cue must name an action, and other cues
      // must not.
      EXPECT_EQ(cue.kind == ActivityCueType::ACTION, cue.action.has_value());
      if (cue.kind == ActivityCueType::WALK) {
        EXPECT_EQ(cue.duration_range, (nuobobo::behavior::ValueRange{4.0, 12.0}));
      }
    }
    // Names must survive the round trip through text. Matching is case-sensitive, so the
    // capitalised form below is not recognised.
    EXPECT_EQ(nuobobo::behavior::activity_kind_from(nuobobo::behavior::to_string(kind)), kind);
  }
  EXPECT_EQ(nuobobo::behavior::activity_kind_from("Nap"), std::nullopt);
}
