#include <windows.h>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "core/json_file.h"
#include "support/temp_folder.h"

namespace nuobobo::win32_test {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AtomicFile, ReplacesAnExistingFileWithCrLfText) {
  TempFolder folder;
  const fs::path target = folder.path() / u8"设置.json";
  core::write_json_atomic(target, core::Json{{"a", 1}});
  core::write_json_atomic(target, core::Json{{"name", "糯波波"}, {"size", 82.0}});
  EXPECT_EQ(contents(target), "{\r\n  \"name\": \"糯波波\",\r\n  \"size\": 82.0\r\n}");
  EXPECT_FALSE(fs::exists(core::sibling(target, ".tmp")));
}

}  // namespace
}  // namespace nuobobo::win32_test
