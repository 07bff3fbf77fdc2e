// An hour of frames through the activity director with a small stand-in for
// the window: poses last their cue time, walks take 1.2 s per body width, the
// life state drifts every 5 s and completed activities pay off. The run checks
// the rules that only show over many decisions and prints the activity mix.
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "behavior/activity_director.h"

using nuobobo::animation::PetAction;
using nuobobo::behavior::ActivityCueType;
using nuobobo::behavior::ActivityDirector;
using nuobobo::behavior::ActivityKind;

namespace {

struct MixCase {
  const char* name;
  const char16_t* level;
  const char16_t* category;
  double idle_seconds;
  bool is_private;
  bool allow_movement;
  double min_pause;  // the shortest pause between a completion and the next start
};

// Keeps CTest's listing readable: the case's name instead of its bytes.
void PrintTo(const MixCase& c, std::ostream* os) { *os << c.name; }

struct Start {
  ActivityKind kind;
  double at;
};

class ActivityMixTest : public ::testing::TestWithParam<MixCase> {};

TEST_P(ActivityMixTest, SimulatedHourKeepsCooldownsPausesAndContextRules) {
  const MixCase& c = GetParam();
  nuobobo::core::Rng rng(20261220);
  ActivityDirector director(&rng, QStringView(c.level));
  director.observe_context(QStringView(c.category), c.idle_seconds, c.is_private, false);
  nuobobo::pet::PetState state;

  constexpr double FRAME = 0.02;
  constexpr int FRAMES = 180000;  // one hour
  PetAction pose = PetAction::IDLE;
  double pose_until = 0.0;
  double walk_until = -1.0;
  double last_advance = 0.0;
  std::optional<ActivityKind> last_completed;
  // Far enough in the past that the first start passes the pause check.
  double last_completed_at = -1e9;
  std::map<ActivityKind, double> completed_at;
  std::map<ActivityKind, int> mix;
  int completions = 0;

  for (int frame = 0; frame < FRAMES; ++frame) {
    const double now = frame * FRAME;
    const bool walking = now < walk_until;
    // Expiry comes before can_start is worked out, so a pose that ends in this frame no longer
    // blocks a start in the same frame.
    if (pose != PetAction::IDLE && now >= pose_until) {
      pose = PetAction::IDLE;
    }
    // Read before update(), which may itself begin an activity. A command that arrives while this
    // is false is the opening cue, so the start rules are checked once per activity and not on its
    // later cues.
    const bool was_active = director.active();
    const bool can_start = pose == PetAction::IDLE && !walking;
    const auto command = director.update(now, state, can_start, walking, c.allow_movement);
    if (command && !was_active) {
      const ActivityKind kind = command->activity;
      EXPECT_NE(std::optional(kind), last_completed) << "repeated back to back at " << now;
      EXPECT_GE(now - last_completed_at, c.min_pause - 1e-9) << "started too soon at " << now;
      if (const auto it = completed_at.find(kind); it != completed_at.end()) {
        // The cooldown runs from the completion of a kind to its next start, not from start to
        // start.
        EXPECT_GE(now - it->second, nuobobo::behavior::plan_for(kind).cooldown_seconds) << "cooldown broken";
      }
      EXPECT_FALSE(c.is_private && kind == ActivityKind::MURMUR);
      if (!c.allow_movement) {
        EXPECT_TRUE(kind != ActivityKind::STROLL && kind != ActivityKind::TIDY && kind != ActivityKind::WITHDRAW);
      }
      ++mix[kind];
    }
    if (command) {
      switch (command->cue_type) {
        case ActivityCueType::ACTION:
          pose = *command->action;
          pose_until = now + command->duration_seconds;
          break;
        case ActivityCueType::WALK:
          // A walk of 2 body widths lasts 0.02 + 2.4 = 2.42 s from now. The pose goes back to
          // IDLE, so during the walk only the walking flag holds back a start.
          walk_until = now + FRAME + 1.2 * command->distance_body_widths;
          pose = PetAction::IDLE;
          break;
        case ActivityCueType::SPEAK:
          pose = PetAction::TALKING;
          pose_until = now + command->duration_seconds;
          break;
        case ActivityCueType::COMPLETE:
          // Paying off changes the state that the next update() reads. The times stored below are
          // what later starts are measured against.
          state.finish_activity(nuobobo::behavior::to_string(command->activity));
          last_completed = command->activity;
          last_completed_at = now;
          completed_at[command->activity] = now;
          ++completions;
          break;
      }
    }
    if (now - last_advance >= 5.0) {
      // A walk leaves pose at IDLE, so walk_until has to be asked first or the state would drift
      // as if the pet stood still.
      const PetAction shown = now < walk_until ? PetAction::WALKING : pose;
      state.advance(now - last_advance, nuobobo::animation::to_lower_name(shown));
      last_advance = now;
    }
  }

  // Between one start per 105 s plus the plans' time and one per 42 s.
  EXPECT_GE(completions, 3600.0 / (105.0 * 1.65 * 1.55 * 1.35 + 60.0) - 1);
  // The upper bound ignores the time the activities take, so it is generous: a 42 s pause allows
  // 3600 / 42 + 1, that is at most 86 completions.
  EXPECT_LE(completions, 3600.0 / (c.min_pause) + 1);

  std::ostringstream line;
  line << c.name << ":";
  for (ActivityKind kind : nuobobo::behavior::ALL_ACTIVITY_KINDS) {
    // Indexing the map adds a zero for a kind that did not start, so it is still printed and
    // recorded.
    line << ' ' << nuobobo::behavior::to_string(kind) << '=' << mix[kind];
    RecordProperty(std::string(nuobobo::behavior::to_string(kind)), mix[kind]);
  }
  std::printf("activity mix per simulated hour, %s\n", line.str().c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Contexts, ActivityMixTest,
    ::testing::Values(MixCase{"balanced_unknown", u"balanced", u"unknown", 0.0, false, true, 42.0},
                      MixCase{"lively_coding", u"lively", u"coding", 0.0, false, true, 42.0 * 0.68 * 1.55},
                      MixCase{"calm_private_idle_still", u"calm", u"unknown", 900.0, true, false,
                              42.0 * 1.65 * 1.35}),
    [](const ::testing::TestParamInfo<MixCase>& param_info) { return std::string(param_info.param.name); });

}  // namespace
