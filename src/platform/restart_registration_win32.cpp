/*
 * Registers the program for restart through a function looked up in kernel32 at run time, so a
 * system lacking it yields false instead of a failed load.
 */
#include "platform/restart_registration.h"

#include <windows.h>

namespace nuobobo::platform {

namespace {
constexpr DWORD RESTART_NO_CRASH_FLAG = 1;
constexpr DWORD RESTART_NO_HANG_FLAG = 2;
using RegisterApplicationRestartFn = HRESULT(WINAPI*)(PCWSTR, DWORD);
}  // namespace

bool register_application_restart() {
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) {
    return false;
  }
  const FARPROC address = GetProcAddress(kernel, "RegisterApplicationRestart");
  if (address == nullptr) {
    return false;
  }
  auto call = reinterpret_cast<RegisterApplicationRestartFn>(reinterpret_cast<void*>(address));
  // Only S_OK, which is 0, counts; any other HRESULT gives false.
  return call(nullptr, RESTART_NO_CRASH_FLAG | RESTART_NO_HANG_FLAG) == 0;
}

}  // namespace nuobobo::platform
