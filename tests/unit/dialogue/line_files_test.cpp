// Checks the shipped line files: they parse, every key the pet asks for has
// lines, lines fit the bubble and no key repeats a line; keys said often have
// at least twelve lines in every personality; the user is always "你"; no
// off-tone slang; greetings fit any hour and a pet still getting to know you.
#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json_file.h"
#include "core/text.h"
#include "dialogue/personality.h"

namespace {

const std::filesystem::path DIALOGUE_DIR = std::filesystem::path(NUOBOBO_SOURCE_DIR) / "assets" / "dialogue";

// The bubble wraps at most two lines of about 214 px of 10 pt text; a CJK glyph
// is about 13.3 px wide there, so 22 code points always fit in two lines.
constexpr qsizetype MAX_CODE_POINTS = 22;

const std::map<std::string, std::vector<std::string>> ASKED_FOR = {
    {"idle", {"idle", "return"}},
    {"late_night", {"lines"}},
    {"coding", {"lines"}},
    {"github", {"lines"}},
    {"video", {"lines"}},
    {"document", {"lines"}},
    {"daily", {"lines"}},
    {"inner_voice", {"lines"}},
    {"state", {"tired", "annoyed", "restless", "cheerful", "affectionate"}},
    {"relationship", {"close", "familiar", "new"}},
    {"routine", {"safe_mode", "recovered", "first_today", "window_lost", "window_land", "hard_landing",
                 "soft_landing", "repeated_poke", "tail_touch", "repeated_feed", "update_available"}},
    {"interaction", {"head", "head_hold", "face", "body", "tap", "food", "drag_fast", "drag_gentle", "drag"}},
};

}  // namespace

TEST(ShippedLineFiles, EveryAskedKeyHasStandardLinesThatFitTheBubble) {
  for (const auto& [file, keys] : ASKED_FOR) {
    const auto content = nuobobo::core::read_json_file(DIALOGUE_DIR / (file + ".json"));
    ASSERT_TRUE(content && content->is_object()) << file;
    for (const auto& key : keys) {
      ASSERT_TRUE(content->contains(key) && (*content)[key].is_object()) << file << "/" << key;
      const auto& entry = (*content)[key];
      ASSERT_TRUE(entry.contains("standard") && entry["standard"].is_array() && !entry["standard"].empty())
          << file << "/" << key;
      for (const auto& [personality, lines] : entry.items()) {
        bool known = false;
        for (const auto& p : nuobobo::dialogue::PERSONALITIES) {
          known = known || p.id == nuobobo::core::from_utf8(personality);
        }
        EXPECT_TRUE(known) << file << "/" << key << "/" << personality;
        ASSERT_TRUE(lines.is_array());
        std::set<std::string> seen;
        for (const auto& line : lines) {
          ASSERT_TRUE(line.is_string()) << file << "/" << key;
          const QString text = nuobobo::core::from_utf8(line.get<std::string>());
          EXPECT_FALSE(text.trimmed().isEmpty()) << file << "/" << key;
          EXPECT_LE(nuobobo::core::code_point_count(text), MAX_CODE_POINTS) << line.get<std::string>();
          EXPECT_TRUE(seen.insert(line.get<std::string>()).second) << "duplicate: " << line.get<std::string>();
        }
      }
    }
  }
}

namespace {

// Keys the pet can say many times a day (reactions to the pointer, landings,
// context and activity lines): each personality must have enough lines that
// the recent-lines memory keeps repeats rare.
const std::map<std::string, std::vector<std::string>> SAID_OFTEN = {
    {"idle", {"idle", "return"}},
    {"coding", {"lines"}},
    {"github", {"lines"}},
    {"video", {"lines"}},
    {"document", {"lines"}},
    {"daily", {"lines"}},
    {"inner_voice", {"lines"}},
    {"state", {"tired", "annoyed", "restless", "cheerful", "affectionate"}},
    {"routine", {"window_lost", "window_land", "hard_landing", "soft_landing", "repeated_poke", "tail_touch",
                 "repeated_feed"}},
    {"interaction", {"head", "head_hold", "face", "body", "tap", "food", "drag_fast", "drag_gentle", "drag"}},
};
constexpr std::size_t MIN_LINES_SAID_OFTEN = 12;

// The lines a personality is given for one key, with the manager's fallback
// to "standard" for a missing or empty array.
std::vector<QString> lines_for(const nuobobo::core::Json& entry, const std::string& personality) {
  const nuobobo::core::Json* list = nullptr;
  if (entry.contains(personality) && entry[personality].is_array() && !entry[personality].empty()) {
    list = &entry[personality];
  } else if (entry.contains("standard") && entry["standard"].is_array()) {
    list = &entry["standard"];
  }
  std::vector<QString> out;
  if (list != nullptr) {
    for (const auto& line : *list) {
      if (line.is_string() && !nuobobo::core::from_utf8(line.get<std::string>()).trimmed().isEmpty()) {
        out.push_back(nuobobo::core::from_utf8(line.get<std::string>()));
      }
    }
  }
  return out;
}

// Every line of every file, with where it is.
std::vector<std::pair<std::string, QString>> every_line() {
  std::vector<std::pair<std::string, QString>> out;
  for (const auto& file : std::filesystem::directory_iterator(DIALOGUE_DIR)) {
    const auto content = nuobobo::core::read_json_file(file.path());
    if (!content || !content->is_object()) {
      continue;
    }
    for (const auto& [key, entry] : content->items()) {
      if (!entry.is_object()) {
        continue;
      }
      for (const auto& [personality, lines] : entry.items()) {
        for (const auto& line : lines) {
          if (line.is_string()) {
            out.emplace_back(file.path().stem().string() + "/" + key + "/" + personality,
                             nuobobo::core::from_utf8(line.get<std::string>()));
          }
        }
      }
    }
  }
  return out;
}

}  // namespace

TEST(ShippedLineFiles, KeysSaidOftenHaveEnoughLinesInEveryPersonality) {
  for (const auto& [file, keys] : SAID_OFTEN) {
    const auto content = nuobobo::core::read_json_file(DIALOGUE_DIR / (file + ".json"));
    ASSERT_TRUE(content && content->is_object()) << file;
    for (const auto& key : keys) {
      ASSERT_TRUE(content->contains(key)) << file << "/" << key;
      for (const auto& p : nuobobo::dialogue::PERSONALITIES) {
        const std::string id = p.id.toString().toStdString();
        EXPECT_GE(lines_for((*content)[key], id).size(), MIN_LINES_SAID_OFTEN) << file << "/" << key << "/" << id;
      }
    }
  }
}

TEST(ShippedLineFiles, TheUserIsAlwaysYouNeverHe) {
  // "他" would talk about the user instead of to them ("其他", "other", is fine).
  for (const auto& [where, line] : every_line()) {
    QString text = line;
    text.remove(QString::fromUtf8("其他"));
    EXPECT_FALSE(text.contains(QString::fromUtf8("他"))) << where << ": " << line.toStdString();
  }
}

TEST(ShippedLineFiles, LinesFitTheirMoment) {
  const std::array<const char*, 3> off_tone = {"抠脚", "原地去世", "绝绝子"};
  for (const auto& [where, line] : every_line()) {
    for (const char* word : off_tone) {
      EXPECT_FALSE(line.contains(QString::fromUtf8(word))) << where << ": " << line.toStdString();
    }
  }
  // The first start of the day can be at any hour; the "new" tier is the
  // default affinity, so it is heard at many starts, not only the first.
  const auto routine = nuobobo::core::read_json_file(DIALOGUE_DIR / "routine.json");
  const auto relationship = nuobobo::core::read_json_file(DIALOGUE_DIR / "relationship.json");
  ASSERT_TRUE(routine && relationship);
  for (const auto& p : nuobobo::dialogue::PERSONALITIES) {
    const std::string id = p.id.toString().toStdString();
    for (const QString& line : lines_for((*routine)["first_today"], id)) {
      for (const char* hour : {"早上", "早安", "上午", "中午", "下午", "晚上", "晚安", "深夜"}) {
        EXPECT_FALSE(line.contains(QString::fromUtf8(hour))) << line.toStdString();
      }
    }
    for (const QString& line : lines_for((*relationship)["new"], id)) {
      EXPECT_FALSE(line.contains(QString::fromUtf8("初次见面"))) << line.toStdString();
    }
  }
}
