#include <array>
#include <string>

#include <gtest/gtest.h>

#include "platform/screen_scale.h"
#include "platform/window_rect_reader.h"

namespace nuobobo::platform {
namespace {

TEST(ScaleForDpi, IsTheDpiOver96NeverBelowOne) {
  EXPECT_DOUBLE_EQ(scale_for_dpi(0), 1.0);
  EXPECT_DOUBLE_EQ(scale_for_dpi(72), 1.0);
  EXPECT_DOUBLE_EQ(scale_for_dpi(96), 1.0);
  EXPECT_DOUBLE_EQ(scale_for_dpi(120), 1.25);
  EXPECT_DOUBLE_EQ(scale_for_dpi(144), 1.5);
  EXPECT_DOUBLE_EQ(scale_for_dpi(240), 2.5);
}

// The Windows reader's conversion: the frame through the monitor it is on,
// scaled by that monitor's effective DPI. Qt keeps each screen's top-left
// corner where the system puts it and scales the distances from it, so a
// window on a scaled monitor away from (0, 0) is mapped from that corner.
struct MonitorCase {
  const char* name;
  ScreenRect physical;
  ScreenRect monitor;
  unsigned dpi;
  ScreenRect logical;
};

constexpr ScreenRect PRIMARY{0, 0, 1920, 1080};

constexpr std::array<MonitorCase, 8> MONITOR_CASES{{
    {"primary_144_dpi", {300, 150, 1500, 900}, PRIMARY, 144, {200, 100, 1000, 600}},
    {"halves_round_to_even", {5, 7, 9, -3}, PRIMARY, 192, {2, 4, 4, -2}},
    {"dpi_0_counts_as_96", {300, 150, 1500, 900}, PRIMARY, 0, {300, 150, 1500, 900}},
    {"below_96_never_enlarges", {300, 150, 1500, 900}, PRIMARY, 72, {300, 150, 1500, 900}},
    {"right_monitor_150_percent", {2220, 150, 3420, 900}, {1920, 0, 3840, 1080}, 144, {2120, 100, 2920, 600}},
    {"left_monitor_125_percent", {-1100, 100, -100, 600}, {-1600, 0, 0, 900}, 120, {-1200, 80, -400, 480}},
    {"monitor_below_200_percent", {100, 1380, 900, 1980}, {0, 1080, 1920, 2160}, 192, {50, 1230, 450, 1530}},
    {"monitor_corner_stays", {1920, 0, 1921, 1}, {1920, 0, 3840, 1080}, 240, {1920, 0, 1920, 0}},
}};

class FrameOnMonitor : public ::testing::TestWithParam<MonitorCase> {};

TEST_P(FrameOnMonitor, ScalesFromTheMonitorsCorner) {
  const MonitorCase& c = GetParam();
  const std::array<ScreenScale, 1> monitor{ScreenScale{c.monitor, scale_for_dpi(c.dpi)}};
  EXPECT_EQ(to_logical(c.physical, monitor), c.logical);
}

INSTANTIATE_TEST_SUITE_P(Monitors, FrameOnMonitor, ::testing::ValuesIn(MONITOR_CASES),
                         [](const ::testing::TestParamInfo<MonitorCase>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
}  // namespace nuobobo::platform
