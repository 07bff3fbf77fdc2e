#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/json_file.h"

namespace fs = std::filesystem;
using nuobobo::core::Json;

namespace {

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("nuobobo_core_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  fs::path dir_;
};

}  // namespace

TEST(ParseJson, RejectsByteOrderMarkAndGarbage) {
  EXPECT_FALSE(nuobobo::core::parse_json("\xEF\xBB\xBF{}"));
  EXPECT_FALSE(nuobobo::core::parse_json("{"));
  EXPECT_FALSE(nuobobo::core::parse_json(""));
  EXPECT_FALSE(nuobobo::core::parse_json("{\"a\": \"\xFF\"}"));
  ASSERT_TRUE(nuobobo::core::parse_json("[1]"));
}

TEST(ParseJson, RefusesNestingDeeperThanTheLimit) {
  const auto nested = [](int levels) {
    return std::string(static_cast<std::size_t>(levels), '[') + std::string(static_cast<std::size_t>(levels), ']');
  };
  EXPECT_TRUE(nuobobo::core::parse_json(nested(nuobobo::core::MAX_JSON_DEPTH)));
  EXPECT_FALSE(nuobobo::core::parse_json(nested(nuobobo::core::MAX_JSON_DEPTH + 1)));
  // Far deeper than the stack could take if it were built.
  EXPECT_FALSE(nuobobo::core::parse_json(nested(300000)));
  EXPECT_FALSE(nuobobo::core::parse_json("{\"a\": " + nested(200000) + "}"));
}

TEST(JsonTruthy, EmptyAndZeroValuesAreFalse) {
  for (const Json& falsy : {Json(nullptr), Json(false), Json(0), Json(0u), Json(0.0), Json(""),
                            Json::array(), Json::object()}) {
    EXPECT_FALSE(nuobobo::core::json_truthy(falsy)) << falsy.dump();
  }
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
  EXPECT_TRUE(nuobobo::core::read_json_object(dir_ / "list.json").empty());
  EXPECT_TRUE(nuobobo::core::read_json_object(dir_ / "bom.json").empty());
  EXPECT_TRUE(nuobobo::core::read_json_object(dir_ / "missing.json").empty());
  EXPECT_TRUE(nuobobo::core::read_json_object(dir_).empty());
  EXPECT_EQ(nuobobo::core::read_json_object(dir_ / "ok.json")["a"], 1);
}

TEST_F(TempDir, AtomicWriteCreatesParentsAndBacksUpOnlyGoodFiles) {
  const fs::path target = dir_ / "deep" / "er" / "config.json";
  nuobobo::core::write_json_atomic(target, Json{{"v", 1}}, {.backup = true});
  EXPECT_FALSE(fs::exists(nuobobo::core::sibling(target, ".bak")));
  EXPECT_FALSE(fs::exists(nuobobo::core::sibling(target, ".tmp")));

  nuobobo::core::write_json_atomic(target, Json{{"v", 2}}, {.backup = true});
  EXPECT_EQ(nuobobo::core::read_json_object(nuobobo::core::sibling(target, ".bak"))["v"], 1);

  // A broken main file never overwrites the good backup.
  write(target, "{broken");
  nuobobo::core::write_json_atomic(target, Json{{"v", 3}}, {.backup = true});
  EXPECT_EQ(nuobobo::core::read_json_object(nuobobo::core::sibling(target, ".bak"))["v"], 1);
  EXPECT_EQ(nuobobo::core::read_json_object(target)["v"], 3);
}

TEST_F(TempDir, AtomicWriteFailureLeavesOldFile) {
  const fs::path target = dir_ / "state.json";
  nuobobo::core::write_json_atomic(target, Json{{"v", 1}});
  // A directory in the temporary file's place makes the write fail.
  fs::create_directories(nuobobo::core::sibling(target, ".tmp"));
  EXPECT_ANY_THROW(nuobobo::core::write_json_atomic(target, Json{{"v", 2}}));
  EXPECT_EQ(nuobobo::core::read_json_object(target)["v"], 1);
}
