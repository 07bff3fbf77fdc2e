#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include "core/json_file.h"
#include "pet/state_store.h"

namespace fs = std::filesystem;
using nuobobo::pet::PetState;
using nuobobo::pet::PetStateStore;

namespace {

// True when the loaded state is exactly what one save of the writer helper
// holds (the counters; loading drifts the meters by the time away).
bool is_one_written_content(const PetState& state, std::int64_t& n) {
  n = state.total_feedings;
  return n > 0 && state.total_head_pats == 2 * n && state.total_drags == 3 * n &&
         state.last_session_date == QString::number(n) && state.last_saved_at > 0.0;
}

}  // namespace

// A process killed at any moment of saving leaves a life state that loads to
// one of the contents it wrote: never a torn file, never the defaults.
TEST(PetStateCrashSafety, KillDuringSavesNeverLosesTheState) {
  constexpr int KILLS = 200;
  const fs::path dir = fs::temp_directory_path() / ("nuobobo_state_crash_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const fs::path file = dir / "pet_state.json";

  std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<int> delay_us(0, 20000);
  int kills = 0;
  int bad_loads = 0;
  int main_file_unreadable = 0;
  std::int64_t last = 0;
  for (int i = 0; i < KILLS; ++i) {
    QProcess writer;
    writer.start(QStringLiteral(STATE_WRITER_HELPER), {QString::fromStdString(file.string())});
    ASSERT_TRUE(writer.waitForReadyRead(10000)) << "writer did not start";
    // A random moment within the next stretch of saves.
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished(10000));
    ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << "the writer ended by itself";
    ++kills;

    if (nuobobo::core::read_json_object(file).empty()) {
      ++main_file_unreadable;
    }
    std::int64_t n = 0;
    const PetState state = PetStateStore(file).load();
    if (!is_one_written_content(state, n) || n < last) {
      ++bad_loads;
      ADD_FAILURE() << "kill " << i << " left: " << nuobobo::core::dump_json(state.to_mapping());
    }
    last = n;
  }
  std::printf("kills: %d, bad loads: %d, unreadable main file: %d, saves reached: %lld\n", kills, bad_loads,
              main_file_unreadable, static_cast<long long>(last));
  EXPECT_EQ(kills, KILLS);
  EXPECT_EQ(bad_loads, 0);
  EXPECT_EQ(main_file_unreadable, 0);
  EXPECT_TRUE(nuobobo::core::broken_copies(file).empty()) << "a torn file was found and kept aside";
  fs::remove_all(dir);
}
