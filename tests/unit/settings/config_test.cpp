/*
 * Checks how ConfigManager loads, completes, saves and masks settings, on real files in a
 * temporary directory. The tests write raw bytes, construct a manager, which loads at once, then
 * compare what it answers with what it leaves on disk. Loading takes config.json, else its backup,
 * else the defaults, and drops values of the wrong type; a save turns the previous good file into
 * the backup. Runtime overrides lie on top of the stored values and change reads, not the file.
 * The bytes must be in place before a manager is constructed, and a second manager shows what the
 * next start would see.
 */
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "core/json_file.h"
#include "settings/config.h"
#include "support/log_capture.h"

namespace fs = std::filesystem;
using nuobobo::core::Json;
using nuobobo::settings::ConfigManager;
using nuobobo::settings::DEFAULT_CONFIG;
using nuobobo::testing::LogCapture;

namespace {

// Gives each test an empty directory of its own. The process id and the test name in its path keep
// tests that run side by side out of each other's files.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("nuobobo_settings_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A directory left by an interrupted run could hold a config.json or a backup and change what
    // the manager loads, so it is cleared first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path config() const { return dir_ / "config.json"; }
  fs::path backup() const { return dir_ / "config.json.bak"; }
  static void write(const fs::path& p, const std::string& bytes) {
    // Binary mode keeps the bytes as given, including the invalid ones. The temporary stream
    // closes at the end of the statement, so the content is in the file before a manager reads it.
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string read(const fs::path& p) {
    // Turns an absent file into a text that can be compared, so a test can expect "no backup" with
    // the same check as a backup's content.
    return nuobobo::core::read_file_bytes(p).value_or("<missing>");
  }
  static Json read_json(const fs::path& p) { return nuobobo::core::read_json_object(p); }

  fs::path dir_;
};

// The defaults as the program writes them: every key, in order, reals with a
// fraction, integers without.
constexpr char DEFAULT_FILE[] = R"({
  "schema_version": 5,
  "mode": "wander",
  "size": 0.7,
  "topmost": true,
  "passthrough": false,
  "autostart": false,
  "x": null,
  "y": null,
  "personality": "standard",
  "awareness": {
    "enabled": true,
    "read_window_title": true,
    "idle_detection": true,
    "hide_on_fullscreen": false,
    "poll_interval_ms": 1000,
    "min_dwell_seconds": 15,
    "global_cooldown_seconds": 150,
    "context_cooldown_seconds": 900
  },
  "privacy": {
    "custom_process_names": []
  },
  "comfort": {
    "activity_level": "balanced",
    "walk_speed": 82.0,
    "reduced_motion": false,
    "hover_pause": true,
    "desktop_surfaces": true
  },
  "updates": {
    "enabled": true,
    "last_checked_at": 0.0
  }
})";

}  // namespace

TEST_F(ConfigTest, FreshStartUsesDefaultsWritesNothingUntilTheFirstChange) {
  ConfigManager store(config());
  EXPECT_EQ(store.data(), DEFAULT_CONFIG);
  // Constructing a manager must not create anything, not even a file with the defaults.
  EXPECT_TRUE(fs::is_empty(dir_));

  store.set("mode", "follow");
  // The first save writes the complete settings, not only the key that changed.
  Json expected = DEFAULT_CONFIG;
  expected["mode"] = "follow";
  EXPECT_EQ(read_json(config()), expected);
  EXPECT_FALSE(fs::exists(backup()));  // there was no earlier good file
  EXPECT_FALSE(fs::exists(dir_ / "config.json.tmp"));
}

TEST_F(ConfigTest, WrittenFormOfTheDefaults) {
  // The two directories do not exist yet, so save has to create them.
  ConfigManager store(dir_ / "sub" / "dir" / "config.json");
  store.save();
  // Compares bytes, since parsing would hide key order, indentation and number form. The form
  // matters: 82.0 written as 82 would load as an integer next time and be replaced by the default.
  EXPECT_EQ(read(dir_ / "sub" / "dir" / "config.json"), DEFAULT_FILE);
}

TEST_F(ConfigTest, UnusableMainFileFallsBackToTheBackup) {
  struct Case {
    const char* name;
    const char* bytes;  // nullptr: no file
  };
  // The damaged files that name a mode say "still" and the backup says "follow", so the mode read
  // back tells which file was used. An empty object is valid JSON but counts as unusable too, as
  // does a file that starts with a byte-order mark.
  const std::array cases{
      Case{"missing", nullptr},
      Case{"empty object", "{}"},
      Case{"list", "[{\"mode\": \"still\"}]"},
      Case{"byte-order mark", "\xEF\xBB\xBF{\"mode\": \"still\"}"},
      Case{"truncated", "{\"mode\": \"sti"},
      Case{"empty file", ""},
      Case{"invalid UTF-8", "{\"mode\": \"\xC3\x28\"}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes away the file of the round before, so that a null entry really means no main file.
    fs::remove(config());
    if (c.bytes != nullptr) {
      write(config(), c.bytes);
    }
    write(backup(), R"({"schema_version": 5, "mode": "follow", "comfort": {"walk_speed": 64.0}})");
    ConfigManager store(config());
    EXPECT_EQ(store.get("mode"), "follow");
    EXPECT_EQ(store.section("comfort")["walk_speed"], 64.0);
    // The backup has no such key: whichever file is used, the gaps are filled from the defaults.
    EXPECT_EQ(store.get("topmost"), true);
  }
}

TEST_F(ConfigTest, UnusableMainFileAndBackupGiveDefaults) {
  write(config(), "{\"mode\":");
  // Valid JSON behind a byte-order mark: the backup is judged by the same strict rules as the main
  // file.
  write(backup(), "\xEF\xBB\xBF{\"mode\": \"still\"}");
  ConfigManager store(config());
  EXPECT_EQ(store.data(), DEFAULT_CONFIG);
  EXPECT_EQ(read(config()), "{\"mode\":");  // the broken file stays until the next save
}

// Valid JSON that this reader refuses, and plain damage: the file is kept
// aside before the save replaces it, the backup stays as it was, and the log
// says what happened (without the file's content).
TEST_F(ConfigTest, UnreadableMainFileIsKeptAsideBeforeItIsReplaced) {
  struct Case {
    const char* name;
    std::string bytes;
    bool with_backup;
    // The exact log line expected from loading; it names the file but quotes nothing from it.
    std::string load_record;
  };
  const std::array cases{
      Case{"a real beyond a double", R"({"mode": "still", "comfort": {"walk_speed": 1e400}})", true,
           "INFO: Settings restored from the backup: config.json is unreadable"},
      Case{"a lone surrogate", R"({"mode": "still", "personality": "\ud800"})", true,
           "INFO: Settings restored from the backup: config.json is unreadable"},
      Case{"truncated, no backup", R"({"mode": "sti)", false,
           "INFO: Settings file config.json is unreadable and no backup is usable: defaults in use"},
  };
  const std::string good_backup = R"({"schema_version": 5, "mode": "follow"})";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the copies kept aside in the round before, which would upset the count of exactly
    // one.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    write(config(), c.bytes);
    if (c.with_backup) {
      write(backup(), good_backup);
    }
    // The capture has to exist before the manager, because the first record is written while the
    // manager is being constructed.
    LogCapture log("nuobobo.settings");
    ConfigManager store(config());
    EXPECT_EQ(store.get("mode"), c.with_backup ? "follow" : "wander");
    EXPECT_EQ(read(config()), c.bytes) << "loading never writes";
    EXPECT_TRUE(nuobobo::core::broken_copies(config()).empty());

    // The first save is what moves the broken file aside, so the number of copies goes from zero
    // to one here.
    store.set("topmost", false);
    const auto kept = nuobobo::core::broken_copies(config());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(read(kept[0]), c.bytes);
    // The unreadable file must not become the backup: a good backup stays byte for byte, and where
    // there was none, none appears.
    EXPECT_EQ(read(backup()), c.with_backup ? good_backup : std::string("<missing>"));
    EXPECT_EQ(read_json(config())["topmost"], false);
    // Two records exactly, one from loading and one from the save. The ASSERT also protects the
    // two index accesses that follow.
    ASSERT_EQ(log.records().size(), 2u);
    EXPECT_EQ(log.records()[0], c.load_record);
    EXPECT_EQ(log.records()[1], "INFO: Unreadable settings file kept aside as " + kept[0].filename().string());

    // The next save finds a good file: nothing more is kept, nothing logged.
    store.set("topmost", true);
    EXPECT_EQ(nuobobo::core::broken_copies(config()).size(), 1u);
    EXPECT_EQ(log.records().size(), 2u);
  }
}

TEST_F(ConfigTest, AGoodOrFreshStartLogsNothing) {
  LogCapture log("nuobobo.settings");
  ConfigManager fresh(config());
  fresh.set("mode", "still");
  // The second change also creates a backup, and that is routine, so it must stay out of the log
  // as well.
  fresh.set("mode", "follow");
  ConfigManager again(config());
  again.save();
  EXPECT_TRUE(log.records().empty());
}

// A stored value survives only if it has the type of its default; otherwise the default takes its
// place, member by member inside a section. Keys whose default is null, x and y, accept any type.
TEST_F(ConfigTest, StoredValuesKeepOnlyTheDefaultsTypes) {
  struct Case {
    const char* stored;  // a file body
    // A JSON pointer to the value to check, such as /comfort/walk_speed for a member of a section.
    const char* pointer;
    Json expected;
  };
  // Integers and reals are kept apart in both directions: 64 is refused for walk_speed, 1500.0 for
  // poll_interval_ms. Whole numbers too large for 64 bits end at the nearest limit, so 10^20
  // becomes 18446744073709551615 and the negative one the smallest signed value. Only types are
  // checked, not ranges or list items: -3, "sideways" and a list with mixed items are kept.
  const std::array cases{
      Case{R"({"size": 1})", "/size", 0.7},
      Case{R"({"size": 0.9})", "/size", 0.9},
      Case{R"({"comfort": {"walk_speed": 64}})", "/comfort/walk_speed", 82.0},
      Case{R"({"comfort": {"walk_speed": 64.0}})", "/comfort/walk_speed", 64.0},
      Case{R"({"comfort": {"walk_speed": 6.4e1}})", "/comfort/walk_speed", 64.0},
      // Digits only is an integer whatever its size, so never a real.
      Case{R"({"comfort": {"walk_speed": 100000000000000000000}})", "/comfort/walk_speed", 82.0},
      Case{R"({"comfort": {"walk_speed": -100000000000000000000}})", "/comfort/walk_speed", 82.0},
      Case{R"({"awareness": {"poll_interval_ms": 100000000000000000000}})", "/awareness/poll_interval_ms",
           18446744073709551615u},
      Case{R"({"x": 100000000000000000000, "y": -100000000000000000000})", "/y",
           std::numeric_limits<std::int64_t>::min()},
      Case{R"({"comfort": 5})", "/comfort", DEFAULT_CONFIG["comfort"]},
      Case{R"({"comfort": {"reduced_motion": true, "sparkles": 1}})", "/comfort",
           Json::parse(R"({"activity_level": "balanced", "walk_speed": 82.0,
                           "reduced_motion": true, "hover_pause": true,
                           "desktop_surfaces": true})")},
      Case{R"({"topmost": 0})", "/topmost", true},
      Case{R"({"passthrough": "true"})", "/passthrough", false},
      Case{R"({"awareness": {"poll_interval_ms": 1500.0}})", "/awareness/poll_interval_ms", 1000},
      Case{R"({"awareness": {"poll_interval_ms": -3}})", "/awareness/poll_interval_ms", -3},
      Case{R"({"awareness": {"poll_interval_ms": true}})", "/awareness/poll_interval_ms", 1000},
      Case{R"({"mode": null})", "/mode", "wander"},
      Case{R"({"mode": "sideways"})", "/mode", "sideways"},
      Case{R"({"x": "left", "y": {"a": [1]}})", "/x", "left"},
      Case{R"({"x": "left", "y": {"a": [1]}})", "/y", Json::parse(R"({"a": [1]})")},
      Case{R"({"x": -20, "y": 1.5})", "/y", 1.5},
      Case{R"({"privacy": {"custom_process_names": ["a.exe", 3, null]}})",
           "/privacy/custom_process_names", Json::parse(R"(["a.exe", 3, null])")},
      Case{R"({"privacy": {"custom_process_names": "a.exe"}})", "/privacy/custom_process_names",
           Json::array()},
      Case{R"({"updates": {"last_checked_at": 1767225600.25}})", "/updates/last_checked_at",
           1767225600.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    write(config(), c.stored);
    ConfigManager store(config());
    // at throws when the path is missing, so a lost key fails the test instead of reading as null.
    const Json& value = store.data().at(Json::json_pointer(c.pointer));
    EXPECT_EQ(value, c.expected);
    // JSON numbers compare equal across types, 82 to 82.0, so the type needs a check of its own.
    EXPECT_EQ(value.type(), c.expected.type());
  }
}

// hide_on_fullscreen is kept only from schema version 3 on; with an older, absent or non-integer
// version it goes back to its default, false.
TEST_F(ConfigTest, OldLayoutsLoseTheFullscreenFlag) {
  struct Case {
    const char* version;  // nullptr: no schema_version key
    bool kept;
  };
  // "4" in quotes, 4.0 and true are not integers, so the file counts as old although two of them
  // look like a recent version. Oversized integers are limited rather than rejected: 10^20 is
  // still above 3 and keeps the flag, its negative does not.
  const std::array cases{
      Case{nullptr, false}, Case{"1", false},   Case{"2", false},  Case{"3", true},
      Case{"4", true},      Case{"\"4\"", false}, Case{"4.0", false}, Case{"-7", false},
      Case{"true", false},  Case{"18446744073709551615", true},
      Case{"100000000000000000000", true}, Case{"-100000000000000000000", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version ? c.version : "absent");
    // The body is put together as text, so each version lands in the file exactly as spelled;
    // building it as JSON values could change 4.0 or the oversized numbers. The outer brace stays
    // open until the write below.
    std::string body = R"({"awareness": {"hide_on_fullscreen": true})";
    if (c.version != nullptr) {
      body += std::string(R"(, "schema_version": )") + c.version;
    }
    write(config(), body + "}");
    ConfigManager store(config());
    EXPECT_EQ(store.section("awareness")["hide_on_fullscreen"], c.kept);
    // Whatever version the file had, the loaded settings carry the current one, so the next save
    // does not look old again.
    EXPECT_EQ(store.get("schema_version"), 5);
    // 5.0 would also equal 5, and a real in the file would count as an old version at the next
    // load.
    EXPECT_TRUE(store.get("schema_version").is_number_integer());
  }
}

TEST_F(ConfigTest, MigrationLooksAtTheVersionOfTheFileThatWasUsed) {
  // The main file is unusable and has no version. Judged by it, the flag from the backup would be
  // dropped; the backup's own version 4 keeps it.
  write(config(), "{}");
  write(backup(), R"({"schema_version": 4, "awareness": {"hide_on_fullscreen": true}})");
  EXPECT_EQ(ConfigManager(config()).section("awareness")["hide_on_fullscreen"], true);
}

TEST_F(ConfigTest, UnknownKeysStayOnDiskUntilTheFirstSave) {
  const std::string body = R"({"schema_version": 5, "legacy_theme": "dark", "mode": "still"})";
  write(config(), body);
  ConfigManager store(config());
  EXPECT_FALSE(store.data().contains("legacy_theme"));
  // An unknown key is treated as absent, so get returns the fallback passed as its second
  // argument.
  EXPECT_EQ(store.get("legacy_theme", "none"), "none");
  EXPECT_EQ(read(config()), body);

  store.save();
  const Json saved = read_json(config());
  // A save writes the settings held in memory, and the unknown key was left out of those while
  // loading.
  EXPECT_FALSE(saved.contains("legacy_theme"));
  EXPECT_EQ(saved["mode"], "still");
  EXPECT_EQ(read(backup()), body);  // the previous good file, byte for byte
}

TEST_F(ConfigTest, BackupHoldsThePreviousSaveAndSurvivesABrokenMainFile) {
  ConfigManager store(config());
  store.set("mode", "follow");
  // The exact bytes of the first save, which the second save must turn into the backup.
  const std::string first = read(config());
  store.set("mode", "still");
  EXPECT_EQ(read(backup()), first);
  EXPECT_EQ(read_json(config())["mode"], "still");

  // A damaged, empty or absurdly deep main file is never copied over the good backup.
  const std::string deep = "{\"x\": " + std::string(5000, '[') + std::string(5000, ']') + "}";
  for (const std::string& damaged : {std::string("{\"mode\": "), std::string("{}"), deep}) {
    SCOPED_TRACE(damaged.substr(0, 20));
    // Read anew in each round, because the backup moves on: the set that ends a round copies the
    // good "wander" file into it.
    const std::string good_backup = read(backup());
    // The file is damaged behind the back of a running manager. Its settings in memory are still
    // good, so the next set writes a whole file again, but it must look at the old one before
    // making it the backup.
    write(config(), damaged);
    store.set("mode", "wander");
    EXPECT_EQ(read(backup()), good_backup);
    EXPECT_EQ(read_json(config())["mode"], "wander");
    store.set("mode", "still");  // restores a good main file for the next round
  }
}

TEST_F(ConfigTest, SetNestedAndSectionWorkOnCopies) {
  ConfigManager store(config());
  // Changing the returned section must not reach the manager, as the next read shows; set_nested
  // is the way to change a member.
  Json comfort = store.section("comfort");
  comfort["walk_speed"] = 1.0;
  EXPECT_EQ(store.section("comfort")["walk_speed"], 82.0);
  EXPECT_EQ(store.section("mode"), Json::object());  // not an object

  // With save off the change stays in memory. It reaches the file with the next call that saves,
  // the set_nested on awareness below, which is why 104.0 is found there.
  store.set_nested("comfort", "walk_speed", 104.0, /*save=*/false);
  EXPECT_FALSE(fs::exists(config()));
  // set takes a value of any type, even a number for a whole section. The set_nested that follows
  // finds no object there and starts a new one, so awareness is saved with one member only.
  store.set("awareness", 3, false);
  store.set_nested("awareness", "enabled", false);
  const Json saved = read_json(config());
  EXPECT_EQ(saved["comfort"]["walk_speed"], 104.0);
  EXPECT_EQ(saved["awareness"], Json::parse(R"({"enabled": false})"));

  // Whatever was saved, the next load completes it again.
  EXPECT_EQ(ConfigManager(config()).section("awareness")["poll_interval_ms"], 1000);
}

TEST_F(ConfigTest, SafeModeOverridesMaskReadsButNeverReachTheFile) {
  write(config(), R"({"schema_version": 5, "mode": "wander",
                      "comfort": {"walk_speed": 104.0, "hover_pause": false}})");
  ConfigManager store(config());
  // Overrides for single members of a section are merged over the stored section when it is read;
  // the members they do not name come from the file or the defaults.
  store.apply_runtime_overrides(Json::parse(R"({
      "mode": "still",
      "awareness": {"enabled": false},
      "comfort": {"reduced_motion": true, "desktop_surfaces": false}})"));

  EXPECT_EQ(store.get("mode"), "still");
  const Json comfort = store.section("comfort");
  EXPECT_EQ(comfort["reduced_motion"], true);
  EXPECT_EQ(comfort["desktop_surfaces"], false);
  EXPECT_EQ(comfort["walk_speed"], 104.0);
  EXPECT_EQ(comfort["hover_pause"], false);
  // The merge neither drops members nor adds any to the section.
  EXPECT_EQ(comfort.size(), DEFAULT_CONFIG["comfort"].size());
  EXPECT_EQ(store.section("awareness")["poll_interval_ms"], 1000);
  // get answers the override whole, also for an object.
  EXPECT_EQ(store.get("comfort"), Json::parse(R"({"reduced_motion": true, "desktop_surfaces": false})"));

  // set changes the stored value beneath the override: the file gets "follow" while get goes on
  // answering "still".
  store.set("mode", "follow");
  EXPECT_EQ(store.get("mode"), "still");
  const Json saved = read_json(config());
  EXPECT_EQ(saved["mode"], "follow");
  // The save takes place while reduced_motion is masked as true; the stored false must be written,
  // or a safe-mode run would change the user's settings for good.
  EXPECT_EQ(saved["comfort"]["reduced_motion"], false);
  EXPECT_EQ(saved["awareness"]["enabled"], true);

  // New overrides replace the old ones as a whole.
  store.apply_runtime_overrides(Json::parse(R"({"topmost": false})"));
  // The new set does not mention mode, so the value stored during the masked phase comes through.
  EXPECT_EQ(store.get("mode"), "follow");
  EXPECT_EQ(store.get("topmost"), false);
  // An empty object is how all overrides are removed.
  store.apply_runtime_overrides(Json::object());
  EXPECT_EQ(store.get("topmost"), true);
}

TEST_F(ConfigTest, LiftingAnOverrideLetsTheStoredValueThroughForTheRun) {
  write(config(), R"({"schema_version": 5, "mode": "follow", "awareness": {"enabled": true},
                      "comfort": {"reduced_motion": false, "desktop_surfaces": true}})");
  ConfigManager store(config());
  store.apply_runtime_overrides(Json::parse(R"({
      "mode": "still",
      "awareness": {"enabled": false},
      "comfort": {"reduced_motion": true, "desktop_surfaces": false}})"));

  // Every stored value differs from its override, so a read that returns it proves that the mask
  // is gone.
  struct Case {
    const char* section;  // nullptr: a top-level key
    const char* key;
    Json stored;
  };
  const std::array cases{
      Case{nullptr, "mode", "follow"},
      Case{"awareness", "enabled", true},
      Case{"comfort", "reduced_motion", false},
      Case{"comfort", "desktop_surfaces", true},
  };
  for (const Case& c : cases) {
    const std::string name = c.section ? std::string(c.section) + "." + c.key : c.key;
    // Reads a top-level key with get and a member through its section. The second lambda picks the
    // matching form of overridden in the same way.
    const auto read = [&] { return c.section ? store.section(c.section)[c.key] : store.get(c.key); };
    const auto held = [&] { return c.section ? store.overridden(c.section, c.key) : store.overridden(c.key); };
    EXPECT_TRUE(held()) << name;
    // Checked before the lift, so that the equality afterwards is a change and not the state from
    // the start.
    EXPECT_NE(read(), c.stored) << name;
    if (c.section) {
      store.lift_override(c.section, c.key);
    } else {
      store.lift_override(c.key);
    }
    EXPECT_FALSE(held()) << name;
    EXPECT_EQ(read(), c.stored) << name;
  }
  // One member lifted leaves its neighbours masked until they are lifted too.
  EXPECT_FALSE(store.overridden("comfort"));
  EXPECT_EQ(store.get("comfort"), store.data()["comfort"]);
  // Lifting what no override holds changes nothing; the file never changed.
  store.lift_override("topmost");
  store.lift_override("updates", "enabled");
  // The override for mode is already lifted, and mode is not a section either; naming a member of
  // it must do no harm.
  store.lift_override("mode", "anything");
  EXPECT_EQ(store.get("topmost"), true);
  EXPECT_EQ(read_json(config())["mode"], "follow");
}

TEST_F(ConfigTest, LiftingOneMemberKeepsTheOtherMembersOfTheOverride) {
  ConfigManager store(config());
  store.apply_runtime_overrides(Json::parse(R"({"comfort": {"reduced_motion": true, "desktop_surfaces": false}})"));
  store.lift_override("comfort", "reduced_motion");
  // Both members read false, for different reasons: reduced_motion is back to its default, while
  // desktop_surfaces, true by default, is still masked.
  EXPECT_EQ(store.section("comfort")["reduced_motion"], false);
  EXPECT_EQ(store.section("comfort")["desktop_surfaces"], false);
  EXPECT_TRUE(store.overridden("comfort", "desktop_surfaces"));
  // A top-level override that is no object is not a section: a member lift leaves it.
  store.apply_runtime_overrides(Json::parse(R"({"mode": "still"})"));
  // The second name equals the override's text value, not a member of it, so the mask must stay.
  store.lift_override("mode", "still");
  EXPECT_EQ(store.get("mode"), "still");
}

TEST_F(ConfigTest, SaveFailuresReachTheCaller) {
  // A regular file stands where the settings directory should be, so the directory cannot be
  // created and the save has to fail.
  write(dir_ / "blocker", "a file, not a directory");
  ConfigManager store(dir_ / "blocker" / "config.json");
  EXPECT_THROW(store.set("mode", "still"), std::exception);
  EXPECT_EQ(store.get("mode"), "still");  // the value is held even though it was not written
}

TEST_F(ConfigTest, AbsurdlyDeepNestingReadsAsUnusable) {
  // Copying or writing such a value would overflow the stack; it is treated
  // like any other broken file.
  const int too_deep = 100000;
  // The mode here is "still" and in the backup "follow", so the answer shows that the deep file
  // was refused as a whole, not just its x.
  write(config(), R"({"mode": "still", "x": )" + std::string(too_deep, '[') +
                      std::string(too_deep, ']') + "}");
  write(backup(), R"({"mode": "follow"})");
  EXPECT_EQ(ConfigManager(config()).get("mode"), "follow");

  // Brackets inside strings do not count, and moderate nesting is kept.
  const int fine = ConfigManager::MAX_NESTING - 1;
  // The string holds ten opening brackets and an escaped quote after the sixth. A depth count that
  // took that quote for the end of the string would add the last four to the nesting of x.
  write(config(), R"({"mode": "[[[[[[\"[[[[", "x": )" + std::string(fine, '[') +
                      std::string(fine, ']') + "}");
  ConfigManager store(config());
  EXPECT_EQ(store.get("mode"), "[[[[[[\"[[[[");
  EXPECT_TRUE(store.get("x").is_array());
  // What loading accepts, saving must be able to write and the reader to take back, so the deepest
  // allowed value goes through the whole round.
  store.save();
  EXPECT_EQ(read_json(config())["x"], store.get("x"));
}
