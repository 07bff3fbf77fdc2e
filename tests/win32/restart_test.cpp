#include <gtest/gtest.h>

#include "app/windows_integration.h"

namespace {

// Registration asks only for a restart after an installer closed the program;
// it succeeds once the process has been running for a moment or not, as the
// system allows, and must never fail with the call present.
TEST(RestartRegistration, Succeeds) {
  EXPECT_TRUE(nuobobo::app::register_application_restart());
}

}  // namespace
