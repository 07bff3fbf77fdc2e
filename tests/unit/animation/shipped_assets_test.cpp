// The manifest and frames the program ships, loaded the way the pet loads
// them: through the registry, for every action, size and facing direction.
#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "animation/asset_registry.h"

namespace nuobobo::animation {
namespace {

constexpr std::array<int, 3> DISPLAY_HEIGHTS = {187, 238, 306};
constexpr std::array<const char*, 4> DIRECTIONS = {"left", "right", "up", "down"};

std::filesystem::path shipped_assets() {
  return std::filesystem::path(NUOBOBO_SOURCE_DIR) / "assets";
}

// Every frame of the clip: loaded, with alpha, exactly `height` pixels tall.
void expect_frames_of_height(const AnimationClip& clip, int height, const std::string& where) {
  SCOPED_TRACE(where + " " + clip.asset_id + " " + std::string(to_string(clip.phase)));
  ASSERT_FALSE(clip.frames.empty());
  for (const ClipFramePtr& frame : clip.frames) {
    ASSERT_TRUE(frame);
    SCOPED_TRACE(frame->source.toStdString());
    EXPECT_FALSE(frame->pixmap().isNull());
    EXPECT_TRUE(frame->pixmap().hasAlphaChannel());
    EXPECT_EQ(frame->pixmap().height(), height);
    EXPECT_GT(frame->pixmap().width(), 0);
  }
}

// One registry for the suite, so each frame file is read once; it goes before
// the application does (frames are QPixmaps).
class ShippedAssets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registry_ = std::make_unique<AssetRegistry>(shipped_assets()); }
  static void TearDownTestSuite() { registry_.reset(); }
  static std::unique_ptr<AssetRegistry> registry_;
};
std::unique_ptr<AssetRegistry> ShippedAssets::registry_;

TEST_F(ShippedAssets, DescribesEveryAction) {
  ASSERT_TRUE(registry_);
  EXPECT_EQ(registry_->specs().size(), ALL_PET_ACTIONS.size());
  for (const PetAction action : ALL_PET_ACTIONS) {
    EXPECT_TRUE(registry_->specs().contains(action)) << to_string(action);
  }
}

TEST_F(ShippedAssets, EveryProgramLoadsAtEverySizeAndDirection) {
  ASSERT_TRUE(registry_);
  for (const PetAction action : ALL_PET_ACTIONS) {
    for (const int height : DISPLAY_HEIGHTS) {
      for (const char* direction : DIRECTIONS) {
        const std::string where = std::string(to_string(action)) + " " + std::to_string(height) +
                                  " " + direction;
        AnimationProgram program;
        ASSERT_NO_THROW(program = registry_->program_for(action, height, direction)) << where;
        EXPECT_EQ(program.action, action) << where;
        expect_frames_of_height(program.body, height, where);
        // A segment the manifest names must be drawn too, in this direction.
        const ActionSpec& spec = registry_->specs().at(action);
        EXPECT_EQ(program.enter.has_value(), spec.enter.has_value()) << where;
        EXPECT_EQ(program.exit.has_value(), spec.exit.has_value()) << where;
        if (program.enter) {
          expect_frames_of_height(*program.enter, height, where);
        }
        if (program.exit) {
          expect_frames_of_height(*program.exit, height, where);
        }
      }
    }
  }
}

TEST_F(ShippedAssets, EveryAssetIsDrawnAtAllThreeHeights) {
  ASSERT_TRUE(registry_);
  const core::Json& assets = registry_->manifest().at("assets");
  ASSERT_TRUE(assets.is_object());
  for (const auto& [asset_id, entry] : assets.items()) {
    for (const int height : DISPLAY_HEIGHTS) {
      EXPECT_EQ(choose_frame_size(assets, asset_id, height), height) << asset_id;
    }
  }
}

}  // namespace
}  // namespace nuobobo::animation
