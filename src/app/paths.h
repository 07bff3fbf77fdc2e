#pragma once

#include <filesystem>
#include <string_view>

namespace nuobobo::app {

// Where the program's read-only data lies and where per-user data goes.
//
// A packaged build runs from its installed executable; a development run runs
// from the build tree and reads its data from the source tree. The per-user
// data directory is derived from the environment on every call, so nothing
// here touches the file system except ensure_user_dirs and the migration.
struct AppPaths final {
  static constexpr std::string_view APP_DATA_DIR_NAME = "NuoBoBoDesktopPet";

  std::filesystem::path app_dir;     // executable directory, or the source root
  std::filesystem::path bundle_dir;  // read-only data (sprites, assets)
  bool packaged = false;

  bool operator==(const AppPaths&) const = default;

  // The paths of this process: a development run when the executable lies
  // inside the build tree this program was built in.
  static AppPaths discover();

  // The same decision for a given executable, build tree and source root.
  // A packaged build reads its data from "<prefix>/share/nuobobo" when that
  // directory exists beside the executable's "bin", else from app_dir.
  static AppPaths discover(const std::filesystem::path& executable,
                           const std::filesystem::path& build_dir,
                           const std::filesystem::path& source_dir);

  // "NUOBOBO_DATA_DIR" when set (a leading "~" is the home directory; made
  // absolute, symbolic links resolved); otherwise in a packaged build
  // "LOCALAPPDATA"/NuoBoBoDesktopPet, or on systems without it the user's
  // XDG data home; otherwise app_dir.
  std::filesystem::path data_dir() const;

  std::filesystem::path config_path() const;
  std::filesystem::path state_path() const;
  std::filesystem::path recovery_path() const;
  std::filesystem::path logs_dir() const;
  std::filesystem::path log_path() const;
  std::filesystem::path crash_reports_dir() const;
  std::filesystem::path updates_dir() const;
  std::filesystem::path sprite_dir() const;
  std::filesystem::path assets_dir() const;

  // Creates data_dir, logs_dir and updates_dir with missing parents. Throws
  // std::filesystem::filesystem_error when one cannot be created.
  void ensure_user_dirs() const;

  // Copies "config.json" and "pet_state.json" from app_dir into data_dir
  // once (only where nothing of that name exists yet), keeping modification
  // time and permissions. Nothing happens when both are the same directory.
  // A failed copy throws.
  void migrate_legacy_user_data() const;
};

}  // namespace nuobobo::app
