#include <array>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "platform/window_rect_reader.h"

namespace nuobobo::platform {
namespace {

struct LogicalCase {
  const char* name;
  ScreenRect physical;
  MonitorScale monitor;
  ScreenRect logical;
};

// Qt keeps each screen's top-left corner where the system puts it and scales
// the distances from it, so a window on a scaled monitor away from (0, 0)
// must be mapped relative to that corner.
constexpr std::array<LogicalCase, 9> LOGICAL_CASES{{
    {"primary_144_dpi", {300, 150, 1500, 900}, {0, 0, 144}, {200, 100, 1000, 600}},
    {"halves_round_to_even", {5, 7, 9, -3}, {0, 0, 192}, {2, 4, 4, -2}},
    {"dpi_0_counts_as_96", {300, 150, 1500, 900}, {0, 0, 0}, {300, 150, 1500, 900}},
    {"below_96_never_enlarges", {300, 150, 1500, 900}, {0, 0, 72}, {300, 150, 1500, 900}},
    {"right_monitor_150_percent", {2220, 150, 3420, 900}, {1920, 0, 144}, {2120, 100, 2920, 600}},
    {"left_monitor_125_percent", {-1100, 100, -100, 600}, {-1600, 0, 120}, {-1200, 80, -400, 480}},
    {"monitor_below_200_percent", {100, 1380, 900, 1980}, {0, 1080, 192}, {50, 1230, 450, 1530}},
    {"monitor_corner_stays", {1920, 0, 1921, 1}, {1920, 0, 240}, {1920, 0, 1920, 0}},
    {"far_edges_do_not_overflow",
     {std::numeric_limits<std::int32_t>::min(), 0, std::numeric_limits<std::int32_t>::max(), 10},
     {std::numeric_limits<std::int32_t>::max(), 0, 192},
     {0, 0, std::numeric_limits<std::int32_t>::max(), 5}},
}};

class LogicalRectOnMonitor : public ::testing::TestWithParam<LogicalCase> {};

TEST_P(LogicalRectOnMonitor, ScalesDistancesFromTheMonitorsCorner) {
  EXPECT_EQ(logical_rect_on_monitor(GetParam().physical, GetParam().monitor), GetParam().logical);
}

INSTANTIATE_TEST_SUITE_P(Monitors, LogicalRectOnMonitor, ::testing::ValuesIn(LOGICAL_CASES),
                         [](const ::testing::TestParamInfo<LogicalCase>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
}  // namespace nuobobo::platform
