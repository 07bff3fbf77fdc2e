#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace nuobobo::win32_test {

// The full path of this program.
std::wstring this_executable();

// A copy of a program started with --wait, ended with the object.
class ChildProcess final {
 public:
  explicit ChildProcess(const std::wstring& executable);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  std::uint32_t pid() const { return pid_; }

 private:
  HANDLE process_ = nullptr;
  std::uint32_t pid_ = 0;
};

// What a helper started with --write-version-line writes.
inline constexpr std::string_view VERSION_LINE = "糯波波桌宠 v0.2.0\n";

// Starts this program with the argument and its standard output going into a
// pipe; answers everything it wrote and its exit status.
struct Output final {
  std::string bytes;
  DWORD status = 0;
};
Output run_with_piped_output(const wchar_t* argument);

// The id of a process that has started and ended (this program, started with
// --exit-at-once); every handle of it is closed.
std::uint32_t ended_process_id();

}  // namespace nuobobo::win32_test
