#pragma once

#include <optional>
#include <vector>

#include <QDate>
#include <QDateTime>

#include "awareness/context_snapshot.h"
#include "behavior/events.h"

namespace nuobobo::behavior {

// Watches the stream of snapshots, one per poll, and emits an event only when
// something meaningful happened: a new context, a long enough stay, the user
// going idle or coming back, full-screen confirmed on or off, late night once
// per calendar day.
class ContextEventScheduler final {
 public:
  explicit ContextEventScheduler(double min_dwell_seconds = 15.0, double idle_after_seconds = 300.0,
                                 int late_night_hour = 23, int fullscreen_confirmations = 2);

  // now: monotonic seconds; local_time: the local date and time now.
  // Events come in the order: context, idle, full-screen, late night.
  std::vector<ContextEvent> observe(const awareness::ContextSnapshot& snapshot, double now,
                                    const QDateTime& local_time = QDateTime::currentDateTime());

  double min_dwell_seconds() const { return min_dwell_seconds_; }
  double idle_after_seconds() const { return idle_after_seconds_; }
  int late_night_hour() const { return late_night_hour_; }
  int fullscreen_confirmations() const { return fullscreen_confirmations_; }

 private:
  double min_dwell_seconds_;
  double idle_after_seconds_;
  int late_night_hour_;
  int fullscreen_confirmations_;

  std::optional<awareness::ContextIdentity> identity_;
  double entered_at_ = 0.0;
  bool stay_announced_ = false;
  bool idle_announced_ = false;
  bool fullscreen_ = false;
  std::optional<bool> fullscreen_candidate_;
  int fullscreen_agreements_ = 0;
  std::optional<QDate> late_night_day_;
};

}  // namespace nuobobo::behavior
