/*
 * Checks the series of buffer sizes for a path: it starts at 260, doubles, is capped at 32768 and
 * then ends with 0.
 */
#include <vector>

#include <gtest/gtest.h>

#include "platform/desktop_api.h"

namespace nuobobo::platform {
namespace {

TEST(PathCapacity, GrowsFromMaxPathToTheLongestPathAndStops) {
  std::vector<std::uint32_t> sizes;
  for (std::uint32_t capacity = next_path_capacity(0); capacity != 0;
       capacity = next_path_capacity(capacity)) {
    sizes.push_back(capacity);
  }
  const std::vector<std::uint32_t> expected{260, 520, 1040, 2080, 4160, 8320, 16640, 32768};
  EXPECT_EQ(sizes, expected);
}

TEST(PathCapacity, NeverGoesPastTheLongestPath) {
  // Twice 16385 is 32770, so the cap applies; the largest 32-bit value must give 0, not a wrapped
  // size.
  EXPECT_EQ(next_path_capacity(16384), 32768u);
  EXPECT_EQ(next_path_capacity(16385), 32768u);
  EXPECT_EQ(next_path_capacity(32767), 32768u);
  EXPECT_EQ(next_path_capacity(32768), 0u);
  EXPECT_EQ(next_path_capacity(0xFFFFFFFFu), 0u);
}

}  // namespace
}  // namespace nuobobo::platform
