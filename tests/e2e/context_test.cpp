// The pet's sense of the desktop in the real program, with real X clients in
// front: a full-screen window hides the pet and closing it brings the pet
// back; the desktop window in front hides nothing; a private window's title
// never reaches a file or a log line, while an ordinary window in front gets
// a line in the bubble.

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "pet_process.h"
#include "pet_screen.h"

namespace nuobobo::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using core::Json;

// Quick polls, reactions without cooldowns after a second in front, hiding
// for full screen.
Json sensing_settings() {
  return Json{{"schema_version", 5},
              {"awareness",
               {{"enabled", true},
                {"hide_on_fullscreen", true},
                {"poll_interval_ms", 500},
                {"min_dwell_seconds", 1},
                {"global_cooldown_seconds", 0},
                {"context_cooldown_seconds", 0}}}};
}

// A pet started on the sandbox, its own activities held off, and shown.
std::unique_ptr<PetProcess> start_pet(const PetSandbox& sandbox, int exit_ms = 60000) {
  auto pet = sandbox.process();
  pet->env(QStringLiteral("NUOBOBO_SMOKE_EXIT_MS"), QString::number(exit_ms));
  pet->env(QStringLiteral("NUOBOBO_TEST_ACTIVITY_DELAYS"), QStringLiteral("600,600"));
  // Every logging category at every level: whatever the program would say
  // about what it senses reaches its log and its error output.
  pet->env(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=true"));
  if (!pet->start() || !wait_until(pet_visible)) {
    ADD_FAILURE() << "the pet did not show";
  }
  return pet;
}

// Keeps true for the whole time (sampled every 100 ms).
bool holds_for(const std::function<bool()>& condition, std::chrono::milliseconds time) {
  const auto end = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < end) {
    if (!condition()) {
      return false;
    }
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

TEST(ContextE2E, FullScreenHidesThePetAndClosingItBringsThePetBack) {
  REQUIRE_DISPLAY();
  REQUIRE_TEST_HOOKS();
  PetSandbox sandbox;
  write_settings(sandbox, sensing_settings());
  auto pet = start_pet(sandbox);
  const fs::path shots = shot_dir(sandbox);

  {
    // Alone on the desktop: once it closes, nothing is in front.
    TestWindow film({QStringLiteral("--title"), QStringLiteral("film"), QStringLiteral("--fullscreen")});
    ASSERT_FALSE(film.id().isEmpty());
    ASSERT_TRUE(film.activate());
    EXPECT_TRUE(wait_until([] { return !pet_visible(); }, 6s)) << "the pet stayed over the full-screen window";
    save_screen(shots / "context_fullscreen.png");
  }
  EXPECT_TRUE(wait_until(pet_visible, 6s)) << "the pet stayed hidden with nothing in front";

  // In front of another window: closing it gives the front back to that one.
  TestWindow notes({QStringLiteral("--title"), QStringLiteral("notes"), QStringLiteral("--geometry"),
                    QStringLiteral("500x300+100+100")});
  ASSERT_TRUE(notes.activate());
  {
    TestWindow film({QStringLiteral("--title"), QStringLiteral("film"), QStringLiteral("--fullscreen")});
    ASSERT_TRUE(film.activate());
    EXPECT_TRUE(wait_until([] { return !pet_visible(); }, 6s));
  }
  ASSERT_TRUE(notes.activate());
  EXPECT_TRUE(wait_until(pet_visible, 6s)) << "the pet stayed hidden after the full-screen window closed";
  save_screen(shots / "context_back.png");
  EXPECT_TRUE(pet->running());
  pet->kill();
}

TEST(ContextE2E, TheDesktopInFrontHidesNothing) {
  REQUIRE_DISPLAY();
  REQUIRE_TEST_HOOKS();
  PetSandbox sandbox;
  write_settings(sandbox, sensing_settings());
  auto pet = start_pet(sandbox);
  // A desktop window: the whole screen, no frame, of the desktop's type.
  const QRect area = screen().geometry();
  TestWindow desktop({QStringLiteral("--title"), QStringLiteral("desktop"), QStringLiteral("--desktop"),
                      QStringLiteral("--undecorated"), QStringLiteral("--geometry"),
                      QStringLiteral("%1x%2+0+0").arg(area.width()).arg(area.height())});
  ASSERT_FALSE(desktop.id().isEmpty());
  ASSERT_TRUE(desktop.activate()) << "the window manager kept the desktop window from the front";
  // Several polls, each time with the desktop in front.
  EXPECT_TRUE(holds_for(
      [&] { return pet_visible() && active_window().toUInt(nullptr, 16) == desktop.id().toUInt(nullptr, 16); }, 4s));
  save_screen(shot_dir(sandbox) / "context_desktop.png");
  pet->kill();
}

TEST(ContextE2E, APrivateWindowsTitleLeavesNoTraceAndAnOrdinaryOneGetsALine) {
  REQUIRE_DISPLAY();
  REQUIRE_TEST_HOOKS();
  PetSandbox sandbox;
  write_settings(sandbox, sensing_settings());
  const QString marker = QStringLiteral("nb-e2e-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
  auto pet = start_pet(sandbox, 18000);
  std::optional<QRect> rect = pet_rect();
  ASSERT_TRUE(rect);
  const QRect band = bubble_band(*rect);
  // The start-up line first comes and goes.
  ASSERT_TRUE(wait_until([&] { return bubble_share(grab(band)) > 0.2; }, 8s));
  ASSERT_TRUE(wait_until([&] { return bubble_share(grab(band)) < 0.005; }, 8s));

  // A private window (its title says so) about a video, in front for several
  // polls: no line, however long it stays.
  {
    TestWindow secret({QStringLiteral("--title"), QStringLiteral("Incognito ") + marker + QStringLiteral(" - YouTube")});
    ASSERT_TRUE(secret.activate());
    EXPECT_TRUE(holds_for([&] { return bubble_share(grab(band)) < 0.005; }, 4s)) << "a line about a private window";
  }
  // An ordinary window about a video: a video line within a few polls.
  {
    TestWindow video({QStringLiteral("--title"), marker + QStringLiteral(" - YouTube")});
    ASSERT_TRUE(video.activate());
    EXPECT_TRUE(wait_until([&] { return bubble_share(grab(band)) > 0.2; }, 6s)) << "no line about the video";
    save_screen(shot_dir(sandbox) / "context_reaction.png");
  }
  // The pet quits by itself, cleanly.
  ASSERT_TRUE(pet->wait_for_exit(30s));
  EXPECT_EQ(pet->exit_code(), 0);

  const std::string needle = marker.toStdString();
  int files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(sandbox.data_dir())) {
    if (entry.is_regular_file()) {
      ++files;
      EXPECT_EQ(read_file(entry.path()).find(needle), std::string::npos) << entry.path();
    }
  }
  EXPECT_GE(files, 3);  // settings, life state, crash marker, log
  EXPECT_FALSE(pet->standard_error().contains(marker));
  EXPECT_FALSE(pet->standard_output().contains(marker));
}

}  // namespace
}  // namespace nuobobo::e2e
