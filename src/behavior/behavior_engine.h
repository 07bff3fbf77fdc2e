#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "awareness/context_snapshot.h"
#include "behavior/cooldown.h"
#include "behavior/events.h"

namespace nuobobo::behavior {

// Where context lines come from (the dialogue manager implements it).
class EventLineSource {
 public:
  virtual ~EventLineSource() = default;
  virtual std::optional<QString> pick_for_event(EventType type, const QString& category,
                                                const QString& personality) = 0;
};

struct Reaction final {
  QString text;
  EventType event_type = EventType::APP_STAY;
  QString category;
  bool inner = false;
  bool operator==(const Reaction&) const = default;
};

// Picks at most one line about the sensed context, under the cooldowns. It
// never comments on private applications, games or unknown applications.
class BehaviorEngine final {
 public:
  BehaviorEngine(EventLineSource& dialogue, Cooldown cooldown);

  std::optional<Reaction> react(const awareness::ContextSnapshot& snapshot,
                                const std::vector<ContextEvent>& events, const QString& personality);

  // The rank of an event type; absent for types that never produce a line.
  static std::optional<int> _priority(EventType type);
  static QString context_key(EventType type, const QString& category);

  const Cooldown& cooldown() const { return cooldown_; }

 private:
  EventLineSource& dialogue_;
  Cooldown cooldown_;
};

}  // namespace nuobobo::behavior
