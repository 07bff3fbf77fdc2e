#include "app/updater.h"

#include <string>

#include <windows.h>
#include <shellapi.h>

namespace nuobobo::app {

namespace {

// ERROR_ELEVATION_REQUIRED, missing from older SDK headers.
constexpr DWORD ELEVATION_REQUIRED = 740;

constexpr wchar_t INSTALLER_SWITCHES[] =
    L"/SILENT /SP- /NORESTART /CLOSEAPPLICATIONS /RESTARTAPPLICATIONS";

[[noreturn]] void fail(DWORD code) {
  const std::string message = "Windows 错误代码 " + std::to_string(code) + "。";
  throw UpdateError(message.c_str());
}

// An installer whose manifest asks for administrator rights (an Inno Setup
// installer's default) cannot be created directly; the shell starts it after
// the elevation prompt.
void shell_execute(const std::wstring& program, const std::wstring& directory) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = program.c_str();
  info.lpParameters = INSTALLER_SWITCHES;
  info.lpDirectory = directory.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) {
    fail(GetLastError());
  }
}

}  // namespace

bool can_launch_installer() { return true; }

void launch_installer(const std::filesystem::path& installer) {
  const std::filesystem::path resolved = installer_to_launch(installer);
  const std::wstring program = resolved.wstring();
  const std::wstring directory = resolved.parent_path().wstring();
  // A Windows path cannot contain '"', so quoting it is enough.
  std::wstring command = L"\"" + program + L"\" " + INSTALLER_SWITCHES;

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // No inherited handles; a process group of its own, not waited for.
  if (CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE,
                     CREATE_NEW_PROCESS_GROUP, nullptr, directory.c_str(), &startup, &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return;
  }
  const DWORD error = GetLastError();
  if (error == ELEVATION_REQUIRED) {
    shell_execute(program, directory);
    return;
  }
  fail(error);
}

}  // namespace nuobobo::app
