/*
 * Checks how a bubble's opacity and visibility follow from its text and its two times, mostly with
 * the clock passed in as a plain number.
 */
#include "gui/bubble.h"

#include <gtest/gtest.h>

#include <array>

namespace nuobobo::gui {
namespace {

TEST(Bubble, OpacityFadesInAndOut) {
  const Bubble bubble{QStringLiteral("hi"), 13.0, 10.0, false};
  struct Case {
    double now;
    double opacity;
    bool visible;
  };
  // The fade-in is half done after 0.065 s and the fade-out covers the last 0.2 s, so 12.9 gives
  // (13.0 - 12.9) / 0.2 = 0.5.
  const std::array<Case, 8> cases = {{
      {9.9, 0.0, true},  // a clock before the appearance still counts as visible
      {10.0, 0.0, true},
      {10.065, 0.5, true},
      {11.0, 1.0, true},
      {12.8, 1.0, true},
      {12.9, 0.5, true},
      {13.0, 0.0, false},
      {20.0, 0.0, false},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    EXPECT_NEAR(bubble.opacity_at(c.now), c.opacity, 1e-9);
    EXPECT_EQ(bubble.visible(c.now), c.visible);
  }
}

TEST(Bubble, WithoutAppearanceTimeShowsFullyUntilItExpires) {
  // An appearance time of 0.0 means none was given, so there is no fade-in even at 0.01.
  const Bubble bubble{QStringLiteral("hi"), 5.0, 0.0, false};
  EXPECT_DOUBLE_EQ(bubble.opacity_at(0.01), 1.0);
  EXPECT_DOUBLE_EQ(bubble.opacity_at(4.99), 1.0);
  EXPECT_DOUBLE_EQ(bubble.opacity_at(5.0), 0.0);
}

TEST(Bubble, EmptyTextIsNeverVisible) {
  const Bubble bubble{QString(), 1e9, 1.0, false};
  EXPECT_FALSE(bubble.visible(2.0));
  EXPECT_DOUBLE_EQ(bubble.opacity_at(2.0), 0.0);
  EXPECT_FALSE(Bubble{}.visible());
}

TEST(Bubble, DefaultClockIsMonotonic) {
  const double now = monotonic_seconds();
  const Bubble bubble{QStringLiteral("hi"), now + 3600.0, now, false};
  EXPECT_TRUE(bubble.visible());
  EXPECT_LE(now, monotonic_seconds());
}

}  // namespace
}  // namespace nuobobo::gui
