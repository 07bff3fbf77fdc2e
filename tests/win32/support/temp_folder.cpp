/*
 * Builds each folder's name from the process id and a counter, so that neither concurrent test
 * processes nor several folders within one process collide.
 */
#include "support/temp_folder.h"

#include <windows.h>

#include <atomic>
#include <string>

namespace nuobobo::win32_test {

TempFolder::TempFolder() {
  static std::atomic<unsigned> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("nuobobo-win32-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(counter++));
  // Clears what an earlier process with the same id may have left behind.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  // The overload with an error code reports failures without throwing, which a destructor must not
  // do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace nuobobo::win32_test
