/*
 * Holds one current action and changes it in two ways: request, which weighs priorities, and
 * update, which ends a timed action once its duration has passed. Both record the new action, its
 * start time and reason, and empty the queue, so a queued action lasts only until the next change.
 */
#include "animation/state_machine.h"

#include <stdexcept>
#include <utility>

namespace nuobobo::animation {

ActionStateMachine::ActionStateMachine(ActionSpecs specs) : specs_(std::move(specs)) {
  if (!specs_.contains(PetAction::IDLE)) {
    throw std::invalid_argument("IDLE action is required");
  }
}

const ActionSpec& ActionStateMachine::spec_of(PetAction action) const {
  const auto it = specs_.find(action);
  if (it == specs_.end()) {
    throw std::out_of_range("no description for action " + std::string(to_string(action)));
  }
  return it->second;
}

const ActionSpec& ActionStateMachine::spec() const {
  return spec_of(current_);
}

std::optional<StateChange> ActionStateMachine::request(PetAction target, double now,
                                                       std::string_view reason, bool force) {
  if (target == current_) {
    return std::nullopt;
  }
  // Both lookups come before any change, so a missing description throws with the state intact.
  const ActionSpec& wanted = spec_of(target);
  const ActionSpec& active = spec_of(current_);
  if (!force) {
    // An uninterruptible action yields only to a strictly higher priority, an interruptible one
    // also to an equal: at priority 5, the former needs 6, the latter accepts 5.
    if (!active.interruptible && wanted.priority <= active.priority) {
      return std::nullopt;
    }
    if (wanted.priority < active.priority) {
      return std::nullopt;
    }
  }
  StateChange change{current_, target, std::string(reason)};
  current_ = target;
  entered_at_ = now;
  reason_ = change.reason;
  queued_.reset();
  return change;
}

std::optional<StateChange> ActionStateMachine::request(std::string_view target, double now,
                                                       std::string_view reason, bool force) {
  return request(coerce(target), now, reason, force);
}

// A string literal can convert to both string_view and QString; this exact match keeps such calls
// unambiguous.
std::optional<StateChange> ActionStateMachine::request(const char* target, double now,
                                                       std::string_view reason, bool force) {
  return request(coerce(target), now, reason, force);
}

std::optional<StateChange> ActionStateMachine::request(const QString& target, double now,
                                                       std::string_view reason, bool force) {
  return request(coerce(target), now, reason, force);
}

void ActionStateMachine::queue_after_current(PetAction target) {
  queued_ = target;
}

void ActionStateMachine::queue_after_current(std::string_view target) {
  queued_ = coerce(target);
}

void ActionStateMachine::queue_after_current(const char* target) {
  queued_ = coerce(target);
}

void ActionStateMachine::queue_after_current(const QString& target) {
  queued_ = coerce(target);
}

std::optional<StateChange> ActionStateMachine::update(double now) {
  const ActionSpec& active = spec_of(current_);
  if (active.loop || !active.duration_ms) {
    return std::nullopt;
  }
  if (now - entered_at_ < static_cast<double>(*active.duration_ms) / 1000.0) {
    return std::nullopt;
  }
  // Priorities are not consulted here. Unlike in request, a next action equal to the current one
  // restarts it and is reported as a change.
  const PetAction next = queued_.value_or(active.return_state);
  StateChange change{current_, next, to_lower_name(current_) + "_complete"};
  current_ = next;
  entered_at_ = now;
  reason_ = change.reason;
  queued_.reset();
  return change;
}

}  // namespace nuobobo::animation
