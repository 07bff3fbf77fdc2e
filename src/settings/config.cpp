/*
 * Keeps settings in two JSON objects: data_, built in the constructor by merging the file or its
 * backup into the defaults, and overrides_, which starts empty. Reads consult both, while the
 * setters and save() work on data_ alone. Kinds are checked by merge() at load, not by the
 * setters, so a value of a kind its default refuses lasts until the next load.
 */
#include "settings/config.h"

#include <cstdint>
#include <string>
#include <utility>

#include <QLoggingCategory>

namespace nuobobo::settings {

using core::Json;

// The kind of each default decides what a file may hold there. With 82.0 for walk_speed a stored
// 82 is refused as an integer; with 15 for min_dwell_seconds a stored 15.5 is refused. The null of
// x and y accepts any kind.
const Json DEFAULT_CONFIG = {
    {"schema_version", 5},
    {"mode", "wander"},
    {"size", 0.7},
    {"topmost", true},
    {"passthrough", false},
    {"autostart", false},
    {"x", nullptr},
    {"y", nullptr},
    {"personality", "standard"},
    {"awareness",
     {
         {"enabled", true},
         {"read_window_title", true},
         {"idle_detection", true},
         {"hide_on_fullscreen", false},
         {"poll_interval_ms", 1000},
         {"min_dwell_seconds", 15},
         {"global_cooldown_seconds", 150},
         {"context_cooldown_seconds", 900},
     }},
    {"privacy", {{"custom_process_names", Json::array()}}},
    {"comfort",
     {
         {"activity_level", "balanced"},
         {"walk_speed", 82.0},
         {"reduced_motion", false},
         {"hover_pause", true},
         {"desktop_surfaces", true},
     }},
    {"updates",
     {
         {"enabled", true},
         {"last_checked_at", 0.0},
     }},
};

namespace {

Q_LOGGING_CATEGORY(lcSettings, "nuobobo.settings", QtInfoMsg)

constexpr int CURRENT_SCHEMA_VERSION = 5;
// Files older than this layout may carry a hide-on-fullscreen flag that was
// never the user's choice.
constexpr std::int64_t FIRST_TRUSTED_FULLSCREEN_SCHEMA = 3;

// JSON value kinds as the settings see them: integer and real differ, signed
// and unsigned integers do not.
enum class Kind { NUL, BOOLEAN, INTEGER, REAL, STRING, LIST, OBJECT, OTHER };

// The parser yields unsigned for a plain 15 in a file, while the literal 15 in DEFAULT_CONFIG is
// signed. Folding both into INTEGER lets merge() accept the pair; kept apart, ordinary stored
// integers would lose to the defaults.
Kind kind_of(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return Kind::NUL;
    case Json::value_t::boolean:
      return Kind::BOOLEAN;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return Kind::INTEGER;
    case Json::value_t::number_float:
      return Kind::REAL;
    case Json::value_t::string:
      return Kind::STRING;
    case Json::value_t::array:
      return Kind::LIST;
    case Json::value_t::object:
      return Kind::OBJECT;
    default:
      return Kind::OTHER;
  }
}

bool is_old_layout(const Json& stored) {
  const auto it = stored.find("schema_version");
  if (it == stored.end()) {
    return true;  // files without a version are of the first layout
  }
  // Tested first because is_number_integer() is also true for unsigned values, and reading one
  // above the int64 range as signed would make it negative and so old.
  if (it->is_number_unsigned()) {
    return it->get<std::uint64_t>() < static_cast<std::uint64_t>(FIRST_TRUSTED_FULLSCREEN_SCHEMA);
  }
  if (it->is_number_integer()) {
    return it->get<std::int64_t>() < FIRST_TRUSTED_FULLSCREEN_SCHEMA;
  }
  return true;
}

const char* why_unused(core::ObjectFile found) {
  switch (found) {
    case core::ObjectFile::ABSENT:
      return "missing";
    case core::ObjectFile::REFUSED:
      return "unreadable";
    case core::ObjectFile::EMPTY:
    case core::ObjectFile::FILLED:
      break;
  }
  return "empty";
}

}  // namespace

Json ConfigManager::read_settings_file(const std::filesystem::path& path) {
  return core::read_json_object(path);
}

// Recurses over the keys of the defaults. Merging {"size": 1, "other": 2} into {"size": 0.7} gives
// 0.7: the 1 is an integer, and "other" is never looked up. A list is taken whole, its elements
// unchecked.
Json ConfigManager::merge(const Json& defaults, const Json& stored) {
  const Kind kind = kind_of(defaults);
  if (kind == Kind::OBJECT) {
    Json result = defaults;
    if (!stored.is_object()) {
      return result;
    }
    for (auto& [key, member] : result.items()) {
      const auto it = stored.find(key);
      if (it != stored.end()) {
        member = merge(member, *it);
      }
    }
    return result;
  }
  if (kind == Kind::NUL) {
    return stored;
  }
  return kind_of(stored) == kind ? stored : defaults;
}


ConfigManager::ConfigManager(std::filesystem::path path) : path_(std::move(path)) {
  core::ObjectRead main = core::read_object_file(path_);
  Json stored = std::move(main.object);
  // An empty object stands for a failed read and also for a file that holds just {}, so both go to
  // the backup.
  if (stored.empty()) {
    stored = read_settings_file(core::sibling(path_, ".bak"));
    if (!stored.empty()) {
      qCInfo(lcSettings, "Settings restored from the backup: %s is %s", qUtf8Printable(file_name()),
             why_unused(main.found));
    } else if (main.found == core::ObjectFile::REFUSED) {
      qCInfo(lcSettings, "Settings file %s is unreadable and no backup is usable: defaults in use",
             qUtf8Printable(file_name()));
    }
  }
  data_ = merge(DEFAULT_CONFIG, stored);
  // Asks the stored object, not data_: the merge has already filled a missing version with 5,
  // which would hide an old file.
  if (is_old_layout(stored)) {
    data_["awareness"]["hide_on_fullscreen"] = false;
  }
  // Stamped last, since the merge keeps an integer version from the file, such as 2.
  data_["schema_version"] = CURRENT_SCHEMA_VERSION;
}

// With {"comfort": {"walk_speed": 104.0}} as override, get("comfort") has that one member, while
// section("comfort") has the stored ones too. A stored null is returned as null; the fallback
// serves only an absent key.
Json ConfigManager::get(std::string_view key, const Json& fallback) const {
  if (const auto it = overrides_.find(key); it != overrides_.end()) {
    return *it;
  }
  if (const auto it = data_.find(key); it != data_.end()) {
    return *it;
  }
  return fallback;
}

Json ConfigManager::section(std::string_view key) const {
  Json result = Json::object();
  if (const auto it = data_.find(key); it != data_.end() && it->is_object()) {
    result = *it;
  }
  if (const auto it = overrides_.find(key); it != overrides_.end() && it->is_object()) {
    for (const auto& [member, value] : it->items()) {
      result[member] = value;
    }
  }
  return result;
}

// The value changes in memory before save() runs, so it stays changed if the write throws. An
// override of the key still wins in get().
void ConfigManager::set(std::string_view key, Json value, bool save_now) {
  data_[std::string(key)] = std::move(value);
  if (save_now) {
    save();
  }
}

// Starts from the stored members, not from section(), so overrides in force are not copied into
// the saved file.
void ConfigManager::set_nested(std::string_view section_key, std::string_view key, Json value,
                               bool save_now) {
  const std::string name(section_key);
  Json copy = Json::object();
  if (const auto it = data_.find(name); it != data_.end() && it->is_object()) {
    copy = *it;
  }
  copy[std::string(key)] = std::move(value);
  data_[name] = std::move(copy);
  if (save_now) {
    save();
  }
}

void ConfigManager::save() {
  // The backup is replaced only by a file the loader would use; a file it
  // could not use is kept aside before it is replaced.
  const core::WriteOutcome outcome = core::write_json_atomic(path_, data_, {.backup = true, .keep_unreadable = true});
  if (outcome.kept_aside) {
    qCInfo(lcSettings, "Unreadable settings file kept aside as %s",
           qUtf8Printable(QString::fromStdString(outcome.kept_aside->filename().string())));
  }
}

QString ConfigManager::file_name() const { return QString::fromStdString(path_.filename().string()); }

void ConfigManager::apply_runtime_overrides(const Json& overrides) {
  overrides_ = overrides.is_object() ? overrides : Json::object();
}

void ConfigManager::lift_override(std::string_view key) {
  if (const auto it = overrides_.find(key); it != overrides_.end()) {
    overrides_.erase(it);
  }
}

void ConfigManager::lift_override(std::string_view section_key, std::string_view key) {
  const auto it = overrides_.find(section_key);
  if (it == overrides_.end() || !it->is_object()) {
    return;
  }
  if (const auto member = it->find(key); member != it->end()) {
    it->erase(member);
  }
  // An emptied object left in place would make get() answer with {} instead of the stored section.
  if (it->empty()) {
    overrides_.erase(it);
  }
}

bool ConfigManager::overridden(std::string_view key) const { return overrides_.contains(key); }

bool ConfigManager::overridden(std::string_view section_key, std::string_view key) const {
  const auto it = overrides_.find(section_key);
  return it != overrides_.end() && it->is_object() && it->contains(key);
}

}  // namespace nuobobo::settings
