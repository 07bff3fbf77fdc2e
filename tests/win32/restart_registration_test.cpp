#include <windows.h>

#include <gtest/gtest.h>

#include "platform/restart_registration.h"

namespace nuobobo::win32_test {
namespace {

using GetRestartSettingsFn = HRESULT(WINAPI*)(HANDLE, PWSTR, PDWORD, PDWORD);

// Registered for a restart after an installer closed the program, with no
// command line, and never after a crash (1) or a hang (2).
TEST(RestartRegistration, AsksForRestartsAfterUpdatesOnly) {
  ASSERT_TRUE(platform::register_application_restart());
  const auto get_settings = reinterpret_cast<GetRestartSettingsFn>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetApplicationRestartSettings")));
  if (get_settings == nullptr) {
    GTEST_SKIP() << "GetApplicationRestartSettings is missing here";
  }
  wchar_t command[64] = L"unchanged";
  DWORD size = 64;
  DWORD flags = 0;
  const HRESULT result = get_settings(GetCurrentProcess(), command, &size, &flags);
  if (result == E_NOTIMPL) {
    GTEST_SKIP() << "GetApplicationRestartSettings is not implemented here";
  }
  ASSERT_EQ(result, S_OK);
  EXPECT_EQ(flags, 3u);
  EXPECT_STREQ(command, L"");
}

}  // namespace
}  // namespace nuobobo::win32_test
