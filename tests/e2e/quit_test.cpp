// How a run ends: the system's quit signals end it as cleanly as the tray's
// "退出", and many starts at once still leave one pet.

#include <array>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <QDateTime>

#include <gtest/gtest.h>

#include "pet_process.h"

namespace nuobobo::e2e {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using core::Json;

double wall_clock_now() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

// Waits for the marker of a new run (another session id than `previous`).
Json wait_for_new_marker(const fs::path& marker, const Json& previous) {
  Json current;
  wait_until([&] {
    current = read_json(marker);
    return current.contains("session_id") && current["session_id"] != previous.value("session_id", Json());
  });
  return current;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

struct QuitSignal {
  int number;
  const char* name;
};

class QuitSignalE2E : public ::testing::TestWithParam<QuitSignal> {};

// Logging out sends SIGTERM, closing the terminal SIGHUP, Ctrl+C SIGINT: each
// saves the position and the life state and leaves a clean marker.
TEST_P(QuitSignalE2E, EndsTheRunAsACleanQuit) {
  REQUIRE_DISPLAY();
  const QuitSignal quit = GetParam();
  PetSandbox sandbox;
  // A pet that stands still, so that its position at the signal is known.
  write_file(sandbox.data_dir() / "config.json",
             R"({"schema_version": 5, "mode": "still", "x": 300, "y": 40, "updates": {"enabled": false}})");
  auto pet = sandbox.process();
  pet->env(QStringLiteral("NUOBOBO_SMOKE_EXIT_MS"), QStringLiteral("60000"));  // ended by the signal long before
  ASSERT_TRUE(pet->start());
  const auto rect = settled_geometry(PET_TITLE);
  ASSERT_TRUE(rect.has_value()) << "the pet did not show";
  EXPECT_EQ((*rect)[0], 300);
  EXPECT_FALSE(fs::exists(sandbox.data_dir() / "pet_state.json")) << "saved before the signal";
  const double signalled_at = wall_clock_now();

  ASSERT_TRUE(pet->send_signal(quit.number));
  ASSERT_TRUE(pet->wait_for_exit(20s)) << "the signal did not end the run";
  EXPECT_EQ(pet->exit_code(), 0) << pet->standard_error().toStdString();

  const Json marker = read_json(sandbox.data_dir() / "session_recovery.json");
  EXPECT_EQ(marker.value("active", Json()), false);
  EXPECT_EQ(marker.value("consecutive_crashes", Json()), 0);
  EXPECT_TRUE(marker.contains("clean_exit_at"));
  const Json config = read_json(sandbox.data_dir() / "config.json");
  EXPECT_EQ(config.value("x", Json()), (*rect)[0]);
  EXPECT_EQ(config.value("y", Json()), (*rect)[1]);
  EXPECT_EQ(config.value("mode", Json()), "still");
  const Json state = read_json(sandbox.data_dir() / "pet_state.json");
  ASSERT_TRUE(state.value("last_saved_at", Json()).is_number_float()) << "the life state was not saved";
  EXPECT_GE(state["last_saved_at"].get<double>(), signalled_at - 1.0);
  EXPECT_EQ(state.value("sessions", Json()), 1);

  const std::string log = read_file(sandbox.data_dir() / "logs/nuobobo.log");
  EXPECT_NE(log.find(" INFO nuobobo.app: Started NuoBoBo Desktop Pet 0.2.0 on "), std::string::npos) << log;
  EXPECT_NE(log.find(std::string(" INFO nuobobo.app: Quit requested by ") + quit.name + "\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find(" INFO nuobobo.recovery: Clean quit\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
  EXPECT_EQ(log.find("CRITICAL"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalE2E,
                         ::testing::Values(QuitSignal{SIGTERM, "SIGTERM"}, QuitSignal{SIGINT, "SIGINT"},
                                           QuitSignal{SIGHUP, "SIGHUP"}),
                         [](const ::testing::TestParamInfo<QuitSignal>& row) { return std::string(row.param.name); });

// However early in the run the signal comes (here: as soon as the marker is
// written, often before the window exists), it is a clean end.
TEST(QuitE2E, TenTermsInARowNeverLeadToSafeMode) {
  REQUIRE_DISPLAY();
  PetSandbox sandbox;
  const fs::path marker = sandbox.data_dir() / "session_recovery.json";
  for (int run = 0; run < 10; ++run) {
    SCOPED_TRACE(run);
    const Json before = read_json(marker);
    auto pet = sandbox.process();
    pet->env(QStringLiteral("NUOBOBO_SMOKE_EXIT_MS"), QStringLiteral("60000"));
    ASSERT_TRUE(pet->start());
    const Json during = wait_for_new_marker(marker, before);
    EXPECT_EQ(during.value("consecutive_crashes", Json()), 0);
    EXPECT_EQ(during.value("safe_mode", Json()), false);
    ASSERT_TRUE(pet->send_signal(SIGTERM));
    ASSERT_TRUE(pet->wait_for_exit(20s));
    ASSERT_EQ(pet->exit_code(), 0) << pet->standard_error().toStdString();
    EXPECT_EQ(read_json(marker).value("active", Json()), false);
  }
  const std::string log = read_file(sandbox.data_dir() / "logs/nuobobo.log");
  EXPECT_EQ(count_of(log, " INFO nuobobo.recovery: Clean quit\n"), 10u);
  EXPECT_EQ(count_of(log, "; normal mode\n"), 10u);
}

// Twenty starts at the same moment, as an impatient double click on a slow
// machine might make: one pet, one log, and every other start ends with 0.
TEST(QuitE2E, TwentyStartsAtOnceLeaveOnePet) {
  REQUIRE_DISPLAY();
  constexpr int STARTS = 20;
  PetSandbox sandbox;
  std::vector<std::unique_ptr<PetProcess>> pets;
  for (int i = 0; i < STARTS; ++i) {
    pets.push_back(sandbox.process());
    pets.back()->env(QStringLiteral("NUOBOBO_SMOKE_EXIT_MS"), QStringLiteral("60000"));
  }
  for (auto& pet : pets) {
    ASSERT_TRUE(pet->start());
  }
  const auto ended = [&pets] {
    int count = 0;
    for (const auto& pet : pets) {
      count += pet->running() ? 0 : 1;
    }
    return count;
  };
  ASSERT_TRUE(wait_until(
      [&] {
        for (auto& pet : pets) {
          pet->wait_for_exit(0ms);
        }
        return ended() >= STARTS - 1;
      },
      90s))
      << ended() << " of " << STARTS << " ended";
  int zero = 0;
  PetProcess* primary = nullptr;
  for (auto& pet : pets) {
    if (pet->running()) {
      primary = pet.get();
    } else if (pet->exit_code() == 0) {
      ++zero;
    } else {
      ADD_FAILURE() << "a start ended with " << pet->exit_code().value_or(-1) << ": "
                    << pet->standard_error().toStdString();
    }
  }
  EXPECT_EQ(zero, STARTS - 1);
  ASSERT_NE(primary, nullptr) << "no pet kept running";
  ASSERT_TRUE(settled_geometry(PET_TITLE).has_value()) << "not exactly one pet window";
  EXPECT_EQ(find_windows(exact_title(PET_TITLE), false).size(), 1);

  std::vector<std::string> log_files;
  for (const auto& entry : fs::recursive_directory_iterator(sandbox.data_dir() / "logs")) {
    log_files.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(log_files, std::vector<std::string>{"nuobobo.log"});
  const std::string log = read_file(sandbox.data_dir() / "logs/nuobobo.log");
  EXPECT_EQ(count_of(log, "\n"), 1u) << "the other starts wrote to the log: " << log;
  EXPECT_EQ(count_of(log, " INFO nuobobo.app: Started "), 1u) << log;

  ASSERT_TRUE(primary->send_signal(SIGTERM));
  ASSERT_TRUE(primary->wait_for_exit(20s));
  EXPECT_EQ(primary->exit_code(), 0);
}

}  // namespace
}  // namespace nuobobo::e2e
