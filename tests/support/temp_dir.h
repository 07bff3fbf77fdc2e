/*
 * Gives tests a scratch directory and whole-file text helpers that keep bytes unchanged by opening
 * in binary mode.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <QTemporaryDir>

namespace nuobobo::testing {

// A fresh directory, removed afterwards.
class TempDir final {
 public:
  // canonical() resolves symlinks in the temporary path.
  TempDir() : path_(std::filesystem::canonical(dir_.path().toStdString())) {}
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  // Must stay declared before path_, whose initialiser asks dir_ for its path.
  QTemporaryDir dir_;
  std::filesystem::path path_;
};

// A file that cannot be opened reads as an empty string.
inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_text(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace nuobobo::testing
