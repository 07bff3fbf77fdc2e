#pragma once

#include <filesystem>
#include <functional>

#include "pet/state.h"

namespace nuobobo::pet {

// Keeps the life state in one JSON file, written atomically with a
// one-generation backup ("<name>.bak"). Loading applies the time since the
// last save as idle drift.
class PetStateStore final {
 public:
  // `wall_clock` answers seconds since the epoch; the system clock by default.
  explicit PetStateStore(std::filesystem::path path, std::function<double()> wall_clock = {});

  const std::filesystem::path& path() const { return path_; }

  // The main file, else the backup, else the defaults; either fallback is
  // logged. Never fails.
  PetState load() const;

  // Stamps `state.last_saved_at` with the current wall-clock time, backs up the
  // current main file when it reads as a non-empty object (or keeps it aside
  // as "<name>.broken-<time>", logged, when it does not read as an object),
  // then replaces the main file atomically. Failures to create the directory,
  // keep the unreadable file or write the file throw; the main file then stays
  // as it was.
  void save(PetState& state) const;

 private:
  std::filesystem::path path_;
  std::function<double()> wall_clock_;
};

}  // namespace nuobobo::pet
