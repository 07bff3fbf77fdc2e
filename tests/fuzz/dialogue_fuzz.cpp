// Feeds arbitrary bytes to the line-file loader as every line file the pet
// reads, then asks for a line of every kind.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/rng.h"
#include "dialogue/local_rules.h"

namespace {

// The directory is made on the first call and reused for every later input. The process id in its
// name keeps fuzzing processes that run side by side from overwriting each other's files.
const std::filesystem::path& fuzz_dir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("nuobobo_dialogue_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& dir = fuzz_dir();
  {
    // The enclosing block closes the stream, so the bytes are flushed to disk before the copies
    // below read them.
    std::ofstream out(dir / "lines.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  for (const char* name : {"daily", "interaction", "state", "relationship", "routine", "idle"}) {
    std::error_code ec;
    // copy_file without an overwrite option fails on an existing target, so the copy left by the
    // previous input has to go first.
    std::filesystem::remove(dir / (std::string(name) + ".json"), ec);
    std::filesystem::copy_file(dir / "lines.json", dir / (std::string(name) + ".json"), ec);
  }
  // A fixed seed makes a failing input replay with the same random sequence.
  nuobobo::core::Rng rng(1);
  nuobobo::dialogue::DialogueManager manager(dir, &rng);
  // "Gentle" differs from "gentle" in case alone. All 15 rounds, 5 personalities times 3, share
  // one manager and one generator.
  for (const char* personality : {"standard", "sharp", "gentle", "community", "Gentle"}) {
    const QString p = QString::fromUtf8(personality);
    for (int i = 0; i < 3; ++i) {
      (void)manager.pick_daily(p);
      (void)manager.pick_interaction(QStringLiteral("head"), p);
      (void)manager.pick_state(QStringLiteral("tired"), p);
      (void)manager.pick_routine(QStringLiteral("safe_mode"), p);
      (void)manager.pick_relationship(0.8, p);
      (void)manager.pick_for_event(nuobobo::behavior::EventType::USER_IDLE, QStringLiteral("coding"), p);
    }
  }
  return 0;
}
