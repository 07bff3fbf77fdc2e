#pragma once

#include <filesystem>
#include <string_view>

#include <QString>

#include "core/json_file.h"

namespace nuobobo::settings {

// Every settings key with its type and default, in the order of the written
// file. Loading merges the file into a copy of this object.
extern const core::Json DEFAULT_CONFIG;

// The settings store: one JSON object in "config.json", merged over the
// defaults on load, written whole (atomically, with a ".bak" of the last good
// file) on every save. Runtime overrides are laid over reads for the rest of
// the run and never written. GUI thread only.
class ConfigManager final {
 public:
  // Loads at once; never writes. An unreadable file falls back to the backup,
  // an unreadable backup to the defaults; either fallback is logged.
  explicit ConfigManager(std::filesystem::path path);

  // The value of a top-level key: the override if one is held (whole), else
  // the stored value, else `fallback`.
  core::Json get(std::string_view key, const core::Json& fallback = nullptr) const;

  // A copy of a top-level object (empty when the stored value is no object),
  // with the members of an override object of the same key laid over it.
  core::Json section(std::string_view key) const;

  // Replaces a stored top-level value; saves when `save` is true.
  void set(std::string_view key, core::Json value, bool save = true);

  // Sets one member of a stored top-level object (an empty object replaces a
  // stored non-object); saves when `save` is true.
  void set_nested(std::string_view section, std::string_view key, core::Json value,
                  bool save = true);

  // Writes the stored settings (never the overrides). A settings file that
  // does not read as an object is first kept aside as
  // "config.json.broken-<time>" (logged). Failures to create the directory,
  // keep the unreadable file, write the temporary file or replace the file
  // throw.
  void save();

  // Replaces all overrides with a copy of `overrides` (a mapping of top-level
  // keys; anything but an object clears them).
  void apply_runtime_overrides(const core::Json& overrides);

  // Drops the override of a top-level key, so that reads answer with the
  // stored value for the rest of the run (a user's own change of that
  // setting). Nothing happens when no override holds the key.
  void lift_override(std::string_view key);
  // Drops one member of an override object (the whole object once it holds
  // no member); a top-level override of `section` that is no object stays.
  void lift_override(std::string_view section, std::string_view key);
  // Whether an override holds the top-level key, or the member of an
  // override object.
  bool overridden(std::string_view key) const;
  bool overridden(std::string_view section, std::string_view key) const;

  const std::filesystem::path& path() const { return path_; }

  // The stored settings, without overrides.
  const core::Json& data() const { return data_; }

  // Merge rule of loading: objects member by member in the default's order
  // (unknown members dropped), a null default takes anything, any other
  // default only a value of exactly its JSON type.
  static core::Json merge(const core::Json& defaults, const core::Json& stored);

  // What the loader reads from one file: its object, or an empty object when
  // the file is missing, unreadable, not JSON, starts with a byte-order mark,
  // is nested absurdly deep, or holds something other than an object.
  static core::Json read_settings_file(const std::filesystem::path& path);

  // Deepest nesting of lists and objects a settings file may have.
  static constexpr int MAX_NESTING = core::MAX_JSON_DEPTH;

 private:
  QString file_name() const;

  std::filesystem::path path_;
  core::Json data_;
  core::Json overrides_ = core::Json::object();
};

}  // namespace nuobobo::settings
