/*
 * Checks how the view turns stored settings into usable values: defaults when nothing is stored,
 * limits on speeds and intervals, and runtime overrides laid over stored values. The view reads
 * through the same store that the tests write to, so a change shows in the next read with no
 * reload step.
 */
#include "settings/settings_view.h"

#include <array>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace nuobobo::settings {
namespace {

using core::Json;

class SettingsViewTest : public ::testing::Test {
 protected:
  // The order of these members matters: the store takes its path from the directory and the view
  // takes the store, and destruction runs the other way round.
  testing::TempDir dir_;
  ConfigManager config_{dir_ / "config.json"};
  SettingsView view_{config_};
};

TEST_F(SettingsViewTest, DefaultsComeFromTheDefaultTable) {
  EXPECT_EQ(view_.size_level(), 0.7);
  EXPECT_EQ(view_.mode(), u"wander");
  EXPECT_TRUE(view_.topmost());
  EXPECT_EQ(view_.position(), std::nullopt);
  EXPECT_EQ(view_.poll_interval_ms(), 1000);
  EXPECT_EQ(view_.walk_speed(), 82.0);
  EXPECT_EQ(view_.activity_level(), u"balanced");
  EXPECT_TRUE(view_.hover_pause());
  EXPECT_TRUE(view_.desktop_surfaces());
}

TEST_F(SettingsViewTest, OutOfRangeAndForeignValuesReadSanely) {
  struct Case {
    const char* section;
    const char* key;
    Json stored;
    double expected;
  };
  const std::array cases = {
      Case{"comfort", "walk_speed", 0.0, MIN_WALK_SPEED},
      Case{"comfort", "walk_speed", -82.0, MIN_WALK_SPEED},
      Case{"comfort", "walk_speed", 1e30, MAX_WALK_SPEED},
      Case{"comfort", "walk_speed", 104.0, 104.0},
      Case{"awareness", "poll_interval_ms", 10, MIN_POLL_INTERVAL_MS},
      Case{"awareness", "poll_interval_ms", 9'000'000'000LL, MAX_POLL_INTERVAL_MS},
      Case{"awareness", "poll_interval_ms", 2500, 2500},
  };
  for (const Case& c : cases) {
    config_.set_nested(c.section, c.key, c.stored, false);
    // One double holds either reading, so a single table serves both keys.
    const double read = std::string_view(c.key) == "walk_speed" ? view_.walk_speed() : view_.poll_interval_ms();
    EXPECT_EQ(read, c.expected) << c.key << " " << c.stored.dump();
  }
}

TEST_F(SettingsViewTest, OverridesAreWhatIsInForce) {
  config_.set("mode", "follow", false);
  config_.set("x", 120, false);
  config_.set("y", -4, false);
  EXPECT_EQ(view_.mode(), u"follow");
  EXPECT_EQ(view_.position(), QPoint(120, -4));
  config_.apply_runtime_overrides(Json{{"mode", "still"}, {"comfort", {{"reduced_motion", true}}}});
  EXPECT_EQ(view_.mode(), u"still");
  EXPECT_TRUE(view_.reduced_motion());
  // Once the empty object drops the "still" override, the unknown stored mode "run" reads as the
  // default "wander", not as the earlier "follow".
  config_.set("mode", "run", false);
  config_.apply_runtime_overrides(Json::object());
  EXPECT_EQ(view_.mode(), u"wander");
}

}  // namespace
}  // namespace nuobobo::settings
