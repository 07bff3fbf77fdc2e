#pragma once

#include <cstdint>
#include <string_view>

#include <QString>
#include <QStringView>

#include "core/json_file.h"

namespace nuobobo::pet {

// The pet's small persistent life: six meters in [0, 1], five counters and two
// bookkeeping values. Pure data with arithmetic; every operation clamps each
// meter it touches right after changing it, and counters never go below 0.
struct PetState final {
  double mood = 0.62;
  double energy = 0.78;
  double boredom = 0.28;
  double affinity = 0.42;
  double annoyance = 0.04;
  double dizziness = 0.0;
  std::int64_t total_feedings = 0;
  std::int64_t total_head_pats = 0;
  std::int64_t total_pokes = 0;
  std::int64_t total_drags = 0;
  std::int64_t sessions = 0;
  QString last_session_date;  // local ISO date "yyyy-MM-dd" of the latest start, or empty
  double last_saved_at = 0.0;  // wall-clock seconds since the epoch; 0 means never saved

  // Drift of `seconds` spent in `activity` (compared lower-cased; empty counts
  // as "idle"). At most one day counts per call; 0 or less changes nothing.
  void advance(double seconds, QStringView activity = u"idle");
  void advance(double seconds, std::string_view activity);

  // Payoff of one completed self-initiated activity ("observe", "nap", ...);
  // names outside the table change nothing.
  void finish_activity(QStringView activity);
  void finish_activity(std::string_view activity);

  // The user's gestures.
  void feed();
  void pet_head();
  void tap(double intensity = 1.0);
  void drag();

  // Counts a program start. `day` is the current local date in ISO form; an
  // empty one means today. True when this is the first start on that day.
  bool begin_session(QStringView day = {});

  // "tired", "annoyed", "restless", "cheerful", "affectionate" or "steady".
  QString visible_condition() const;

  // Builds a state from any decoded JSON value, never failing: numbers of the
  // right name are taken, everything else keeps its default.
  static PetState from_mapping(const core::Json& value);

  // The file form: thirteen members in field order.
  core::Json to_mapping() const;

  bool operator==(const PetState&) const = default;
};

}  // namespace nuobobo::pet
