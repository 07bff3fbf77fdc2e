/*
 * Tests pose_for, which maps a motion kind and a time to an EffectPose. Parameterised cases pin
 * exact poses at chosen moments, and the PoseFor tests check rules across many kinds: unknown
 * names, negative times, decorations, settling and direction of movement. KINDS drives the loops
 * that cover the known kinds, so a new kind has to be added there to be covered by them.
 */
#include "animation/effects.h"

#include <gtest/gtest.h>

#include <array>
#include <numbers>
#include <string_view>

namespace nuobobo::animation {
namespace {

// The size is written out, so adding a name without raising 23 does not compile.
constexpr std::array<std::string_view, 23> KINDS = {
    "breath",     "micro_idle", "think",       "walk_placeholder", "walk_frames",
    "walk_start", "walk_stop",  "bounce",      "head_pat",         "talk",
    "angry",      "recoil",     "poke_frames", "tail_react",       "eat",
    "sweep",      "sleep",      "sleep_enter", "sleep_wake",       "float",
    "fall",       "landing",    "dizzy",
};

// Numbers are compared within the tolerance, the decoration exactly. A failure is reported at a
// line in this helper, so callers in a loop set SCOPED_TRACE to show which kind was being tested.
void expect_pose_near(const EffectPose& actual, const EffectPose& expected,
                      double tolerance = 1e-9) {
  EXPECT_NEAR(actual.offset_x, expected.offset_x, tolerance);
  EXPECT_NEAR(actual.offset_y, expected.offset_y, tolerance);
  EXPECT_NEAR(actual.scale_x, expected.scale_x, tolerance);
  EXPECT_NEAR(actual.scale_y, expected.scale_y, tolerance);
  EXPECT_NEAR(actual.rotation_degrees, expected.rotation_degrees, tolerance);
  EXPECT_NEAR(actual.shadow_scale, expected.shadow_scale, tolerance);
  EXPECT_NEAR(actual.shadow_opacity, expected.shadow_opacity, tolerance);
  EXPECT_EQ(actual.decoration, expected.decoration);
}

// Starts from the neutral pose and lets the callback change it, so a case states only the fields
// that differ from rest.
template <typename Set>
EffectPose pose(Set set) {
  EffectPose p;
  set(p);
  return p;
}

// The name also becomes part of the test's name, so it must be unique and consist of letters,
// digits and underscores.
struct PoseCase {
  const char* name;
  std::string_view kind;
  double t;
  EffectPose expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PoseCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const PoseCase& c, std::ostream* out) {
  *out << c.name;
}

class PoseAtMoment : public ::testing::TestWithParam<PoseCase> {};

TEST_P(PoseAtMoment, MatchesTheMotionCurve) {
  const PoseCase& c = GetParam();
  expect_pose_near(pose_for(c.kind, c.t), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Curves, PoseAtMoment,
    ::testing::Values(
        PoseCase{"breath_starts_neutral", "breath", 0.0, EffectPose{}},
        PoseCase{"landing_strongest_at_impact", "landing", 0.0, pose([](EffectPose& p) {
                   p.offset_y = 2.0;
                   p.scale_x = 1.055;
                   p.scale_y = 0.925;
                   p.shadow_scale = 1.16;
                   p.shadow_opacity = 0.25;
                 })},
        PoseCase{"walk_start_peak", "walk_start", 0.13, pose([](EffectPose& p) {
                   // 0.13 is halfway through the ramp that ends at 0.26. In the next two cases, at
                   // 0.26 and 0.4, offset and scale are back at rest and only the shadow opacity
                   // is still set.
                   p.offset_y = 1.2;
                   p.scale_x = 1.018;
                   p.scale_y = 0.975;
                   p.shadow_scale = 1.05;
                   p.shadow_opacity = 0.2;
                 })},
        PoseCase{"walk_start_settled_at_ramp_end", "walk_start", 0.26,
                 pose([](EffectPose& p) { p.shadow_opacity = 0.2; })},
        PoseCase{"walk_start_settled", "walk_start", 0.4,
                 pose([](EffectPose& p) { p.shadow_opacity = 0.2; })},
        PoseCase{"fall_full_at_ramp_end", "fall", 0.42, pose([](EffectPose& p) {
                   // 0.42 is the end of the ramp. The next case expects the same values at 3.0, so
                   // the fall keeps its tilt of 10 degrees and does not turn further.
                   p.scale_x = 1.012;
                   p.scale_y = 0.982;
                   p.rotation_degrees = 10.0;
                   p.shadow_opacity = 0.0;
                 })},
        PoseCase{"fall_holds_after_ramp", "fall", 3.0, pose([](EffectPose& p) {
                   p.scale_x = 1.012;
                   p.scale_y = 0.982;
                   p.rotation_degrees = 10.0;
                   p.shadow_opacity = 0.0;
                 })},
        PoseCase{"recoil_at_impact", "recoil", 0.0, pose([](EffectPose& p) {
                   p.offset_x = -10.0;
                   p.scale_x = 0.965;
                   p.rotation_degrees = -3.0;
                 })},
        PoseCase{"bounce_top", "bounce", 1.0 / (2.0 * 2.15), pose([](EffectPose& p) {
                   // At t = 1 / (2 * 2.15), about 0.233, the phase 2.15 pi t is pi / 2 and its
                   // sine is 1, the full height. Up is negative in offset_y.
                   p.offset_y = -10.0;
                   p.scale_x = 1.018;
                   p.scale_y = 0.976;
                   p.shadow_scale = 0.77;
                   p.decoration = "sparkle";
                 })},
        // 2.15 pi t = 1.5 pi: the lower half of the sine is cut off.
        PoseCase{"bounce_rests_in_lower_half", "bounce", 1.5 / 2.15,
                 pose([](EffectPose& p) { p.decoration = "sparkle"; })},
        PoseCase{"sleep_enter_holds_one_pixel_down", "sleep_enter", 2.0, pose([](EffectPose& p) {
                   p.offset_y = 1.0;
                   p.shadow_scale = 1.04;
                 })},
        PoseCase{"sleep_wake_starts_low", "sleep_wake", 0.0, pose([](EffectPose& p) {
                   p.offset_y = 0.8;
                   p.shadow_opacity = 0.2;
                 })},
        PoseCase{"think_rises_at_start", "think", 0.0, pose([](EffectPose& p) {
                   p.offset_y = -1.5;
                   p.decoration = "thought";
                 })},
        PoseCase{"float_hides_shadow", "float", 0.0,
                 pose([](EffectPose& p) { p.shadow_opacity = 0.0; })},
        PoseCase{"angry_shakes_right", "angry", std::numbers::pi / 40.0, pose([](EffectPose& p) {
                   p.offset_x = 2.5;
                   p.rotation_degrees = 1.1;
                   p.decoration = "anger";
                 })}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Matching is exact: a capital letter or a trailing space already makes a kind unknown, and
// "sparkle" is a decoration, not a kind. With tolerance 0.0 the pose must equal the neutral one.
TEST(PoseFor, UnknownKindsGiveTheNeutralPose) {
  for (const std::string_view kind : {"", "none", "Breath", "breath ", "sparkle"}) {
    SCOPED_TRACE(kind);
    expect_pose_near(pose_for(kind, 0.7), EffectPose{}, 0.0);
  }
}

// The poses must be exactly equal, so a negative time has to be clamped before the curves see it
// and not merely come close.
TEST(PoseFor, NegativeTimeActsAsTheStart) {
  for (const std::string_view kind : KINDS) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(pose_for(kind, -0.5), pose_for(kind, 0.0));
  }
}

TEST(PoseFor, EveryKindMovesOrDecoratesSomething) {
  // Each known kind differs from the neutral pose at some moment, so a typo
  // in a kind's name cannot silently fall through to the neutral pose.
  for (const std::string_view kind : KINDS) {
    SCOPED_TRACE(kind);
    bool differs = false;
    // Several moments are needed because a curve may pass through rest at one of them: "breath" is
    // neutral at 0.0.
    for (const double t : {0.0, 0.05, 0.3, 1.1}) {
      differs = differs || pose_for(kind, t) != EffectPose{};
    }
    EXPECT_TRUE(differs);
  }
}

TEST(PoseFor, DecorationsBelongToTheirKinds) {
  const std::array<std::pair<std::string_view, const char*>, 8> decorated = {{
      {"think", "thought"},
      {"bounce", "sparkle"},
      {"talk", "voice"},
      {"angry", "anger"},
      {"eat", "crumb"},
      {"sweep", "sweep"},
      {"sleep", "sleep"},
      {"dizzy", "dizzy"},
  }};
  // Runs over all kinds and not just the table, so a decoration that turns up on one of the other
  // fifteen kinds fails too.
  for (const std::string_view kind : KINDS) {
    SCOPED_TRACE(kind);
    const auto* row = std::find_if(decorated.begin(), decorated.end(),
                                   [kind](const auto& entry) { return entry.first == kind; });
    const auto decoration = pose_for(kind, 0.3).decoration;
    if (row == decorated.end()) {
      EXPECT_FALSE(decoration.has_value());
    } else {
      EXPECT_EQ(decoration, row->second);
    }
  }
}

TEST(PoseFor, ImpulsesSettleToRest) {
  // Recoil starts at -10, so after 1.0 less than a two-thousandth of the push may be left.
  EXPECT_NEAR(pose_for("recoil", 1.0).offset_x, 0.0, 0.004);
  for (const std::string_view kind :
       {"walk_stop", "head_pat", "tail_react", "recoil", "poke_frames", "landing"}) {
    SCOPED_TRACE(kind);
    EffectPose settled = pose_for(kind, 4.0);
    // Shadow opacity is taken out of the comparison, because a kind may keep its own value after
    // the movement has died away.
    settled.shadow_opacity = EffectPose{}.shadow_opacity;
    expect_pose_near(settled, EffectPose{}, 1e-6);
  }
}

// Samples 0 to 3 in steps of 0.01. The time is computed from an integer step, so rounding errors
// do not add up over the 301 samples.
TEST(PoseFor, HalfWavesNeverCrossTheRestPosition) {
  for (int step = 0; step <= 300; ++step) {
    const double t = step * 0.01;
    SCOPED_TRACE(t);
    EXPECT_LE(pose_for("bounce", t).offset_y, 0.0);  // only upward
    EXPECT_LE(pose_for("eat", t).offset_y, 0.0);
    EXPECT_GE(pose_for("landing", t).offset_y, 0.0);  // only compressing
    EXPECT_LE(pose_for("landing", t).scale_y, 1.0);
  }
}

}  // namespace
}  // namespace nuobobo::animation
