#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QString>

#include "animation/clip.h"

namespace nuobobo::animation {

// One accepted transition.
struct StateChange final {
  PetAction previous = PetAction::IDLE;
  PetAction current = PetAction::IDLE;
  std::string reason;
  bool operator==(const StateChange&) const = default;
};

// Keeps the pet in exactly one action: accepts or refuses requests by priority
// and interruptibility, and completes timed actions into their return state or
// into the action queued for that moment. Times are the caller's monotonic
// seconds; the machine reads no clock.
class ActionStateMachine final {
 public:
  // Copies the table. Throws std::invalid_argument without an IDLE entry.
  explicit ActionStateMachine(ActionSpecs specs);

  // The description of the current action (std::out_of_range when the table
  // has none).
  const ActionSpec& spec() const;

  // Absent when refused or when the target is already current (even forced).
  // A target without a description throws std::out_of_range; a text naming no
  // action throws std::invalid_argument before anything changes.
  std::optional<StateChange> request(PetAction target, double now, std::string_view reason,
                                     bool force = false);
  std::optional<StateChange> request(std::string_view target, double now, std::string_view reason,
                                     bool force = false);
  std::optional<StateChange> request(const char* target, double now, std::string_view reason,
                                     bool force = false);
  std::optional<StateChange> request(const QString& target, double now, std::string_view reason,
                                     bool force = false);

  // The action that replaces the return state when the current one completes.
  void queue_after_current(PetAction target);
  void queue_after_current(std::string_view target);
  void queue_after_current(const char* target);
  void queue_after_current(const QString& target);

  // Completes the current action once its duration has run out.
  std::optional<StateChange> update(double now);

  PetAction current() const { return current_; }
  double entered_at() const { return entered_at_; }
  const std::string& reason() const { return reason_; }
  std::optional<PetAction> queued() const { return queued_; }
  const ActionSpecs& specs() const { return specs_; }

 private:
  const ActionSpec& spec_of(PetAction action) const;

  ActionSpecs specs_;
  PetAction current_ = PetAction::IDLE;
  double entered_at_ = 0.0;
  std::string reason_ = "startup";
  std::optional<PetAction> queued_;
};

}  // namespace nuobobo::animation
