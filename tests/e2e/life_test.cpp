// The pet's own life in the real program on a desktop with a window manager
// and a compositor: the start-up line's bubble appears and fades, the idle
// pet blinks, and in "wander" mode it walks off by itself.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>

#include "pet_process.h"
#include "pet_screen.h"

namespace nuobobo::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using core::Json;

TEST(LifeE2E, StartUpLineBubbleAppearsAndFadesAndTheIdlePetBlinks) {
  REQUIRE_DISPLAY();
  REQUIRE_TEST_HOOKS();
  PetSandbox sandbox;
  // Blinks only (reduced motion never glances), no activity for ten minutes,
  // nothing sensed to react to.
  write_settings(sandbox, Json{{"schema_version", 5},
                               {"awareness", {{"enabled", false}}},
                               {"comfort", {{"reduced_motion", true}, {"activity_level", "lively"}}}});
  auto pet = sandbox.process();
  pet->env(QStringLiteral("NUOBOBO_SMOKE_EXIT_MS"), QStringLiteral("40000"));
  pet->env(QStringLiteral("NUOBOBO_TEST_ACTIVITY_DELAYS"), QStringLiteral("600,600"));
  const auto started = Clock::now();
  ASSERT_TRUE(pet->start());
  std::optional<QRect> rect;
  ASSERT_TRUE(wait_until([&] { return (rect = pet_rect()).has_value(); }));
  // The pet stands still: the window stays where it is.
  const QRect band = bubble_band(*rect);
  const QRect face(rect->left(), rect->top() + BUBBLE_HEIGHT + 10, rect->width(), rect->height() / 2 - 20);
  const fs::path shots = shot_dir(sandbox);

  struct Sample {
    double at;  // seconds since start
    double bubble;
    int eyes;
  };
  std::vector<Sample> samples;
  bool saved_bubble = false;
  std::optional<double> appeared;
  std::optional<double> faded;
  int open_eyes = 0;
  std::optional<double> blinked;
  while (Clock::now() - started < 30s && (!faded || !blinked)) {
    const double at = std::chrono::duration<double>(Clock::now() - started).count();
    const Sample sample{at, bubble_share(grab(band)), eye_pixels(grab(face))};
    samples.push_back(sample);
    if (!appeared && sample.bubble > 0.2) {
      appeared = at;
    }
    if (appeared && !saved_bubble && at > *appeared + 0.5) {
      save_screen(shots / "life_bubble.png");
      saved_bubble = true;
    }
    if (appeared && !faded && sample.bubble < 0.005 && at > *appeared + 1.0) {
      faded = at;
      save_screen(shots / "life_bubble_gone.png");
    }
    // Eyes: the open count once the line is over, then a frame with far fewer.
    if (faded) {
      open_eyes = std::max(open_eyes, sample.eyes);
      if (!blinked && open_eyes > 200 && sample.eyes < open_eyes * 0.6) {
        blinked = at;
        save_screen(shots / "life_blink.png");
      }
    }
    std::this_thread::sleep_for(15ms);
  }
  ASSERT_TRUE(pet->running()) << "the pet ended early";
  pet->kill();

  ASSERT_FALSE(samples.empty());
  // The window shows before the line: an empty band first.
  EXPECT_LT(samples.front().bubble, 0.005);
  ASSERT_TRUE(appeared) << "no bubble within 30 s";
  // 1.6 s after the window was built, later by the start-up's own time.
  EXPECT_GT(*appeared, 1.4);
  ASSERT_TRUE(faded) << "the bubble never went away";
  // A line shows for 2.9-5.4 s, then fades out in 0.2 s.
  EXPECT_GT(*faded - *appeared, 2.5);
  EXPECT_LT(*faded - *appeared, 6.5);
  EXPECT_TRUE(blinked) << "no blink within 30 s; open eyes counted " << open_eyes;
  std::printf("bubble from %.2f s to %.2f s; blink at %.2f s (eyes %d open); %zu samples\n", *appeared,
              faded.value_or(-1), blinked.value_or(-1), open_eyes, samples.size());
}

TEST(LifeE2E, InWanderModeThePetWalksOffByItself) {
  REQUIRE_DISPLAY();
  REQUIRE_TEST_HOOKS();
  PetSandbox sandbox;
  write_settings(sandbox, Json{{"schema_version", 5},
                               {"mode", "wander"},
                               {"awareness", {{"enabled", false}}},
                               {"comfort", {{"activity_level", "lively"}}}});
  auto pet = sandbox.process();
  pet->env(QStringLiteral("NUOBOBO_SMOKE_EXIT_MS"), QStringLiteral("60000"));
  // A decision a second after each activity; the start-up line still puts
  // the first one 10-18 s after it.
  pet->env(QStringLiteral("NUOBOBO_TEST_ACTIVITY_DELAYS"), QStringLiteral("1,1"));
  ASSERT_TRUE(pet->start());
  std::optional<QRect> start;
  ASSERT_TRUE(wait_until([&] { return (start = pet_rect()).has_value(); }));
  // Past the start-up placement, the window settles.
  std::this_thread::sleep_for(500ms);
  start = pet_rect();
  ASSERT_TRUE(start);
  std::optional<QRect> moved;
  const QRect screen_area = screen().geometry();
  ASSERT_TRUE(wait_until(
      [&] {
        const std::optional<QRect> now = pet_rect();
        if (now && now->x() != start->x()) {
          moved = now;
        }
        return moved.has_value();
      },
      55s))
      << "the pet never walked";
  // Walking keeps it on the ground and on the screen.
  EXPECT_EQ(moved->bottom(), start->bottom());
  EXPECT_TRUE(screen_area.contains(*moved)) << moved->x();
  save_screen(shot_dir(sandbox) / "life_walking.png");
  // And it goes on: a little later it is elsewhere again.
  const int first = moved->x();
  EXPECT_TRUE(wait_until([&] { const auto now = pet_rect(); return now && now->x() != first; }, 5s));
  EXPECT_TRUE(pet->running());
  pet->kill();
}

}  // namespace
}  // namespace nuobobo::e2e
