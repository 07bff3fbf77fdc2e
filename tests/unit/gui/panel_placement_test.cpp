#include <array>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/panel_placement.h"

// Readable failures for Qt's geometry types.
void PrintTo(const QPoint& point, std::ostream* out) {
  *out << "(" << point.x() << ", " << point.y() << ")";
}
void PrintTo(const QRect& rect, std::ostream* out) {
  *out << "QRect(" << rect.x() << ", " << rect.y() << ", " << rect.width() << " x "
       << rect.height() << ")";
}

namespace nuobobo::gui {
namespace {

const QSize PANEL{258, 200};
const QRect DESKTOP{0, 0, 1920, 1040};  // a 1920 x 1080 screen above a 40 px task bar
const QRect NARROW{0, 0, 600, 1040};
const QRect SMALL{0, 0, 400, 300};
const QRect TINY{0, 0, 240, 180};  // smaller than the panel itself

struct BesideCase {
  const char* name;
  QRect pet;
  std::optional<QRect> area;
  QPoint expected;
};

// Candidates in order: right, left, above, below; then the least overlap.
const std::array BESIDE_CASES{
    BesideCase{"right_of_a_tall_pet_24_below_its_top", {400, 300, 200, 238}, DESKTOP, {613, 324}},
    BesideCase{"right_of_a_short_pet_tops_aligned", {400, 300, 200, 150}, DESKTOP, {613, 300}},
    BesideCase{"right_inset_by_the_height_difference", {400, 300, 200, 210}, DESKTOP, {613, 310}},
    BesideCase{"right_touching_the_area_edge", {1449, 300, 200, 238}, DESKTOP, {1662, 324}},
    BesideCase{"left_near_the_right_edge", {1700, 300, 200, 238}, DESKTOP, {1428, 324}},
    BesideCase{"left_in_the_bottom_right_corner", {1720, 802, 200, 238}, DESKTOP, {1448, 826}},
    BesideCase{"above_when_neither_side_has_room", {200, 500, 200, 238}, NARROW, {170, 286}},
    BesideCase{"below_when_nothing_above_either", {200, 100, 200, 238}, NARROW, {170, 351}},
    // Right and left cover 158 x 200 of the pet once clamped: the tie goes to the right.
    BesideCase{"least_overlap_tie_to_the_earlier", {100, 30, 200, 238}, SMALL, {142, 54}},
    // A wide flat pet: only below, clamped up to the bottom edge, misses it.
    BesideCase{"least_overlap_below_a_wide_pet", {10, 0, 380, 100}, SMALL, {70, 100}},
    // Larger than the area: the top-left corner stays inside (header and close button).
    BesideCase{"panel_larger_than_the_area_keeps_its_top_left_in", {50, 40, 100, 100}, TINY, {0, 0}},
    BesideCase{"no_screen_top_right_plus_14_8", {400, 300, 200, 238}, std::nullopt, {613, 308}},
};

class PlaceBesidePet : public ::testing::TestWithParam<BesideCase> {};

TEST_P(PlaceBesidePet, PicksTheFirstFittingSideElseTheLeastOverlap) {
  const BesideCase& c = GetParam();
  const QPoint placed = place_beside_pet(c.pet, PANEL, c.area);
  EXPECT_EQ(placed, c.expected);
  if (c.area) {
    EXPECT_GE(placed.x(), c.area->left());
    EXPECT_GE(placed.y(), c.area->top());
    if (c.area->width() >= PANEL.width() && c.area->height() >= PANEL.height()) {
      EXPECT_TRUE(c.area->contains(QRect(placed, PANEL)));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaceBesidePet, ::testing::ValuesIn(BESIDE_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

struct PointCase {
  const char* name;
  QPoint point;
  std::optional<QRect> area;
  QPoint expected;
};

const std::array POINT_CASES{
    PointCase{"twelve_right_and_down", {100, 100}, DESKTOP, {112, 112}},
    PointCase{"clamped_in_the_bottom_right_corner", {1900, 1000}, DESKTOP, {1662, 840}},
    PointCase{"clamped_on_a_monitor_left_of_the_primary", {-100, 50},
              QRect(-1280, 0, 1280, 984), {-258, 62}},
    PointCase{"larger_than_the_area_keeps_its_top_left_in", {100, 100}, TINY, {0, 0}},
    PointCase{"no_screen_unclamped", {1900, 1000}, std::nullopt, {1912, 1012}},
};

class PlaceAtPoint : public ::testing::TestWithParam<PointCase> {};

TEST_P(PlaceAtPoint, OffsetsAndClamps) {
  const PointCase& c = GetParam();
  EXPECT_EQ(place_at_point(c.point, PANEL, c.area), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaceAtPoint, ::testing::ValuesIn(POINT_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

// A primary 1920 x 1080 screen and a 1280 x 720 one to its right, tops aligned,
// each with a 40 px task bar.
const std::vector<PanelScreen> SIDE_BY_SIDE{
    {QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
    {QRect(1920, 0, 1280, 720), QRect(1920, 0, 1280, 680)},
};

struct ScreenCase {
  const char* name;
  QRect pet;
  std::optional<QRect> expected;
};

const std::array SCREEN_CASES{
    ScreenCase{"centre_on_the_primary", {400, 300, 200, 238}, QRect(0, 0, 1920, 1040)},
    ScreenCase{"centre_on_the_second", {2500, 300, 200, 238}, QRect(1920, 0, 1280, 680)},
    // The centre (1979, 738) is below the second screen and right of the
    // primary; the pet covers 160 x 100 of the second and 40 x 238 of the primary.
    ScreenCase{"centre_on_none_most_overlap", {1880, 620, 200, 238}, QRect(1920, 0, 1280, 680)},
    ScreenCase{"off_every_screen_the_primary", {5000, 5000, 200, 238}, QRect(0, 0, 1920, 1040)},
};

class PetScreenArea : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(PetScreenArea, IsTheAvailableAreaOfThePetsScreen) {
  const ScreenCase& c = GetParam();
  EXPECT_EQ(pet_screen_area(SIDE_BY_SIDE, c.pet), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PetScreenArea, ::testing::ValuesIn(SCREEN_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(PanelScreens, PointAreaIsTheScreenUnderThePointElseThePrimary) {
  EXPECT_EQ(point_screen_area(SIDE_BY_SIDE, {2000, 100}), QRect(1920, 0, 1280, 680));
  EXPECT_EQ(point_screen_area(SIDE_BY_SIDE, {1919, 1079}), QRect(0, 0, 1920, 1040));
  EXPECT_EQ(point_screen_area(SIDE_BY_SIDE, {2000, 900}), QRect(0, 0, 1920, 1040));
  EXPECT_EQ(point_screen_area({}, {10, 10}), std::nullopt);
  EXPECT_EQ(pet_screen_area({}, QRect(0, 0, 10, 10)), std::nullopt);
}

TEST(PanelScreens, BesideAPetOnTheSecondMonitorTheGapSideStaysOnThatMonitor) {
  // A small monitor left of the primary: right of the pet would be on the
  // primary screen, so the panel opens on its left, on the pet's own monitor.
  const std::vector<PanelScreen> screens{
      {QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
      {QRect(-1280, 0, 1280, 1024), QRect(-1280, 0, 1280, 984)},
  };
  const QRect pet(-210, 700, 200, 238);
  const std::optional<QRect> area = pet_screen_area(screens, pet);
  ASSERT_EQ(area, QRect(-1280, 0, 1280, 984));
  const QPoint placed = place_beside_pet(pet, PANEL, area);
  EXPECT_EQ(placed, QPoint(-482, 724));
  EXPECT_TRUE(area->contains(QRect(placed, PANEL)));
}

TEST(PanelScreens, ClampKeepsAFittingPanelWhereItIs) {
  EXPECT_EQ(clamp_into({100, 100}, PANEL, DESKTOP), QPoint(100, 100));
  EXPECT_EQ(clamp_into({-5, -5}, PANEL, DESKTOP), QPoint(0, 0));
  EXPECT_EQ(clamp_into({1700, 900}, PANEL, DESKTOP), QPoint(1662, 840));
  // Edges may touch.
  EXPECT_EQ(clamp_into({1662, 840}, PANEL, DESKTOP), QPoint(1662, 840));
}

}  // namespace
}  // namespace nuobobo::gui
