#include <gtest/gtest.h>

#include "support/processes.h"

namespace nuobobo::win32_test {
namespace {

// Redirected output (a pipe, as scripts and installers read it) gets the
// UTF-8 bytes exactly, with no code-page conversion.
TEST(StandardOutput, IntoAPipeIsTheUtf8Text) {
  const Output output = run_with_piped_output(L"--write-version-line");
  EXPECT_EQ(output.status, 0u);
  EXPECT_EQ(output.bytes, VERSION_LINE);
}

}  // namespace
}  // namespace nuobobo::win32_test
