#include <chrono>
#include <cstdint>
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
#include "settings/config.h"

namespace fs = std::filesystem;
using nuobobo::core::Json;
using nuobobo::settings::ConfigManager;

namespace {

// True when the loaded settings are exactly what one save of the writer
// helper holds.
bool is_one_written_content(const ConfigManager& store, std::int64_t& n) {
  const Json x = store.get("x");
  if (!x.is_number_integer()) {
    return false;
  }
  n = x.get<std::int64_t>();
  return n > 0 && store.get("y") == -n &&
         store.section("updates")["last_checked_at"] == static_cast<double>(n) + 0.5 &&
         store.get("mode") == (n % 2 == 0 ? "still" : "follow");
}

}  // namespace

// A process killed at any moment of saving leaves settings that load to one
// of the contents it wrote: never a torn file, never the defaults.
TEST(ConfigCrashSafety, KillDuringSavesNeverLosesTheSettings) {
  constexpr int KILLS = 200;
  const fs::path dir = fs::temp_directory_path() / ("nuobobo_crash_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const fs::path config = dir / "config.json";

  std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<int> delay_us(0, 20000);
  int kills = 0;
  int bad_loads = 0;
  int main_file_unreadable = 0;
  std::int64_t last = 0;
  for (int i = 0; i < KILLS; ++i) {
    QProcess writer;
    writer.start(QStringLiteral(CONFIG_WRITER_HELPER), {QString::fromStdString(config.string())});
    ASSERT_TRUE(writer.waitForReadyRead(10000)) << "writer did not start";
    // A random moment within the next stretch of saves.
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished(10000));
    ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << "the writer ended by itself";
    ++kills;

    if (ConfigManager::read_settings_file(config).empty()) {
      ++main_file_unreadable;
    }
    std::int64_t n = 0;
    const ConfigManager store(config);
    if (!is_one_written_content(store, n) || n < last) {
      ++bad_loads;
      ADD_FAILURE() << "kill " << i << " left: " << nuobobo::core::dump_json(store.data());
    }
    last = n;
  }
  RecordProperty("kills", kills);
  RecordProperty("bad_loads", bad_loads);
  std::printf("kills: %d, bad loads: %d, unreadable main file: %d, saves reached: %lld\n", kills,
              bad_loads, main_file_unreadable, static_cast<long long>(last));
  EXPECT_EQ(kills, KILLS);
  EXPECT_EQ(bad_loads, 0);
  EXPECT_EQ(main_file_unreadable, 0);
  fs::remove_all(dir);
}
