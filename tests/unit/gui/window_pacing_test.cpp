// The pace of the pet window's frame loop on the offscreen platform, with a
// fake clock: an idle pet waits between frames yet paints the same pictures
// at the same moments as the tick cadence, acts at its models' moments, keeps
// the cadence while anything moves, and comes back to it on input and on a
// change made outside the loop.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QTimer>

#include "animation/asset_registry.h"
#include "animation/frame_cache.h"
#include "animation/player.h"
#include "animation/state_machine.h"
#include "behavior/micro_motion_director.h"
#include "pet/surfaces.h"
#include "gui/window.h"
#include "platform/types.h"
#include "window_fixture.h"

namespace nuobobo::gui {
namespace {

using animation::PetAction;
using core::Json;

constexpr long START_MS = 100000;

class WindowPacingTest : public testing::WindowFixture {
 protected:
  PetWindow& make_window(const Json& settings = Json::object()) {
    now_ms_ = START_MS;
    now_ = now();
    std::filesystem::remove(data_dir() / "config.json");
    return WindowFixture::make_window(settings);
  }

  double now() const { return static_cast<double>(now_ms_) / 1000.0; }

  // The first frame, 7 ms after the construction: no frame of the clips,
  // 240 ms or more long, then starts exactly at a frame of the loop, where
  // the rounding of the two runs' sums of frame times could tell them apart.
  void first_frame() { tick_after(7); }

  // Time passes without a frame.
  void pass(long ms) {
    now_ms_ += ms;
    now_ = now();
  }

  // One frame `ms` milliseconds after the previous one.
  void tick_after(long ms) {
    pass(ms);
    window_->tick();
  }

  // One frame when the window's own timer would run it.
  void tick_when_due() { tick_after(window_->timer().interval()); }

  int wait_ms() const { return window_->timer().interval(); }

  // Frames until the loop waits longer than a tick (a few frames of idle
  // breathing at most); false if it never does.
  bool waiting() {
    for (int i = 0; i < 20 && wait_ms() <= PetWindow::TICK_MS; ++i) {
      tick_when_due();
    }
    return wait_ms() > PetWindow::TICK_MS;
  }

  // What the window would paint now: its render key, with the frames named
  // by their files so that two windows' pictures compare.
  std::string picture() const {
    const animation::PlayerSnapshot shot = window_->player().snapshot();
    const PetRenderer::RenderKey key = window_->renderer().render_key(*window_, shot, window_->bubble());
    std::ostringstream text;
    text << (shot.current ? shot.current->frame->source.toStdString() : "-") << " over "
         << (key.previous_frame != nullptr ? shot.previous->frame->source.toStdString() : "-") << " pose";
    for (const long value : key.pose) {
      text << ' ' << value;
    }
    text << " decoration " << key.decoration << ' ' << key.decoration_step << " bubble "
         << key.bubble_text.toStdString() << ' ' << key.bubble_fade;
    return text.str();
  }

  // The pictures of the frames up to `until_ms` after the start, each with
  // the millisecond it first showed, when frames come every tick or (`paced`)
  // when the window's timer says; and the number of frames run.
  struct Run {
    std::vector<std::pair<long, std::string>> pictures;
    int frames = 0;
    std::vector<long> input_shapes;  // when an input region was set
  };
  Run run(long until_ms, bool paced) {
    Run result;
    input_->regions.clear();
    first_frame();
    ++result.frames;
    result.pictures.emplace_back(now_ms_, picture());
    while (now_ms_ - START_MS + (paced ? wait_ms() : 20) <= until_ms) {
      paced ? tick_when_due() : tick_after(20);
      ++result.frames;
      std::string shown = picture();
      if (result.pictures.back().second != shown) {
        result.pictures.emplace_back(now_ms_, std::move(shown));
      }
      if (input_->regions.size() > result.input_shapes.size()) {
        result.input_shapes.push_back(now_ms_);
      }
    }
    return result;
  }

  long now_ms_ = START_MS;
};

// At the largest size the frame cache has room for the loop being played
// and a few frames more: one-off clips pass through that room, and a new
// loop takes the place of the old one.
TEST_F(WindowPacingTest, TheLoopBeingPlayedStaysDecodedThroughOneOffClips) {
  PetWindow& window = make_window(Json{{"size", 0.9}});
  animation::AssetRegistry& registry = window.asset_registry();
  animation::FrameCache& cache = registry.frame_cache();
  const int height = PetWindow::_height_for_size(0.9);
  const auto show = [&](PetAction action) {
    for (const animation::ClipFramePtr& frame : registry.clip_for(action, height, "left").frames) {
      EXPECT_FALSE(frame->pixmap().isNull());
    }
  };
  show(PetAction::IDLE);
  for (const PetAction one_off : {PetAction::GLANCE, PetAction::BLINK, PetAction::HAPPY}) {
    ASSERT_TRUE(window._request_action(one_off, now_, "test", true));
    show(one_off);
  }
  std::size_t decoded = cache.decodes();
  show(PetAction::IDLE);
  EXPECT_EQ(cache.decodes(), decoded);

  window._set_direction(QStringLiteral("left"));
  ASSERT_TRUE(window._request_action(PetAction::WALKING, now_, "test", true));
  show(PetAction::WALKING);
  show(PetAction::HAPPY);
  decoded = cache.decodes();
  show(PetAction::WALKING);
  EXPECT_EQ(cache.decodes(), decoded);
}

TEST_F(WindowPacingTest, IdlePetWaitsYetPaintsEveryPictureOfTheTickCadenceAtItsFrame) {
  struct Case {
    const char* name;
    bool reduced_motion;
    bool says_a_line;
    std::size_t fewest_pictures;
    std::size_t most_pictures;
  };
  // Under reduced motion only the clip's drawings change the picture (and
  // the line going): 18 of them in 4.5 s, 240 ms apart. With full motion the
  // slow breath is posed every 80 ms, on the drawings' own grid: at most 57
  // pictures, fewer where the breath turns.
  const std::array cases{
      Case{"full motion", false, false, 40, 57},
      Case{"reduced motion", true, false, 18, 20},
      Case{"a line in the bubble", false, true, 60, 1000},
      Case{"a line under reduced motion", true, true, 18, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 4.5 s without a model moment: the gestures deferred, the first life
    // step at 5 s, the first activity after 12 s. A line of 3.52 s, said at
    // the start without leaving IDLE, fades in and out (except under
    // reduced motion) and goes.
    const auto one_run = [&](bool paced) {
      make_window(Json{{"comfort", {{"reduced_motion", c.reduced_motion}}}});
      if (c.says_a_line) {
        window_->say(QStringLiteral("你好呀，今天也在呢"), false, false, true);
      }
      window_->micro_motion_director().defer(now(), 10.0);
      return run(4500, paced);
    };
    const Run ticked = one_run(false);
    const Run paced = one_run(true);

    EXPECT_EQ(paced.pictures, ticked.pictures);
    EXPECT_GE(ticked.pictures.size(), c.fewest_pictures);
    EXPECT_LE(ticked.pictures.size(), c.most_pictures);
    // The clip's time is the time since it started, waits and all.
    EXPECT_NEAR(window_->player().elapsed_seconds(), now() - START_MS / 1000.0, 1e-9);
    // A frame for every new picture, one more at the start, where the
    // directors choose their moments, and one for every input shape that
    // waited for its moment.
    EXPECT_LE(static_cast<std::size_t>(paced.frames), paced.pictures.size() + 1 + paced.input_shapes.size());
    // The input shape follows the outline as often as with the tick cadence
    // (the last one may fall just past the end).
    EXPECT_NEAR(static_cast<double>(paced.input_shapes.size()), static_cast<double>(ticked.input_shapes.size()), 1.0);
  }
}

TEST_F(WindowPacingTest, IdleGestureStartsAtItsMoment) {
  PetWindow& window = make_window();
  tick_when_due();  // the director chooses its first moment
  const std::optional<double> gesture_at = window.micro_motion_director().next_gesture_at();
  ASSERT_TRUE(gesture_at);
  while (window.action_machine().current() == PetAction::IDLE && now() < *gesture_at + 1.0) {
    tick_when_due();
  }
  // At the first frame at or after its moment, no later than the tick
  // cadence would have run it.
  EXPECT_NE(window.action_machine().current(), PetAction::IDLE);
  EXPECT_GE(now(), *gesture_at);
  EXPECT_LE(now() - *gesture_at, 0.02);
  // The gesture moves: frames come every tick again.
  EXPECT_EQ(wait_ms(), PetWindow::TICK_MS);
}

TEST_F(WindowPacingTest, WaitPassesWholeAndAStallStillGetsTheClamp) {
  PetWindow& window = make_window(Json{{"comfort", {{"reduced_motion", true}}}});
  ASSERT_TRUE(waiting());
  const int wait = wait_ms();
  ASSERT_GT(wait, 100);  // longer than the clamp of the tick cadence
  double before = window.player().elapsed_seconds();
  tick_after(wait);
  EXPECT_NEAR(window.player().elapsed_seconds() - before, wait / 1000.0, 1e-9);

  // A loop stalled 2 s beyond the planned frame moves on by the planned
  // wait and the tick cadence's 80 ms of slack only.
  const int next = wait_ms();
  before = window.player().elapsed_seconds();
  tick_after(next + 2000);
  EXPECT_NEAR(window.player().elapsed_seconds() - before, next / 1000.0 + 0.08, 1e-9);
}

TEST_F(WindowPacingTest, AnythingMovingKeepsTheTickCadence) {
  // Following the pointer: the pointer is polled every frame, near or not.
  make_window(Json{{"mode", "follow"}});
  tick_when_due();
  EXPECT_EQ(wait_ms(), PetWindow::TICK_MS);

  // Any action but IDLE.
  PetWindow& window = make_window();
  ASSERT_TRUE(waiting());
  window._preview_action(QStringLiteral("HAPPY"));
  tick_after(20);
  EXPECT_EQ(window.action_machine().current(), PetAction::HAPPY);
  EXPECT_EQ(wait_ms(), PetWindow::TICK_MS);
}

TEST_F(WindowPacingTest, InputClipAndSettingChangesBringTheCadenceBack) {
  PetWindow& window = make_window();

  // The pointer entering the pet, 5 ms after the last frame: the next frame
  // comes when the tick cadence would have run it.
  ASSERT_TRUE(waiting());
  pass(5);
  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(window.x() + 10, window.y() + 10));
  QCoreApplication::sendEvent(&window, &enter);
  EXPECT_EQ(wait_ms(), 15);

  // A change of clip from outside the loop, 30 ms after the last frame: at once.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&window, &leave);
  ASSERT_TRUE(waiting());
  pass(30);
  window._preview_action(QStringLiteral("SLEEPING"));
  EXPECT_EQ(wait_ms(), 0);

  // A setting changed from code, without any input: following the pointer
  // from now on.
  window._preview_action(QStringLiteral("IDLE"));
  ASSERT_TRUE(waiting());
  window.set_mode(QStringLiteral("follow"));
  EXPECT_LE(wait_ms(), PetWindow::TICK_MS);
  tick_when_due();
  EXPECT_EQ(wait_ms(), PetWindow::TICK_MS);
  window.set_mode(QStringLiteral("wander"));

  // Hiding the window is a show-or-hide event as well.
  window._preview_action(QStringLiteral("IDLE"));
  ASSERT_TRUE(waiting());
  window.hide();
  EXPECT_LE(wait_ms(), PetWindow::TICK_MS);
}

TEST_F(WindowPacingTest, PetOnAWindowTopReadsItEvery80Ms) {
  constexpr platform::WindowHandle EDITOR = 4242;
  PetWindow& window = make_window();
  rects_->windows[EDITOR] = platform::ScreenRect{600, 500, 1400, 1000};
  ASSERT_TRUE(window.surface_tracker().observe_window(EDITOR, now()));
  window.move(800, 500 - window.height());
  ASSERT_TRUE(window.surface_tracker().attach(QStringLiteral("window:4242"), window.x(), window.width()));
  ASSERT_TRUE(waiting());

  // Idle on the window top: the frames wait, but never past a reading.
  std::vector<long> readings;
  int reads = rects_->reads;
  const long until = now_ms_ + 2000;
  while (now_ms_ < until) {
    EXPECT_LE(wait_ms(), 80);
    tick_when_due();
    if (rects_->reads != reads) {
      reads = rects_->reads;
      readings.push_back(now_ms_);
    }
  }
  ASSERT_GE(readings.size(), 20U);
  for (std::size_t i = 1; i < readings.size(); ++i) {
    EXPECT_LE(readings[i] - readings[i - 1], 81) << "reading " << i;
  }

  // The window moves: the pet rides along at the next reading.
  rects_->windows[EDITOR] = platform::ScreenRect{700, 450, 1500, 950};
  const int x = window.x();
  const long moved_at = now_ms_;
  while (window.x() == x && now_ms_ - moved_at < 200) {
    tick_when_due();
  }
  EXPECT_EQ(window.x(), x + 100);
  EXPECT_EQ(window.y() + window.height(), 450);
  EXPECT_LE(now_ms_ - moved_at, 81);
}

TEST_F(WindowPacingTest, HiddenIdlePetWaitsForItsModelsOnly) {
  PetWindow& window = make_window();
  tick_when_due();
  const double gesture_at = window.micro_motion_director().next_gesture_at().value();
  window.hide();
  // Nothing to see: the frames come a second apart, then at the gesture
  // (at most 5 s after the start), which starts on time.
  int frames = 0;
  while (window.action_machine().current() == PetAction::IDLE && now() < gesture_at + 1.0) {
    tick_when_due();
    ++frames;
    if (window.action_machine().current() == PetAction::IDLE) {
      EXPECT_EQ(wait_ms(), std::min(1000, static_cast<int>(std::ceil((gesture_at - now()) * 1000.0 - 1e-3))))
          << "at " << now() - START_MS / 1000.0 << " s";
    }
  }
  EXPECT_LE(frames, 7);
  EXPECT_NE(window.action_machine().current(), PetAction::IDLE);
  EXPECT_LE(now() - gesture_at, 0.02);
}

}  // namespace
}  // namespace nuobobo::gui
