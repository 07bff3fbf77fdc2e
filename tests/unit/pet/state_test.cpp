/*
 * Exercises PetState as a plain value: a test starts from a default state, sets the members it
 * cares about, calls an operation and compares the outcome with worked numbers or a second state.
 * Time moves the meters through advance, while finish_activity and the gestures apply single
 * steps; begin_session and visible_condition report on the state, and from_mapping and to_mapping
 * carry it through JSON. Many expected numbers build on the defaults (mood 0.62, boredom 0.28,
 * affinity 0.42, annoyance 0.04), so changing a default breaks tests in several groups.
 */
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "pet/state.h"

using nuobobo::core::Json;
using nuobobo::pet::PetState;

namespace {

// Allows gtest's four units in the last place, since sums such as 0.28 - 0.0008 need not round the
// same way on both sides. Counters, dates and the save time are left out.
void expect_meters_equal(const PetState& actual, const PetState& expected) {
  EXPECT_DOUBLE_EQ(actual.mood, expected.mood);
  EXPECT_DOUBLE_EQ(actual.energy, expected.energy);
  EXPECT_DOUBLE_EQ(actual.boredom, expected.boredom);
  EXPECT_DOUBLE_EQ(actual.affinity, expected.affinity);
  EXPECT_DOUBLE_EQ(actual.annoyance, expected.annoyance);
  EXPECT_DOUBLE_EQ(actual.dizziness, expected.dizziness);
}

}  // namespace

TEST(PetStateAdvance, NonPositiveDurationChangesNothingAndADayIsTheMost) {
  PetState state;
  state.dizziness = 0.5;
  // NaN is listed because it fails every ordered comparison: a plain check for seconds <= 0 would
  // let it through and spoil the meters.
  for (double seconds : {0.0, -10.0, std::numeric_limits<double>::quiet_NaN()}) {
    PetState copy = state;
    copy.advance(seconds, u"walking");
    EXPECT_EQ(copy, state) << seconds;
  }
  PetState one_day = state;
  one_day.advance(86400.0, u"thinking");
  PetState three_days = state;
  // Mood makes the one-day cap visible. At affinity 0.42 it loses 0.08 * 0.01 * 24 = 0.0192 in a
  // day and, without the cap, would lose 0.0576 in three.
  three_days.advance(3 * 86400.0, u"thinking");
  EXPECT_EQ(three_days, one_day);
  // Keeps the equality above from passing merely because advance did nothing.
  EXPECT_NE(one_day, state);
}

TEST(PetStateAdvance, SleepingWorksPerSecond) {
  PetState state;
  state.energy = 0.0;
  state.boredom = 0.5;
  // Boredom falls by 625 * 0.00025 = 0.15625, and filling energy from empty takes at least 0.0016
  // per second. Read as hourly rates, these would hardly move the meters.
  state.advance(625.0, u"sleeping");
  EXPECT_DOUBLE_EQ(state.energy, 1.0);
  EXPECT_NEAR(state.boredom, 0.5 - 0.15625, 1e-12);
}

struct RateCase {
  const char* activity;
  double energy_per_hour;
  double boredom_per_hour;
};

class PetStateRates : public ::testing::TestWithParam<RateCase> {};

TEST_P(PetStateRates, OneHourMovesEnergyAndBoredomByTheActivityRate) {
  const RateCase& c = GetParam();
  PetState state;
  // Starting at 0.5 keeps an hour of change clear of both bounds, so clamping cannot hide a wrong
  // rate.
  state.energy = 0.5;
  state.boredom = 0.5;
  state.annoyance = 0.5;
  state.dizziness = 0.5;
  state.affinity = 0.9;
  state.mood = 0.5;
  state.advance(3600.0, std::string_view(c.activity));
  EXPECT_NEAR(state.energy, 0.5 + c.energy_per_hour, 1e-12);
  EXPECT_NEAR(state.boredom, 0.5 + c.boredom_per_hour, 1e-12);
  EXPECT_NEAR(state.annoyance, 0.5 - 0.035, 1e-12);
  EXPECT_NEAR(state.dizziness, 0.5 - 0.12, 1e-12);
  // Affinity 0.9 lies 0.4 above the neutral 0.5, and mood gains 0.01 per hour for a full unit of
  // that distance. Like the two decays above, this is the same for every activity in the table.
  EXPECT_NEAR(state.mood, 0.5 + 0.4 * 0.01, 1e-12);
}

// The WALKING row shows that case is ignored, and the empty name takes the idle rates. EATING and
// head_pat drain energy as idling does but add less boredom.
INSTANTIATE_TEST_SUITE_P(
    Activities, PetStateRates,
    ::testing::Values(RateCase{"walking", -0.06, 0.02}, RateCase{"WALKING", -0.06, 0.02},
                      RateCase{"sweeping", -0.075, 0.02}, RateCase{"idle", -0.025, 0.1},
                      RateCase{"", -0.025, 0.1}, RateCase{"thinking", -0.025, 0.06},
                      RateCase{"EATING", -0.025, 0.02}, RateCase{"head_pat", -0.025, 0.02}),
    [](const ::testing::TestParamInfo<RateCase>& param_info) {
      // gtest wants parameter names that are unique, not empty and made of letters, digits or
      // underscores, hence the word for the empty activity and the appended index.
      const std::string name = param_info.param.activity;
      return (name.empty() ? std::string("empty") : name) + "_" + std::to_string(param_info.index);
    });

TEST(PetStateAdvance, DefaultActivityIsIdle) {
  PetState by_default;
  by_default.advance(1800.0);
  PetState idle;
  idle.advance(1800.0, std::string("idle"));
  EXPECT_EQ(by_default, idle);
  EXPECT_NEAR(idle.boredom, 0.28 + 0.05, 1e-12);
}

TEST(PetStateAdvance, MoodFollowsAffinityAroundOneHalf) {
  for (const auto& [affinity, direction] : std::array<std::pair<double, int>, 3>{
           {{0.5, 0}, {0.8, 1}, {0.1, -1}}}) {
    PetState state;
    state.affinity = affinity;
    state.advance(7200.0, u"idle");
    // Two hours at 0.01 per hour give the factor 0.02: affinity 0.8 lifts mood by 0.006 and 0.1
    // lowers it by 0.008. At 0.5 the change must be exactly zero.
    const double change = state.mood - 0.62;
    if (direction == 0) {
      EXPECT_EQ(change, 0.0);
    } else {
      EXPECT_NEAR(change, (affinity - 0.5) * 0.02, 1e-12);
    }
  }
}

TEST(PetStateAdvance, MetersStayWithinBounds) {
  PetState state;
  state.energy = 0.01;
  state.boredom = 0.99;
  state.annoyance = 0.01;
  state.affinity = 0.0;
  state.mood = 0.001;
  // A day of sweeping would cost 24 * 0.075 = 1.8 energy and add 0.48 boredom, and affinity 0
  // would take 0.12 from mood. Each meter checked here must stop exactly on its bound.
  state.advance(86400.0, u"sweeping");
  EXPECT_EQ(state.energy, 0.0);
  EXPECT_EQ(state.boredom, 1.0);
  EXPECT_EQ(state.annoyance, 0.0);
  EXPECT_EQ(state.mood, 0.0);
}

TEST(PetStateFinish, AppliesThePayoffRowCaseInsensitively) {
  PetState state;
  state.finish_activity(u"NAP");
  PetState expected;
  expected.energy = 0.79;
  expected.boredom = 0.28 - 0.0008;
  expected.mood = 0.62 + 0.0005;
  expected.annoyance = 0.04 - 0.015;
  expect_meters_equal(state, expected);

  PetState withdrawn;
  withdrawn.finish_activity(std::string_view("withdraw"));
  EXPECT_EQ(withdrawn.annoyance, 0.0);  // 0.04 - 0.04, clamped at the floor
  EXPECT_NEAR(withdrawn.mood, 0.6195, 1e-12);

  // The name sleeping has a rate in advance but no payoff, and naps shows that a longer name
  // starting with nap does not match.
  for (const char* unknown : {"sleeping", "", "naps"}) {
    PetState untouched;
    untouched.finish_activity(std::string_view(unknown));
    EXPECT_EQ(untouched, PetState{}) << unknown;
  }
}

TEST(PetStateGestures, EachGestureAppliesItsDeltasAndCounts) {
  PetState fed;
  fed.feed();
  EXPECT_NEAR(fed.energy, 0.90, 1e-12);
  EXPECT_NEAR(fed.mood, 0.68, 1e-12);
  EXPECT_NEAR(fed.boredom, 0.20, 1e-12);
  EXPECT_NEAR(fed.affinity, 0.438, 1e-12);
  EXPECT_EQ(fed.total_feedings, 1);

  PetState patted;
  patted.pet_head();
  EXPECT_NEAR(patted.mood, 0.655, 1e-12);
  EXPECT_NEAR(patted.affinity, 0.432, 1e-12);
  EXPECT_NEAR(patted.annoyance, 0.015, 1e-12);
  EXPECT_EQ(patted.total_head_pats, 1);

  PetState dragged;
  dragged.drag();
  // The second drag shows that steps add up: annoyance becomes 0.04 + 2 * 0.018 = 0.076.
  dragged.drag();
  EXPECT_NEAR(dragged.dizziness, 0.12, 1e-12);
  EXPECT_NEAR(dragged.annoyance, 0.076, 1e-12);
  EXPECT_EQ(dragged.total_drags, 2);

  PetState full;
  full.energy = 0.95;
  full.feed();
  EXPECT_EQ(full.energy, 1.0);
}

TEST(PetStateGestures, TapIntensityIsClamped) {
  struct Case {
    double intensity;
    double added_annoyance;
  };
  // Added annoyance is 0.012 times the intensity, held between 0.25 and 3: 10 counts as 3 and adds
  // 0.036, while 0 and -2 count as 0.25 and add 0.003.
  constexpr std::array<Case, 5> cases = {{{10.0, 0.036}, {0.0, 0.003}, {1.0, 0.012}, {-2.0, 0.003}, {2.0, 0.024}}};
  for (const Case& c : cases) {
    PetState state;
    state.tap(c.intensity);
    EXPECT_NEAR(state.annoyance - 0.04, c.added_annoyance, 1e-12) << c.intensity;
    // Boredom drops by the same 0.018 at each intensity.
    EXPECT_NEAR(state.boredom, 0.262, 1e-12);
    EXPECT_EQ(state.total_pokes, 1);
  }
  PetState nan_tap;
  nan_tap.tap(std::numeric_limits<double>::quiet_NaN());
  // No particular value is required for NaN, but both comparisons would fail if annoyance itself
  // became NaN.
  EXPECT_GE(nan_tap.annoyance, 0.0);
  EXPECT_LE(nan_tap.annoyance, 1.0);
}

TEST(PetStateGestures, CountersSaturateInsteadOfOverflowing) {
  PetState state;
  state.total_pokes = std::numeric_limits<std::int64_t>::max();
  state.tap();
  EXPECT_EQ(state.total_pokes, std::numeric_limits<std::int64_t>::max());
}

TEST(PetStateSession, FirstStartOfADay) {
  PetState state;
  EXPECT_TRUE(state.begin_session(u"2026-03-01"));
  // The result says whether the day is new, while the counter rises on every start, so a repeated
  // day still counts.
  EXPECT_FALSE(state.begin_session(u"2026-03-01"));
  EXPECT_EQ(state.sessions, 2);
  EXPECT_TRUE(state.begin_session(u"2026-03-02"));
  EXPECT_EQ(state.sessions, 3);
  EXPECT_EQ(state.last_session_date, QStringLiteral("2026-03-02"));
}

TEST(PetStateSession, WithoutADayUsesTodaysIsoDate) {
  PetState state;
  EXPECT_TRUE(state.begin_session());
  EXPECT_EQ(state.last_session_date.size(), 10);
  EXPECT_EQ(state.last_session_date[4], u'-');
  EXPECT_EQ(state.last_session_date[7], u'-');
  // Reusing the stored date keeps this check valid even if midnight passes between the two calls.
  EXPECT_FALSE(state.begin_session(state.last_session_date));
}

TEST(PetStateCondition, FirstMatchingRuleDecides) {
  struct Case {
    double energy, annoyance, boredom, mood, affinity;
    const char* condition;
  };
  // Energy below 0.3 wins over annoyance from 0.34, which wins over boredom from 0.7; the first
  // row is both tired and annoyed and reports tired. Cheerful needs mood 0.78 and affinity 0.58
  // together, affectionate needs affinity 0.76. Rows ending in 999 sit just below a threshold.
  constexpr std::array<Case, 16> cases = {{
      {0.2, 0.5, 0.28, 0.62, 0.42, "tired"},
      {0.3, 0.04, 0.28, 0.62, 0.42, "steady"},
      {0.29999, 0.04, 0.28, 0.62, 0.42, "tired"},
      {0.78, 0.34, 0.9, 0.62, 0.42, "annoyed"},
      {0.78, 0.33999, 0.28, 0.62, 0.42, "steady"},
      {0.78, 0.04, 0.7, 0.9, 0.9, "restless"},
      {0.78, 0.04, 0.69999, 0.62, 0.42, "steady"},
      {0.78, 0.04, 0.28, 0.77999, 0.58, "steady"},
      {0.78, 0.04, 0.28, 0.78, 0.57999, "steady"},
      {0.78, 0.04, 0.28, 0.62, 0.75999, "steady"},
      {0.78, 0.04, 0.28, 0.9, 0.5, "steady"},
      {0.78, 0.04, 0.28, 0.5, 0.8, "affectionate"},
      {0.78, 0.04, 0.28, 0.8, 0.6, "cheerful"},
      {0.78, 0.04, 0.28, 0.78, 0.58, "cheerful"},
      {0.78, 0.04, 0.28, 0.62, 0.76, "affectionate"},
      {0.78, 0.04, 0.28, 0.62, 0.42, "steady"},
  }};
  for (const Case& c : cases) {
    PetState state;
    state.energy = c.energy;
    state.annoyance = c.annoyance;
    state.boredom = c.boredom;
    state.mood = c.mood;
    state.affinity = c.affinity;
    EXPECT_EQ(state.visible_condition(), QString::fromUtf8(c.condition))
        << c.energy << " " << c.annoyance << " " << c.boredom << " " << c.mood << " " << c.affinity;
  }
}

TEST(PetStateMapping, NonObjectsGiveDefaults) {
  for (const Json& value : {Json::array({1, 2}), Json(3), Json("x"), Json(nullptr), Json::object()}) {
    EXPECT_EQ(PetState::from_mapping(value), PetState{}) << value.dump();
  }
}

TEST(PetStateMapping, NumbersAreTakenClampedOrTruncatedOtherTypesKeepDefaults) {
  const Json mapping = Json::parse(R"({
    "mood": 2, "energy": -1.5, "boredom": true, "affinity": "0.9", "annoyance": null,
    "dizziness": 0.25,
    "sessions": -4, "total_pokes": 3.9, "total_drags": -2.7, "total_feedings": 7,
    "total_head_pats": 1e300,
    "last_session_date": 20260301, "last_saved_at": 12, "unknown": 1
  })");
  const PetState state = PetState::from_mapping(mapping);
  EXPECT_EQ(state.mood, 1.0);
  EXPECT_EQ(state.energy, 0.0);
  EXPECT_EQ(state.boredom, 0.28);
  EXPECT_EQ(state.affinity, 0.42);
  EXPECT_EQ(state.annoyance, 0.04);
  EXPECT_EQ(state.dizziness, 0.25);
  EXPECT_EQ(state.sessions, 0);
  EXPECT_EQ(state.total_pokes, 3);
  EXPECT_EQ(state.total_drags, 0);
  EXPECT_EQ(state.total_feedings, 7);
  // A count too large for 64 bits becomes 0 rather than the largest value.
  EXPECT_EQ(state.total_head_pats, 0);
  EXPECT_TRUE(state.last_session_date.isEmpty());
  EXPECT_EQ(state.last_saved_at, 12.0);
}

TEST(PetStateMapping, OneOddMemberAtATime) {
  struct Case {
    const char* mapping;
    double mood;
    std::int64_t sessions;
  };
  constexpr std::array<Case, 7> cases = {{
      {R"({"mood": 2})", 1.0, 0},
      {R"({"mood": true})", 0.62, 0},
      {R"({"mood": "0.9"})", 0.62, 0},
      {R"({"mood": [0.9]})", 0.62, 0},
      {R"({"sessions": -4})", 0.62, 0},
      {R"({"sessions": 3.9})", 0.62, 3},
      {R"({"sessions": false})", 0.62, 0},
  }};
  for (const Case& c : cases) {
    const PetState state = PetState::from_mapping(Json::parse(c.mapping));
    EXPECT_EQ(state.mood, c.mood) << c.mapping;
    EXPECT_EQ(state.sessions, c.sessions) << c.mapping;
    EXPECT_EQ(state.energy, PetState{}.energy) << c.mapping;
  }
}

TEST(PetStateMapping, NonFiniteAndHugeNumbersNeverEscapeTheRanges) {
  // Built in memory because JSON text has no notation for NaN or infinity.
  Json mapping = Json::object();
  mapping["mood"] = std::numeric_limits<double>::quiet_NaN();
  mapping["energy"] = std::numeric_limits<double>::infinity();
  mapping["sessions"] = std::numeric_limits<double>::infinity();
  mapping["total_pokes"] = std::numeric_limits<std::uint64_t>::max();
  mapping["total_drags"] = std::numeric_limits<double>::quiet_NaN();
  mapping["total_feedings"] = 9223372036854775807LL;
  const PetState state = PetState::from_mapping(mapping);
  EXPECT_EQ(state.mood, 0.62);
  // Infinity still has a direction and clamps to the upper bound, whereas NaN has none and leaves
  // the default. Counters turn both into 0.
  EXPECT_EQ(state.energy, 1.0);
  EXPECT_EQ(state.sessions, 0);
  EXPECT_EQ(state.total_pokes, 0);
  EXPECT_EQ(state.total_drags, 0);
  EXPECT_EQ(state.total_feedings, 9223372036854775807LL);
}

TEST(PetStateMapping, RoundTripsThroughTheFileForm) {
  PetState state;
  state.mood = 0.1 + 0.2;  // not a short decimal
  state.energy = 1.0 / 3.0;
  state.total_pokes = 42;
  state.sessions = 5;
  state.last_session_date = QStringLiteral("2026-12-20");
  state.last_saved_at = 1766265600.123456;
  const Json mapping = state.to_mapping();
  const auto reparsed = nuobobo::core::parse_json(nuobobo::core::dump_json(mapping));
  ASSERT_TRUE(reparsed);
  EXPECT_EQ(PetState::from_mapping(*reparsed), state);
  // A whole-valued meter must still be written as a float and a counter as an integer, so the
  // number types survive the text form.
  EXPECT_TRUE((*reparsed)["dizziness"].is_number_float());
  EXPECT_TRUE((*reparsed)["sessions"].is_number_integer());
}
