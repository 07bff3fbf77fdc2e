/*
 * Pins down where the program looks for its own files and where it keeps the user's. The discover
 * tests derive the program and bundle directories from the executable's path, and the data
 * directory tests vary the environment around hand-built AppPaths values. The migration tests then
 * run the one-time copy of old files from the program directory to the data directory. The tests
 * work on real temporary directories and change process-wide state such as environment variables
 * and the current directory, so they cannot share a process in parallel.
 */
#include "app/paths.h"

#include <array>
#include <chrono>

#include <gtest/gtest.h>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace nuobobo::app {
namespace {
namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;
using testing::read_text;
using testing::write_text;

TEST(AppPathsDiscover, TellsDevelopmentRunFromPackagedBuild) {
  TempDir root;
  // Only the directories are made. The executables in the table do not exist, so discover must
  // also cope with a path that has no file behind it.
  fs::create_directories(root / "src/build/tests");
  fs::create_directories(root / "opt/pet/bin");
  fs::create_directories(root / "opt/pet/share/nuobobo");
  fs::create_directories(root / "portable");

  struct Case {
    const char* executable;
    bool packaged;
    const char* app_dir;
    const char* bundle_dir;
  };
  // An executable below the build directory is a development run, and both directories are then
  // the source tree. Otherwise the build is packaged: bin/nuobobo finds its bundle in
  // ../share/nuobobo because that directory exists, while the portable one has none and falls back
  // to the executable's own directory.
  const std::array cases{
      Case{"src/build/tests/nuobobo", false, "src", "src"},
      Case{"opt/pet/bin/nuobobo", true, "opt/pet/bin", "opt/pet/share/nuobobo"},
      Case{"portable/nuobobo", true, "portable", "portable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.executable);
    const AppPaths paths = AppPaths::discover(root / c.executable, root / "src/build", root / "src");
    EXPECT_EQ(paths.packaged, c.packaged);
    EXPECT_EQ(paths.app_dir, root / c.app_dir);
    EXPECT_EQ(paths.bundle_dir, root / c.bundle_dir);
  }
}

// The link lies in the root and its target in "real". Without resolving the link, app_dir would be
// the root, where none of the program's files are.
TEST(AppPathsDiscover, ResolvesSymbolicLinksOfTheExecutable) {
  TempDir root;
  fs::create_directories(root / "real");
  write_text(root / "real/nuobobo", "");
  fs::create_symlink(root / "real/nuobobo", root / "link");
  const AppPaths paths = AppPaths::discover(root / "link", root / "elsewhere", root / "elsewhere");
  EXPECT_EQ(paths.app_dir, root / "real");
}

TEST(AppPathsDataDir, FollowsTheEnvironment) {
  TempDir root;
  fs::create_directories(root / "home");
  fs::create_directories(root / "cwd");
  fs::create_directories(root / "target");
  fs::create_directory_symlink(root / "target", root / "cwd/link");
  // HOME and XDG_DATA_HOME are pinned so that the results do not depend on the account running the
  // test.
  const ScopedEnv home("HOME", (root / "home").c_str());
  const ScopedEnv xdg("XDG_DATA_HOME", (root / "xdg").c_str());
  const fs::path old_cwd = fs::current_path();
  fs::current_path(root / "cwd");

  const AppPaths development{.app_dir = root / "src", .bundle_dir = root / "src", .packaged = false};
  const AppPaths packaged{.app_dir = root / "bin", .bundle_dir = root / "bin", .packaged = true};
  struct Case {
    const char* name;
    // A reference, so the two AppPaths above have to outlive the table.
    const AppPaths& paths;
    const char* data_dir_env;  // nullptr: unset
    const char* local_app_data;
    fs::path expected;
  };
  // The order of precedence is NUOBOBO_DATA_DIR, then for packaged builds LOCALAPPDATA, then
  // XDG_DATA_HOME. A development run without the first uses the program directory. An empty
  // variable counts as unset in both places where it is tried. In "link/data" the link is resolved
  // although "data" does not exist yet.
  const std::array cases{
      Case{"relative", development, "pets/data", nullptr, root / "cwd/pets/data"},
      Case{"tilde and name", development, "~/pets", nullptr, root / "home/pets"},
      Case{"tilde alone", development, "~", nullptr, root / "home"},
      Case{"symbolic link", development, "link/data", nullptr, root / "target/data"},
      Case{"wins over LOCALAPPDATA", packaged, "pets", "C:/Users/u/AppData/Local", root / "cwd/pets"},
      Case{"empty means unset", development, "", nullptr, root / "src"},
      Case{"development ignores LOCALAPPDATA", development, nullptr, "/lad", root / "src"},
      Case{"packaged with LOCALAPPDATA", packaged, nullptr, "/lad", fs::path("/lad/NuoBoBoDesktopPet")},
      Case{"packaged without LOCALAPPDATA", packaged, nullptr, "", root / "xdg/NuoBoBoDesktopPet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // data_dir() is called while both variables are set, after the values of the round before have
    // been replaced.
    const ScopedEnv data("NUOBOBO_DATA_DIR", c.data_dir_env);
    const ScopedEnv local("LOCALAPPDATA", c.local_app_data);
    EXPECT_EQ(c.paths.data_dir(), c.expected);
  }
  // The current directory belongs to the whole process, so it is put back for later tests.
  // EXPECT_EQ does not leave the test on failure, which means a failed case still gets here.
  fs::current_path(old_cwd);
}

TEST(AppPaths, NamesEveryFileOfTheLayout) {
  TempDir root;
  const ScopedEnv data("NUOBOBO_DATA_DIR", (root / "d").c_str());
  const AppPaths paths{.app_dir = root / "app", .bundle_dir = root / "bundle", .packaged = true};
  EXPECT_EQ(paths.config_path(), root / "d/config.json");
  EXPECT_EQ(paths.state_path(), root / "d/pet_state.json");
  EXPECT_EQ(paths.recovery_path(), root / "d/session_recovery.json");
  EXPECT_EQ(paths.logs_dir(), root / "d/logs");
  EXPECT_EQ(paths.log_path(), root / "d/logs/nuobobo.log");
  EXPECT_EQ(paths.crash_reports_dir(), root / "d/logs/crashes");
  EXPECT_EQ(paths.updates_dir(), root / "d/updates");
  // Sprites and assets come with the program and follow bundle_dir. The user's files above follow
  // the data directory.
  EXPECT_EQ(paths.sprite_dir(), root / "bundle/sprites");
  EXPECT_EQ(paths.assets_dir(), root / "bundle/assets");
  // This has to come before ensure_user_dirs, which creates the directory.
  EXPECT_FALSE(fs::exists(root / "d"));  // accessors never touch the disk

  paths.ensure_user_dirs();
  paths.ensure_user_dirs();  // existing directories are fine
  EXPECT_TRUE(fs::is_directory(root / "d/logs"));
  EXPECT_TRUE(fs::is_directory(root / "d/updates"));
  // The crash directory is not part of the set made at startup.
  EXPECT_FALSE(fs::exists(root / "d/logs/crashes"));
}

// Sets up a packaged program directory "app" and points the data directory at "data", which does
// not exist yet. Members are initialised in the order they are declared, and both others are built
// from root_, so root_ has to stay first.
class LegacyMigration : public ::testing::Test {
 protected:
  LegacyMigration() : data_env_("NUOBOBO_DATA_DIR", (root_ / "data").c_str()) {
    fs::create_directories(root_ / "app");
  }
  TempDir root_;
  ScopedEnv data_env_;
  AppPaths paths_{.app_dir = root_ / "app", .bundle_dir = root_ / "app", .packaged = true};
};

TEST_F(LegacyMigration, CopiesOnceKeepingTimeAndPermissions) {
  write_text(root_ / "app/config.json", R"({"mode": "still"})");
  write_text(root_ / "app/pet_state.json", R"({"mood": 50})");
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(48);
  fs::last_write_time(root_ / "app/config.json", old_time);
  // The added group read bit makes this mode differ from a plain owner-only file, so a copy that
  // lost the permissions would be noticed.
  fs::permissions(root_ / "app/config.json", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  paths_.migrate_legacy_user_data();
  EXPECT_EQ(read_text(root_ / "data/config.json"), R"({"mode": "still"})");
  EXPECT_EQ(read_text(root_ / "data/pet_state.json"), R"({"mood": 50})");
  // The 48 hours set the old time clearly apart from the time of copying.
  EXPECT_EQ(fs::last_write_time(root_ / "data/config.json"), old_time);
  EXPECT_EQ(fs::status(root_ / "data/config.json").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The files are copied and not moved, so the original stays. The logs directory shows that the
  // user directories are made along the way.
  EXPECT_TRUE(fs::exists(root_ / "app/config.json"));
  EXPECT_TRUE(fs::is_directory(root_ / "data/logs"));

  // A newer file in the program directory never replaces the copy.
  write_text(root_ / "app/config.json", R"({"mode": "follow"})");
  // The second run finds data/config.json in place and keeps "still", although the source now says
  // "follow".
  paths_.migrate_legacy_user_data();
  EXPECT_EQ(read_text(root_ / "data/config.json"), R"({"mode": "still"})");
}

TEST_F(LegacyMigration, SkipsWhatIsNoRegularFile) {
  // A directory that bears the name of a config file is passed over, and the other file is still
  // copied, so one odd entry does not stop the rest.
  fs::create_directories(root_ / "app/config.json");
  write_text(root_ / "app/pet_state.json", "{}");
  paths_.migrate_legacy_user_data();
  EXPECT_FALSE(fs::exists(root_ / "data/config.json"));
  EXPECT_TRUE(fs::is_regular_file(root_ / "data/pet_state.json"));
}

TEST_F(LegacyMigration, AnythingOfTheNameInTheDataDirBlocksTheCopy) {
  write_text(root_ / "app/config.json", R"({"mode": "still"})");
  write_text(root_ / "app/pet_state.json", "{}");
  fs::create_directories(root_ / "data/config.json");
  // For a dangling link fs::exists says false, because it follows the link. The check must look at
  // the link itself, or the copy could be written through it and create "nowhere", which the last
  // line rules out.
  fs::create_symlink(root_ / "nowhere", root_ / "data/pet_state.json");  // dangling
  paths_.migrate_legacy_user_data();
  EXPECT_TRUE(fs::is_directory(root_ / "data/config.json"));
  EXPECT_TRUE(fs::is_symlink(root_ / "data/pet_state.json"));
  EXPECT_FALSE(fs::exists(root_ / "nowhere"));
}

TEST_F(LegacyMigration, DoesNothingWhenDataDirIsTheProgramDirectory) {
  write_text(root_ / "app/config.json", "{}");
  fs::create_directory_symlink(root_ / "app", root_ / "alias");
  // Three spellings of one directory: plain, through a link, and with "..". Comparing the path
  // texts would miss the last two.
  for (const char* dir : {"app", "alias", "app/../app"}) {
    SCOPED_TRACE(dir);
    const ScopedEnv data("NUOBOBO_DATA_DIR", (root_ / dir).c_str());
    paths_.migrate_legacy_user_data();
    // No logs directory means the call returned before it created anything.
    EXPECT_FALSE(fs::exists(root_ / "app/logs"));
  }
}

}  // namespace
}  // namespace nuobobo::app
