/*
 * Feeds hand-built context snapshots to ContextEventScheduler::observe and checks which events
 * come back, and in what order. The scheduler carries state from one call to the next, such as the
 * last context, the time it was entered and what was already announced, so the order of calls
 * within a test matters and tests build schedulers of their own. Time is passed in twice: as
 * seconds, which drive the dwell time, and as a calendar time, which drives the late-night event.
 * No test has to wait for a real clock.
 */
#include <algorithm>
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "behavior/scheduler.h"

namespace nuobobo::behavior {
namespace {

using awareness::ContextSnapshot;
using E = EventType;

// Well before 23:00, so tests that pass this time never see LATE_NIGHT among their events.
const QDateTime AFTERNOON(QDate(2026, 12, 20), QTime(15, 30));

// The defaults describe an active user in a normal window. Two calls with the same name, title and
// pid give the same context, so a test varies just the argument it is about.
ContextSnapshot snapshot(const char* process = "Code.exe", const char* title = "main.cpp", qint64 pid = 10,
                         double idle = 0.0, bool fullscreen = false) {
  return ContextSnapshot{.timestamp = 0.0,
                         .process_name = QString::fromUtf8(process),
                         .window_title = QString::fromUtf8(title),
                         .pid = pid,
                         .idle_seconds = idle,
                         .is_fullscreen = fullscreen,
                         .category = QStringLiteral("coding"),
                         .window_handle = 0x100,
                         .is_private = false};
}

// Keeps the identity of snapshot(), so a change of idle time cannot bring a second APP_ENTER.
ContextSnapshot idle_for(double seconds) {
  return snapshot("Code.exe", "main.cpp", 10, seconds);
}

ContextSnapshot fullscreen(bool on) {
  return snapshot("Code.exe", "main.cpp", 10, 0.0, on);
}

// Drops the snapshot and time of each event but keeps the order, so comparing the result with a
// list also checks the sequence.
std::vector<EventType> types(const std::vector<ContextEvent>& events) {
  std::vector<EventType> result;
  for (const auto& event : events) {
    result.push_back(event.type);
  }
  return result;
}

TEST(EventType, ValueStringsAreTheNames) {
  // Paired with ALL_EVENT_TYPES by index, so order and length must follow that list.
  constexpr std::array names = {"APP_ENTER",        "APP_STAY",        "USER_IDLE", "USER_RETURN",
                                "FULLSCREEN_ENTER", "FULLSCREEN_EXIT", "LATE_NIGHT"};
  for (std::size_t i = 0; i < ALL_EVENT_TYPES.size(); ++i) {
    EXPECT_EQ(to_string(ALL_EVENT_TYPES[i]), names[i]);
    EXPECT_EQ(to_qstring(ALL_EVENT_TYPES[i]), QString::fromLatin1(names[i]));
    EXPECT_EQ(event_type_from(names[i]), ALL_EVENT_TYPES[i]);
  }
  // The lookup is exact: other letter case or an empty string gives nullopt, not a default type.
  EXPECT_EQ(event_type_from("app_enter"), std::nullopt);
  EXPECT_EQ(event_type_from(""), std::nullopt);
}

TEST(ContextEventScheduler, FirstSnapshotEntersAndCarriesSnapshotAndTime) {
  ContextEventScheduler scheduler;
  const auto first = snapshot();
  const auto events = scheduler.observe(first, 12.5, AFTERNOON);
  ASSERT_EQ(events.size(), 1u);
  // Compares the whole event. Its time is the seconds argument, 12.5, not the calendar time.
  EXPECT_EQ(events[0], (ContextEvent{.type = E::APP_ENTER, .snapshot = first, .occurred_at = 12.5}));

  // A new scheduler is needed because just the first snapshot counts as an entry here. Being idle
  // at 23:00 holds LATE_NIGHT back; the active user below gets it at the same hour.
  ContextEventScheduler idle_at_night;
  EXPECT_EQ(types(idle_at_night.observe(idle_for(301.0), 0.0, QDateTime(QDate(2026, 12, 20), QTime(23, 0)))),
            (std::vector{E::APP_ENTER, E::USER_IDLE}));
  ContextEventScheduler at_night;
  EXPECT_EQ(types(at_night.observe(snapshot(), 0.0, QDateTime(QDate(2026, 12, 20), QTime(23, 0)))),
            (std::vector{E::APP_ENTER, E::LATE_NIGHT}));
}

TEST(ContextEventScheduler, StayIsAnnouncedOncePerIdentityAfterTheDwellTime) {
  ContextEventScheduler scheduler;
  scheduler.observe(snapshot(), 100.0, AFTERNOON);
  // Entered at 100.0, so this is 14.9 seconds in. The dwell time is 15 seconds and the limit is
  // inclusive: 115.0 is enough.
  EXPECT_TRUE(scheduler.observe(snapshot(), 114.9, AFTERNOON).empty());
  EXPECT_EQ(types(scheduler.observe(snapshot(), 115.0, AFTERNOON)), std::vector{E::APP_STAY});
  EXPECT_TRUE(scheduler.observe(snapshot(), 130.0, AFTERNOON).empty());
  EXPECT_TRUE(scheduler.observe(snapshot(), 1000.0, AFTERNOON).empty());
}

TEST(ContextEventScheduler, LeavingAndComingBackRestartsTheDwellTime) {
  ContextEventScheduler scheduler;
  scheduler.observe(snapshot(), 0.0, AFTERNOON);
  // Comes one second before the first context would have earned its stay.
  EXPECT_EQ(types(scheduler.observe(snapshot("chrome.exe", "Docs", 20), 14.0, AFTERNOON)),
            std::vector{E::APP_ENTER});
  EXPECT_EQ(types(scheduler.observe(snapshot(), 14.5, AFTERNOON)), std::vector{E::APP_ENTER});
  // 29 seconds after the first entry but 14.5 after the second, at 14.5. The dwell time counts
  // from the second, so the stay is due at 29.5.
  EXPECT_TRUE(scheduler.observe(snapshot(), 29.0, AFTERNOON).empty());
  EXPECT_EQ(types(scheduler.observe(snapshot(), 29.5, AFTERNOON)), std::vector{E::APP_STAY});
}

TEST(ContextEventScheduler, IdentityFollowsFoldedNameTitleAndProcessId) {
  ContextEventScheduler scheduler;
  scheduler.observe(snapshot("Code.exe", "main.cpp", 10), 0.0, AFTERNOON);
  // Letter case and surrounding blanks are the same context; other fields do not count.
  auto same = snapshot(" CODE.EXE ", "MAIN.CPP", 10, 12.0);
  same.category = QStringLiteral("browser");
  EXPECT_TRUE(scheduler.observe(same, 1.0, AFTERNOON).empty());
  // The process id alone makes a new context. The next step keeps pid 11, so there the title is
  // the sole difference.
  EXPECT_EQ(types(scheduler.observe(snapshot("Code.exe", "main.cpp", 11), 2.0, AFTERNOON)),
            std::vector{E::APP_ENTER});
  EXPECT_EQ(types(scheduler.observe(snapshot("Code.exe", "util.cpp", 11), 3.0, AFTERNOON)),
            std::vector{E::APP_ENTER});
}

TEST(ContextEventScheduler, IdleStartsAtThresholdAndReturnFollowsOnce) {
  struct Step {
    double idle;
    std::vector<EventType> expected;
  };
  // The limit of 300 is inclusive, and each crossing is announced once: 900.0 adds nothing after
  // 300.0, and 0.0 adds nothing after the return at 299.9. A later rise to 301.0 starts a new idle
  // period.
  const std::array steps = {
      Step{0.0, {E::APP_ENTER}},
      Step{299.9, {}},
      Step{300.0, {E::USER_IDLE}},
      Step{900.0, {}},
      Step{299.9, {E::USER_RETURN}},
      Step{0.0, {}},
      Step{301.0, {E::USER_IDLE}},
  };
  ContextEventScheduler scheduler;
  double now = 0.0;
  for (const Step& step : steps) {
    // Seconds apart, well inside the dwell time, so no stay interferes.
    EXPECT_EQ(types(scheduler.observe(idle_for(step.idle), now, AFTERNOON)), step.expected) << step.idle;
    now += 1.0;
  }
}

TEST(ContextEventScheduler, FullscreenNeedsConsecutiveAgreement) {
  struct Case {
    int confirmations;
    std::vector<bool> flags;
    std::vector<std::vector<EventType>> expected;
  };
  // A flag must differ from the confirmed state for the given number of polls in a row, and one
  // poll that agrees with that state clears the count. With 3, the run true, true, false is lost,
  // and the entry comes on the sixth poll. The values 0 and -4 behave like 1.
  const std::array cases = {
      Case{2, {true, false, true, false, true}, {{}, {}, {}, {}, {}}},
      Case{2, {true, true, true, false, false, false}, {{}, {E::FULLSCREEN_ENTER}, {}, {}, {E::FULLSCREEN_EXIT}, {}}},
      Case{2, {false, false, false}, {{}, {}, {}}},
      Case{3, {true, true, false, true, true, true}, {{}, {}, {}, {}, {}, {E::FULLSCREEN_ENTER}}},
      Case{1, {true, false}, {{E::FULLSCREEN_ENTER}, {E::FULLSCREEN_EXIT}}},
      Case{0, {true, true, false}, {{E::FULLSCREEN_ENTER}, {}, {E::FULLSCREEN_EXIT}}},
      Case{-4, {true}, {{E::FULLSCREEN_ENTER}}},
  };
  for (const Case& c : cases) {
    ContextEventScheduler scheduler(15.0, 300.0, 23, c.confirmations);
    scheduler.observe(snapshot(), 0.0, AFTERNOON);  // the entry, not full-screen yet
    for (std::size_t i = 0; i < c.flags.size(); ++i) {
      // The time stays at 1.0 throughout, which shows that confirmation counts polls, not seconds.
      EXPECT_EQ(types(scheduler.observe(fullscreen(c.flags[i]), 1.0, AFTERNOON)), c.expected[i])
          << "confirmations " << c.confirmations << ", poll " << i;
    }
    EXPECT_GE(scheduler.fullscreen_confirmations(), 1);
  }
}

// The very first snapshot already counts as one of the two polls needed by default.
TEST(ContextEventScheduler, FullscreenAtStartIsConfirmedOnTheSecondPoll) {
  ContextEventScheduler scheduler;
  EXPECT_EQ(types(scheduler.observe(fullscreen(true), 0.0, AFTERNOON)), std::vector{E::APP_ENTER});
  EXPECT_EQ(types(scheduler.observe(fullscreen(true), 1.0, AFTERNOON)), std::vector{E::FULLSCREEN_ENTER});
}

TEST(ContextEventScheduler, LateNightOncePerDateAndNeverWhileIdle) {
  struct Step {
    QDateTime at;
    double idle;
    bool expected;
  };
  const QDate day(2026, 12, 20);
  // The idle poll at 23:00 does not use up the date, so 23:10 still fires. 00:30 is silent because
  // its hour is below 23, and 23:59 fires again because the date has changed.
  const std::array steps = {
      Step{QDateTime(day, QTime(22, 59, 59)), 0.0, false},
      Step{QDateTime(day, QTime(23, 0)), 400.0, false},  // idle
      Step{QDateTime(day, QTime(23, 10)), 0.0, true},
      Step{QDateTime(day, QTime(23, 50)), 0.0, false},
      Step{QDateTime(day.addDays(1), QTime(0, 30)), 0.0, false},
      Step{QDateTime(day.addDays(1), QTime(22, 0)), 0.0, false},
      Step{QDateTime(day.addDays(1), QTime(23, 59)), 0.0, true},
  };
  ContextEventScheduler scheduler;
  for (const Step& step : steps) {
    const auto events = types(scheduler.observe(idle_for(step.idle), 0.0, step.at));
    // Entry and idle events may share the list, so the type is searched for instead of comparing
    // the whole list.
    const bool late = std::find(events.begin(), events.end(), E::LATE_NIGHT) != events.end();
    EXPECT_EQ(late, step.expected) << step.at.toString(Qt::ISODate).toStdString();
  }
}

TEST(ContextEventScheduler, EventsComeInStepOrder) {
  ContextEventScheduler scheduler(15.0, 300.0, 23, 1);
  // One confirmation lets full-screen fire at once. The hour is late enough, but 600 idle seconds
  // keep LATE_NIGHT out.
  const auto events = types(scheduler.observe(snapshot("mpv.exe", "film.mkv", 30, 600.0, true), 0.0,
                                              QDateTime(QDate(2026, 12, 20), QTime(23, 30))));
  EXPECT_EQ(events, (std::vector{E::APP_ENTER, E::USER_IDLE, E::FULLSCREEN_ENTER}));
  // 20 seconds after the entry, so the stay is due as well. The return to activity already lets
  // LATE_NIGHT through within the same call.
  const auto back = types(scheduler.observe(snapshot("mpv.exe", "film.mkv", 30, 0.0, false), 20.0,
                                            QDateTime(QDate(2026, 12, 20), QTime(23, 31))));
  EXPECT_EQ(back, (std::vector{E::APP_STAY, E::USER_RETURN, E::FULLSCREEN_EXIT, E::LATE_NIGHT}));
}

}  // namespace
}  // namespace nuobobo::behavior
