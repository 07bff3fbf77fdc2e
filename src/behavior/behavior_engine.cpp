/*
 * Turns a batch of sensed events into at most one reaction. react() gives up at once in private,
 * game or unknown contexts, ranks the remaining events by _priority(), and walks down until one is
 * off cooldown and the dialogue source has a line for it. The cooldown is consulted before a line
 * is requested and recorded only once a line is found.
 */
#include "behavior/behavior_engine.h"

#include <algorithm>

namespace nuobobo::behavior {

BehaviorEngine::BehaviorEngine(EventLineSource& dialogue, Cooldown cooldown)
    : dialogue_(dialogue), cooldown_(std::move(cooldown)) {}

std::optional<int> BehaviorEngine::_priority(EventType type) {
  switch (type) {
    case EventType::USER_RETURN:
      return 100;
    case EventType::LATE_NIGHT:
      return 90;
    case EventType::USER_IDLE:
      return 80;
    case EventType::APP_STAY:
      return 50;
    default:
      return std::nullopt;
  }
}

QString BehaviorEngine::context_key(EventType type, const QString& category) {
  return to_qstring(type) + u':' + category;
}

std::optional<Reaction> BehaviorEngine::react(const awareness::ContextSnapshot& snapshot,
                                              const std::vector<ContextEvent>& events,
                                              const QString& personality) {
  if (snapshot.is_private || snapshot.category == u"game" || snapshot.category == u"unknown") {
    return std::nullopt;
  }
  std::vector<const ContextEvent*> candidates;
  for (const auto& event : events) {
    if (_priority(event.type)) {
      candidates.push_back(&event);
    }
  }
  // A stable sort keeps events of equal rank in batch order. The comparator dereferences the rank,
  // so unranked types must already be filtered out.
  std::stable_sort(candidates.begin(), candidates.end(), [](const ContextEvent* a, const ContextEvent* b) {
    return *_priority(a->type) > *_priority(b->type);
  });
  for (const ContextEvent* event : candidates) {
    const QString key = context_key(event->type, snapshot.category);
    if (!cooldown_.can_fire(key, event->occurred_at)) {
      continue;
    }
    auto line = dialogue_.pick_for_event(event->type, snapshot.category, personality);
    // Without a line nothing is recorded, so a lower-ranked event in the batch can still speak.
    if (!line) {
      continue;
    }
    cooldown_.record(key, event->occurred_at);
    return Reaction{*line, event->type, snapshot.category, false};
  }
  return std::nullopt;
}

}  // namespace nuobobo::behavior
