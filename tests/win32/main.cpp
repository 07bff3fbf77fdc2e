// The Windows test program's entry. The tests start copies of it as helper
// processes: with --exit-at-once it ends at once with status 0, with --wait
// it waits (for at most a minute) until the test ends it, with
// --write-version-line it writes VERSION_LINE through the console adapter. Otherwise it runs
// every test, as a per-monitor DPI-aware process like the Qt program, so the
// tests see the coordinates the program sees.
#include <windows.h>

#include <cwchar>

#include <gtest/gtest.h>

#include "platform/console.h"
#include "support/processes.h"

namespace {

using SetProcessDpiAwarenessContextFn = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);

void become_per_monitor_dpi_aware() {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) {
    return;
  }
  const auto set_context = reinterpret_cast<SetProcessDpiAwarenessContextFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
  if (set_context != nullptr) {
    set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wcscmp(argv[1], L"--exit-at-once") == 0) {
    return 0;
  }
  if (argc == 2 && std::wcscmp(argv[1], L"--write-version-line") == 0) {
    return nuobobo::platform::write_standard_output(nuobobo::win32_test::VERSION_LINE) ? 0 : 1;
  }
  if (argc == 2 && std::wcscmp(argv[1], L"--wait") == 0) {
    Sleep(60000);
    return 0;
  }
  become_per_monitor_dpi_aware();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
