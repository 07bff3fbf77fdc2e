/*
 * Exercises the JSON helpers, first on strings and then on disk: parsing, truthiness, writing as
 * text, reading a file as an object and replacing a file atomically. The disk tests use a fixture
 * that gives each of them an empty directory. They look beside the target as well as in it, since
 * a write may leave a .bak with the last good content or a .broken- copy of content that could not
 * be read, and a successful one must not leave its .tmp behind. Several tests write in sequence,
 * and each step relies on the files left by the one before.
 */
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/json_file.h"

namespace fs = std::filesystem;
using nuobobo::core::Json;

namespace {

// Gives each test a directory named after the random seed and the test's own name, so tests of
// this fixture do not see each other's files.
class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("nuobobo_core_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier run that stopped before TearDown may have left files, which would otherwise pass
    // for input.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(const fs::path& p, const std::string& bytes) {
    // Binary mode keeps line ends and odd bytes as given. The stream is a temporary, so the file
    // is closed when the statement ends and can be read at once. The parent directory must already
    // exist.
    std::ofstream(p, std::ios::binary) << bytes;
  }
  fs::path dir_;
};

}  // namespace

TEST(ParseJson, RejectsByteOrderMarkAndGarbage) {
  EXPECT_FALSE(nuobobo::core::parse_json("\xEF\xBB\xBF{}"));
  EXPECT_FALSE(nuobobo::core::parse_json("{"));
  EXPECT_FALSE(nuobobo::core::parse_json(""));
  // 0xFF cannot occur in valid UTF-8, so the text is refused even though its JSON structure is
  // sound.
  EXPECT_FALSE(nuobobo::core::parse_json("{\"a\": \"\xFF\"}"));
  ASSERT_TRUE(nuobobo::core::parse_json("[1]"));
}

TEST(ParseJson, RefusesNestingDeeperThanTheLimit) {
  const auto nested = [](int levels) {
    return std::string(static_cast<std::size_t>(levels), '[') + std::string(static_cast<std::size_t>(levels), ']');
  };
  // The limit itself is still accepted; one level more is refused.
  EXPECT_TRUE(nuobobo::core::parse_json(nested(nuobobo::core::MAX_JSON_DEPTH)));
  EXPECT_FALSE(nuobobo::core::parse_json(nested(nuobobo::core::MAX_JSON_DEPTH + 1)));
  // Far deeper than the stack could take if it were built.
  EXPECT_FALSE(nuobobo::core::parse_json(nested(300000)));
  // The depth also counts when the nesting begins inside an object.
  EXPECT_FALSE(nuobobo::core::parse_json("{\"a\": " + nested(200000) + "}"));
}

TEST(JsonTruthy, EmptyAndZeroValuesAreFalse) {
  for (const Json& falsy : {Json(nullptr), Json(false), Json(0), Json(0u), Json(0.0), Json(""),
                            Json::array(), Json::object()}) {
    EXPECT_FALSE(nuobobo::core::json_truthy(falsy)) << falsy.dump();
  }
  // The string "0" is true because it is not empty, unlike the number 0. The array and the object
  // are true for having an element, although that element is itself false.
  for (const Json& truthy : {Json(true), Json(-1), Json(3u), Json(0.5), Json("0"), Json::array({0}),
                             Json{{"a", nullptr}}}) {
    EXPECT_TRUE(nuobobo::core::json_truthy(truthy)) << truthy.dump();
  }
}

TEST(DumpJson, WrittenFormKeepsRealsOrderAndNonAscii) {
  Json j = Json::object();
  j["z"] = 82.0;
  j["a"] = 1;
  j["name"] = "糯波波";
  j["list"] = Json::array({0.7, true});
  const std::string text = nuobobo::core::dump_json(j);
  // Two spaces of indentation, keys in order of insertion with "z" before "a", non-ASCII text
  // unescaped and no newline at the end. The ".0" of 82.0 must stay, or the value would read back
  // as an integer.
  EXPECT_EQ(text,
            "{\n  \"z\": 82.0,\n  \"a\": 1,\n  \"name\": \"糯波波\",\n  \"list\": [\n    0.7,\n    true\n  ]\n}");
  const auto back = nuobobo::core::parse_json(text);
  ASSERT_TRUE(back);
  EXPECT_TRUE((*back)["z"].is_number_float());
  EXPECT_TRUE((*back)["a"].is_number_integer());
}

TEST_F(TempDir, ReadObjectTreatsEverythingElseAsEmpty) {
  write(dir_ / "list.json", "[1,2]");
  write(dir_ / "bom.json", "\xEF\xBB\xBF{\"a\":1}");
  write(dir_ / "ok.json", "{\"a\":1}");
  // A list, a byte-order mark, a missing file and a directory all give an empty object, with no
  // exception.
  EXPECT_TRUE(nuobobo::core::read_json_object(dir_ / "list.json").empty());
  EXPECT_TRUE(nuobobo::core::read_json_object(dir_ / "bom.json").empty());
  EXPECT_TRUE(nuobobo::core::read_json_object(dir_ / "missing.json").empty());
  EXPECT_TRUE(nuobobo::core::read_json_object(dir_).empty());
  EXPECT_EQ(nuobobo::core::read_json_object(dir_ / "ok.json")["a"], 1);
}

TEST_F(TempDir, AtomicWriteCreatesParentsAndBacksUpOnlyGoodFiles) {
  // Neither "deep" nor "er" exists yet, so the write has to create both.
  const fs::path target = dir_ / "deep" / "er" / "config.json";
  nuobobo::core::write_json_atomic(target, Json{{"v", 1}}, {.backup = true});
  // There was no earlier file, so the first write has nothing to back up even though a backup was
  // asked for.
  EXPECT_FALSE(fs::exists(nuobobo::core::sibling(target, ".bak")));
  EXPECT_FALSE(fs::exists(nuobobo::core::sibling(target, ".tmp")));

  // The old content, 1, moves to the backup while the target takes 2.
  nuobobo::core::write_json_atomic(target, Json{{"v", 2}}, {.backup = true});
  EXPECT_EQ(nuobobo::core::read_json_object(nuobobo::core::sibling(target, ".bak"))["v"], 1);

  // A broken main file never overwrites the good backup.
  write(target, "{broken");
  nuobobo::core::write_json_atomic(target, Json{{"v", 3}}, {.backup = true});
  // Still 1, not 2: the good content 2 was lost from the target before this write, and the broken
  // text was passed over.
  EXPECT_EQ(nuobobo::core::read_json_object(nuobobo::core::sibling(target, ".bak"))["v"], 1);
  EXPECT_EQ(nuobobo::core::read_json_object(target)["v"], 3);
}

TEST_F(TempDir, AtomicWriteFailureLeavesOldFile) {
  const fs::path target = dir_ / "state.json";
  nuobobo::core::write_json_atomic(target, Json{{"v", 1}});
  // A directory in the temporary file's place makes the write fail.
  fs::create_directories(nuobobo::core::sibling(target, ".tmp"));
  EXPECT_ANY_THROW(nuobobo::core::write_json_atomic(target, Json{{"v", 2}}));
  // The old content survives because the failure comes before the target is replaced.
  EXPECT_EQ(nuobobo::core::read_json_object(target)["v"], 1);
}

TEST(ParseJson, DigitsOnlyNumbersAreIntegersWhateverTheirSize) {
  struct Case {
    std::string text;
    Json expected;  // compared with its JSON type
  };
  // Integers out of range are clamped, not turned into reals: anything above 18446744073709551615
  // becomes that value, and anything below the 64-bit signed minimum becomes that minimum.
  // 9223372036854775808 is one too large for a signed integer but fits an unsigned one, so it is
  // kept exactly.
  const std::array cases{
      Case{"100000000000000000000", Json(18446744073709551615u)},
      Case{"18446744073709551616", Json(18446744073709551615u)},
      Case{"18446744073709551615", Json(18446744073709551615u)},
      Case{"9223372036854775808", Json(9223372036854775808u)},
      Case{"-9223372036854775808", Json(std::numeric_limits<std::int64_t>::min())},
      Case{"-9223372036854775809", Json(std::numeric_limits<std::int64_t>::min())},
      Case{"-100000000000000000000", Json(std::numeric_limits<std::int64_t>::min())},
      // Beyond the range of a double, which the parser alone refuses.
      Case{"1" + std::string(400, '0'), Json(18446744073709551615u)},
      Case{"[1, 100000000000000000000, -3]", Json::array({1, 18446744073709551615u, -3})},
      Case{R"({"a": 100000000000000000000, "b": "100000000000000000000"})",
           Json{{"a", 18446744073709551615u}, {"b", "100000000000000000000"}}},
      // Escaped quotes keep the scan inside the string.
      Case{R"(["\"100000000000000000000"])", Json::array({"\"100000000000000000000"})},
      // A fraction or an exponent makes a real, whatever the digits.
      Case{"100000000000000000000.0", Json(1e20)},
      Case{"100000000000000000000e0", Json(1e20)},
      Case{"1e20", Json(1e20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = nuobobo::core::parse_json(c.text);
    // Stops here on failure, as the lines below dereference the result.
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, c.expected);
    EXPECT_EQ(parsed->dump(), c.expected.dump());  // same JSON type, not just equal numbers
  }
}

// Clamping long integers must not let malformed ones through. 1e400 is well formed but is a real
// beyond a double, so it is refused, not clamped; a lone surrogate is refused too.
TEST(ParseJson, InvalidNumbersStayInvalid) {
  // Leading zeros, a lone minus and a sign before digits are not JSON, long or not.
  for (const std::string text : {"0100000000000000000000", "-", "+100000000000000000000",
                                 "-0100000000000000000000", "[100000000000000000000-]", "1e400",
                                 R"(["\ud800"])"}) {
    EXPECT_FALSE(nuobobo::core::parse_json(text)) << text;
  }
}

TEST_F(TempDir, ReadObjectFileTellsWhyItIsEmpty) {
  using nuobobo::core::ObjectFile;
  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // nullopt: no file
    ObjectFile expected;
  };
  // Zero bytes count as REFUSED, since they are not JSON, while "{}" is readable and counts as
  // EMPTY.
  const std::array cases{
      Case{"missing", std::nullopt, ObjectFile::ABSENT},
      Case{"not JSON", std::string("{broken"), ObjectFile::REFUSED},
      Case{"zero bytes", std::string(), ObjectFile::REFUSED},
      Case{"a list", std::string("[1]"), ObjectFile::REFUSED},
      Case{"a real beyond a double", std::string(R"({"a": 1e400})"), ObjectFile::REFUSED},
      Case{"a lone surrogate", std::string(R"({"a": "\ud800"})"), ObjectFile::REFUSED},
      Case{"empty object", std::string("{}"), ObjectFile::EMPTY},
      Case{"object", std::string(R"({"a": 1})"), ObjectFile::FILLED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / "file.json";
    // The cases share one path, so a case without bytes must find no file whatever ran before it.
    fs::remove(file);
    if (c.bytes) {
      write(file, *c.bytes);
    }
    const auto read = nuobobo::core::read_object_file(file);
    EXPECT_EQ(read.found, c.expected);
    // Only FILLED comes with members; the other three results all carry an empty object.
    EXPECT_EQ(read.object.empty(), c.expected != ObjectFile::FILLED);
  }
  EXPECT_EQ(nuobobo::core::read_object_file(dir_).found, ObjectFile::ABSENT);  // a directory
}

TEST_F(TempDir, ReplacingAnUnreadableFileKeepsItAside) {
  struct Case {
    const char* name;
    std::string bytes;
    bool kept;
  };
  // Content is kept when it cannot be read as an object and has bytes to lose. A file of zero
  // bytes is unreadable too, but there is nothing in it to save.
  const std::array cases{
      Case{"not JSON", "{\"mode\": \"follow\",", true},
      Case{"a real beyond a double", R"({"comfort": {"walk_speed": 1e400}})", true},
      Case{"a lone surrogate", R"({"personality": "\ud800"})", true},
      Case{"byte-order mark", "\xEF\xBB\xBF{\"mode\": \"still\"}", true},
      Case{"a list", "[1, 2]", true},
      Case{"zero bytes", "", false},
      Case{"empty object", "{}", false},
      Case{"readable object", R"({"mode": "still"})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder for each case, so that the copies found belong to that case alone.
    const fs::path target = dir_ / c.name / "config.json";
    fs::create_directories(target.parent_path());
    write(target, c.bytes);
    const auto outcome = nuobobo::core::write_json_atomic(target, Json{{"v", 1}}, {.backup = true, .keep_unreadable = true});
    EXPECT_EQ(nuobobo::core::read_json_object(target)["v"], 1);
    const auto copies = nuobobo::core::broken_copies(target);
    if (!c.kept) {
      EXPECT_FALSE(outcome.kept_aside);
      EXPECT_TRUE(copies.empty());
      continue;
    }
    ASSERT_TRUE(outcome.kept_aside);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0], *outcome.kept_aside);
    // A timestamp follows the prefix, and "20" is the start of its year.
    EXPECT_TRUE(copies[0].filename().string().starts_with("config.json.broken-20")) << copies[0];
    std::ifstream in(copies[0], std::ios::binary);
    // The copy must match byte for byte, byte-order mark included.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.bytes);
    // The unreadable file never became the backup.
    EXPECT_FALSE(fs::exists(nuobobo::core::sibling(target, ".bak")));
  }
}

TEST_F(TempDir, OnlyTheNewestBrokenCopiesStay) {
  const fs::path target = dir_ / "pet_state.json";
  const auto now = fs::file_time_type::clock::now();
  // Older copies from earlier runs, oldest first.
  for (int i = 0; i < 4; ++i) {
    const fs::path old = nuobobo::core::sibling(target, ".broken-2025010" + std::to_string(i) + "-120000");
    write(old, "old " + std::to_string(i));
    // Ages run from ten hours for the first copy to seven for the last. They are set by hand
    // because files written this quickly could otherwise get equal times.
    fs::last_write_time(old, now - std::chrono::hours(10 - i));
  }
  // Shares the prefix but not the timestamp form, so it must not be listed as a copy.
  write(nuobobo::core::sibling(target, ".broken-other.tmp"), "not a copy");
  write(target, "{broken");
  const auto outcome = nuobobo::core::write_json_atomic(target, Json{{"v", 1}}, {.keep_unreadable = true});
  ASSERT_TRUE(outcome.kept_aside);

  const auto copies = nuobobo::core::broken_copies(target);
  // Four old copies and the new one make five. The two oldest, ending in 00 and 01 before the
  // time, are deleted, and the list runs from oldest to newest.
  ASSERT_EQ(copies.size(), static_cast<std::size_t>(nuobobo::core::KEPT_BROKEN_FILES));
  EXPECT_EQ(copies[0].filename(), "pet_state.json.broken-20250102-120000");
  EXPECT_EQ(copies[1].filename(), "pet_state.json.broken-20250103-120000");
  EXPECT_EQ(copies[2], *outcome.kept_aside);

  // A file kept in the same second gets a name of its own.
  write(target, "{broken again");
  const auto second = nuobobo::core::write_json_atomic(target, Json{{"v", 2}}, {.keep_unreadable = true});
  ASSERT_TRUE(second.kept_aside);
  EXPECT_NE(*second.kept_aside, *outcome.kept_aside);
  // The later copy sorts last even when both were made within the same second.
  EXPECT_EQ(nuobobo::core::broken_copies(target).back(), *second.kept_aside);
}
