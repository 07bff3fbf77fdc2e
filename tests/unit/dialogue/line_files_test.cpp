// Checks the shipped line files: they parse, every key the pet asks for has
// lines, lines fit the bubble and no key repeats a line.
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
