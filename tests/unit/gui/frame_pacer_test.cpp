// When the frame loop runs next (FramePacer) and the first frame whose
// picture changes (next_visible_change), over real players and renderers.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "animation/player.h"
#include "gui/frame_pacer.h"
#include "unit/gui/render_fixtures.h"

namespace nuobobo::gui {
namespace {

using animation::AnimationClip;
using animation::AnimationPlayer;
using namespace nuobobo::testing;

constexpr double T = 100.0;  // "now" of the outlooks
constexpr double TICK = 0.02;

const FramePacer PACER{20, 0.001, 0.1, 1000};

TEST(FramePacer, WaitsForTheSoonerOfPictureAndModelsWithinATickAndTheLongestWait) {
  struct Case {
    const char* name;
    bool moving;
    std::optional<double> change;
    std::vector<double> model_times;
    int wait_ms;
  };
  const std::array cases{
      Case{"moving, whatever moment is next", true, 0.4, {T + 3.0}, 20},
      Case{"nothing ahead at all", false, std::nullopt, {}, 1000},
      Case{"the picture changes in three frames", false, 0.06, {T + 3.0}, 60},
      Case{"the picture changes at the next frame", false, 0.02, {}, 20},
      Case{"a model acts before the picture changes", false, 0.3, {T + 4.0, T + 0.12}, 120},
      Case{"a model moment between milliseconds is not come early", false, 0.3, {T + 0.1234}, 124},
      Case{"a model moment closer than a tick", false, 0.3, {T + 0.0005}, 20},
      Case{"a model moment not chosen yet", false, 0.3, {T}, 20},
      Case{"a model moment passed, its model polls", false, 0.3, {T + 2.0, T - 1.0}, 20},
      Case{"a far change waits the longest wait only", false, 2.4, {T + 5.0}, 1000},
      Case{"no change in sight, the life-state step in 0.7 s", false, std::nullopt, {T + 0.7}, 700},
  };
  for (const Case& c : cases) {
    const FrameOutlook outlook{.now = T, .moving = c.moving, .next_visible_change = c.change,
                               .model_times = c.model_times};
    EXPECT_EQ(PACER.wait_ms(outlook), c.wait_ms) << c.name;
  }
}

TEST(FramePacer, ClampCountsFromThePlannedMoment) {
  struct Case {
    const char* name;
    double elapsed;
    double planned;
    double delta;
  };
  const std::array cases{
      Case{"a stalled tick", 2.0, 0.02, 0.1},
      Case{"a tick far too early", 0.0002, 0.02, 0.001},
      Case{"a clock going back", -1.0, 0.02, 0.001},
      Case{"a tick on time", 0.02, 0.02, 0.02},
      Case{"a planned wait passes whole", 0.36, 0.36, 0.36},
      Case{"a planned wait that came a little late", 0.362, 0.36, 0.362},
      Case{"a stall during a wait keeps the tick cadence's slack", 2.0, 0.36, 0.44},
      Case{"a wait cut short by input", 0.05, 0.36, 0.05},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(PACER.delta(c.elapsed, c.planned), c.delta, 1e-12) << c.name;
  }
}

// A looping body clip of `frames` frames `frame_ms` apart (each frame its own
// picture), with procedural motion `effect`.
AnimationClip clip_of(int frames, int frame_ms, const std::string& effect, int height = 238) {
  AnimationClip clip;
  clip.asset_id = "pet";
  clip.loop = true;
  clip.frame_duration_ms = frame_ms;
  clip.effect = effect;
  for (int i = 0; i < frames; ++i) {
    clip.frames.push_back(animation::in_memory_frame(QStringLiteral("frame%1.png").arg(i), solid(height, height, Qt::red)));
  }
  return clip;
}

class NextVisibleChange : public ::testing::Test {
 protected:
  // The next change for a player at `elapsed` seconds into `clip`.
  std::optional<double> change_at(const PetRenderer& renderer, const AnimationClip& clip, double elapsed,
                                  const Bubble& bubble = {}) {
    AnimationPlayer player;
    player.play(clip, false);
    player.tick(elapsed);
    const PetRenderer::RenderKey painted = renderer.render_key(SIZE, player.snapshot(), bubble, T);
    return next_visible_change(renderer, SIZE, player, bubble, T, painted, TICK, 50);
  }

  static constexpr QSize SIZE{278, 322};
  PetRenderer renderer_{66, 4, [] { return T; }};
  PetRenderer reduced_{66, 4, [] { return T; }};
  void SetUp() override { reduced_.set_reduced_motion(true); }
};

TEST_F(NextVisibleChange, StillPoseChangesAtTheNextFrameOfTheClip) {
  const AnimationClip clip = clip_of(8, 360, "none");
  // 0.01 s into the first frame: the second one shows from the frame at 0.37 s.
  const std::optional<double> change = change_at(renderer_, clip, 0.01);
  ASSERT_TRUE(change);
  EXPECT_NEAR(*change, 0.36, 1e-9);
  // Under reduced motion the breathing clip changes only with its frames.
  const std::optional<double> reduced = change_at(reduced_, clip_of(8, 360, "breath"), 0.11);
  ASSERT_TRUE(reduced);
  EXPECT_NEAR(*reduced, 0.26, 1e-9);
}

TEST_F(NextVisibleChange, BreathingWaitsLongestAtItsTurns) {
  // One frame only, so that the breathing alone changes the picture. The
  // wave sin(2.35 t) is steepest at t = 0 and turns at t = pi / 4.7.
  const AnimationClip clip = clip_of(1, 2880, "breath");
  const std::optional<double> steep = change_at(renderer_, clip, 0.01);
  const std::optional<double> turn = change_at(renderer_, clip, std::numbers::pi / 4.7 - 0.05);
  ASSERT_TRUE(steep);
  ASSERT_TRUE(turn);
  // 238 px tall: the slow breath is posed every 0.08 s, so at the steepest
  // the next step (at 0.08 s) shows at the frame at 0.09 s; from just before
  // the turn, the first step that moves an edge by half a pixel is 0.2 s on.
  EXPECT_NEAR(*steep, 0.08, 1e-9);
  EXPECT_NEAR(*turn, 0.2, 1e-9);
}

TEST_F(NextVisibleChange, SteadyBubbleChangesWhenItStartsFadingOrGoes) {
  const AnimationClip clip = clip_of(1, 2880, "none");
  const Bubble bubble{QStringLiteral("你好"), T + 0.5, T - 2.0, false};
  // The fade-out starts 0.2 s before the end: its first step is the frame
  // at 0.32 s. Reduced motion shows the bubble steady until it goes.
  const std::optional<double> fading = change_at(renderer_, clip, 0.0, bubble);
  const std::optional<double> gone = change_at(reduced_, clip, 0.0, bubble);
  ASSERT_TRUE(fading);
  ASSERT_TRUE(gone);
  EXPECT_NEAR(*fading, 0.32, 1e-9);
  EXPECT_NEAR(*gone, 0.5, 1e-9);
  // Without a bubble nothing changes within the look-ahead.
  EXPECT_FALSE(change_at(renderer_, clip, 0.0));
}

}  // namespace
}  // namespace nuobobo::gui
