#pragma once

#include <optional>

#include <QString>
#include <QStringView>

#include "core/recovery_status.h"

namespace nuobobo::gui {

// How one line reaches the speech bubble: the text the bubble shows and how
// long it stays. Inner-voice lines are shown in the full-width parentheses
// "（" "）" exactly once, whether or not the line file already carries them,
// and the parentheses never count toward the display time.
struct SpokenLine final {
  QString shown;               // the bubble's text
  double display_seconds = 0;  // from the characters of the line itself
  bool inner = false;

  static constexpr double MIN_DISPLAY_SECONDS = 2.9;
  static constexpr double MAX_DISPLAY_SECONDS = 5.4;
  static constexpr double BASE_SECONDS = 1.9;
  static constexpr double SECONDS_PER_CHARACTER = 0.18;

  // The line as `say` shows it.
  static SpokenLine of(const QString& text, bool inner);

  // min(5.4, max(2.9, 1.9 + 0.18 × characters)).
  static double display_seconds_for(qsizetype characters);

  // The line without one pair of surrounding "（" "）", when it has them.
  static QString unwrapped(const QString& text);

  bool operator==(const SpokenLine&) const = default;
};

// The line said 1.6 s after start: the first case that applies.
enum class StartupLine {
  SAFE_MODE,     // routine "safe_mode": this run is in safe mode
  RECOVERED,     // routine "recovered": the last run did not end cleanly
  FIRST_TODAY,   // routine "first_today": the first start on this day
  RELATIONSHIP,  // a relationship line for the life state's affinity
};

StartupLine startup_line_for(const core::RecoveryStatus& status, bool first_session_today);

// The routine situation of a start-up line; none for RELATIONSHIP.
std::optional<QString> routine_situation(StartupLine line);

}  // namespace nuobobo::gui
