#pragma once

#include <filesystem>

namespace nuobobo::win32_test {

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder final {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace nuobobo::win32_test
