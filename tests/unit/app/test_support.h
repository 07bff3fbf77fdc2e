/*
 * Helpers for tests that touch process state or the disk: an environment override that undoes
 * itself, a temporary directory with a resolved path, and whole-file text reading and writing.
 * Both types work by scope, so nested overrides of one variable unwind in reverse order and each
 * puts back what it found.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <QTemporaryDir>

namespace nuobobo::app::testing {

// Sets (or unsets) one environment variable for the life of the object.
class ScopedEnv final {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before the variable changes, since the pointer from getenv may not
    // survive setenv or unsetenv.
    if (const char* old = std::getenv(name)) {
      old_ = old;
    }
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  // No value means the variable was unset before, which is not the same as set to an empty string.
  std::optional<std::string> old_;
};

// A fresh directory, removed afterwards.
class TempDir final {
 public:
  // dir_ is declared before path_, so the directory already exists when canonical resolves it;
  // canonical throws on a missing path.
  TempDir() : path_(std::filesystem::canonical(dir_.path().toStdString())) {}
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  QTemporaryDir dir_;
  std::filesystem::path path_;
};

// A file that cannot be opened reads as an empty string, not as an error.
inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_text(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace nuobobo::app::testing
