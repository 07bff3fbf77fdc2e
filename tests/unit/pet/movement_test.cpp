/*
 * Runs MovementController against fake desktops and scripted random numbers, with time advanced by
 * hand, so each walk is repeatable. A walk starts either from a wander request or, in follow mode,
 * from the pointer position read during an update. Each update then moves the window a step,
 * reports the direction through a callback and returns whether the pet is still walking. Arrival
 * sets a rest time that blocks new wander requests until it has passed. The random source is
 * handed in from outside and has to outlive the controller, so the tests declare it first.
 */
#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "support/fake_pet_desktop.h"
#include "support/scripted_rng.h"
#include "pet/movement.h"

namespace nuobobo::pet {
namespace {

using nuobobo::testing::FakePetDesktop;
using testing::ScriptedRng;

// Seconds per simulated frame, the 20 ms step used for both the clock and the elapsed time.
constexpr double FRAME = 0.02;

// Remembers the last direction report and counts the reports. The callback holds a pointer to this
// object, so the log must outlive every update that uses it.
struct DirectionLog {
  MovementController::DirectionCallback callback() {
    return [this](const QString& direction, int facing) {
      last_direction = direction;
      last_facing = facing;
      ++calls;
    };
  }
  QString last_direction;
  int last_facing = 0;
  int calls = 0;
};

// Walks frame by frame until the walk ends or the frame budget runs out.
int walk(MovementController& movement, FakePetDesktop& desktop, double& now, int max_frames = 2000,
         std::optional<HorizontalBounds> bounds = std::nullopt) {
  DirectionLog log;
  int frames = 0;
  while (frames < max_frames) {
    // The caller's clock moves on even in the frame that ends the walk, so afterwards it holds the
    // arrival time, which is what the rest time is counted from.
    now += FRAME;
    if (!movement.update(desktop, now, FRAME, log.callback(), 0.78, bounds)) {
      break;
    }
    // The ending frame is not counted; a result equal to the budget means the walk was still
    // going.
    ++frames;
  }
  return frames;
}

TEST(MovementController, SpeedAndModeSetters) {
  ScriptedRng rng;
  MovementController movement(rng, QStringLiteral("follow"), 300.0);
  EXPECT_EQ(movement.mode(), u"follow");
  EXPECT_DOUBLE_EQ(movement.speed(), 300.0);  // construction does not clamp

  struct SpeedCase {
    double given, stored;
  };
  // The setter limits speeds to 48 to 128 px/s: 200 becomes 128 and 10 becomes 48, while both 82
  // and the lower limit itself pass unchanged.
  for (const SpeedCase c : std::array<SpeedCase, 4>{{{200, 128}, {10, 48}, {82, 82}, {48, 48}}}) {
    movement.set_speed(c.given);
    EXPECT_DOUBLE_EQ(movement.speed(), c.stored) << c.given;
  }

  // An unknown mode name falls back to wander, here at construction and below through the setter.
  EXPECT_EQ(MovementController(rng, QStringLiteral("run")).mode(), u"wander");
  EXPECT_EQ(movement.direction(), u"down");
  EXPECT_EQ(movement.facing(), 1);
}

TEST(MovementController, SetModeCancelsTheWalk) {
  ScriptedRng rng;
  FakePetDesktop desktop;
  MovementController movement(rng);
  ASSERT_TRUE(movement.request_short_wander(desktop, 1.0, 0.0));
  ASSERT_TRUE(movement.is_walking());
  movement.set_mode(QStringLiteral("run"));
  EXPECT_EQ(movement.mode(), u"wander");
  EXPECT_FALSE(movement.is_walking());
  EXPECT_DOUBLE_EQ(movement.current_speed(), 0.0);
}

TEST(MovementController, StillModeNeverWalks) {
  ScriptedRng rng;
  FakePetDesktop desktop;
  MovementController movement(rng);
  ASSERT_TRUE(movement.request_short_wander(desktop, 1.0, 0.0));
  movement.set_mode(QStringLiteral("still"));
  // Still mode refuses new walks as well as dropping the one already planned, and an update then
  // leaves the window alone.
  EXPECT_FALSE(movement.request_short_wander(desktop, 1.0, 0.0));
  DirectionLog log;
  EXPECT_FALSE(movement.update(desktop, 0.02, FRAME, log.callback()));
  EXPECT_FALSE(movement.is_walking());
  EXPECT_TRUE(desktop.moves.empty());
}

TEST(MovementController, SetDirectionReportsChanges) {
  ScriptedRng rng;
  MovementController movement(rng);
  EXPECT_TRUE(movement.set_direction(QStringLiteral("left"), -3));
  EXPECT_EQ(movement.facing(), -1);
  // The return value tells about the direction name alone: it is false here although the facing
  // flips from -1 to 1. Facing is reduced to a sign, with zero counted as 1.
  EXPECT_FALSE(movement.set_direction(QStringLiteral("left"), 0));
  EXPECT_EQ(movement.facing(), 1);
  EXPECT_TRUE(movement.set_direction(QStringLiteral("down")));
  EXPECT_EQ(movement.facing(), 1);
}

TEST(MovementController, WanderDrawsSideThenEightFactorsAndWalksThere) {
  // The coin (0.9 -> right), then eight factors; the first right-hand factor
  // of 0.5 gives 0.91 of the walk distance.
  ScriptedRng rng({0.9, 0.5, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
  FakePetDesktop desktop;
  MovementController movement(rng);
  ASSERT_TRUE(movement.request_short_wander(desktop, 1.0, 0.0));
  // One draw for the side and eight for the distances. A change in the number or order of draws
  // shifts the meaning of every scripted value.
  EXPECT_EQ(rng.draws(), 9);
  // Body width: max(80, min(0.82 * 200, 0.72 * 270)) = 164.
  ASSERT_TRUE(movement.target());
  // A draw of 0 stands for a factor of 0.82 and a draw of 0.5 for 0.91, so the target is 500 +
  // 149.24 = 649.24.
  EXPECT_DOUBLE_EQ(movement.target()->x(), 500.0 + 164.0 * 0.91);
  EXPECT_DOUBLE_EQ(movement.target()->y(), 800.0);

  double now = 0.0;
  DirectionLog log;
  // The first frame ramps up to less than half a pixel: walking, not moved.
  now += FRAME;
  EXPECT_TRUE(movement.update(desktop, now, FRAME, log.callback()));
  EXPECT_EQ(desktop.position, QPoint(500, 800));
  EXPECT_EQ(log.last_direction, u"right");
  EXPECT_EQ(log.last_facing, 1);

  walk(movement, desktop, now);
  EXPECT_FALSE(movement.is_walking());
  // A walk counts as arrived within 8 px of its target, so the window need not stand exactly on
  // it.
  EXPECT_NEAR(desktop.position.x(), 649.0, 8.0);
  EXPECT_EQ(desktop.position.y(), 800);
  // Arrival rests 3 to 7 s (0.5 from the fallback draws -> 5 s).
  EXPECT_DOUBLE_EQ(movement.rest_until(), now + 5.0);
  EXPECT_FALSE(movement.request_short_wander(desktop, 1.0, now + 4.9));
}

TEST(MovementController, WanderRefusals) {
  ScriptedRng rng;
  FakePetDesktop desktop;

  MovementController follow(rng, QStringLiteral("follow"));
  EXPECT_FALSE(follow.request_short_wander(desktop, 1.0, 0.0));

  MovementController walking(rng);
  ASSERT_TRUE(walking.request_short_wander(desktop, 1.0, 0.0));
  EXPECT_FALSE(walking.request_short_wander(desktop, 1.0, 0.0));

  MovementController resting(rng);
  resting.rest_after_drag(100.0);  // 0.5 -> 10 s
  EXPECT_DOUBLE_EQ(resting.rest_until(), 110.0);
  EXPECT_FALSE(resting.request_short_wander(desktop, 1.0, 109.9));
  // The rest ends at its exact time: a request at 110.0 is accepted, one at 109.9 is not.
  EXPECT_TRUE(resting.request_short_wander(desktop, 1.0, 110.0));

  FakePetDesktop no_screen;
  no_screen.window_area.reset();
  no_screen.primary_area.reset();
  MovementController lost(rng);
  EXPECT_FALSE(lost.request_short_wander(no_screen, 1.0, 0.0));

  // A work area barely wider than the window leaves under 28 px either way.
  FakePetDesktop cramped;
  cramped.window_area = WorkArea{0, 0, 259, 1039};
  cramped.position = {30, 800};
  MovementController boxed(rng);
  // The request is for 2.5 body widths, so it is the lack of room that refuses it, not a short
  // distance.
  EXPECT_FALSE(boxed.request_short_wander(cramped, 2.5, 0.0));
}

TEST(MovementController, WanderFallsBackToThePrimaryScreen) {
  ScriptedRng rng;
  FakePetDesktop desktop;
  // With no screen known for the window, the primary one still supplies a work area; the request
  // fails when both are absent.
  desktop.window_area.reset();
  MovementController movement(rng);
  EXPECT_TRUE(movement.request_short_wander(desktop, 1.0, 0.0));
}

TEST(MovementController, RequestedBodyWidthsAreClamped) {
  struct Case {
    double body_widths;
    int width, height;
    double expected_distance;  // with every factor at 0.82
  };
  // Widths are held between 0.55 and 2.5 bodies: 5.0 gives 164 * 2.5 * 0.82 = 336.2 px and 0.0
  // gives about 74 px. The 60 px window would have a body of 43.2 px, which the minimum raises to
  // 80, so it walks 65.6 px.
  constexpr std::array<Case, 3> cases{{
      {5.0, 200, 270, 164.0 * 2.5 * 0.82},
      {0.0, 200, 270, 164.0 * 0.55 * 0.82},
      {1.0, 60, 60, 80.0 * 0.82},
  }};
  for (const Case& c : cases) {
    ScriptedRng rng({0.9}, 0.0);  // right, then factors of 0.82
    FakePetDesktop desktop;
    desktop.position = {30, 800};  // next to the left margin: only right has room
    desktop.width = c.width;
    desktop.height = c.height;
    MovementController movement(rng);
    ASSERT_TRUE(movement.request_short_wander(desktop, c.body_widths, 0.0)) << c.body_widths;
    EXPECT_NEAR(movement.target()->x() - 30.0, c.expected_distance, 1e-9) << c.body_widths;
  }
}

TEST(MovementController, WanderAvoidsEndingNextToThePointer) {
  // Preferred side right, but the pointer waits there: the left side wins.
  ScriptedRng rng({0.9}, 0.0);
  FakePetDesktop desktop;
  // This is the centre the window would have after walking right: 164 * 0.82 is about 134 px, plus
  // half of its 200 by 270 px size.
  desktop.cursor = QPoint(500 + 100 + 134, 800 + 135);
  MovementController movement(rng);
  ASSERT_TRUE(movement.request_short_wander(desktop, 1.0, 0.0));
  EXPECT_LT(movement.target()->x(), 500.0);
}

TEST(MovementController, AwayFromCursorWalksAwayWithoutACoin) {
  struct Case {
    int cursor_x;
    bool goes_left;
  };
  for (const Case c : std::array<Case, 2>{{{700, true}, {300, false}}}) {
    ScriptedRng rng({}, 0.3);
    FakePetDesktop desktop;
    desktop.cursor = QPoint(c.cursor_x, 900);
    MovementController movement(rng);
    ASSERT_TRUE(movement.request_short_wander(desktop, 1.0, 0.0, true));
    // Eight draws instead of nine: the pointer's side decides the direction, so no coin is tossed.
    // The window centre is at x 600, so a pointer at 700 sends the pet left and one at 300 sends
    // it right.
    EXPECT_EQ(rng.draws(), 8);
    EXPECT_EQ(movement.target()->x() < 500.0, c.goes_left) << c.cursor_x;
  }
}

TEST(MovementController, WanderStaysInsideTheGivenBounds) {
  ScriptedRng rng({0.9}, 0.0);
  FakePetDesktop desktop;
  MovementController movement(rng);
  // Right reaches the bound 200 px away, left only 100 px: right wins.
  ASSERT_TRUE(movement.request_short_wander(desktop, 2.5, 0.0, false, HorizontalBounds{400, 700}));
  // The wanted 336.2 px would end at x 836.2; the bounds limit the window's left edge, so the
  // target is cut to 700.
  EXPECT_DOUBLE_EQ(movement.target()->x(), 700.0);
}

TEST(MovementController, EnergyScalesTheCruisingSpeed) {
  struct Case {
    double energy, cruise;
  };
  // Cruising speed is 82 * (0.62 + 0.48 * energy), with energy held between 0 and 1: 82 * 0.62 =
  // 50.84 and 82 * 1.10 = 90.2. Values of -2 and 7 give the same speeds as the ends.
  constexpr std::array<Case, 4> cases{{{0.0, 50.84}, {1.0, 90.2}, {-2.0, 50.84}, {7.0, 90.2}}};
  for (const Case& c : cases) {
    ScriptedRng rng({0.9}, 0.99);
    FakePetDesktop desktop;
    desktop.position = {100, 800};
    MovementController movement(rng);
    ASSERT_TRUE(movement.request_short_wander(desktop, 2.5, 0.0));
    DirectionLog log;
    // The 60 frames last 1.2 s, enough to reach cruising speed. At no more than 90.2 px/s they
    // cover at most about 108 px of the 409 px walk, so the pet is still under way when the speed
    // is read.
    for (int i = 0; i < 60; ++i) {
      ASSERT_TRUE(movement.update(desktop, i * FRAME, FRAME, log.callback(), c.energy));
    }
    EXPECT_NEAR(movement.current_speed(), c.cruise, 1e-6) << c.energy;
  }
}

TEST(MovementController, TargetWithinEightPixelsIsReachedWithoutMoving) {
  ScriptedRng rng({}, 0.0);
  FakePetDesktop desktop;
  MovementController movement(rng, QStringLiteral("follow"));
  // Follow target x = 607 - 100 = 507: 7 px to the right.
  desktop.cursor = {607, 100};
  DirectionLog log;
  EXPECT_FALSE(movement.update(desktop, 10.0, FRAME, log.callback()));
  EXPECT_TRUE(desktop.moves.empty());
  EXPECT_FALSE(movement.is_walking());
  // The pointer is 700 px above the window, so the walk ends by reaching its target and not by
  // being near the pointer. The zero draw gives the shortest rest, 3 s after the update at 10.0.
  EXPECT_DOUBLE_EQ(movement.rest_until(), 13.0);
  EXPECT_EQ(log.calls, 0);
}

TEST(MovementController, FollowStopsWithinOneHundredPixelsOfThePointer) {
  ScriptedRng rng;
  FakePetDesktop desktop;  // window spans x 500..700
  MovementController movement(rng, QStringLiteral("follow"));
  DirectionLog log;

  // The gap is measured from the window's edge, not its centre: 800 - 700 is exactly 100 px and
  // still counts as near. One pixel more, below, starts a walk that puts the window's centre under
  // the pointer, 801 - 100 = 701.
  desktop.cursor = {800, 900};
  EXPECT_FALSE(movement.update(desktop, 0.02, FRAME, log.callback()));
  EXPECT_FALSE(movement.is_walking());

  desktop.cursor = {801, 900};
  EXPECT_TRUE(movement.update(desktop, 0.04, FRAME, log.callback()));
  ASSERT_TRUE(movement.target());
  EXPECT_DOUBLE_EQ(movement.target()->x(), 701.0);
  EXPECT_EQ(log.last_direction, u"right");

  // Back near the pointer: the target goes and the speed decays.
  const double speed = movement.current_speed();
  desktop.cursor = {600, 900};
  EXPECT_FALSE(movement.update(desktop, 0.06, FRAME, log.callback()));
  EXPECT_LT(movement.current_speed(), speed);
}

TEST(MovementController, FollowTargetStaysOnThePointersScreen) {
  ScriptedRng rng;
  FakePetDesktop desktop;
  desktop.area_at_point.reset();
  desktop.window_area = WorkArea{0, 0, 999, 1039};
  desktop.cursor = {5000, 900};
  MovementController movement(rng, QStringLiteral("follow"));
  DirectionLog log;
  movement.update(desktop, 0.02, FRAME, log.callback());
  ASSERT_TRUE(movement.target());
  // The pointer's own screen is unknown, so the window's screen sets the limit. Its right edge is
  // inclusive: 999 - 200 + 1 = 800, instead of the 4900 the pointer asks for.
  EXPECT_DOUBLE_EQ(movement.target()->x(), 800.0);

  FakePetDesktop no_screen;
  no_screen.area_at_point.reset();
  no_screen.window_area.reset();
  no_screen.primary_area.reset();
  no_screen.cursor = {5000, 900};
  MovementController blind(rng, QStringLiteral("follow"));
  // Without any work area there is nothing to limit the target with, so following does not start.
  EXPECT_FALSE(blind.update(no_screen, 0.02, FRAME, log.callback()));
  EXPECT_FALSE(blind.is_walking());
}

TEST(MovementController, ShrinkingBoundsStopTheWalkAtTheNewBound) {
  ScriptedRng rng({0.9}, 0.99);
  FakePetDesktop desktop;
  desktop.position = {30, 800};
  MovementController movement(rng);
  ASSERT_TRUE(movement.request_short_wander(desktop, 2.5, 0.0));
  ASSERT_GT(movement.target()->x(), 400.0);
  double now = 0.0;
  // The walk was planned for about x 439 without bounds. Passing them in each frame pulls the
  // target back to 300, and the 8 px arrival distance allows a stop from 292 on.
  walk(movement, desktop, now, 2000, HorizontalBounds{0, 300});
  EXPECT_FALSE(movement.is_walking());
  EXPECT_GE(desktop.position.x(), 292);
  EXPECT_LE(desktop.position.x(), 300);
  for (const QPoint& p : desktop.moves) {
    EXPECT_LE(p.x(), 300);
  }
}

TEST(MovementController, PetOutsideTheBoundsStepsBackInside) {
  // Standing beyond the right end of a surface top that just shrank.
  ScriptedRng rng({0.9}, 0.99);
  FakePetDesktop desktop;
  desktop.position = {30, 800};
  MovementController movement(rng);
  ASSERT_TRUE(movement.request_short_wander(desktop, 2.5, 0.0));
  desktop.position = {900, 800};
  DirectionLog log;
  EXPECT_TRUE(movement.update(desktop, 0.02, FRAME, log.callback(), 0.78, HorizontalBounds{0, 600}));
  // The pet is put back on the bound in a single frame, 300 px at once, although a normal step is
  // under 2 px.
  EXPECT_EQ(desktop.position, QPoint(600, 800));
  EXPECT_EQ(log.last_direction, u"left");
}

TEST(MovementController, NegativeSpeedNeverCarriesThePetAwayFromItsTarget) {
  // The construction speed comes unclamped from the settings file.
  for (const double speed : {-82.0, -1e300}) {
    ScriptedRng rng;
    FakePetDesktop desktop;  // window at x 500
    desktop.cursor = {1500, 900};
    MovementController movement(rng, QStringLiteral("follow"), speed);
    DirectionLog log;
    for (int i = 1; i <= 5; ++i) {
      movement.update(desktop, i * FRAME, FRAME, log.callback());
    }
    ASSERT_TRUE(movement.target());
    // Both limits matter: a negative speed must not carry the pet left of its start at 500, and a
    // huge one must not throw it past the target. Every recorded move is checked, not just the
    // last position.
    for (const QPoint& p : desktop.moves) {
      EXPECT_GE(p.x(), 500) << speed;
      EXPECT_LE(p.x(), movement.target()->x()) << speed;
    }
  }
}

TEST(MovementController, WalkingLeftReportsLeftAndMovesToWholePixels) {
  ScriptedRng rng({0.1}, 0.0);  // coin -> left
  FakePetDesktop desktop;
  MovementController movement(rng);
  ASSERT_TRUE(movement.request_short_wander(desktop, 1.0, 0.0));
  DirectionLog log;
  double now = 0.0;
  // Ten frames are 0.2 s, far too short to finish the 134 px walk, so each update must still
  // report walking.
  for (int i = 0; i < 10; ++i) {
    now += FRAME;
    ASSERT_TRUE(movement.update(desktop, now, FRAME, log.callback()));
  }
  EXPECT_EQ(log.last_direction, u"left");
  EXPECT_EQ(log.last_facing, -1);
  EXPECT_LT(desktop.position.x(), 500);
}

TEST(MovementController, SlowSpeedsWalkAtTheirSpeedBetweenWholePixels) {
  // At 20 ms frames a walk of 48 to 128 px/s moves 1 to 2.6 px a frame; the
  // window only takes whole pixels, so the walk keeps its real position and
  // each frame's step adds to it rather than to the rounded window position.
  for (const double speed : {48.0, 64.0, 82.0, 104.0, 128.0}) {
    ScriptedRng rng;
    FakePetDesktop desktop;
    desktop.position = {100, 770};
    desktop.cursor = {1900, 900};
    MovementController movement(rng, QStringLiteral("follow"));
    movement.set_speed(speed);
    DirectionLog log;
    double now = 0.0;
    // The ramp-up is kept out of the measurement, since its slower frames would pull down the
    // average.
    for (int i = 0; i < 50; ++i) {  // one second to reach cruising speed
      now += FRAME;
      ASSERT_TRUE(movement.update(desktop, now, FRAME, log.callback()));
    }
    const int start = desktop.position.x();
    constexpr int FRAMES = 200;  // four seconds
    for (int i = 0; i < FRAMES; ++i) {
      now += FRAME;
      ASSERT_TRUE(movement.update(desktop, now, FRAME, log.callback()));
    }
    const double measured = (desktop.position.x() - start) / (FRAMES * FRAME);
    // The update calls pass no energy, so the default of 0.78 applies and the factor is 0.9944. At
    // 64 px/s a frame moves about 1.27 px; rounding each step to 1 px would give only 50 px/s
    // instead of 63.6.
    const double expected = speed * (0.62 + 0.48 * 0.78);
    // Two percent leaves room for the whole-pixel start and end: at 48 px/s the pet covers about
    // 191 px, so the margin is nearly 4 px.
    EXPECT_NEAR(measured, expected, 0.02 * expected) << speed;
    EXPECT_EQ(desktop.position.y(), 770) << speed;
  }
}

TEST(MovementController, WindowMovedByOthersStartsTheNextStepFromItsNewPlace) {
  ScriptedRng rng;
  FakePetDesktop desktop;
  desktop.position = {100, 770};
  desktop.cursor = {1900, 900};
  MovementController movement(rng, QStringLiteral("follow"));
  DirectionLog log;
  for (int i = 1; i <= 50; ++i) {
    movement.update(desktop, i * FRAME, FRAME, log.callback());
  }
  desktop.position = {400, 770};  // carried elsewhere between two frames
  // One cruising step is about 1.6 px, so the window lands just right of 400. A controller still
  // adding to its own remembered position would pull it back to below x 182.
  movement.update(desktop, 51 * FRAME, FRAME, log.callback());
  EXPECT_GE(desktop.position.x(), 401);
  EXPECT_LE(desktop.position.x(), 403);
}

// Two screens side by side: a tall one on the left and a short one, whose
// work area ends at y 699, on the right.
class TwoScreenDesktop final : public PetDesktop {
 public:
  QPoint window_position() const override { return position; }
  int window_width() const override { return 200; }
  int window_height() const override { return 270; }
  void move_window(QPoint p) override { position = p; }
  std::optional<WorkArea> window_screen_area() const override {
    // The window belongs to the screen under its centre, half of 200 by 270 px from its corner. In
    // a gap between screens it counts as being on the tall one.
    return screen_area_at(position + QPoint(100, 135)).value_or(TALL);
  }
  std::optional<WorkArea> screen_area_at(QPoint global) const override {
    // Only x decides: a point below the short screen's floor still belongs to that screen, so a
    // window hanging too low is still found there.
    if (global.x() >= 0 && global.x() <= 1919) {
      return TALL;
    }
    if (global.x() >= 1920 && global.x() <= 3199) {
      return SHORT;
    }
    return std::nullopt;
  }
  std::optional<WorkArea> primary_screen_area() const override { return TALL; }
  QPoint cursor_position() const override { return cursor; }

  static constexpr WorkArea TALL{0, 0, 1919, 1039};
  static constexpr WorkArea SHORT{1920, 0, 3199, 699};
  // The pet starts on the tall screen's floor, 770 + 270 - 1 = 1039, which is 340 px lower than
  // the short screen's floor.
  QPoint position{1500, 770};
  QPoint cursor{2800, 600};
};

TEST(MovementController, FollowingOntoAShorterScreenStaysInsideItsWorkArea) {
  ScriptedRng rng;
  TwoScreenDesktop desktop;
  MovementController movement(rng, QStringLiteral("follow"));
  DirectionLog log;
  double now = 0.0;
  bool crossed = false;
  // The clock advances inside the loop condition, once per update. The body is skipped for the
  // update that ends the walk.
  for (int i = 0; i < 600 && movement.update(desktop, now += FRAME, FRAME, log.callback()); ++i) {
    // The test picks the screen by the same centre rule as the fake desktop, so the expected floor
    // changes in the very frame the centre passes x 1920, with the window at x 1820.
    const int centre = desktop.position.x() + 100;
    const WorkArea area = centre >= 1920 ? TwoScreenDesktop::SHORT : TwoScreenDesktop::TALL;
    crossed = crossed || centre >= 1920;
    EXPECT_GE(desktop.position.y(), area.top);
    EXPECT_LE(desktop.position.y() + 270 - 1, area.bottom) << desktop.position.x();
  }
  // Without this the checks in the loop could all pass on the tall screen alone. The crossing lies
  // 320 px from the start, about 4 s of walking within the 12 s allowed.
  EXPECT_TRUE(crossed);
  EXPECT_EQ(desktop.position.y() + 270 - 1, 699);  // standing on the short screen's floor
}

}  // namespace
}  // namespace nuobobo::pet
