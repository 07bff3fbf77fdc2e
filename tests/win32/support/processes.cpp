/*
 * Starts helper copies of the test program, or another executable given by path, and hands their
 * process id, output or exit status to the tests. The argument after the quoted path selects what
 * the helper does in wmain. Helpers without captured output go through start(), whose caller must
 * close the process handle it gets. The piped run builds its own start-up data because its child
 * has to inherit a handle.
 */
#include "support/processes.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace nuobobo::win32_test {

// The buffer holds the longest path Windows supports, so no retry with a larger one is needed. The
// returned size leaves out the terminating zero; on failure it is 0 and the result is empty.
std::wstring this_executable() {
  std::vector<wchar_t> path(32768, L'\0');
  const DWORD size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  return std::wstring(path.data(), size);
}

namespace {

// The path is quoted so that spaces in it do not split the command line. CreateProcessW may write
// into that text, so it must be a mutable string and not a literal.
PROCESS_INFORMATION start(const std::wstring& executable, const wchar_t* argument) {
  std::wstring command = L"\"" + executable + L"\" " + argument;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                     nullptr, &startup, &process) == 0) {
    throw std::runtime_error("CreateProcessW failed: error " + std::to_string(GetLastError()));
  }
  CloseHandle(process.hThread);
  return process;
}

}  // namespace

ChildProcess::ChildProcess(const std::wstring& executable) {
  const PROCESS_INFORMATION process = start(executable, L"--wait");
  process_ = process.hProcess;
  pid_ = static_cast<std::uint32_t>(process.dwProcessId);
}

// TerminateProcess only requests the end, so the wait is what guarantees that the process is gone
// when the destructor returns. The handle must stay open until then.
ChildProcess::~ChildProcess() {
  TerminateProcess(process_, 0);
  WaitForSingleObject(process_, INFINITE);
  CloseHandle(process_);
}

Output run_with_piped_output(const wchar_t* argument) {
  SECURITY_ATTRIBUTES inherit{};
  inherit.nLength = sizeof(inherit);
  inherit.bInheritHandle = TRUE;
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (CreatePipe(&read_end, &write_end, &inherit, 0) == 0) {
    throw std::runtime_error("CreatePipe failed");
  }
  // Both ends were created inheritable. The child needs only the write end, so the read end is
  // taken out of the inheritance.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  std::wstring command = L"\"" + this_executable() + L"\" " + argument;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  // The child has its own copy by now. If this one stayed open, the pipe would never report its
  // end and the read loop below would hang.
  CloseHandle(write_end);
  if (started == 0) {
    CloseHandle(read_end);
    throw std::runtime_error("CreateProcessW failed: error " + std::to_string(GetLastError()));
  }
  Output output;
  char chunk[256];
  DWORD got = 0;
  // Reading comes before waiting for the exit: a child that fills the pipe blocks until someone
  // reads, and would never end. Chunks are appended by length, so zero bytes survive.
  while (ReadFile(read_end, chunk, sizeof(chunk), &got, nullptr) != 0 && got > 0) {
    output.bytes.append(chunk, got);
  }
  CloseHandle(read_end);
  WaitForSingleObject(process.hProcess, INFINITE);
  GetExitCodeProcess(process.hProcess, &output.status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return output;
}

std::uint32_t ended_process_id() {
  const PROCESS_INFORMATION process = start(this_executable(), L"--exit-at-once");
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hProcess);
  return static_cast<std::uint32_t>(process.dwProcessId);
}

}  // namespace nuobobo::win32_test
