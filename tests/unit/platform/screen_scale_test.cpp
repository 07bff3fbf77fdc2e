/*
 * Checks how native screen rectangles become logical ones, and what the system platform offers
 * when Qt does not run on xcb. The conversion picks a screen by the rectangle's centre and scales
 * the distances from that screen's corner, leaving the corner itself in place.
 */
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/screen_scale.h"

namespace nuobobo::platform {
namespace {

TEST(ToLogical, ScalesFromTheCornerOfTheScreenHoldingTheRectangle) {
  // Two screens side by side: 1920x1080 at scale 1.5, then 2560x1440 at 2.
  const std::vector<ScreenScale> screens = {
      ScreenScale{ScreenRect{0, 0, 1920, 1080}, 1.5},
      ScreenScale{ScreenRect{1920, 0, 4480, 1440}, 2.0},
  };
  struct Case {
    const char* name;
    ScreenRect native;
    ScreenRect logical;
  };
  // The straddling rectangle has its centre at x = 2100, on the second screen, so its left edge
  // becomes 1920 + (1800 - 1920) / 2 = 1860. In the rounding case 3 / 1.5 aside, x = 1923 gives
  // 1.5 + 1920 / 1 only on the second screen: the offsets 1.5 and 2.5 both round to 2, leaving a
  // width of 0.
  constexpr std::array cases = {
      Case{"on the first screen", {300, 150, 1500, 900}, {200, 100, 1000, 600}},
      Case{"on the second screen, from its own corner", {2120, 100, 2520, 500}, {2020, 50, 2220, 250}},
      Case{"straddling, centre on the second", {1800, 0, 2400, 400}, {1860, 0, 2160, 200}},
      Case{"halves round to even", {1923, 1, 1925, 5}, {1922, 0, 1922, 2}},
      Case{"off every screen: unchanged", {-500, -500, -100, -100}, {-500, -500, -100, -100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(to_logical(c.native, screens), c.logical);
  }
}

TEST(ToLogical, WithoutScreensOrScaleTheRectangleStays) {
  const ScreenRect rect{10, 20, 30, 40};
  EXPECT_EQ(to_logical(rect, {}), rect);
  const std::vector<ScreenScale> unscaled = {ScreenScale{ScreenRect{0, 0, 100, 100}, 1.0}};
  EXPECT_EQ(to_logical(rect, unscaled), rect);
  // The rectangle lies on this screen, so the scale of 0 really is looked up and must not be
  // divided by.
  const std::vector<ScreenScale> broken = {ScreenScale{ScreenRect{0, 0, 100, 100}, 0.0}};
  EXPECT_EQ(to_logical(rect, broken), rect);
}

TEST(SystemPlatform, OffTheXcbPlatformEverySeamIsNeutral) {
  // Unit tests run without a Qt application of the xcb platform.
  const Platform platform = system_platform();
#ifndef _WIN32
  EXPECT_FALSE(platform.desktop->available());
  EXPECT_EQ(platform.window_rects->foreground_handle(), 0u);
#endif
  EXPECT_FALSE(platform.window_input->can_click_through());
  EXPECT_FALSE(neutral_platform().window_input->can_click_through());
}

}  // namespace
}  // namespace nuobobo::platform
