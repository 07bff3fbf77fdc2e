#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <QString>
#include <QStringView>

#include "animation/action.h"
#include "core/json_file.h"
#include "core/rng.h"
#include "pet/state.h"

namespace nuobobo::behavior {

// The pet's self-initiated activities, in the order of the weighted choice.
enum class ActivityKind { OBSERVE, STROLL, TIDY, DELIGHT, NAP, MURMUR, WITHDRAW };

inline constexpr std::array<ActivityKind, 7> ALL_ACTIVITY_KINDS = {
    ActivityKind::OBSERVE, ActivityKind::STROLL, ActivityKind::TIDY,     ActivityKind::DELIGHT,
    ActivityKind::NAP,     ActivityKind::MURMUR, ActivityKind::WITHDRAW,
};

// "observe", "stroll", ...
std::string_view to_string(ActivityKind kind);
QString to_qstring(ActivityKind kind);
// Exact match against the value strings; nullopt when none.
std::optional<ActivityKind> activity_kind_from(std::string_view value);

enum class ActivityCueType { ACTION, WALK, SPEAK, COMPLETE };
std::string_view to_string(ActivityCueType type);  // "action", "walk", "speak", "complete"

// A (minimum, maximum) pair of seconds or body widths.
using ValueRange = std::pair<double, double>;

// The last sensed context, as far as the choice of activities cares.
struct ActivityContext final {
  QString category = QStringLiteral("unknown");
  bool user_idle = false;   // idle for 300 s or more
  bool is_private = false;  // the foreground application is private
  bool late_night = false;  // local hour 23 or later
  bool operator==(const ActivityContext&) const = default;
};

// One step of a plan.
struct ActivityCue final {
  ActivityCueType kind = ActivityCueType::ACTION;
  std::optional<animation::PetAction> action{};
  ValueRange duration_range{0.0, 0.0};
  ValueRange distance_range{0.0, 0.0};  // WALK only, in body widths
  bool away_from_cursor = false;       // WALK only
  bool operator==(const ActivityCue&) const = default;
};

struct ActivityPlan final {
  ActivityKind kind = ActivityKind::OBSERVE;
  std::vector<ActivityCue> cues;
  double cooldown_seconds = 0.0;
  bool operator==(const ActivityPlan&) const = default;
};

// One plan per activity, indexed by ActivityKind.
extern const std::array<ActivityPlan, 7> ACTIVITY_PLANS;
const ActivityPlan& plan_for(ActivityKind kind);

// What the director hands the window for one cue (or for the completion).
struct ActivityCommand final {
  ActivityKind activity = ActivityKind::OBSERVE;
  ActivityCueType cue_type = ActivityCueType::COMPLETE;
  std::optional<animation::PetAction> action{};  // ACTION: the pose to show
  double duration_seconds = 0.0;               // ACTION, WALK, SPEAK
  double distance_body_widths = 0.0;           // WALK
  bool away_from_cursor = false;               // WALK
  bool inner = false;                          // SPEAK: as inner voice
  bool operator==(const ActivityCommand&) const = default;
};

// True for the categories in which the pet keeps quieter.
bool is_quiet_category(QStringView category);

// "calm", "balanced" or "lively": empty counts as "balanced"; other text is
// lower-cased (not trimmed) and kept when it names a level, else "balanced".
QString normalized_activity_level(QStringView value);
// Same for a settings value of any JSON type; anything but text is "balanced".
QString normalized_activity_level(const core::Json& value);

// A score per activity, indexed by ActivityKind; 0 means not eligible now.
using ActivityScores = std::array<double, 7>;

struct ActivityTiming final {
  ValueRange initial_delay_range{12.0, 28.0};
  ValueRange decision_delay_range{42.0, 105.0};
};

// Chooses what the pet does on its own initiative and plays the chosen plan
// cue by cue. Owns no timer: the window calls update() every frame with a
// monotonic "now" in seconds. Every random draw comes from the given Rng.
class ActivityDirector final {
 public:
  static constexpr double IDLE_SECONDS = 300.0;
  static constexpr std::size_t MEMORY_SIZE = 6;

  // Without an Rng the director makes its own.
  explicit ActivityDirector(core::Rng* rng = nullptr, QStringView activity_level = u"balanced",
                            ActivityTiming timing = {});

  QString activity_level() const { return activity_level_; }
  // Stores the normalised level. With a time and no activity running, the next
  // decision is rescheduled from that time.
  void set_activity_level(QStringView value, std::optional<double> now = std::nullopt);

  const ActivityContext& context() const { return context_; }
  void observe_context(QStringView category, double idle_seconds, bool is_private, bool late_night);

  bool active() const { return plan_ != nullptr; }
  std::optional<ActivityKind> current_activity() const;
  std::optional<ActivityCue> current_cue() const;
  // The last completed activities, oldest first (at most six).
  const std::vector<ActivityKind>& recent() const { return recent_; }
  std::optional<double> next_decision_at() const { return next_decision_at_; }

  ActivityScores scores_for(const pet::PetState& state, double now, bool allow_movement) const;
  std::optional<ActivityKind> choose_activity(const pet::PetState& state, double now, bool allow_movement);

  // Starts the plan of `activity`; false when another plan is running.
  bool start(ActivityKind activity, double now);

  // At most one command per call.
  std::optional<ActivityCommand> update(double now, const pet::PetState& state, bool can_start,
                                        bool is_walking, bool allow_movement);

  // The window could not start the walk of the current WALK cue.
  void skip_walk(double now);

  // Stops the running activity without cooldown or memory entry; the next
  // decision comes after 10-18 s, or after max(0, delay) when one is given.
  std::optional<ActivityKind> interrupt(double now, std::optional<double> delay = std::nullopt);

 private:
  ActivityCommand _emit(double now);
  ActivityCommand _complete(double now);
  void _schedule_next(double now);
  void _clear_current();
  const ActivityCue* cue_at_index() const;

  std::unique_ptr<core::Rng> own_rng_;
  core::Rng* rng_;
  ActivityTiming timing_;
  QString activity_level_;
  ActivityContext context_;

  const ActivityPlan* plan_ = nullptr;
  std::size_t cue_index_ = 0;
  bool cue_emitted_ = false;
  double cue_deadline_ = 0.0;
  bool walk_seen_ = false;

  std::optional<double> next_decision_at_;
  std::array<std::optional<double>, 7> cooldown_until_{};
  std::vector<ActivityKind> recent_;
};

}  // namespace nuobobo::behavior
