#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QPoint>
#include <QString>
#include <QStringList>

#include "settings/config.h"

namespace nuobobo::settings {

// The display sizes the program offers, as multipliers of the base height.
inline constexpr std::array<double, 3> SIZE_LEVELS{0.55, 0.7, 0.9};
// The walking speeds the program offers, in pixels per second.
inline constexpr std::array<double, 3> WALK_SPEEDS{64.0, 82.0, 104.0};
// Walking speeds a hand-edited file may hold; others are brought into range.
inline constexpr double MIN_WALK_SPEED = 16.0;
inline constexpr double MAX_WALK_SPEED = 400.0;
// The context poll's shortest and longest period.
inline constexpr int MIN_POLL_INTERVAL_MS = 500;
inline constexpr int MAX_POLL_INTERVAL_MS = 3'600'000;

// The size level a stored value stands for: the level within 0.01 of a
// number (booleans count as 0 and 1, numeric text as its number), the default
// level for anything else.
double normalized_size(const core::Json& value);

// A typed reading of the settings store, with the overrides in force. Every
// call reads the store afresh; defaults come from DEFAULT_CONFIG, the one
// place they are written. Values of the wrong type read as the default.
class SettingsView final {
 public:
  explicit SettingsView(const ConfigManager& config) : config_(config) {}

  double size_level() const;
  QString mode() const;  // "wander", "follow" or "still"
  bool topmost() const;
  bool passthrough() const;
  bool autostart() const;
  std::optional<QPoint> position() const;  // both coordinates stored as integers
  QString personality() const;

  bool awareness_enabled() const;
  bool read_window_title() const;
  bool idle_detection() const;
  bool hide_on_fullscreen() const;
  int poll_interval_ms() const;  // within MIN_POLL_INTERVAL_MS..MAX_POLL_INTERVAL_MS
  double min_dwell_seconds() const;
  double global_cooldown_seconds() const;
  double context_cooldown_seconds() const;
  QStringList custom_process_names() const;

  QString activity_level() const;  // "calm", "balanced" or "lively"
  double walk_speed() const;       // within MIN_WALK_SPEED..MAX_WALK_SPEED
  bool reduced_motion() const;
  bool hover_pause() const;
  bool desktop_surfaces() const;

  bool updates_enabled() const;
  double last_checked_at() const;

 private:
  bool flag(const char* section, const char* key) const;
  double real(const char* section, const char* key) const;

  const ConfigManager& config_;
};

}  // namespace nuobobo::settings
