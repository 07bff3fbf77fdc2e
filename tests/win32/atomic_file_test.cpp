// The atomic file replace of src/core with the Windows file calls.
#include <windows.h>

#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "core/json_file.h"
#include "support/temp_folder.h"

namespace nuobobo::win32_test {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode, because text mode would turn each CR LF into LF and the comparisons could
// no longer see the line endings.
std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opens a file the way an indexer or a virus scanner does: reading, and
// sharing it for reading and writing but not for deletion or renaming.
HANDLE hold(const fs::path& path) {
  // Leaving out FILE_SHARE_DELETE is what makes Windows refuse to replace the file while this
  // handle is open. The caller has to close it.
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(AtomicFile, ReplacesAnExistingFileWithCrLfText) {
  TempFolder folder;
  const fs::path target = folder.path() / u8"设置.json";
  core::write_json_atomic(target, core::Json{{"a", 1}});
  // The second write shares no key with the first, so a leftover "a" would show that the text was
  // merged instead of replaced.
  core::write_json_atomic(target, core::Json{{"name", "糯波波"}, {"size", 82.0}});
  EXPECT_EQ(contents(target), "{\r\n  \"name\": \"糯波波\",\r\n  \"size\": 82.0\r\n}");
  EXPECT_FALSE(fs::exists(core::sibling(target, ".tmp")));
}

TEST(AtomicFile, CreatesMissingFoldersAndKeepsTheLastGoodFileAsBackup) {
  TempFolder folder;
  const fs::path target = folder.path() / u8"用户" / "data" / "pet_state.json";
  core::write_json_atomic(target, core::Json{{"hunger", 10}}, {.backup = true});
  // The first write finds no earlier file to keep, so the backup comes from this one: 20 in the
  // target, 10 in the .bak sibling.
  core::write_json_atomic(target, core::Json{{"hunger", 20}}, {.backup = true});
  EXPECT_EQ(contents(target), "{\r\n  \"hunger\": 20\r\n}");
  EXPECT_EQ(contents(core::sibling(target, ".bak")), "{\r\n  \"hunger\": 10\r\n}");
}

TEST(AtomicFile, WaitsForAProgramThatHoldsTheTargetForAMoment) {
  TempFolder folder;
  const fs::path target = folder.path() / "config.json";
  core::write_bytes_atomic(target, "old");
  const HANDLE held = hold(target);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The handle is closed from another thread about 120 ms later, while the write below is under
  // way, so the write succeeds only if it keeps trying for at least that long.
  std::thread indexer([held] {
    Sleep(120);
    CloseHandle(held);
  });
  EXPECT_NO_THROW(core::write_bytes_atomic(target, "new"));
  indexer.join();
  EXPECT_EQ(contents(target), "new");
}

TEST(AtomicFile, FailsWithoutHarmWhileTheTargetStaysHeld) {
  TempFolder folder;
  const fs::path target = folder.path() / "config.json";
  core::write_bytes_atomic(target, "old");
  const HANDLE held = hold(target);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // Nothing closes the handle during this call, so the writer has to give up with an exception at
  // some point and leave the old bytes in place.
  EXPECT_THROW(core::write_bytes_atomic(target, "new"), fs::filesystem_error);
  CloseHandle(held);
  EXPECT_EQ(contents(target), "old");
}

}  // namespace
}  // namespace nuobobo::win32_test
