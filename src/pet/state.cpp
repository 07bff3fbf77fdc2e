/*
 * Keeps the pet's mood, needs and lifetime counters, and converts them to and from JSON. Passing
 * time drifts the meters at rates chosen by the current activity, while finished activities and
 * user actions add fixed amounts. Meter changes made here go through one clamp to 0..1, and
 * counters stop at their maximum. A short condition word is derived from the meters on request and
 * is not stored.
 */
#include "pet/state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <QDate>

#include "core/text.h"

namespace nuobobo::pet {

namespace {

constexpr double MAX_ADVANCE_SECONDS = 86400.0;

void add_clamped(double& meter, double delta) {
  // Whatever goes past an end is lost: feeding at energy 0.95 adds 0.05, not 0.12.
  meter = std::clamp(meter + delta, 0.0, 1.0);
}

void count(std::int64_t& counter) {
  // Signed overflow is undefined behaviour, so a full counter stays where it is.
  if (counter < std::numeric_limits<std::int64_t>::max()) {
    ++counter;
  }
}

QString lowered_activity(QStringView activity) {
  return activity.isEmpty() ? QStringLiteral("idle") : activity.toString().toLower();
}

// One-time changes applied when an activity ends, unlike the rates in advance(), which grow with
// time.
struct ActivityPayoff {
  std::u16string_view name;
  double energy;
  double boredom;
  double mood;
  double annoyance;
};

// Names must be lower case, because finish_activity() lowers its argument before comparing.
constexpr std::array<ActivityPayoff, 7> PAYOFFS = {{
    {u"observe", 0.0, -0.0003, 0.0, 0.0},
    {u"stroll", -0.002, -0.0012, 0.0003, 0.0},
    {u"tidy", -0.003, -0.002, 0.0007, 0.0},
    {u"delight", 0.0, -0.0005, 0.002, 0.0},
    {u"nap", 0.01, -0.0008, 0.0005, -0.015},
    {u"murmur", 0.0, -0.0003, 0.0002, 0.0},
    {u"withdraw", -0.002, -0.001, -0.0005, -0.04},
}};

// A meter read from the file: NaN keeps the default, anything else is clamped.
void read_meter(const core::Json& object, const char* key, double& meter) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) {
    return;
  }
  const double value = it->get<double>();
  // std::clamp would pass NaN through, and it would then persist in the meter; infinities are
  // clamped to an end.
  if (std::isnan(value)) {
    return;
  }
  meter = std::clamp(value, 0.0, 1.0);
}

// A counter read from the file, truncated toward zero. A value that no 64-bit
// integer can hold (NaN, infinities, huge numbers) keeps the default.
void read_counter(const core::Json& object, const char* key, std::int64_t& counter) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) {
    return;
  }
  std::int64_t value = 0;
  // is_number_integer() is also true for unsigned values, so those are excluded here and checked
  // against the signed range below.
  if (it->is_number_integer() && !it->is_number_unsigned()) {
    value = it->get<std::int64_t>();
  } else if (it->is_number_unsigned()) {
    const auto raw = it->get<std::uint64_t>();
    if (raw > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return;
    }
    value = static_cast<std::int64_t>(raw);
  } else {
    const double raw = it->get<double>();
    // 2^63 is exactly representable; every double strictly inside (-2^63, 2^63)
    // truncates to a representable integer.
    constexpr double LIMIT = 9223372036854775808.0;
    if (!(raw > -LIMIT && raw < LIMIT)) {
      return;
    }
    value = static_cast<std::int64_t>(std::trunc(raw));
  }
  // Negative counts become zero.
  counter = std::max<std::int64_t>(0, value);
}

}  // namespace

void PetState::advance(double seconds, QStringView activity) {
  // Written as a negation so that NaN is rejected along with zero and negative times.
  if (!(seconds > 0.0)) {
    return;
  }
  const double t = std::min(seconds, MAX_ADVANCE_SECONDS);
  const double h = t / 3600.0;
  const QString name = lowered_activity(activity);

  // Base rates per hour. They stay in force for unknown activities and for the meter a branch
  // below leaves alone.
  double energy_delta = -0.025 * h;
  double boredom_delta = 0.02 * h;
  if (name == u"sleeping") {
    // Sleep is counted per second and replaces the base drain: an empty energy meter fills in 625
    // s and full boredom clears in 4000 s.
    energy_delta = t * 0.0016;
    boredom_delta = -t * 0.00025;
  } else if (name == u"walking") {
    energy_delta = -(0.025 + 0.035) * h;
  } else if (name == u"sweeping") {
    energy_delta = -(0.025 + 0.05) * h;
  } else if (name == u"idle") {
    boredom_delta = 0.1 * h;
  } else if (name == u"thinking") {
    boredom_delta = 0.06 * h;
  }

  add_clamped(energy, energy_delta);
  add_clamped(boredom, boredom_delta);
  add_clamped(annoyance, -0.035 * h);
  add_clamped(dizziness, -0.12 * h);
  // Mood rises while affinity is above 0.5 and falls below it; affinity 0.8 adds 0.003 per hour.
  add_clamped(mood, (affinity - 0.5) * 0.01 * h);
}

void PetState::advance(double seconds, std::string_view activity) {
  // The converted string is a temporary that lives until the call returns, which keeps the view
  // valid.
  advance(seconds, QStringView(core::from_utf8(activity)));
}

// An unknown or empty name changes nothing; empty is not read as "idle" here.
void PetState::finish_activity(QStringView activity) {
  const QString name = activity.toString().toLower();
  for (const auto& payoff : PAYOFFS) {
    if (name == QStringView(payoff.name.data(), static_cast<qsizetype>(payoff.name.size()))) {
      add_clamped(energy, payoff.energy);
      add_clamped(boredom, payoff.boredom);
      add_clamped(mood, payoff.mood);
      add_clamped(annoyance, payoff.annoyance);
      return;
    }
  }
}

void PetState::finish_activity(std::string_view activity) {
  finish_activity(QStringView(core::from_utf8(activity)));
}

void PetState::feed() {
  add_clamped(energy, 0.12);
  add_clamped(mood, 0.06);
  add_clamped(boredom, -0.08);
  add_clamped(affinity, 0.018);
  count(total_feedings);
}

void PetState::pet_head() {
  add_clamped(mood, 0.035);
  add_clamped(affinity, 0.012);
  add_clamped(annoyance, -0.025);
  count(total_head_pats);
}

void PetState::tap(double intensity) {
  // fmin/fmax rather than clamp so that a NaN intensity cannot reach a meter.
  const double strength = std::fmax(0.25, std::fmin(3.0, intensity));
  add_clamped(boredom, -0.018);
  add_clamped(annoyance, 0.012 * strength);
  count(total_pokes);
}

void PetState::drag() {
  // Dizziness from one drag takes half an hour to fade at the rate in advance().
  add_clamped(dizziness, 0.06);
  add_clamped(annoyance, 0.018);
  count(total_drags);
}

bool PetState::begin_session(QStringView day) {
  const QString current = day.isEmpty() ? QDate::currentDate().toString(Qt::ISODate) : day.toString();
  // Compare before overwriting the stored date. The test is for a different date, not a later one,
  // so an earlier day also counts as first.
  const bool first_today = last_session_date != current;
  last_session_date = current;
  count(sessions);
  return first_today;
}

QString PetState::visible_condition() const {
  // The first match wins, so order sets priority: energy 0.2 with annoyance 0.5 is "tired".
  // "cheerful" comes before "affectionate", so affinity 0.8 gives the latter only when mood is
  // below 0.78.
  if (energy < 0.3) {
    return QStringLiteral("tired");
  }
  if (annoyance >= 0.34) {
    return QStringLiteral("annoyed");
  }
  if (boredom >= 0.7) {
    return QStringLiteral("restless");
  }
  if (mood >= 0.78 && affinity >= 0.58) {
    return QStringLiteral("cheerful");
  }
  if (affinity >= 0.76) {
    return QStringLiteral("affectionate");
  }
  return QStringLiteral("steady");
}

PetState PetState::from_mapping(const core::Json& value) {
  PetState state;
  // Anything but an object yields a default state. Fields are read independently, so one missing
  // or wrongly typed value keeps its default without affecting the rest.
  if (!value.is_object()) {
    return state;
  }
  read_meter(value, "mood", state.mood);
  read_meter(value, "energy", state.energy);
  read_meter(value, "boredom", state.boredom);
  read_meter(value, "affinity", state.affinity);
  read_meter(value, "annoyance", state.annoyance);
  read_meter(value, "dizziness", state.dizziness);
  read_counter(value, "total_feedings", state.total_feedings);
  read_counter(value, "total_head_pats", state.total_head_pats);
  read_counter(value, "total_pokes", state.total_pokes);
  read_counter(value, "total_drags", state.total_drags);
  read_counter(value, "sessions", state.sessions);
  if (const auto it = value.find("last_session_date"); it != value.end() && it->is_string()) {
    state.last_session_date = core::from_utf8(it->get_ref<const std::string&>());
  }
  if (const auto it = value.find("last_saved_at"); it != value.end() && it->is_number()) {
    state.last_saved_at = it->get<double>();
  }
  return state;
}

core::Json PetState::to_mapping() const {
  // The keys must match those in from_mapping(); a key renamed on one side alone would load as its
  // default.
  core::Json json = core::Json::object();
  json["mood"] = mood;
  json["energy"] = energy;
  json["boredom"] = boredom;
  json["affinity"] = affinity;
  json["annoyance"] = annoyance;
  json["dizziness"] = dizziness;
  json["total_feedings"] = total_feedings;
  json["total_head_pats"] = total_head_pats;
  json["total_pokes"] = total_pokes;
  json["total_drags"] = total_drags;
  json["sessions"] = sessions;
  json["last_session_date"] = core::to_utf8(last_session_date);
  json["last_saved_at"] = last_saved_at;
  return json;
}

}  // namespace nuobobo::pet
