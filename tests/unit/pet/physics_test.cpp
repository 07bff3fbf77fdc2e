/*
 * Checks a simulated throw of a pet window from launch through flight, bounces and platform
 * catches to rest. Most tests launch a ThrowPhysics, advance it with step() against the bounds
 * from desktop(), and compare the returned PhysicsStep with fixed figures. Positions are the
 * window's top-left corner and y grows downward, so a negative vertical velocity means rising.
 * run_until_settled drives whole flights, while tests of a single contact pass one
 * SUB_STEP_SECONDS so that no later sub-step alters the state the contact left behind.
 */
#include <array>
#include <cmath>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "pet/physics.h"

namespace nuobobo::pet {
namespace {

// The expected speeds and times depend on this frame length. It holds 2.4 sub-steps of 1/120 s, so
// another value can move the instant of contact and with it the impact speed.
constexpr double FRAME = 0.02;
constexpr double WIDTH = 200.0;
constexpr double HEIGHT = 200.0;

// A wide desktop whose floor puts a 200 px high window's top at y = 800.
PhysicsBounds desktop(std::vector<PhysicsPlatform> platforms = {}) {
  // The edges are inclusive pixels, so the lowest window position is 999 + 1 - 200 = 800 and the
  // rightmost is 1919 + 1 - 200 = 1720.
  return PhysicsBounds{.left = 0, .top = 0, .right = 1919, .bottom = 999,
                       .platforms = std::move(platforms)};
}

// Both optionals stay empty when the event did not happen, so tests assert them before reading
// through them.
struct ThrowTrace {
  std::optional<PhysicsStep> first_contact;
  std::optional<PhysicsStep> settle;
  double settled_after = 0.0;
};

// Steps an already launched throw until it settles or max_seconds runs out. A timeout is not
// reported as a failure here: settle is left empty and settled_after stays 0. The settling frame
// is included in settled_after.
ThrowTrace run_until_settled(ThrowPhysics& physics, const PhysicsBounds& bounds,
                             double frame = FRAME, double max_seconds = 10.0) {
  ThrowTrace trace;
  for (double t = frame; t <= max_seconds; t += frame) {
    const PhysicsStep step = physics.step(frame, WIDTH, HEIGHT, bounds);
    if (step.first_impact) {
      trace.first_contact = step;
    }
    if (step.settled) {
      trace.settle = step;
      trace.settled_after = t;
      break;
    }
  }
  return trace;
}

TEST(ThrowPhysics, LimitsOnlyTheLaunchSpeed) {
  struct Case {
    double vx, vy, expected_vx, expected_vy;
  };
  // The 1414 px/s diagonal lies under the 1850 px/s limit and passes unchanged, while the 3000
  // px/s launch is cut down to it.
  constexpr std::array<Case, 3> cases{{
      {0.0, 3000.0, 0.0, 1850.0},
      {1000.0, -1000.0, 1000.0, -1000.0},
      {0.0, 0.0, 0.0, 0.0},
  }};
  for (const Case& c : cases) {
    ThrowPhysics physics;
    physics.launch(10.0, 20.0, c.vx, c.vy);
    EXPECT_TRUE(physics.active());
    EXPECT_DOUBLE_EQ(physics.velocity_x(), c.expected_vx) << c.vx << "," << c.vy;
    EXPECT_DOUBLE_EQ(physics.velocity_y(), c.expected_vy) << c.vx << "," << c.vy;
  }
}

TEST(ThrowPhysics, PositionLimitsKeepTheWholeWindowInside) {
  const PhysicsBounds bounds{.left = 10, .top = 20, .right = 109, .bottom = 219, .platforms = {}};
  // The limits read min x, max x, min y, max y. The area is 100 px wide and 200 px high, so a 50
  // by 100 window gets 10 + 100 - 50 = 60 and 20 + 200 - 100 = 120.
  EXPECT_EQ(bounds.position_limits(50, 100), (PositionLimits{10, 60, 20, 120}));
  // A window larger than the area still has one allowed position.
  EXPECT_EQ(bounds.position_limits(500, 500), (PositionLimits{10, 10, 20, 20}));
  // Negative sizes count as zero, which gives 10 + 100 = 110 and 20 + 200 = 220 rather than limits
  // beyond the area.
  EXPECT_EQ(bounds.position_limits(-5, -5), (PositionLimits{10, 110, 20, 220}));
}

struct DropCase {
  double height_above_floor;
  double impact_speed;
  bool hard;
  int bounces;
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay in the
// same namespace as DropCase.
void PrintTo(const DropCase& c, std::ostream* os) {
  *os << c.height_above_floor << " px";
}

class ThrowPhysicsDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(ThrowPhysicsDrop, ImpactSpeedHardnessAndBounces) {
  const DropCase c = GetParam();
  ThrowPhysics physics;
  // Starting height_above_floor px above y = 800 with no speed makes gravity the only source of
  // the impact speed.
  physics.launch(300.0, 800.0 - c.height_above_floor, 0.0, 0.0);
  const ThrowTrace trace = run_until_settled(physics, desktop());
  ASSERT_TRUE(trace.first_contact);
  ASSERT_TRUE(trace.settle);
  EXPECT_NEAR(trace.first_contact->impact_speed, c.impact_speed, 3.0);
  // The hardness is read from the settling step, not from the first contact. A 300 px drop comes
  // back down at only about 215 px/s, so the flag must survive the gentler later contact.
  EXPECT_EQ(trace.settle->hard_landing, c.hard);
  EXPECT_EQ(physics.bounce_count(), c.bounces);
  EXPECT_DOUBLE_EQ(trace.settle->y, 800.0);
  EXPECT_FALSE(trace.settle->landed_surface_id);
  EXPECT_FALSE(physics.active());
}

// The speeds are those of the stepped motion, not of the closed formula: sqrt(2 * 2350 * 300) is
// about 1187, outside the 3 px/s tolerance around 1195. The 210 and 200 px rows lie on either side
// of the hard landing threshold, and the 27 px row is too gentle to bounce at all.
INSTANTIATE_TEST_SUITE_P(Heights, ThrowPhysicsDrop,
                         ::testing::Values(DropCase{300, 1195, true, 1},
                                           DropCase{210, 987, true, 1},
                                           DropCase{200, 979, false, 1},
                                           DropCase{100, 678, false, 1},
                                           DropCase{27, 349, false, 0}),
                         [](const ::testing::TestParamInfo<DropCase>& param_info) {
                           // Test names must be unique and may not contain a decimal point, hence
                           // the cast. Two heights with the same whole part would clash.
                           return "From" + std::to_string(
                                               static_cast<int>(param_info.param.height_above_floor)) +
                                  "px";
                         });

TEST(ThrowPhysics, DropFromThreeHundredPixelsSettlesAfterAboutSevenTenths) {
  ThrowPhysics physics;
  physics.launch(300.0, 500.0, 0.0, 0.0);
  const ThrowTrace trace = run_until_settled(physics, desktop());
  ASSERT_TRUE(trace.settle);
  // The fall takes about 1195 / 2350 = 0.51 s. The rebound leaves at 0.18 * 1195 = 215 px/s and
  // returns after 2 * 215 / 2350 = 0.18 s, together about 0.69 s.
  EXPECT_NEAR(trace.settled_after, 0.7, 0.05);
  EXPECT_NEAR(trace.settle->impact_speed, 1195.0, 3.0);
}

TEST(ThrowPhysics, ShallowDropSettlesOnFirstContact) {
  ThrowPhysics physics;
  physics.launch(300.0, 800.0 - 27.0, 0.0, 0.0);
  // Guards the expectation inside the loop, which would pass unnoticed if no contact ever came.
  bool contact_seen = false;
  for (int i = 0; i < 100 && physics.active(); ++i) {
    const PhysicsStep step = physics.step(FRAME, WIDTH, HEIGHT, desktop());
    if (step.first_impact) {
      contact_seen = true;
      EXPECT_TRUE(step.settled);
    }
  }
  EXPECT_TRUE(contact_seen);
}

TEST(ThrowPhysics, SlidingOnTheFloorSlowsToAStop) {
  ThrowPhysics physics;
  // y = 800 is already the floor, so this throw has no fall and only friction slows it.
  physics.launch(100.0, 800.0, 1000.0, 0.0);
  const ThrowTrace trace = run_until_settled(physics, desktop());
  ASSERT_TRUE(trace.settle);
  EXPECT_NEAR(trace.settle->x - 100.0, 313.0, 5.0);
  EXPECT_NEAR(trace.settled_after, 1.0, 0.05);
  EXPECT_FALSE(trace.settle->hard_landing);

  // 43 px/s drops below the settle speed within the first sub-step of contact.
  ThrowPhysics slow;
  slow.launch(100.0, 800.0, 43.0, 0.0);
  const PhysicsStep step = slow.step(ThrowPhysics::SUB_STEP_SECONDS, WIDTH, HEIGHT, desktop());
  EXPECT_TRUE(step.settled);
  EXPECT_TRUE(step.first_impact);
  EXPECT_DOUBLE_EQ(step.velocity_x, 0.0);
}

TEST(ThrowPhysics, WallsAndCeilingReflectWithTheirRestitution) {
  ThrowPhysics wall;
  // The window starts exactly at the right limit of 1720, so the first sub-step pushes it into the
  // wall. It is put back to the limit and leaves with -0.34 * 900 = -306 px/s.
  wall.launch(1919.0 - WIDTH + 1.0, 300.0, 900.0, 0.0);
  const PhysicsStep at_wall = wall.step(ThrowPhysics::SUB_STEP_SECONDS, WIDTH, HEIGHT, desktop());
  EXPECT_DOUBLE_EQ(at_wall.x, 1720.0);
  EXPECT_DOUBLE_EQ(at_wall.velocity_x, -306.0);

  ThrowPhysics ceiling;
  ceiling.launch(300.0, 0.0, 0.0, -1000.0);
  const PhysicsStep at_ceiling =
      ceiling.step(ThrowPhysics::SUB_STEP_SECONDS, WIDTH, HEIGHT, desktop());
  EXPECT_DOUBLE_EQ(at_ceiling.y, 0.0);
  // Gravity acts before the ceiling is tested: one sub-step takes 2350 / 120 = 19.6 px/s off the
  // rise, and 0.24 of the remaining 980.4 px/s comes back as downward speed.
  const double upward = 1000.0 - 2350.0 / 120.0;
  EXPECT_NEAR(at_ceiling.velocity_y, upward * 0.24, 1e-9);

  // A floor bounce keeps 0.72 of the horizontal speed and 0.18 of the impact.
  ThrowPhysics bounce;
  bounce.launch(300.0, 500.0, 100.0, 0.0);
  std::optional<PhysicsStep> contact;
  while (!contact) {
    // With a longer frame, gravity in the sub-steps after the bounce would already have changed
    // velocity_y, and the exact ratio below would not hold.
    const PhysicsStep step = bounce.step(ThrowPhysics::SUB_STEP_SECONDS, WIDTH, HEIGHT, desktop());
    if (step.first_impact) {
      contact = step;
    }
  }
  EXPECT_DOUBLE_EQ(contact->velocity_x, 72.0);
  EXPECT_DOUBLE_EQ(contact->velocity_y, -contact->impact_speed * 0.18);
}

TEST(ThrowPhysics, NeverBouncesAThirdTime) {
  // Almost elastic floor: without the cap it would bounce many times.
  ThrowTuning bouncy;
  bouncy.floor_restitution = 0.95;
  ThrowPhysics physics(bouncy);
  physics.launch(300.0, 0.0, 0.0, 1850.0);
  int contacts_after_second_bounce = 0;
  for (int i = 0; i < 2000 && physics.active(); ++i) {
    const PhysicsStep step = physics.step(FRAME, WIDTH, HEIGHT, desktop());
    // Counts frames that end on the floor once both bounces are used up, showing that a later
    // contact no longer raises the count.
    if (physics.bounce_count() == 2 && step.y == 800.0) {
      ++contacts_after_second_bounce;
    }
  }
  EXPECT_FALSE(physics.active());
  EXPECT_EQ(physics.bounce_count(), 2);
  EXPECT_GT(contacts_after_second_bounce, 0);
}

TEST(ThrowPhysics, PlatformCatchesOnlyWithEnoughOverlap) {
  // With the top at 600, a caught window rests at y = 400. A left edge at 464 leaves 500 - 464 =
  // 36 px of overlap and catches; 465 leaves 35 and the pet falls to the floor. Starting at 400.4
  // puts the bottom edge 0.4 px past the line, still within the tolerance.
  struct Case {
    double platform_left;  // the pet spans [300, 500]
    double start_y;
    bool lands;
  };
  // min(36, 0.22 * 200) = 36 px of overlap is needed; the line is crossed
  // with half a pixel of tolerance.
  constexpr std::array<Case, 3> cases{{{464.0, 300.0, true}, {465.0, 300.0, false},
                                       {300.0, 400.4, true}}};
  for (const Case& c : cases) {
    ThrowPhysics physics;
    physics.launch(300.0, c.start_y, 0.0, 0.0);
    const PhysicsBounds bounds = desktop({{c.platform_left, c.platform_left + 600.0, 600.0,
                                           QStringLiteral("window:7")}});
    const ThrowTrace trace = run_until_settled(physics, bounds);
    ASSERT_TRUE(trace.settle) << c.platform_left;
    if (c.lands) {
      EXPECT_DOUBLE_EQ(trace.settle->y, 400.0) << c.platform_left;
      EXPECT_EQ(trace.settle->landed_surface_id, QStringLiteral("window:7")) << c.platform_left;
    } else {
      EXPECT_DOUBLE_EQ(trace.settle->y, 800.0) << c.platform_left;
      EXPECT_FALSE(trace.settle->landed_surface_id) << c.platform_left;
    }
  }
}

TEST(ThrowPhysics, RisingThroughAPlatformDoesNotLandUntilItComesDown) {
  ThrowPhysics physics;
  physics.launch(300.0, 405.0, 0.0, -1850.0);  // bottom edge 5 px below the line
  const PhysicsBounds bounds = desktop({{0.0, 1000.0, 600.0, QStringLiteral("window:7")}});
  const PhysicsStep rising = physics.step(FRAME, WIDTH, HEIGHT, bounds);
  EXPECT_FALSE(rising.first_impact);
  EXPECT_LT(rising.y, 380.0);

  // Even inside the half-pixel tolerance, an edge moving up is not caught.
  ThrowPhysics nudged;
  // One sub-step of gravity adds 19.6 px/s, so a launch at -30 is still rising at about -10.4 px/s
  // when the platform is tested.
  nudged.launch(300.0, 400.4, 0.0, -30.0);
  const PhysicsStep up = nudged.step(ThrowPhysics::SUB_STEP_SECONDS, WIDTH, HEIGHT, bounds);
  EXPECT_LT(up.y, 400.4);
  EXPECT_FALSE(up.first_impact);
  // Continues the first throw from where its rising step left it, so the same platform must now
  // catch it on the way down.
  const ThrowTrace trace = run_until_settled(physics, bounds);
  ASSERT_TRUE(trace.settle);
  EXPECT_DOUBLE_EQ(trace.settle->y, 400.0);
  EXPECT_EQ(trace.settle->landed_surface_id, QStringLiteral("window:7"));
}

TEST(ThrowPhysics, HigherOfTwoCrossedPlatformsWins) {
  ThrowPhysics physics;
  // One sub-step at full speed moves about 15 px: both lines are crossed at once.
  physics.launch(300.0, 395.0, 0.0, 1850.0);
  // The bottom edge goes from 595 to about 610.6. The lower platform is listed first to show that
  // height decides before list order; between the two at 603, the earlier entry wins.
  const PhysicsBounds bounds = desktop({
      {0.0, 1000.0, 608.0, QStringLiteral("window:low")},
      {0.0, 1000.0, 603.0, QStringLiteral("window:high")},
      {0.0, 1000.0, 603.0, QStringLiteral("window:same-height")},
  });
  const PhysicsStep step = physics.step(ThrowPhysics::SUB_STEP_SECONDS, WIDTH, HEIGHT, bounds);
  ASSERT_TRUE(step.first_impact);
  EXPECT_EQ(step.landed_surface_id, QStringLiteral("window:high"));
  EXPECT_DOUBLE_EQ(step.y, 403.0);
  EXPECT_TRUE(step.hard_landing);
}

TEST(ThrowPhysics, LandingOnTheFloorAfterAPlatformForgetsTheSurface) {
  // Bounce off a platform, slide off its end and fall to the floor.
  ThrowPhysics physics;
  // The fall to the platform takes about half a second, so the pet lands near x = 600 with some
  // 100 px of overlap. At 0.72 * 600 = 432 px/s the bounce carries it about 80 px on, which leaves
  // less than the 36 px needed.
  physics.launch(300.0, 100.0, 600.0, 0.0);
  const PhysicsBounds bounds = desktop({{0.0, 700.0, 600.0, QStringLiteral("window:9")}});
  std::optional<QString> first_surface;
  PhysicsStep last{};
  for (int i = 0; i < 500 && physics.active(); ++i) {
    last = physics.step(FRAME, WIDTH, HEIGHT, bounds);
    if (last.first_impact) {
      // first_impact must be raised once per throw; a second one at the floor would overwrite the
      // platform's id with an empty value.
      first_surface = last.landed_surface_id;
    }
  }
  EXPECT_EQ(first_surface, QStringLiteral("window:9"));
  EXPECT_TRUE(last.settled);
  EXPECT_DOUBLE_EQ(last.y, 800.0);
  EXPECT_FALSE(last.landed_surface_id);
}

TEST(ThrowPhysics, InactiveStepReportsTheStoredResults) {
  ThrowPhysics physics;
  physics.launch(300.0, 500.0, 0.0, 0.0);
  const ThrowTrace trace = run_until_settled(physics, desktop());
  ASSERT_TRUE(trace.settle);

  const PhysicsStep again = physics.step(FRAME, WIDTH, HEIGHT, desktop());
  // The event flags belong to the step in which they happen, while hardness, impact speed and
  // position stay readable after the flight.
  EXPECT_FALSE(again.settled);
  EXPECT_FALSE(again.first_impact);
  EXPECT_TRUE(again.hard_landing);
  EXPECT_DOUBLE_EQ(again.impact_speed, trace.settle->impact_speed);
  EXPECT_DOUBLE_EQ(again.x, trace.settle->x);
  EXPECT_DOUBLE_EQ(again.y, trace.settle->y);

  // cancel stops the flight but keeps the throw's results; launch clears them.
  physics.launch(300.0, 100.0, 200.0, 0.0);
  // A tenth of a second falls only about 12 px, so this flight has no contact. The zero results
  // below therefore show that launch cleared the hard landing of the previous throw.
  physics.step(0.1, WIDTH, HEIGHT, desktop());
  physics.cancel();
  const PhysicsStep cancelled = physics.step(FRAME, WIDTH, HEIGHT, desktop());
  EXPECT_FALSE(physics.active());
  EXPECT_DOUBLE_EQ(cancelled.velocity_x, 0.0);
  EXPECT_DOUBLE_EQ(cancelled.velocity_y, 0.0);
  EXPECT_FALSE(cancelled.hard_landing);
  EXPECT_DOUBLE_EQ(cancelled.impact_speed, 0.0);
}

TEST(ThrowPhysics, ElapsedTimeIsClampedToOneTenthOfASecond) {
  ThrowPhysics long_frame;
  ThrowPhysics tenth;
  long_frame.launch(300.0, 100.0, 150.0, -200.0);
  tenth.launch(300.0, 100.0, 150.0, -200.0);
  EXPECT_EQ(long_frame.step(0.5, WIDTH, HEIGHT, desktop()),
            tenth.step(0.1, WIDTH, HEIGHT, desktop()));

  ThrowPhysics zero;
  zero.launch(300.0, 100.0, 150.0, -200.0);
  const PhysicsStep still = zero.step(0.0, WIDTH, HEIGHT, desktop());
  EXPECT_DOUBLE_EQ(still.x, 300.0);
  EXPECT_DOUBLE_EQ(still.y, 100.0);
  EXPECT_DOUBLE_EQ(still.velocity_y, -200.0);
  EXPECT_TRUE(zero.active());
  // Runs on the same object after the zero step, so equality also shows that negative time neither
  // moves the pet back nor changes its speed.
  const PhysicsStep negative = zero.step(-1.0, WIDTH, HEIGHT, desktop());
  EXPECT_EQ(negative, still);
}

TEST(ThrowPhysics, ProjectedCenterFollowsTheFlightForAShortLookAhead) {
  ThrowPhysics physics;
  physics.launch(100.0, 200.0, 300.0, -400.0);
  const QPointF now = physics.projected_center(0.0, 80.0, 60.0);
  EXPECT_DOUBLE_EQ(now.x(), 140.0);
  EXPECT_DOUBLE_EQ(now.y(), 230.0);
  const QPointF ahead = physics.projected_center(0.05, 80.0, 60.0);
  // Start, travel and half the window size add up: 100 + 300 * 0.05 + 80 / 2 = 155. Vertically,
  // gravity adds 0.5 * 2350 * 0.05² = 2.9 px.
  EXPECT_DOUBLE_EQ(ahead.x(), 100.0 + 15.0 + 40.0);
  EXPECT_DOUBLE_EQ(ahead.y(), 200.0 - 20.0 + 0.5 * 2350.0 * 0.0025 + 30.0);
  const QPointF clamped = physics.projected_center(3.0, 80.0, 60.0);
  EXPECT_EQ(clamped, physics.projected_center(0.1, 80.0, 60.0));
}

}  // namespace
}  // namespace nuobobo::pet
