/*
 * Turns the loosely typed JSON of the store into values the program can use directly. Each getter
 * fetches through get() or section(), so overrides count, then checks the kind and, for some
 * settings, a range or a list of names. The checks are needed although loading merges by kind,
 * because setters and overrides bypass that merge. Nothing is cached, and the store is held by
 * reference, so it must outlive the view.
 */
#include "settings/settings_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "core/json_read.h"

namespace nuobobo::settings {
namespace {

using core::Json;

// Stored coordinates are kept to a range no desktop exceeds, so that window
// geometry (right edge, centre) can never overflow.
constexpr std::int64_t COORDINATE_LIMIT = 1'000'000;

// Text must be a number as a whole, apart from white space around it: "0.7 " gives 0.7, while
// "0.7x" and an empty string give nothing.
std::optional<double> as_number(const Json& value) {
  if (value.is_boolean()) {
    return value.get<bool>() ? 1.0 : 0.0;
  }
  if (value.is_number()) {
    return value.get<double>();
  }
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    const char* begin = text.c_str();
    char* end = nullptr;
    const double parsed = std::strtod(begin, &end);
    if (end == begin) {
      return std::nullopt;
    }
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') {
      ++end;
    }
    if (*end != '\0') {
      return std::nullopt;
    }
    return parsed;
  }
  return std::nullopt;
}

std::optional<int> coordinate(const Json& value) {
  // Unsigned comes first because is_number_integer() is true for it too. Read as signed,
  // 18446744073709551615 would become -1; here it is capped at 1000000.
  if (value.is_number_unsigned()) {
    return static_cast<int>(std::min<std::uint64_t>(value.get<std::uint64_t>(), COORDINATE_LIMIT));
  }
  if (value.is_number_integer()) {
    return static_cast<int>(std::clamp<std::int64_t>(value.get<std::int64_t>(), -COORDINATE_LIMIT, COORDINATE_LIMIT));
  }
  return std::nullopt;
}

// The match is exact and case-sensitive, so a caller that wants to accept "Lively" lowers the text
// first, as activity_level() does.
QString one_of(const QString& value, std::initializer_list<const char16_t*> names, const char16_t* fallback) {
  for (const char16_t* name : names) {
    if (value == QStringView(name)) {
      return value;
    }
  }
  return QString::fromUtf16(fallback);
}

}  // namespace

// A stored 0.705 is 0.005 away from 0.7 and becomes 0.7. A stored 0.6 is 0.05 away from its
// nearest level, so it falls back to the default. The levels lie at least 0.15 apart, so no number
// fits two of them.
double normalized_size(const Json& value) {
  const double fallback = DEFAULT_CONFIG.at("size").get<double>();
  const std::optional<double> number = as_number(value);
  if (!number) {
    return fallback;
  }
  for (const double level : SIZE_LEVELS) {
    if (std::abs(*number - level) <= 0.01) {
      return level;
    }
  }
  return fallback;
}

// The default is looked up with at() on every call, even when a value is stored, so a section or
// key absent from DEFAULT_CONFIG throws. A new setting needs its entry there first.
bool SettingsView::flag(const char* section, const char* key) const {
  return core::bool_or(config_.section(section), key, DEFAULT_CONFIG.at(section).at(key).get<bool>());
}

double SettingsView::real(const char* section, const char* key) const {
  return core::real_or(config_.section(section), key, DEFAULT_CONFIG.at(section).at(key).get<double>());
}

double SettingsView::size_level() const { return normalized_size(config_.get("size", DEFAULT_CONFIG.at("size"))); }

// A value that is no string becomes a null QString, which matches no name and so ends as "wander".
QString SettingsView::mode() const {
  const Json value = config_.get("mode");
  const QString text = value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
  return one_of(text, {u"wander", u"follow", u"still"}, u"wander");
}

bool SettingsView::topmost() const {
  const Json value = config_.get("topmost");
  return value.is_boolean() ? value.get<bool>() : DEFAULT_CONFIG.at("topmost").get<bool>();
}

bool SettingsView::passthrough() const {
  const Json value = config_.get("passthrough");
  return value.is_boolean() ? value.get<bool>() : DEFAULT_CONFIG.at("passthrough").get<bool>();
}

bool SettingsView::autostart() const {
  const Json value = config_.get("autostart");
  return value.is_boolean() ? value.get<bool>() : DEFAULT_CONFIG.at("autostart").get<bool>();
}

// The defaults for x and y are null, so there is no position until both are set; one coordinate
// alone, or a real such as 10.5, also gives none.
std::optional<QPoint> SettingsView::position() const {
  const std::optional<int> x = coordinate(config_.get("x"));
  const std::optional<int> y = coordinate(config_.get("y"));
  if (!x || !y) {
    return std::nullopt;
  }
  return QPoint(*x, *y);
}

QString SettingsView::personality() const {
  const Json value = config_.get("personality");
  return value.is_string() ? QString::fromStdString(value.get<std::string>())
                           : QString::fromStdString(DEFAULT_CONFIG.at("personality").get<std::string>());
}

bool SettingsView::awareness_enabled() const { return flag("awareness", "enabled"); }
bool SettingsView::read_window_title() const { return flag("awareness", "read_window_title"); }
bool SettingsView::idle_detection() const { return flag("awareness", "idle_detection"); }
bool SettingsView::hide_on_fullscreen() const { return flag("awareness", "hide_on_fullscreen"); }

int SettingsView::poll_interval_ms() const {
  const double stored = real("awareness", "poll_interval_ms");
  // clamp() would let a NaN through, and converting that to int is undefined. Infinities need no
  // such check: they clamp to the limits. A stored 200 becomes 500, and 1500.9 is cut to 1500.
  if (std::isnan(stored)) {
    return MIN_POLL_INTERVAL_MS;
  }
  return static_cast<int>(std::clamp(stored, static_cast<double>(MIN_POLL_INTERVAL_MS),
                                     static_cast<double>(MAX_POLL_INTERVAL_MS)));
}

double SettingsView::min_dwell_seconds() const { return real("awareness", "min_dwell_seconds"); }
double SettingsView::global_cooldown_seconds() const { return real("awareness", "global_cooldown_seconds"); }
double SettingsView::context_cooldown_seconds() const { return real("awareness", "context_cooldown_seconds"); }

QStringList SettingsView::custom_process_names() const {
  return core::strings_of(config_.section("privacy"), "custom_process_names");
}

QString SettingsView::activity_level() const {
  const QString text = core::text_or(config_.section("comfort"), "activity_level", QString()).toLower();
  return one_of(text, {u"calm", u"balanced", u"lively"}, u"balanced");
}

// Unlike the poll interval, an infinite value gives the default, not a limit. Finite ones are
// clamped, 1000 to 400, but not snapped to WALK_SPEEDS: 90 stays 90.
double SettingsView::walk_speed() const {
  const double stored = real("comfort", "walk_speed");
  if (!std::isfinite(stored)) {
    return DEFAULT_CONFIG.at("comfort").at("walk_speed").get<double>();
  }
  return std::clamp(stored, MIN_WALK_SPEED, MAX_WALK_SPEED);
}

bool SettingsView::reduced_motion() const { return flag("comfort", "reduced_motion"); }
bool SettingsView::hover_pause() const { return flag("comfort", "hover_pause"); }
bool SettingsView::desktop_surfaces() const { return flag("comfort", "desktop_surfaces"); }

bool SettingsView::updates_enabled() const { return flag("updates", "enabled"); }
double SettingsView::last_checked_at() const { return real("updates", "last_checked_at"); }

}  // namespace nuobobo::settings
