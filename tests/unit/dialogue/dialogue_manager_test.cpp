/*
 * Writes small JSON files of dialogue lines to a temporary directory and checks which line
 * DialogueManager picks from them. A pick goes from the file to a group or list of lines, then to
 * the personality, with "standard" as the fallback, and last to a line that was not used recently.
 * The manager remembers both the outcome of reading a file and the recent lines. Files must
 * therefore be in place before the first pick that needs them, and each test builds its own
 * manager.
 */
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "core/rng.h"
#include "dialogue/local_rules.h"
#include "dialogue/personality.h"

namespace fs = std::filesystem;
using nuobobo::behavior::EventType;
using nuobobo::dialogue::DialogueManager;

namespace {

class DialogueManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           (std::string("nuobobo_dialogue_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Takes the name without its extension. Writing the same name again replaces the file, which a
  // later test uses to change it under a running manager.
  void write(const std::string& name, const std::string& json) {
    std::ofstream(dir_ / (name + ".json"), std::ios::binary) << json;
  }

  fs::path dir_;
  // A fixed seed makes the picks repeat from run to run. Managers get its address, and as a
  // fixture member it outlives those built inside a test.
  nuobobo::core::Rng rng_{7};
};

QString std_(const char* s) { return QString::fromUtf8(s); }
const QString STANDARD = QStringLiteral("standard");

}  // namespace

TEST_F(DialogueManagerTest, OneValidLineRepeatsAndTwoLinesAlternate) {
  write("daily", R"({"lines": {"standard": ["only"]}})");
  write("inner_voice", R"({"lines": {"standard": ["A", "B"]}})");
  DialogueManager manager(dir_, &rng_);
  // With a single line the memory has to give way: repeating it is preferred to saying nothing.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(manager.pick_daily(STANDARD), std_("only"));
  }
  QString previous = *manager.pick_inner_voice(STANDARD);
  for (int i = 0; i < 8; ++i) {
    const QString next = *manager.pick_inner_voice(STANDARD);
    EXPECT_NE(next, previous) << "the most recent line is never picked while another exists";
    previous = next;
  }
}

TEST_F(DialogueManagerTest, ThirteenLinesCycleInAFixedOrder) {
  std::string lines;
  for (int i = 0; i < 13; ++i) {
    // Puts a comma before every entry but the first, giving "line0", "line1" and so on up to
    // "line12".
    lines += (i ? ", \"" : "\"") + std::string("line") + std::to_string(i) + "\"";
  }
  write("daily", R"({"lines": {"standard": [)" + lines + "]}}");
  DialogueManager manager(dir_, &rng_);
  std::vector<QString> picks;
  for (int i = 0; i < 40; ++i) {
    picks.push_back(*manager.pick_daily(STANDARD));
  }
  // No line may repeat until all 13 have been used.
  EXPECT_EQ(std::set<QString>(picks.begin(), picks.begin() + 13).size(), 13u);
  // From the 14th pick on, the line chosen is the one unused for longest, so the order of the
  // first round repeats for good.
  for (std::size_t i = 13; i < picks.size(); ++i) {
    EXPECT_EQ(picks[i], picks[i - 13]) << i;
  }
}

TEST_F(DialogueManagerTest, MemoryIsSharedAcrossFilesAndKeys) {
  write("daily", R"({"lines": {"standard": ["same", "other"]}})");
  write("routine", R"({"soft_landing": {"standard": ["same"]}})");
  DialogueManager manager(dir_, &rng_);
  EXPECT_EQ(manager.pick_routine(QStringLiteral("soft_landing"), STANDARD), std_("same"));
  // Both lines are in the file, but "same" was just spoken from routine. The memory goes by the
  // text, not by the file or key it came from, which leaves "other".
  EXPECT_EQ(manager.pick_daily(STANDARD), std_("other"));
}

TEST_F(DialogueManagerTest, PersonalityFallbackAndNormalisation) {
  // Each entry breaks a different rule: an empty array, a key in the wrong case, an array of
  // blanks, a value that is no array, a group without "standard" and a group that is no object.
  write("interaction", R"({
    "head": {"standard": ["std"], "gentle": [], "Gentle": ["capital"], "sharp": ["  ", ""]},
    "tap": {"standard": ["std"], "gentle": "not a list", "community": ["meme"]},
    "food": {"gentle": ["soft"]},
    "face": "not an object"
  })");
  DialogueManager manager(dir_, &rng_);
  // An empty array counts as no entry and falls back to "standard", as does the value of the wrong
  // type under "tap".
  EXPECT_EQ(manager.pick_interaction(QStringLiteral("head"), QStringLiteral("gentle")), std_("std"));
  // "Gentle" is no known personality, so it is normalised to "standard" before the lookup and the
  // key "Gentle" in the file is never reached.
  EXPECT_EQ(manager.pick_interaction(QStringLiteral("head"), QStringLiteral("Gentle")), std_("std"));
  EXPECT_EQ(manager.pick_interaction(QStringLiteral("head"), QStringLiteral("sharp")), std::nullopt)
      << "an array of blanks does not fall back";
  EXPECT_EQ(manager.pick_interaction(QStringLiteral("tap"), QStringLiteral("gentle")), std_("std"));
  EXPECT_EQ(manager.pick_interaction(QStringLiteral("tap"), QStringLiteral("community")), std_("meme"));
  EXPECT_EQ(manager.pick_interaction(QStringLiteral("food"), QStringLiteral("gentle")), std_("soft"));
  // There is no entry for "sharp" and no "standard" to fall back to, so nothing is said.
  EXPECT_EQ(manager.pick_interaction(QStringLiteral("food"), QStringLiteral("sharp")), std::nullopt);
  EXPECT_EQ(manager.pick_interaction(QStringLiteral("face"), STANDARD), std::nullopt);
  EXPECT_EQ(manager.pick_interaction(QStringLiteral("body"), STANDARD), std::nullopt);

  EXPECT_EQ(nuobobo::dialogue::normalize_personality(u"community"), QStringLiteral("community"));
  // Neither blanks nor letter case are forgiven: anything but an exact name becomes "standard".
  EXPECT_EQ(nuobobo::dialogue::normalize_personality(u" sharp"), STANDARD);
  EXPECT_EQ(nuobobo::dialogue::normalize_personality(u"SHARP"), STANDARD);
}

TEST_F(DialogueManagerTest, OnlyNonBlankStringsAreLinesAndKeepTheirSpaces) {
  write("daily", R"({"lines": {"standard": ["   ", 5, ["nested"], null, {"a": 1}, "  spaced  "]}})");
  DialogueManager manager(dir_, &rng_);
  for (int i = 0; i < 3; ++i) {
    // Three equal picks show that the other entries were dropped. Blanks decide whether a string
    // counts as a line, but they are not trimmed from the result.
    EXPECT_EQ(manager.pick_daily(STANDARD), std_("  spaced  "));
  }
}

TEST_F(DialogueManagerTest, RelationshipTiers) {
  write("relationship", R"({"close": {"standard": ["C"]}, "familiar": {"standard": ["F"]},
                            "new": {"standard": ["N"]}})");
  DialogueManager manager(dir_, &rng_);
  struct Row {
    nuobobo::core::Json affinity;
    const char* line;
  };
  // The lower bounds 0.76 and 0.56 are inclusive. A value that is not a number, even "0.9" or
  // true, lands in the lowest tier, while the integer 1 counts as a number and reaches the
  // highest.
  const std::vector<Row> rows = {
      {1.0, "C"}, {0.76, "C"}, {0.7599, "F"}, {0.56, "F"}, {0.5599, "N"}, {0, "N"},
      {"0.9", "N"}, {nullptr, "N"}, {true, "N"}, {1, "C"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(manager.pick_relationship(row.affinity, STANDARD), std_(row.line)) << row.affinity.dump();
  }
}

TEST_F(DialogueManagerTest, EventFilesByTypeAndCategory) {
  write("idle", R"({"idle": {"standard": ["idle"]}, "return": {"standard": ["back"]}})");
  write("late_night", R"({"lines": {"standard": ["night"]}})");
  write("document", R"({"lines": {"standard": ["doc"]}})");
  write("daily", R"({"lines": {"standard": ["day"]}})");
  write("coding", R"({"lines": {"standard": ["code"]}})");
  DialogueManager manager(dir_, &rng_);
  struct Row {
    EventType type;
    const char* category;
    std::optional<const char*> line;
  };
  // For APP_STAY the category picks the file: paper and document share one, while chat, unknown
  // and browser use daily. Video has no file here and gets no line, as it does not fall back to
  // daily. The other event types in the table ignore the category.
  const std::vector<Row> rows = {
      {EventType::USER_IDLE, "coding", "idle"},     {EventType::USER_RETURN, "coding", "back"},
      {EventType::LATE_NIGHT, "video", "night"},    {EventType::APP_STAY, "paper", "doc"},
      {EventType::APP_STAY, "document", "doc"},     {EventType::APP_STAY, "chat", "day"},
      {EventType::APP_STAY, "unknown", "day"},      {EventType::APP_STAY, "browser", "day"},
      {EventType::APP_STAY, "coding", "code"},      {EventType::APP_STAY, "video", std::nullopt},
  };
  for (const auto& row : rows) {
    const auto line = manager.pick_for_event(row.type, std_(row.category), STANDARD);
    if (row.line) {
      EXPECT_EQ(line, std_(*row.line)) << row.category;
    } else {
      EXPECT_EQ(line, std::nullopt) << row.category;
    }
  }
}

TEST_F(DialogueManagerTest, OtherEventsReadNoFile) {
  DialogueManager manager(dir_, &rng_);
  for (EventType type : {EventType::APP_ENTER, EventType::FULLSCREEN_ENTER, EventType::FULLSCREEN_EXIT}) {
    EXPECT_EQ(manager.pick_for_event(type, QStringLiteral("coding"), STANDARD), std::nullopt);
  }
  // The directory is empty, so nullopt alone would not show whether a file was looked for; the
  // count does.
  EXPECT_EQ(manager.cached_file_count(), 0u);
}

TEST_F(DialogueManagerTest, BrokenOrLateFilesStaySilentForTheRun) {
  // Three kinds of unusable file: a byte-order mark, JSON that is not an object, and bytes that
  // are not UTF-8. The inner_voice file is a fourth case, as it does not exist yet.
  write("daily", "\xEF\xBB\xBF{\"lines\": {\"standard\": [\"bom\"]}}");
  write("state", "[\"not an object\"]");
  write("routine", "{\"safe_mode\": {\"standard\": [\"\xFF\xFE\"]}}");
  DialogueManager manager(dir_, &rng_);
  EXPECT_EQ(manager.pick_daily(STANDARD), std::nullopt);
  EXPECT_EQ(manager.pick_state(QStringLiteral("tired"), STANDARD), std::nullopt);
  EXPECT_EQ(manager.pick_routine(QStringLiteral("safe_mode"), STANDARD), std::nullopt);
  EXPECT_EQ(manager.pick_inner_voice(STANDARD), std::nullopt);

  write("daily", R"({"lines": {"standard": ["fixed"]}})");
  write("inner_voice", R"({"lines": {"standard": ["late"]}})");
  // The failed read was remembered, so the corrected file is not read again by this manager. The
  // same holds for the file that was missing at first.
  EXPECT_EQ(manager.pick_daily(STANDARD), std::nullopt);
  EXPECT_EQ(manager.pick_inner_voice(STANDARD), std::nullopt);

  // A new manager starts with nothing remembered and finds the file that came too late for the
  // first one.
  DialogueManager next_run(dir_, &rng_);
  EXPECT_EQ(next_run.pick_inner_voice(STANDARD), std_("late"));
}
