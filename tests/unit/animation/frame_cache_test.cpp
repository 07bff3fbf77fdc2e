/*
 * Exercises the frame cache with small PNGs written to a temporary directory. The decode counter
 * is the main probe: a get() that leaves it unchanged was served from memory, and one that raises
 * it had to read the file again. The tests cover the byte budget, the frame limit and the marking
 * of frames to keep, then check through the asset registry that building programs decodes nothing.
 */
#include "animation/frame_cache.h"

#include <array>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>

#include "animation/asset_registry.h"
#include "support/temp_dir.h"

namespace nuobobo::animation {
namespace {

// Writes a solid red ARGB32 image, which takes 4 bytes per pixel once decoded. A failed save fails
// the test but still returns the path.
QString write_frame(const testing::TempDir& dir, const char* name, int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::red);
  const QString path = QString::fromStdString((dir / name).string());
  EXPECT_TRUE(image.save(path));
  return path;
}

TEST(FrameCache, DecodesOnFirstUseAndDropsTheLeastRecentlyUsedBeyondItsBudget) {
  const testing::TempDir dir;
  const QString a = write_frame(dir, "a.png", 100, 100);  // 40,000 bytes decoded
  const QString b = write_frame(dir, "b.png", 100, 100);
  const QString c = write_frame(dir, "c.png", 100, 100);
  // Two decoded frames fit (80,000 bytes) but three do not (120,000), so the third get() has to
  // push one out.
  FrameCache cache(90'000);

  EXPECT_EQ(cache.get(a).size(), QSize(100, 100));
  EXPECT_EQ(cache.get(b).size(), QSize(100, 100));
  EXPECT_EQ(cache.get(a).size(), QSize(100, 100));  // a is now the most recent
  EXPECT_EQ(cache.decodes(), 2u);
  cache.get(c);  // over budget: b goes
  EXPECT_LE(cache.used_bytes(), cache.budget_bytes());
  cache.get(a);
  EXPECT_EQ(cache.decodes(), 3u);
  cache.get(b);
  EXPECT_EQ(cache.decodes(), 4u);

  // Once the cache lets a frame go, nothing else keeps its pixels.
  QPixmap held = cache.get(a);
  cache.clear();
  EXPECT_EQ(cache.used_bytes(), 0u);
  // QPixmap shares its data implicitly, so being detached shows that held owns the last reference.
  EXPECT_TRUE(held.isDetached());
  EXPECT_TRUE(cache.get(QString::fromStdString((dir / "missing.png").string())).isNull());
}

TEST(FrameCache, KeepsAtMostItsNumberOfFramesHoweverSmall) {
  const testing::TempDir dir;
  const std::array<QString, 3> paths{write_frame(dir, "a.png", 4, 4), write_frame(dir, "b.png", 4, 4),
                                     write_frame(dir, "c.png", 4, 4)};
  // Three 4x4 frames need only 192 bytes, so it is the limit of 2 frames that decides here, not
  // the byte budget.
  FrameCache cache(1'000'000, 2);
  for (const QString& path : paths) {
    cache.get(path);
  }
  EXPECT_EQ(cache.frames(), 2u);
  cache.get(paths[1]);
  cache.get(paths[2]);
  EXPECT_EQ(cache.decodes(), 3u);  // the two latest stayed
  cache.get(paths[0]);
  EXPECT_EQ(cache.decodes(), 4u);
}

TEST(FrameCache, KeptFramesGoOnlyWhenNothingElseIsLeftToDrop) {
  const testing::TempDir dir;
  std::vector<QString> loop;
  for (const char* name : {"l0.png", "l1.png", "l2.png"}) {
    loop.push_back(write_frame(dir, name, 4, 4));
  }
  std::vector<QString> glance;
  for (const char* name : {"g0.png", "g1.png", "g2.png", "g3.png", "g4.png"}) {
    glance.push_back(write_frame(dir, name, 4, 4));
  }
  FrameCache cache(1'000'000, 4);
  // Three marked frames leave one free place out of four, and the five glance frames have to take
  // turns in it.
  cache.keep(loop);
  for (const QString& path : loop) {
    cache.get(path);
  }
  for (const QString& path : glance) {  // a run longer than the room left
    cache.get(path);
  }
  EXPECT_EQ(cache.frames(), 4u);
  const std::size_t decoded = cache.decodes();
  for (const QString& path : loop) {
    cache.get(path);
  }
  EXPECT_EQ(cache.decodes(), decoded);  // the loop plays on without decoding

  // Marked frames alone beyond the room: the oldest of them goes.
  cache.keep(glance);
  for (const QString& path : glance) {
    cache.get(path);
  }
  EXPECT_EQ(cache.frames(), 4u);
  cache.clear();
  EXPECT_EQ(cache.frames(), 0u);
}

TEST(FrameCache, ShippedClipsKnowTheirSizesWithoutDecodingUntilShown) {
  AssetRegistry registry(std::filesystem::path(NUOBOBO_SOURCE_DIR) / "assets");
  for (const PetAction action : ALL_PET_ACTIONS) {
    for (const char* direction : {"left", "right", "up", "down"}) {
      registry.program_for(action, 238, direction);
    }
  }
  EXPECT_EQ(registry.frame_cache().decodes(), 0u);

  const AnimationClip clip = registry.clip_for(PetAction::IDLE, 238, "left");
  ASSERT_FALSE(clip.frames.empty());
  // The size is known before pixmap() is called; the single decode counted below comes from
  // showing the frame.
  EXPECT_EQ(clip.frames.front()->size.height(), 238);
  EXPECT_EQ(clip.frames.front()->pixmap().size(), clip.frames.front()->size);
  EXPECT_EQ(registry.frame_cache().decodes(), 1u);
}

}  // namespace
}  // namespace nuobobo::animation
