/*
 * Compares each snapshot with remembered state and returns the changes as events. observe() runs
 * its checks in a fixed order, each with its own memory, so one poll can yield several events; the
 * late-night check also depends on the idle result. A lasting condition is announced once, until
 * its memory resets.
 */
#include "behavior/scheduler.h"

#include <algorithm>

namespace nuobobo::behavior {

// At least one confirmation is required, so zero or a negative count acts as 1.
ContextEventScheduler::ContextEventScheduler(double min_dwell_seconds, double idle_after_seconds,
                                             int late_night_hour, int fullscreen_confirmations)
    : min_dwell_seconds_(min_dwell_seconds),
      idle_after_seconds_(idle_after_seconds),
      late_night_hour_(late_night_hour),
      fullscreen_confirmations_(std::max(1, fullscreen_confirmations)) {}

std::vector<ContextEvent> ContextEventScheduler::observe(const awareness::ContextSnapshot& snapshot,
                                                         double now, const QDateTime& local_time) {
  std::vector<ContextEvent> events;
  const auto emit_event = [&](EventType type) {
    events.push_back(ContextEvent{.type = type, .snapshot = snapshot, .occurred_at = now});
  };

  awareness::ContextIdentity identity = snapshot.identity();
  // The empty initial identity differs from any value, so the first snapshot counts as an entry.
  if (identity_ != identity) {
    identity_ = std::move(identity);
    entered_at_ = now;
    stay_announced_ = false;
    emit_event(EventType::APP_ENTER);
  } else if (!stay_announced_ && now - entered_at_ >= min_dwell_seconds_) {
    stay_announced_ = true;
    emit_event(EventType::APP_STAY);
  }

  const bool idle = snapshot.idle_seconds >= idle_after_seconds_;
  if (idle && !idle_announced_) {
    idle_announced_ = true;
    emit_event(EventType::USER_IDLE);
  } else if (!idle && idle_announced_) {
    idle_announced_ = false;
    emit_event(EventType::USER_RETURN);
  }

  // With 2 confirmations, readings on, off, on change nothing, while on, on reports the entry at
  // the second reading.
  if (fullscreen_candidate_ == snapshot.is_fullscreen) {
    // Saturates: only whether the count has reached the confirmations matters.
    fullscreen_agreements_ = std::min(fullscreen_agreements_ + 1, fullscreen_confirmations_);
  } else {
    fullscreen_candidate_ = snapshot.is_fullscreen;
    fullscreen_agreements_ = 1;
  }
  if (fullscreen_agreements_ >= fullscreen_confirmations_ && snapshot.is_fullscreen != fullscreen_) {
    fullscreen_ = snapshot.is_fullscreen;
    emit_event(fullscreen_ ? EventType::FULLSCREEN_ENTER : EventType::FULLSCREEN_EXIT);
  }

  const QDate day = local_time.date();
  // An idle user does not use up the day: the event waits for activity later that same evening.
  // With hour 23 the check stops matching at midnight.
  if (local_time.time().hour() >= late_night_hour_ && !idle && late_night_day_ != day) {
    late_night_day_ = day;
    emit_event(EventType::LATE_NIGHT);
  }
  return events;
}

}  // namespace nuobobo::behavior
