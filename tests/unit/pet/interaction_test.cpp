/*
 * Drives InteractionController with hand-written positions and times in seconds, so nothing waits
 * on a clock or needs a real mouse. A press gives the pointer position, the point inside the
 * window, the sprite box and the time. Later moves tell whether the gesture has become a drag, and
 * the release turns it into a click or a drag with a region, a holding time and a throw velocity.
 * The press has to come first: moves and releases without one yield nothing. Region lookup is a
 * static function and is checked separately, without a gesture.
 */
#include <array>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "pet/interaction.h"

namespace nuobobo::pet {
namespace {

// The sprite box as the window passes it: below the 70 px bubble band.
constexpr BodyBox SPRITE{.left = 0.0, .top = 70.0, .width = 200.0, .height = 100.0};

// The point is given in fractions of the sprite box, not pixels, so values below 0 or above 1 lie
// outside it.
struct RegionCase {
  double nx, ny;
  const char* region;
};

// GoogleTest finds this through the namespace of RegionCase, so the two must stay together for
// failures to print the point in readable form.
void PrintTo(const RegionCase& c, std::ostream* os) {
  *os << "(" << c.nx << ", " << c.ny << ")";
}

class BodyRegions : public ::testing::TestWithParam<RegionCase> {};

TEST_P(BodyRegions, NormalisedPointGivesRegion) {
  const RegionCase c = GetParam();
  // Undoes the normalising: (0.27, 0.2) becomes x 0 + 0.27 * 200 = 54 and y 70 + 0.2 * 100 = 90.
  // Without the offset each point would land 70 px too high.
  const double local_x = SPRITE.left + c.nx * SPRITE.width;
  const double local_y = SPRITE.top + c.ny * SPRITE.height;
  EXPECT_EQ(InteractionController::classify_region(local_x, local_y, SPRITE),
            QString::fromUtf8(c.region));
}

// Close points pin the borders: at height 0.3, x 0.2 is head but x 0.1 is body. The last three
// rows lie outside the box and count as body, although (0.1, 0.6), just inside, is tail.
INSTANTIATE_TEST_SUITE_P(
    Sprite, BodyRegions,
    ::testing::Values(RegionCase{0.5, 0.3, "face"}, RegionCase{0.27, 0.2, "face"},
                      RegionCase{0.5, 0.1, "head"}, RegionCase{0.2, 0.3, "head"},
                      RegionCase{0.86, 0.02, "head"}, RegionCase{0.1, 0.3, "body"},
                      RegionCase{0.1, 0.6, "tail"}, RegionCase{0.8, 0.6, "tail"},
                      RegionCase{0.73, 0.5, "tail"}, RegionCase{0.72, 0.6, "tail"},
                      RegionCase{0.24, 0.88, "tail"}, RegionCase{0.25, 0.6, "body"}, RegionCase{0.5, 0.6, "body"},
                      RegionCase{0.2, 0.42, "body"}, RegionCase{0.1, 0.9, "body"},
                      RegionCase{0.5, 1.2, "body"}, RegionCase{-0.1, 0.6, "body"},
                      RegionCase{1.05, 0.6, "body"}),
    [](const ::testing::TestParamInfo<RegionCase>& param_info) {
      // Regions repeat among the cases and test names must be unique, hence the index.
      return std::string(param_info.param.region) + "_" + std::to_string(param_info.index);
    });

// A box without a positive width and height has no usable fractions, so the answer is body.
TEST(InteractionController, EmptyBodyBoxIsAllBody) {
  EXPECT_EQ(InteractionController::classify_region(10, 10, BodyBox{0, 0, 0, 100}), u"body");
  EXPECT_EQ(InteractionController::classify_region(10, 10, BodyBox{0, 0, 100, -1}), u"body");
}

TEST(InteractionController, DragStartsBeyondSixPixels) {
  struct Case {
    int dx, dy;
    bool drag;
  };
  // The distance is the sum of both axes: (4, 3) makes 7 and drags, though its straight length is
  // 5, while (-6, 0) makes exactly 6 and does not.
  constexpr std::array<Case, 4> cases{{{4, 2, false}, {4, 3, true}, {-6, 0, false}, {0, -7, true}}};
  for (const Case& c : cases) {
    InteractionController interaction;
    interaction.press({100, 100}, 100, 120, SPRITE, 0.0);
    EXPECT_EQ(interaction.move({100 + c.dx, 100 + c.dy}, 0.01), c.drag) << c.dx << "," << c.dy;
    // Once a drag, always a drag, even back at the press point.
    EXPECT_EQ(interaction.move({100, 100}, 0.02), c.drag);
  }
}

TEST(InteractionController, StillPressIsAClickWithTheRegionOfThePress) {
  InteractionController interaction;
  interaction.press({400, 300}, 100, 100, SPRITE, 5.0);  // (0.5, 0.3): face
  EXPECT_TRUE(interaction.active());
  EXPECT_DOUBLE_EQ(interaction.held_seconds(5.25), 0.25);
  EXPECT_FALSE(interaction.move({403, 302}, 5.1));
  // The release is 4 + 2 = 6 px from the press, still within the click limit.
  const std::optional<InteractionOutcome> outcome = interaction.release({404, 302}, 5.4);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->kind, u"click");
  EXPECT_EQ(outcome->body_region, u"face");
  EXPECT_DOUBLE_EQ(outcome->velocity_x, 0.0);
  EXPECT_DOUBLE_EQ(outcome->velocity_y, 0.0);
  EXPECT_NEAR(outcome->held_seconds, 0.4, 1e-12);
  EXPECT_FALSE(interaction.active());
  EXPECT_FALSE(interaction.dragging());
  // The region stays readable after the release, while the held time falls back to zero.
  EXPECT_EQ(interaction.body_region(), u"face");
  EXPECT_DOUBLE_EQ(interaction.held_seconds(6.0), 0.0);
}

TEST(InteractionController, ReleaseVelocityUsesTheLastSamples) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, QPoint>> moves;
    std::pair<double, QPoint> release;
    double vx, vy;
  };
  // The flick covers 30 px in 0.1 s, so 300 px/s. In the second case the move is 350 ms old at
  // release and drops out, leaving nothing to measure against. In the third the window opens at
  // 0.14 s, so the speed is 50 px over 0.1 s.
  const std::array<Case, 4> cases{{
      {"steady flick", {{0.05, {115, 200}}}, {0.1, {130, 200}}, 300.0, 0.0},
      {"held still before release", {{0.05, {160, 240}}}, {0.4, {160, 240}}, 0.0, 0.0},
      {"only the last 160 ms count", {{0.05, {300, 200}}, {0.2, {300, 200}}}, {0.3, {300, 250}},
       0.0, 500.0},
      {"shorter than 18 ms", {{0.005, {140, 200}}}, {0.015, {180, 200}}, 0.0, 0.0},
  }};
  for (const Case& c : cases) {
    InteractionController interaction;
    interaction.press({100, 200}, 100, 120, SPRITE, 0.0);
    for (const auto& [time, pos] : c.moves) {
      interaction.move(pos, time);
    }
    const std::optional<InteractionOutcome> outcome =
        interaction.release(c.release.second, c.release.first);
    ASSERT_TRUE(outcome) << c.name;
    EXPECT_EQ(outcome->kind, u"drag") << c.name;
    EXPECT_NEAR(outcome->velocity_x, c.vx, 1e-9) << c.name;
    EXPECT_NEAR(outcome->velocity_y, c.vy, 1e-9) << c.name;
  }
}

TEST(InteractionController, KeepsOnlyTheLatestEighteenSamples) {
  // A fast jump followed by many still samples inside the 160 ms window: only
  // the still ones are remembered, so the throw has no speed.
  InteractionController interaction;
  interaction.press({0, 0}, 100, 120, SPRITE, 0.0);
  interaction.move({1000, 0}, 0.001);
  for (int i = 0; i < 20; ++i) {
    interaction.move({1000, 0}, 0.002 + i * 0.003);
  }
  // All samples are younger than 160 ms, so age alone would keep the press and give 1000 / 0.07
  // px/s.
  const std::optional<InteractionOutcome> outcome = interaction.release({1000, 0}, 0.07);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->kind, u"drag");
  EXPECT_DOUBLE_EQ(outcome->velocity_x, 0.0);
}

TEST(InteractionController, ReleaseSampleJoinsTheEighteenKeptOnes) {
  // Eighteen moves fill the list: a jump to x 100, then the pointer rests at
  // x 200. The release adds a nineteenth sample instead of pushing the oldest
  // kept one out, so the velocity runs from that jump (x 100 at 0.01 s) to
  // the release (x 200 at 0.10 s).
  InteractionController interaction;
  interaction.press({0, 0}, 100, 120, SPRITE, 0.0);
  interaction.move({100, 0}, 0.01);
  for (int i = 1; i < 18; ++i) {
    interaction.move({200, 0}, 0.01 + 0.005 * i);
  }
  const std::optional<InteractionOutcome> outcome = interaction.release({200, 0}, 0.10);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->kind, u"drag");
  // About 1111 px/s. With the press still in the list it would be 200 / 0.1 = 2000, and with the
  // jump pushed out it would be 0.
  EXPECT_NEAR(outcome->velocity_x, 100.0 / 0.09, 1e-6);
  EXPECT_DOUBLE_EQ(outcome->velocity_y, 0.0);
}

TEST(InteractionController, NothingWithoutAPress) {
  InteractionController interaction;
  EXPECT_FALSE(interaction.move({10, 10}, 0.0));
  EXPECT_FALSE(interaction.release({10, 10}, 0.0));

  interaction.press({10, 10}, 100, 120, SPRITE, 0.0);
  ASSERT_TRUE(interaction.move({50, 10}, 0.05));
  // Cancelling ends a running drag without an outcome, so the later release returns nothing.
  interaction.cancel();
  EXPECT_FALSE(interaction.active());
  EXPECT_FALSE(interaction.dragging());
  EXPECT_FALSE(interaction.release({60, 10}, 0.1));
}

TEST(InteractionController, NewPressStartsOver) {
  InteractionController interaction;
  interaction.press({10, 10}, 100, 80, SPRITE, 0.0);  // head
  ASSERT_TRUE(interaction.move({50, 10}, 0.05));
  // No release came in between: the second press must drop the drag state, region and start time
  // of the first.
  interaction.press({500, 500}, 20, 130, SPRITE, 1.0);  // (0.1, 0.6): tail
  EXPECT_FALSE(interaction.dragging());
  EXPECT_EQ(interaction.body_region(), u"tail");
  const std::optional<InteractionOutcome> outcome = interaction.release({500, 500}, 1.5);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->kind, u"click");
  EXPECT_EQ(outcome->body_region, u"tail");
  EXPECT_DOUBLE_EQ(outcome->held_seconds, 0.5);
}

}  // namespace
}  // namespace nuobobo::pet
