/*
 * Chooses what the pet does next and plays it as a series of timed cues. The caller supplies the
 * time and calls update() repeatedly; each call returns at most one command. While nothing runs,
 * update() waits for the decision time, scores the activities from the pet's state and the
 * observed context, and draws one by weight. It then emits the plan's cues one after another, and
 * a final COMPLETE command records the activity, starts its cooldown and schedules the next
 * decision. interrupt() drops a plan without that bookkeeping.
 */
#include "behavior/activity_director.h"

#include <algorithm>
#include <stdexcept>

namespace nuobobo::behavior {

namespace {

using animation::PetAction;

// Indexed by the enumerator's value through idx(), so the order must follow the enum.
constexpr std::array<std::string_view, 7> KIND_NAMES = {
    "observe", "stroll", "tidy", "delight", "nap", "murmur", "withdraw",
};

constexpr std::size_t idx(ActivityKind kind) { return static_cast<std::size_t>(kind); }

ActivityCue _action(PetAction pose, double minimum, double maximum) {
  return ActivityCue{.kind = ActivityCueType::ACTION, .action = pose, .duration_range = {minimum, maximum}};
}

// The 4 to 12 seconds are a time limit; the cue ends sooner once the walk has been seen to start
// and stop.
ActivityCue _walk(double minimum, double maximum, bool away_from_cursor = false) {
  return ActivityCue{.kind = ActivityCueType::WALK,
                     .action = std::nullopt,
                     .duration_range = {4.0, 12.0},
                     .distance_range = {minimum, maximum},
                     .away_from_cursor = away_from_cursor};
}

ActivityCue _speak(double minimum, double maximum) {
  return ActivityCue{.kind = ActivityCueType::SPEAK, .action = std::nullopt, .duration_range = {minimum, maximum}};
}

double draw(core::Rng& rng, const ValueRange& range) { return rng.uniform(range.first, range.second); }

}  // namespace

// Rows are looked up by position in plan_for(), so their order must match the enumerator values.
// The last number of each row is the cooldown in seconds, counted from completion.
const std::array<ActivityPlan, 7> ACTIVITY_PLANS = {{
    {ActivityKind::OBSERVE, {_action(PetAction::THINKING, 2.5, 3.6)}, 48.0},
    {ActivityKind::STROLL,
     {_action(PetAction::THINKING, 0.9, 1.4), _walk(0.9, 2.2), _action(PetAction::THINKING, 1.5, 2.3)},
     78.0},
    {ActivityKind::TIDY,
     {_action(PetAction::THINKING, 0.8, 1.2), _walk(0.7, 1.5), _action(PetAction::SWEEPING, 2.8, 3.2),
      _action(PetAction::HAPPY, 1.05, 1.25)},
     240.0},
    {ActivityKind::DELIGHT, {_action(PetAction::HAPPY, 1.05, 1.35)}, 110.0},
    {ActivityKind::NAP,
     {_action(PetAction::THINKING, 1.5, 2.2), _action(PetAction::SLEEPING, 32.0, 58.0),
      _action(PetAction::HAPPY, 1.05, 1.35)},
     600.0},
    {ActivityKind::MURMUR, {_speak(4.0, 5.2)}, 420.0},
    {ActivityKind::WITHDRAW,
     {_action(PetAction::ANGRY, 1.5, 1.8), _walk(0.8, 1.5, true), _action(PetAction::THINKING, 1.5, 2.2)},
     180.0},
}};

const ActivityPlan& plan_for(ActivityKind kind) { return ACTIVITY_PLANS.at(idx(kind)); }

std::string_view to_string(ActivityKind kind) { return KIND_NAMES.at(idx(kind)); }

QString to_qstring(ActivityKind kind) {
  const std::string_view name = to_string(kind);
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

std::optional<ActivityKind> activity_kind_from(std::string_view value) {
  for (ActivityKind kind : ALL_ACTIVITY_KINDS) {
    if (to_string(kind) == value) {
      return kind;
    }
  }
  return std::nullopt;
}

std::string_view to_string(ActivityCueType type) {
  switch (type) {
    case ActivityCueType::ACTION:
      return "action";
    case ActivityCueType::WALK:
      return "walk";
    case ActivityCueType::SPEAK:
      return "speak";
    case ActivityCueType::COMPLETE:
      return "complete";
  }
  return "complete";
}

bool is_quiet_category(QStringView category) {
  return category == u"game" || category == u"paper" || category == u"video" || category == u"coding" ||
         category == u"document";
}

// Case is ignored but white space is not: "CALM" gives "calm", while " calm" falls back to
// "balanced".
QString normalized_activity_level(QStringView value) {
  if (value.isEmpty()) {
    return QStringLiteral("balanced");
  }
  const QString lowered = value.toString().toLower();
  if (lowered == u"calm" || lowered == u"balanced" || lowered == u"lively") {
    return lowered;
  }
  return QStringLiteral("balanced");
}

QString normalized_activity_level(const core::Json& value) {
  if (!value.is_string()) {
    return QStringLiteral("balanced");
  }
  const auto& text = value.get_ref<const std::string&>();
  return normalized_activity_level(QStringView(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))));
}

// A generator passed in is only borrowed and must outlive the director; one is created and owned
// only when none is given.
ActivityDirector::ActivityDirector(core::Rng* rng, QStringView activity_level, ActivityTiming timing)
    : own_rng_(rng ? nullptr : std::make_unique<core::Rng>()),
      rng_(rng ? rng : own_rng_.get()),
      timing_(timing),
      activity_level_(normalized_activity_level(activity_level)) {}

void ActivityDirector::set_activity_level(QStringView value, std::optional<double> now) {
  activity_level_ = normalized_activity_level(value);
  // Only a waiting director is rescheduled. A running activity goes on, and the new level sets the
  // pause after it.
  if (now && !active()) {
    _schedule_next(*now);
  }
}

// Replaces the whole context at once. It affects later scoring and scheduling but does not move a
// decision time already set.
void ActivityDirector::observe_context(QStringView category, double idle_seconds, bool is_private,
                                       bool late_night) {
  context_ = ActivityContext{.category = category.toString(),
                             .user_idle = idle_seconds >= IDLE_SECONDS,
                             .is_private = is_private,
                             .late_night = late_night};
}

std::optional<ActivityKind> ActivityDirector::current_activity() const {
  if (!plan_) {
    return std::nullopt;
  }
  return plan_->kind;
}

// Null both without a plan and past the last cue; update() takes the second case as the end of the
// activity.
const ActivityCue* ActivityDirector::cue_at_index() const {
  if (!plan_ || cue_index_ >= plan_->cues.size()) {
    return nullptr;
  }
  return &plan_->cues[cue_index_];
}

std::optional<ActivityCue> ActivityDirector::current_cue() const {
  const ActivityCue* cue = cue_at_index();
  if (!cue) {
    return std::nullopt;
  }
  return *cue;
}

// Builds a base weight per activity from the pet's state, then adjusts it for movement, mood,
// context and history. With boredom and energy both 0.5, stroll starts at 0.62 + 1.05 + 0.21 =
// 1.88.
ActivityScores ActivityDirector::scores_for(const pet::PetState& state, double now, bool allow_movement) const {
  const double energy = state.energy;
  const double boredom = state.boredom;
  const double mood = state.mood;
  const double affinity = state.affinity;
  const double annoyance = state.annoyance;
  const double nap_need = std::max(0.0, 0.62 - energy);

  ActivityScores s{};
  double& observe = s[idx(ActivityKind::OBSERVE)];
  double& stroll = s[idx(ActivityKind::STROLL)];
  double& tidy = s[idx(ActivityKind::TIDY)];
  double& delight = s[idx(ActivityKind::DELIGHT)];
  double& nap = s[idx(ActivityKind::NAP)];
  double& murmur = s[idx(ActivityKind::MURMUR)];
  double& withdraw = s[idx(ActivityKind::WITHDRAW)];

  observe = 1.05 + 1.15 * boredom;
  stroll = 0.62 + 2.1 * boredom + 0.42 * energy;
  tidy = 0.32 + 1.6 * boredom + 0.24 * mood;
  delight = 0.24 + 0.9 * mood + 0.34 * affinity;
  // Energy 0.5 gives a need of 0.12 and a weight of 0.28 + 1.02 = 1.30. From energy 0.62 up the
  // weight is 0 by day and 0.28 late at night.
  nap = (nap_need > 0.0 || context_.late_night) ? 0.28 + 8.5 * nap_need : 0.0;
  murmur = 0.48 + 0.72 * boredom;
  withdraw = 8.0 * std::max(0.0, annoyance - 0.18);

  // Tidy and withdraw are ruled out along with stroll because their plans contain a walk. Later
  // steps only multiply these three, so they stay 0.
  if (!allow_movement) {
    stroll = 0.0;
    tidy = 0.0;
    withdraw = 0.0;
  }
  if (energy < 0.35) {
    stroll *= 0.15;
    tidy *= 0.15;
    nap *= 1.8;
  }
  if (annoyance > 0.18) {
    // Annoyance 0.5 halves both weights; from 0.75 up the factor stays at 0.25.
    const double f = std::max(0.25, 1.0 - annoyance);
    delight *= f;
    murmur *= f;
  }
  if (is_quiet_category(context_.category)) {
    observe *= 1.18;
    stroll *= 0.82;
    delight *= 0.72;
    murmur *= 0.42;
  }
  if (context_.user_idle) {
    observe *= 1.12;
    stroll *= 0.58;
    murmur *= 0.45;
    // Added rather than multiplied, so that even a rested pet, whose nap weight is 0, may nap
    // while the user is away.
    nap += 0.8;
  }
  if (context_.late_night) {
    nap += 0.75;
    delight *= 0.65;
  }
  if (context_.is_private) {
    murmur = 0.0;
  }

  // History comes last so that it also overrides the amounts added to nap above. An activity still
  // cooling down, or the one completed last, scores 0.
  for (ActivityKind kind : ALL_ACTIVITY_KINDS) {
    double& score = s[idx(kind)];
    const auto& until = cooldown_until_[idx(kind)];
    if (until && now < *until) {
      score = 0.0;
    } else if (!recent_.empty() && recent_.back() == kind) {
      score = 0.0;
    } else {
      const auto newest = std::find(recent_.rbegin(), recent_.rend(), kind);
      if (newest != recent_.rend()) {
        // Counts the activities completed since this one. One gives a factor of 0.34, two 0.50,
        // three 0.66, and from four on it stays at 0.82.
        const auto d = static_cast<double>(newest - recent_.rbegin());
        score *= std::min(0.82, 0.18 + 0.16 * d);
      }
    }
    score = std::max(0.0, score);
  }
  return s;
}

// Draws an activity with probability proportional to its score. It only selects; start() makes the
// choice current.
std::optional<ActivityKind> ActivityDirector::choose_activity(const pet::PetState& state, double now,
                                                               bool allow_movement) {
  const ActivityScores scores = scores_for(state, now, allow_movement);
  double total = 0.0;
  for (double score : scores) {
    total += score;
  }
  if (!(total > 0.0)) {
    return std::nullopt;
  }
  // With scores 1 and 3 in that order and a random value of 0.5, the target is 2: the running sum
  // 1 falls short, 4 reaches it, and the second is chosen.
  const double target = rng_->random() * total;
  double running = 0.0;
  std::optional<ActivityKind> last_positive;
  for (ActivityKind kind : ALL_ACTIVITY_KINDS) {
    const double score = scores[idx(kind)];
    running += score;
    // Without this test a target of 0 would select the first kind even if its score were 0.
    if (score > 0.0) {
      last_positive = kind;
      if (running >= target) {
        return kind;
      }
    }
  }
  // Reached only if rounding leaves the running sum just below the target.
  return last_positive;
}

// Refuses while another activity runs, but checks neither cooldown nor score, so a direct caller
// can start any kind. The first cue is sent by the next update().
bool ActivityDirector::start(ActivityKind activity, double now) {
  if (active()) {
    return false;
  }
  plan_ = &plan_for(activity);
  cue_index_ = 0;
  cue_emitted_ = false;
  cue_deadline_ = now;
  walk_seen_ = false;
  return true;
}

std::optional<ActivityCommand> ActivityDirector::update(double now, const pet::PetState& state, bool can_start,
                                                        bool is_walking, bool allow_movement) {
  if (!active()) {
    // The first idle call only sets the initial delay, so nothing starts at once.
    if (!next_decision_at_) {
      next_decision_at_ = now + draw(*rng_, timing_.initial_delay_range);
      return std::nullopt;
    }
    // can_start holds back new activities only; one already running continues below.
    if (!can_start || now < *next_decision_at_) {
      return std::nullopt;
    }
    const auto chosen = choose_activity(state, now, allow_movement);
    if (!chosen) {
      _schedule_next(now);
      return std::nullopt;
    }
    start(*chosen, now);
  }

  // When a cue has ended, a second pass emits the next one, or completes the plan, within the same
  // call.
  while (true) {
    const ActivityCue* cue = cue_at_index();
    if (!cue) {
      return _complete(now);
    }
    if (!cue_emitted_) {
      return _emit(now);
    }
    bool over = now >= cue_deadline_;
    if (cue->kind == ActivityCueType::WALK) {
      if (is_walking) {
        walk_seen_ = true;
      }
      // Not walking counts as finished only after walking was seen; otherwise a walk that has not
      // begun yet would end at once. The deadline still ends one that never begins.
      over = over || (walk_seen_ && !is_walking);
    }
    if (!over) {
      return std::nullopt;
    }
    // Both flags are reset with the index, so the next cue is emitted before it is timed and an
    // earlier walk cannot end a later one.
    ++cue_index_;
    cue_emitted_ = false;
    walk_seen_ = false;
  }
}

ActivityCommand ActivityDirector::_emit(double now) {
  const ActivityCue* cue = cue_at_index();
  if (!cue) {
    throw std::logic_error("cannot emit a cue without an activity");
  }
  // The duration is drawn before the distance or the inner flag; changing this order would change
  // what a seeded generator produces.
  const double duration = draw(*rng_, cue->duration_range);
  cue_emitted_ = true;
  cue_deadline_ = now + duration;

  ActivityCommand command{.activity = plan_->kind, .cue_type = cue->kind, .duration_seconds = duration};
  switch (cue->kind) {
    case ActivityCueType::WALK:
      command.distance_body_widths = draw(*rng_, cue->distance_range);
      command.away_from_cursor = cue->away_from_cursor;
      break;
    case ActivityCueType::SPEAK:
      // True in about 72 of 100 spoken cues.
      command.inner = rng_->random() < 0.72;
      break;
    case ActivityCueType::ACTION:
    case ActivityCueType::COMPLETE:
      command.action = cue->action;
      break;
  }
  return command;
}

ActivityCommand ActivityDirector::_complete(double now) {
  if (!plan_) {
    throw std::logic_error("cannot complete an empty activity");
  }
  // Refers to the entry in the constant table, so it stays valid after _clear_current() resets the
  // pointer.
  const ActivityPlan& plan = *plan_;
  // Only completed activities enter the history, oldest first, and the oldest is dropped beyond
  // MEMORY_SIZE.
  recent_.push_back(plan.kind);
  if (recent_.size() > MEMORY_SIZE) {
    recent_.erase(recent_.begin());
  }
  cooldown_until_[idx(plan.kind)] = now + plan.cooldown_seconds;
  _clear_current();
  _schedule_next(now);
  return ActivityCommand{.activity = plan.kind, .cue_type = ActivityCueType::COMPLETE};
}

// Draws the next pause and stretches it by level and context. The factors multiply: calm, a quiet
// category and an idle user give 1.65 * 1.55 * 1.35, about 3.45, so a drawn 10 seconds becomes
// about 34.5.
void ActivityDirector::_schedule_next(double now) {
  double factor = 1.0;
  if (activity_level_ == u"calm") {
    factor = 1.65;
  } else if (activity_level_ == u"lively") {
    factor = 0.68;
  }
  if (is_quiet_category(context_.category)) {
    factor *= 1.55;
  }
  if (context_.user_idle) {
    factor *= 1.35;
  }
  next_decision_at_ = now + draw(*rng_, timing_.decision_delay_range) * factor;
}

void ActivityDirector::_clear_current() {
  plan_ = nullptr;
  cue_index_ = 0;
  cue_emitted_ = false;
  cue_deadline_ = 0.0;
  walk_seen_ = false;
}

// Ends a walk cue already emitted; any other state is left alone. The deadline set to now makes
// the next update() move on even if is_walking is still true.
void ActivityDirector::skip_walk(double now) {
  const ActivityCue* cue = cue_at_index();
  if (!cue || cue->kind != ActivityCueType::WALK || !cue_emitted_) {
    return;
  }
  walk_seen_ = true;
  cue_deadline_ = now;
}

// Stops at once and returns what was running, or nullopt. No history or cooldown is recorded, so
// the same activity may be chosen again.
std::optional<ActivityKind> ActivityDirector::interrupt(double now, std::optional<double> delay) {
  const std::optional<ActivityKind> running = current_activity();
  _clear_current();
  // Applies even when nothing was running. A negative delay counts as 0, and the default of 10 to
  // 18 seconds is not scaled by the activity level.
  next_decision_at_ = delay ? now + std::max(0.0, *delay) : now + rng_->uniform(10.0, 18.0);
  return running;
}

}  // namespace nuobobo::behavior
