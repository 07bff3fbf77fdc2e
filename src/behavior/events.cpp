/*
 * Converts event types to text and back, with to_string() as the single table that the other two
 * functions rely on.
 */
#include "behavior/events.h"

namespace nuobobo::behavior {

std::string_view to_string(EventType type) {
  switch (type) {
    case EventType::APP_ENTER:
      return "APP_ENTER";
    case EventType::APP_STAY:
      return "APP_STAY";
    case EventType::USER_IDLE:
      return "USER_IDLE";
    case EventType::USER_RETURN:
      return "USER_RETURN";
    case EventType::FULLSCREEN_ENTER:
      return "FULLSCREEN_ENTER";
    case EventType::FULLSCREEN_EXIT:
      return "FULLSCREEN_EXIT";
    case EventType::LATE_NIGHT:
      return "LATE_NIGHT";
  }
  // Reached only by a value outside the enum, as the switch covers each member.
  return "APP_ENTER";
}

QString to_qstring(EventType type) {
  const std::string_view text = to_string(type);
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<EventType> event_type_from(std::string_view value) {
  // A type left out of ALL_EVENT_TYPES is never found, even if to_string() knows it.
  for (const EventType type : ALL_EVENT_TYPES) {
    if (to_string(type) == value) {
      return type;
    }
  }
  return std::nullopt;
}

}  // namespace nuobobo::behavior
