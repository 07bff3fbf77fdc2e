// The settings loader on arbitrary file bytes: whatever "config.json" holds,
// the store loads a complete settings object of the right types, falls back
// to the backup when the file is unusable, keeps a refused file aside when it
// saves, and writes a form that loads back unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/json_file.h"
#include "fuzz_files.h"
#include "settings/config.h"

using nuobobo::core::Json;
using nuobobo::fuzz::check;
using nuobobo::settings::ConfigManager;
using nuobobo::settings::DEFAULT_CONFIG;

namespace {

// Same keys in the same order, and the default's JSON type wherever the
// default is not null.
bool has_layout_of(const Json& defaults, const Json& value) {
  if (defaults.is_null()) {
    return true;
  }
  if (defaults.is_object()) {
    if (!value.is_object() || value.size() != defaults.size()) {
      return false;
    }
    auto it = value.begin();
    for (const auto& [key, member] : defaults.items()) {
      if (it.key() != key || !has_layout_of(member, it.value())) {
        return false;
      }
      ++it;
    }
    return true;
  }
  if (defaults.is_number_integer()) {
    return value.is_number_integer();
  }
  return value.type() == defaults.type();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    nuobobo::fuzz::drop_log_records();
    return true;
  }();
  (void)quiet;
  static const auto dir = nuobobo::fuzz::scratch_dir();
  static const auto path = dir / "config.json";
  static const auto backup = nuobobo::core::sibling(path, ".bak");
  static const std::string backup_bytes = R"({"schema_version": 5, "mode": "backup"})";
  nuobobo::fuzz::write_file(backup, backup_bytes);

  const std::string_view input = nuobobo::fuzz::as_text(data, size);
  nuobobo::fuzz::write_file(path, input);
  ConfigManager store(path);
  const Json& loaded = store.data();

  check(has_layout_of(DEFAULT_CONFIG, loaded));
  check(loaded["schema_version"] == 5);
  // Merging is idempotent: a loaded object is already complete and typed.
  check(ConfigManager::merge(DEFAULT_CONFIG, loaded) == loaded);
  // An unusable file yields the backup, never a half-read file.
  if (ConfigManager::read_settings_file(path).empty()) {
    check(loaded["mode"] == "backup");
  }

  // The written form loads back to the same values and types.
  const auto again = nuobobo::core::parse_json(nuobobo::core::dump_json(loaded));
  check(again.has_value() && *again == loaded && has_layout_of(DEFAULT_CONFIG, *again));

  // The file's own object as overrides: reads never fail, whatever they hold.
  if (const Json file = ConfigManager::read_settings_file(path); !file.empty() && file.size() < 64) {
    store.apply_runtime_overrides(file);
    for (const auto& [key, value] : DEFAULT_CONFIG.items()) {
      (void)value;
      (void)store.get(key);
      (void)store.section(key);
    }
  }

  // Saving keeps a file the loader refused aside, byte for byte, and never
  // lets it reach the backup; what was saved loads back unchanged.
  const bool refused = nuobobo::core::read_object_file(path).found == nuobobo::core::ObjectFile::REFUSED;
  const bool usable = !ConfigManager::read_settings_file(path).empty();
  store.save();
  if (refused && size > 0) {
    const auto copies = nuobobo::core::broken_copies(path);
    check(!copies.empty() && copies.size() <= static_cast<std::size_t>(nuobobo::core::KEPT_BROKEN_FILES));
    check(std::any_of(copies.begin(), copies.end(), [&input](const std::filesystem::path& copy) {
      return nuobobo::core::read_file_bytes(copy) == std::string(input);
    }));
  }
  if (!usable) {
    check(nuobobo::core::read_file_bytes(backup) == backup_bytes);
  }
  check(ConfigManager(path).data() == store.data());
  return 0;
}
