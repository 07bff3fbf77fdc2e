#pragma once

#include <array>
#include <optional>
#include <string_view>

#include <QString>

#include "awareness/context_snapshot.h"

namespace nuobobo::behavior {

// The context events; each value string equals the member's name.
enum class EventType {
  APP_ENTER,
  APP_STAY,
  USER_IDLE,
  USER_RETURN,
  FULLSCREEN_ENTER,
  FULLSCREEN_EXIT,
  LATE_NIGHT,
};

inline constexpr std::array<EventType, 7> ALL_EVENT_TYPES = {
    EventType::APP_ENTER,        EventType::APP_STAY,        EventType::USER_IDLE,
    EventType::USER_RETURN,      EventType::FULLSCREEN_ENTER, EventType::FULLSCREEN_EXIT,
    EventType::LATE_NIGHT,
};

std::string_view to_string(EventType type);
QString to_qstring(EventType type);
// Exact, case-sensitive match against the value strings; nullopt when none.
std::optional<EventType> event_type_from(std::string_view value);

// One event with the snapshot that caused it and when it was observed
// (monotonic seconds).
struct ContextEvent final {
  EventType type = EventType::APP_ENTER;
  awareness::ContextSnapshot snapshot;
  double occurred_at = 0.0;
  bool operator==(const ContextEvent&) const = default;
};

}  // namespace nuobobo::behavior
