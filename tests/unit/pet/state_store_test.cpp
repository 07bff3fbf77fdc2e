/*
 * Exercises loading and saving of the pet's life state against real files in a temporary
 * directory. Loading tries the main file, then the .bak copy, then defaults, and ages the result
 * by the time since it was saved. Saving stamps the state, keeps the last readable main file as
 * the backup and replaces the main file. The fixture supplies the paths and a settable clock, and
 * each call of store() builds a new PetStateStore, so state passes from one call to the next only
 * through the files.
 */
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json_file.h"
#include "pet/state_store.h"
#include "support/log_capture.h"

namespace fs = std::filesystem;
using nuobobo::core::Json;
using nuobobo::pet::PetState;
using nuobobo::pet::PetStateStore;

namespace {

class PetStateStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("nuobobo_pet_state_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The directory name can repeat from one run to the next, so remains of an interrupted run are
    // cleared first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = dir_ / "pet_state.json";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the next load opens it.
  static void write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // A missing file reads as an empty string, which the tests use to check that no backup exists.
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  PetStateStore store() {
    // The clock reads now_ when it is called, so a test can change the time by assigning the
    // member. The store must not outlive the fixture it captures.
    return PetStateStore(path_, [this] { return now_; });
  }

  fs::path dir_;
  fs::path path_;
  double now_ = 1'000'000.0;
};

}  // namespace

TEST_F(PetStateStoreTest, MissingFilesGiveFreshDefaults) {
  EXPECT_EQ(store().load(), PetState{});
}

TEST_F(PetStateStoreTest, UnusableMainFileFallsBackToTheBackup) {
  // Without last_saved_at the backup counts as never saved, so no drift is applied and mood can be
  // compared exactly.
  const std::string backup = R"({"mood": 0.9, "sessions": 4})";
  // An empty object is valid JSON but still counts as unusable, like an array, a leading byte
  // order mark or invalid UTF-8 inside a string.
  for (const std::string& main : {std::string("{}"), std::string("not json"), std::string("[1, 2]"),
                                 std::string("\xEF\xBB\xBF{\"mood\": 0.1}"), std::string("{\"mood\": \"\xFF\"}")}) {
    write(path_, main);
    write(fs::path(path_.string() + ".bak"), backup);
    const PetState state = store().load();
    EXPECT_EQ(state.mood, 0.9) << main;
    EXPECT_EQ(state.sessions, 4) << main;
  }
}

TEST_F(PetStateStoreTest, BothUnusableGiveDefaults) {
  write(path_, "{}");
  write(fs::path(path_.string() + ".bak"), "garbage");
  EXPECT_EQ(store().load(), PetState{});
}

TEST_F(PetStateStoreTest, TimeAwayDriftsAsIdleAtMostOneDay) {
  struct Case {
    double saved_at;
    double away_seconds;  // the drift expected
  };
  // Five days away are cut to 86400 s, and a save time in the future counts as no time away
  // instead of a negative drift.
  const std::vector<Case> cases = {
      {now_ - 7200.0, 7200.0},  // two hours away
      {now_ - 5 * 86400.0, 86400.0},
      {now_ + 5000.0, 0.0},  // clock went backwards
      {0.0, 0.0},            // never saved
  };
  for (const Case& c : cases) {
    PetState saved;
    saved.last_saved_at = c.saved_at;
    write(path_, nuobobo::core::dump_json(saved.to_mapping()));
    PetState expected = saved;
    // The expected drift comes from PetState itself, so this test fixes the duration and the
    // activity but not the drift rates.
    expected.advance(c.away_seconds, u"idle");
    EXPECT_EQ(store().load(), expected) << c.saved_at;
  }
}

TEST_F(PetStateStoreTest, SaveWritesThirteenMembersInOrderAndStampsTheCaller) {
  PetState state;
  state.mood = 0.7;
  state.total_drags = 3;
  state.last_session_date = QStringLiteral("2026-12-20");
  // A quarter second is exact in binary, so the time can be compared for equality after its trip
  // through the text.
  now_ = 1766265600.25;
  store().save(state);
  EXPECT_EQ(state.last_saved_at, now_);

  const std::string text = read(path_);
  EXPECT_EQ(text.back(), '}');
  const auto json = nuobobo::core::parse_json(text);
  ASSERT_TRUE(json);
  std::vector<std::string> keys;
  for (const auto& [key, value] : json->items()) {
    keys.push_back(key);
  }
  const std::vector<std::string> expected_keys = {
      "mood",           "energy",          "boredom",     "affinity",    "annoyance",
      "dizziness",      "total_feedings",  "total_head_pats", "total_pokes", "total_drags",
      "sessions",       "last_session_date", "last_saved_at"};
  EXPECT_EQ(keys, expected_keys);
  EXPECT_EQ((*json)["last_saved_at"].get<double>(), now_);
  // The number must be written as 0.7, without trailing digits from its binary form, and with an
  // indent of two spaces.
  EXPECT_NE(text.find("\n  \"mood\": 0.7,\n"), std::string::npos);
  // A temporary file left behind would mean that the finished text was not moved into place.
  EXPECT_FALSE(fs::exists(dir_ / "pet_state.json.tmp"));

  // Loading at the same instant applies no drift.
  EXPECT_EQ(store().load(), state);
}

TEST_F(PetStateStoreTest, BackupKeepsTheLastReadableMainFile) {
  const fs::path bak = fs::path(path_.string() + ".bak");
  PetState first;
  first.mood = 0.3;
  store().save(first);
  EXPECT_FALSE(fs::exists(bak));  // nothing to back up yet

  const std::string first_bytes = read(path_);
  PetState second;
  second.mood = 0.4;
  store().save(second);
  // The backup is the previous main file byte for byte, not the state written again.
  EXPECT_EQ(read(bak), first_bytes);

  // A damaged main file never overwrites the good backup.
  write(path_, "{\"mood\": ");
  // The main file is cut off here, so mood 0.3 can only come from the backup. The save that
  // follows must not copy the damaged bytes over it.
  const PetState loaded = store().load();
  EXPECT_EQ(loaded.mood, 0.3);
  PetState third = loaded;
  third.mood = 0.5;
  store().save(third);
  EXPECT_EQ(read(bak), first_bytes);
  EXPECT_EQ(store().load().mood, 0.5);
}

TEST_F(PetStateStoreTest, SaveCreatesMissingDirectoriesAndReportsWriteFailures) {
  PetStateStore nested(dir_ / "a" / "b" / "pet_state.json", [] { return 5.0; });
  PetState state;
  nested.save(state);
  EXPECT_TRUE(fs::is_regular_file(dir_ / "a" / "b" / "pet_state.json"));

  // A directory standing where the main file should go: the rename fails.
  fs::create_directories(path_);
  // The child keeps the directory from being empty, so it cannot simply give way to the new file.
  fs::create_directories(path_ / "child");
  PetState other;
  EXPECT_ANY_THROW(store().save(other));
  // The caller's state is stamped even though the save throws, so a new last_saved_at does not
  // prove that anything was written.
  EXPECT_EQ(other.last_saved_at, now_);
}

// Valid JSON this reader refuses, and plain damage: the file is kept aside
// before the next save replaces it, the backup stays, the log says so.
TEST_F(PetStateStoreTest, UnreadableMainFileIsKeptAsideBeforeItIsReplaced) {
  struct Case {
    const char* name;
    std::string bytes;
    bool with_backup;
    std::string load_record;
  };
  // The damaged files say 9 feedings and the backup says 4, so the loaded count shows which one
  // was used.
  const std::array cases{
      Case{"a real beyond a double", R"({"mood": 1e400, "total_feedings": 9})", true,
           "INFO: Life state restored from the backup: pet_state.json is unreadable"},
      Case{"a lone surrogate", R"({"last_session_date": "\ud800", "total_feedings": 9})", true,
           "INFO: Life state restored from the backup: pet_state.json is unreadable"},
      Case{"not JSON, no backup", "{\"mood\": ", false,
           "INFO: Life state file pet_state.json is unreadable and no backup is usable: defaults in use"},
  };
  const fs::path bak = fs::path(path_.string() + ".bak");
  const std::string good_backup = R"({"mood": 0.9, "total_feedings": 4})";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Copies kept aside by an earlier row would otherwise be counted in this one.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    write(path_, c.bytes);
    if (c.with_backup) {
      write(bak, good_backup);
    }
    nuobobo::testing::LogCapture log("nuobobo.pet");
    PetState state = store().load();
    EXPECT_EQ(state.total_feedings, c.with_backup ? 4 : 0);
    EXPECT_EQ(read(path_), c.bytes) << "loading never writes";

    store().save(state);
    const auto kept = nuobobo::core::broken_copies(path_);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(read(kept[0]), c.bytes);
    // Damaged bytes never become the backup: a good one stays as it was, and where there was none,
    // none is created.
    EXPECT_EQ(read(bak), c.with_backup ? good_backup : std::string());
    EXPECT_EQ(store().load(), state);
    // The capture also covers the load after the save, so exactly two records mean that this load
    // found a readable file and logged nothing.
    ASSERT_EQ(log.records().size(), 2u);
    EXPECT_EQ(log.records()[0], c.load_record);
    EXPECT_EQ(log.records()[1], "INFO: Unreadable life state file kept aside as " + kept[0].filename().string());
  }
}

TEST_F(PetStateStoreTest, HugeCountersKeepTheirDefaults) {
  // Both large values lie outside the 64-bit range of about 9.2e18. Only those members fall back
  // to 0; sessions shows that the rest of the file is still used.
  write(path_, R"({"total_feedings": 100000000000000000000, "total_pokes": -100000000000000000000, "sessions": 7})");
  const PetState state = store().load();
  EXPECT_EQ(state.total_feedings, 0);
  EXPECT_EQ(state.total_pokes, 0);
  EXPECT_EQ(state.sessions, 7);
}
