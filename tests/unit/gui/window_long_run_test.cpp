// A long simulated life: an hour of frames on a fake clock with the context
// changing under the pet (applications, idle spells, full screen, private
// windows), routine lines, hovering, previews and switches sprinkled in. The
// pet is never stuck: every activity ends, the bubble always clears and no
// timed pose is held past its duration.

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QEvent>

#include "animation/state_machine.h"
#include "behavior/activity_director.h"
#include "pet/movement.h"
#include "window_fixture.h"

namespace nuobobo::gui {
namespace {

using animation::PetAction;
using behavior::ActivityKind;
using core::Json;

// The tallies of one run. The test sets floors or ceilings on the activities, lines, gestures and
// the gap between activities; the other figures are only printed.
struct RunSummary {
  std::map<std::string, int> activities;  // completed or interrupted, by kind
  int lines = 0;
  int gestures = 0;
  double longest_silence = 0.0;  // between two lines shown
  double longest_activity = 0.0;
  // Measured from start to start, so it includes the length of the earlier activity; the first gap
  // counts from the start of the run.
  double longest_gap_between_activities = 0.0;
  int hidden_for_fullscreen = 0;
};

class LongRunTest : public testing::WindowFixture {
 protected:
  struct App {
    const char16_t* executable;
    const char16_t* title;
    bool fullscreen;
  };

  // Plays one life frame by frame: advance the clock, tick the window, fire due timers, change the
  // world, then check bubble, activity and pose. The seed makes the world repeatable, but the
  // events share one generator, so adding or reordering a draw changes everything that follows it.
  RunSummary run(double seconds, const Json& settings, std::uint64_t seed) {
    seed_ = seed;
    PetWindow& window = make_window(settings);
    std::mt19937_64 world(seed);
    const auto chance = [&world](double p) { return std::uniform_real_distribution<double>(0, 1)(world) < p; };
    const std::array apps{
        App{u"code", u"main.cpp - nuobobo - Visual Studio Code", false},
        App{u"firefox", u"Lofi Girl - YouTube — Mozilla Firefox", false},
        App{u"firefox", u"Qt Documentation — Mozilla Firefox", false},
        App{u"chrome.exe", u"Inbox - Gmail - Google Chrome", false},
        App{u"steam", u"Steam", false},
        App{u"mpv", u"movie.mkv - mpv", true},
        App{u"okular", u"manual.pdf — Okular", false},
        App{u"github-desktop", u"GitHub Desktop", false},
    };

    struct Pending {
      double due;
      std::function<void()> run;
    };
    // Timers taken over from the fixture, with their delays turned into moments on the fake clock.
    std::vector<Pending> pending;
    RunSummary summary;
    const animation::ActionSpecs& specs = window.action_machine().specs();
    // Taken from the clock as it stands, so the run's length and the desktop tick count from here,
    // whatever the clock read before.
    const double begin = now_;
    const double end = now_ + seconds;
    double next_poll = now_ + 1.0;
    double next_app = now_;
    double last_line_at = now_;
    double last_activity_start = now_;
    Bubble last_bubble;
    std::optional<ActivityKind> running;
    double running_since = 0.0;
    PetAction last_pose = PetAction::IDLE;
    bool idle = false;
    std::uint32_t idle_since_tick = 0;
    double idle_until = 0.0;
    bool hovering = false;
    double pointer_away_until = 0.0;

    while (now_ < end) {
      // An hour is 180,000 steps of 20 ms, and the chances below are per step: 0.0004 comes to
      // about 72 times an hour.
      now_ += 0.02;
      desktop_->tick = static_cast<std::uint32_t>((now_ - begin) * 1000.0);
      window.tick();

      // Timers started by the window, fired when due.
      for (testing::WindowFixture::Shot& shot : shots_) {
        // The delay counts from this frame. A timer started later in the frame, by a callback or a
        // simulated user action, is collected on the next one.
        pending.push_back({now_ + shot.ms / 1000.0, std::move(shot.run)});
      }
      shots_.clear();
      for (std::size_t i = 0; i < pending.size();) {
        if (pending[i].due <= now_) {
          // The callback is moved out before its entry is erased, because erasing destroys the
          // entry; it then runs with the list already in order.
          auto fire = std::move(pending[i].run);
          pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
          fire();
        } else {
          // Advance only past an entry that stays: after an erase the next one has moved into this
          // index.
          ++i;
        }
      }

      // The world: a new application every 20-120 s, idle spells, polls.
      if (now_ >= next_app) {
        const App& app = apps[std::uniform_int_distribution<std::size_t>(0, apps.size() - 1)(world)];
        // One of seven handles, 0x100 to 0x106, drawn independently of the application, so a
        // handle can come back with another program and title.
        show_app(0x100 + (world() % 7), QString::fromUtf16(app.executable), QString::fromUtf16(app.title),
                 app.fullscreen);
        next_app = now_ + std::uniform_real_distribution<double>(20, 120)(world);
      }
      // The user steps away for 5-12 minutes now and then.
      if (!idle && chance(0.00004)) {
        idle = true;
        // The tick of the last input stays frozen here for the whole spell, so the idle time grows
        // frame by frame; outside a spell it equals the current tick.
        idle_since_tick = desktop_->tick;
        idle_until = now_ + std::uniform_real_distribution<double>(300, 720)(world);
      }
      idle = idle && now_ < idle_until;
      desktop_->last_input = idle ? idle_since_tick : desktop_->tick;
      // The pointer rests near the pet, and now and then goes elsewhere.
      if (chance(0.0002)) {
        pointer_away_until = now_ + 8.0;
        screens_->cursor = QPoint(static_cast<int>(world() % 1800) + 60, 700);
      }
      if (now_ >= pointer_away_until) {
        // Set again every frame, so the pointer keeps to the pet's centre as the window moves.
        screens_->cursor = window.geometry().center();
      }
      if (now_ >= next_poll) {
        window._poll_context();
        // Stepped from the planned moment and not from the clock, so the polls do not drift by the
        // part of a frame each one comes late.
        next_poll += 1.0;
        summary.hidden_for_fullscreen += window.hidden_by_fullscreen() ? 1 : 0;
      }

      // The user, now and then.
      if (chance(0.0004)) {
        window._schedule_routine_line(QStringLiteral("soft_landing"), 1000);
      }
      if (chance(0.0002)) {
        window._preview_action(QStringLiteral("HAPPY"));
      }
      if (chance(0.0003)) {
        hovering = !hovering;
        if (hovering) {
          hover();
        } else {
          QEvent leave(QEvent::Leave);
          QCoreApplication::sendEvent(&window, &leave);
        }
      }
      if (chance(0.00005)) {
        window.set_awareness_enabled(!window.settings().awareness_enabled());
      }
      if (chance(0.00005)) {
        window.toggle_visible();
      }

      // Lines.
      const Bubble& bubble = window.bubble();
      // An empty bubble is skipped and leaves last_bubble alone, so a line clearing does not count
      // as a new one.
      if (bubble != last_bubble && !bubble.text.isEmpty()) {
        ++summary.lines;
        summary.longest_silence = std::max(summary.longest_silence, now_ - last_line_at);
        last_line_at = now_;
        last_bubble = bubble;
      }
      if (bubble.visible(now_)) {
        EXPECT_LE(now_ - bubble.appeared_at, 5.4 + 1e-9) << "a bubble outstayed its time at " << now_;
      }

      // Activities.
      const std::optional<ActivityKind> current = window.activity_director().current_activity();
      if (current != running) {
        if (running) {
          // Counted when the activity ends or gives way to another kind; one still running when
          // the loop stops is not included.
          ++summary.activities[std::string(behavior::to_string(*running))];
          summary.longest_activity = std::max(summary.longest_activity, now_ - running_since);
        }
        if (current) {
          // Read before last_activity_start is overwritten on the next line, or the gap would come
          // out as zero.
          summary.longest_gap_between_activities =
              std::max(summary.longest_gap_between_activities, now_ - last_activity_start);
          last_activity_start = now_;
          running_since = now_;
        }
        running = current;
      }
      if (running) {
        // The longest plan is a nap: 2.2 + 58 + 1.35 s, plus a frame or two.
        EXPECT_LE(now_ - running_since, 62.0) << behavior::to_string(*running) << " never ended";
      }

      // Poses.
      const PetAction pose = window.action_machine().current();
      // Counted on the change of pose, so a blink lasting several frames counts once.
      if (pose != last_pose && (pose == PetAction::BLINK || pose == PetAction::GLANCE)) {
        ++summary.gestures;
      }
      last_pose = pose;
      const animation::ActionSpec& spec = specs.at(pose);
      const double held = now_ - window.action_machine().entered_at();
      if (!spec.loop && spec.duration_ms) {
        // Poses are sampled once a frame, so one may be seen up to 20 ms past its duration; the
        // last millisecond absorbs rounding. A 1000 ms pose may read 1.021 s.
        EXPECT_LE(held, *spec.duration_ms / 1000.0 + 0.021) << animation::to_string(pose) << " held at " << now_;
      } else if (pose == PetAction::SLEEPING) {
        EXPECT_LE(held, 58.1) << "slept past the nap";
      } else if (pose == PetAction::WALKING) {
        EXPECT_LE(held, 40.0) << "walked on and on";
      }
      if (::testing::Test::HasFailure()) {
        // Stops at the first failure, which would otherwise repeat for thousands of frames. The
        // flag covers the whole test, so later cases also stop after their first frame.
        break;
      }
    }
    // Adds the silence still open at the end, which no later line would close.
    summary.longest_silence = std::max(summary.longest_silence, now_ - last_line_at);
    // Looks further ahead than the 5.4 s a bubble may last, so one still showing now must have run
    // out by then.
    EXPECT_FALSE(window.bubble().visible(now_ + 5.5));
    return summary;
  }

  static void report(const char* name, const RunSummary& summary, double seconds) {
    std::string kinds;
    int total = 0;
    for (const auto& [kind, count] : summary.activities) {
      // Each kind brings its own leading space, which is why the format closes the list with " )".
      kinds += " " + kind + "=" + std::to_string(count);
      total += count;
    }
    std::printf(
        "%s, %.0f s simulated: %d activities (%s ), %d lines, %d blinks and glances, longest silence %.0f s, "
        "longest activity %.1f s, longest wait for an activity %.0f s, %d polls hidden for full screen\n",
        name, seconds, total, kinds.c_str(), summary.lines, summary.gestures, summary.longest_silence,
        summary.longest_activity, summary.longest_gap_between_activities, summary.hidden_for_fullscreen);
  }
};

TEST_F(LongRunTest, AnHourOfLifeNeverLeavesThePetStuck) {
  struct Case {
    const char* name;
    Json settings;
    std::uint64_t seed;
  };
  // Each case has its own seed, so the three lives differ in their events as well as in their
  // settings.
  const std::array cases{
      Case{"balanced wander, hiding for full screen",
           Json{{"schema_version", 5}, {"awareness", {{"hide_on_fullscreen", true}, {"min_dwell_seconds", 10}}}}, 11},
      Case{"lively wander", Json{{"comfort", {{"activity_level", "lively"}}}}, 12},
      Case{"calm follow, reduced motion",
           Json{{"mode", "follow"}, {"comfort", {{"activity_level", "calm"}, {"reduced_motion", true}}}}, 13},
  };
  constexpr double SECONDS = 3600.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunSummary summary = run(SECONDS, c.settings, c.seed);
    report(c.name, summary, SECONDS);
    int total = 0;
    for (const auto& [kind, count] : summary.activities) {
      total += count;
    }
    EXPECT_GE(total, 20);
    EXPECT_GE(summary.lines, 20);
    EXPECT_GE(summary.gestures, 50);
    // The slowest pace (calm, a quiet application, the user away) waits
    // 105 × 1.65 × 1.55 × 1.35 s at most between decisions.
    EXPECT_LE(summary.longest_gap_between_activities, 420.0);
  }
}

}  // namespace
}  // namespace nuobobo::gui
