/*
 * Writes UTF-8 to whatever output the process has: UTF-16 to a console, unchanged bytes to a
 * redirected file or pipe. Without a usable handle it borrows the parent's console for one write
 * and detaches again.
 */
#include "platform/console.h"

#include <windows.h>

#include <string>

namespace nuobobo::platform {
namespace {

std::wstring from_utf8(std::string_view text) {
  if (text.empty()) {
    return {};
  }
  const int length = static_cast<int>(text.size());
  // The first call only measures and the second fills a buffer of that size.
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), size);
  return wide;
}

bool write_console(HANDLE console, std::string_view utf8) {
  const std::wstring wide = from_utf8(utf8);
  DWORD written = 0;
  // The count is in UTF-16 units, so it is compared with the converted text, not the UTF-8 length.
  return WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0 &&
         written == wide.size();
}

// A pipe may take only part of the data, so the rest is offered again until none is left.
bool write_file(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) == 0) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

bool write_standard_output(std::string_view utf8) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE) {
    DWORD mode = 0;
    // GetConsoleMode succeeds only for console handles, which tells the two cases apart.
    return GetConsoleMode(out, &mode) != 0 ? write_console(out, utf8) : write_file(out, utf8);
  }
  if (AttachConsole(ATTACH_PARENT_PROCESS) == 0) {
    return false;
  }
  bool written = false;
  const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (console != INVALID_HANDLE_VALUE) {
    written = write_console(console, utf8);
    CloseHandle(console);
  }
  // Reached whether or not CONOUT$ opened, so the process never stays attached.
  FreeConsole();
  return written;
}

}  // namespace nuobobo::platform
