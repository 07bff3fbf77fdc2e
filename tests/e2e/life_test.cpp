// The pet's own life in the real program on a desktop with a window manager
// and a compositor: the start-up line's bubble appears and fades, the idle
// pet blinks, and in "wander" mode it walks off by itself.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>

#include "pet_process.h"

namespace nuobobo::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using core::Json;

constexpr int BUBBLE_HEIGHT = 66;  // the band the window keeps for the bubble

// A Qt application of the test's own, for quick reads of the screen.
QScreen& screen() {
  static int argc = 1;
  static char name[] = "nuobobo_e2e_life_test";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return *QGuiApplication::primaryScreen();
}

QImage grab(const QRect& area) {
  return screen().grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// Where the pet's window is now, once it is mapped.
std::optional<QRect> pet_rect() {
  const QStringList found = find_windows(exact_title(PET_TITLE));
  if (found.isEmpty()) {
    return std::nullopt;
  }
  const QString out = run_tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), found.first()});
  QRect rect;
  for (const QString& line : out.split(u'\n')) {
    const int value = line.section(u'=', 1).toInt();
    if (line.startsWith(u"X=")) rect.moveLeft(value);
    if (line.startsWith(u"Y=")) rect.moveTop(value);
    if (line.startsWith(u"WIDTH=")) rect.setWidth(value);
    if (line.startsWith(u"HEIGHT=")) rect.setHeight(value);
  }
  return rect.isValid() ? std::optional<QRect>(rect) : std::nullopt;
}

// Share of the area in the bubble's near-white.
double bubble_share(const QImage& image) {
  int white = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      white += (c.red() >= 225 && c.green() >= 230 && c.blue() >= 235) ? 1 : 0;
    }
  }
  return image.isNull() ? 0.0 : static_cast<double>(white) / (image.width() * image.height());
}

// Pixels of the eyes' dark blue: far bluer than red, neither black nor the
// pale body.
int eye_pixels(const QImage& image) {
  int dark = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      dark += (c.blue() >= 70 && c.blue() - c.red() >= 45 && c.red() + c.green() + c.blue() <= 330) ? 1 : 0;
    }
  }
  return dark;
}

// Where screenshots go: NUOBOBO_E2E_SHOTS when set, else the sandbox.
fs::path shot_dir(const PetSandbox& sandbox) {
  const char* dir = std::getenv("NUOBOBO_E2E_SHOTS");
  const fs::path path = dir != nullptr && *dir != '\0' ? fs::path(dir) : sandbox.root() / "shots";
  fs::create_directories(path);
  return path;
}

void save_screen(const fs::path& file) {
  screen().grabWindow(0).save(QString::fromStdString(file.string()));
  std::printf("screenshot: %s\n", file.string().c_str());
}

// A settings file for the run.
void write_settings(const PetSandbox& sandbox, const Json& settings) {
  write_file(sandbox.data_dir() / "config.json", settings.dump(2));
}

TEST(LifeE2E, StartUpLineBubbleAppearsAndFadesAndTheIdlePetBlinks) {
  REQUIRE_DISPLAY();
  REQUIRE_TEST_HOOKS();
  PetSandbox sandbox;
  // Blinks only (reduced motion never glances), no activity for ten minutes,
  // nothing sensed to react to.
  write_settings(sandbox, Json{{"schema_version", 5},
                               {"awareness", {{"enabled", false}}},
                               {"comfort", {{"reduced_motion", true}, {"activity_level", "lively"}}}});
  auto pet = sandbox.process();
  pet->env(QStringLiteral("NUOBOBO_SMOKE_EXIT_MS"), QStringLiteral("40000"));
  pet->env(QStringLiteral("NUOBOBO_TEST_ACTIVITY_DELAYS"), QStringLiteral("600,600"));
  const auto started = Clock::now();
  ASSERT_TRUE(pet->start());
  std::optional<QRect> rect;
  ASSERT_TRUE(wait_until([&] { return (rect = pet_rect()).has_value(); }));
  // The pet stands still: the window stays where it is.
  const QRect band(rect->left(), rect->top(), rect->width(), BUBBLE_HEIGHT - 6);
  const QRect face(rect->left(), rect->top() + BUBBLE_HEIGHT + 10, rect->width(), rect->height() / 2 - 20);
  const fs::path shots = shot_dir(sandbox);

  struct Sample {
    double at;  // seconds since start
    double bubble;
    int eyes;
  };
  std::vector<Sample> samples;
  bool saved_bubble = false;
  std::optional<double> appeared;
  std::optional<double> faded;
  int open_eyes = 0;
  std::optional<double> blinked;
  while (Clock::now() - started < 30s && (!faded || !blinked)) {
    const double at = std::chrono::duration<double>(Clock::now() - started).count();
    const Sample sample{at, bubble_share(grab(band)), eye_pixels(grab(face))};
    samples.push_back(sample);
    if (!appeared && sample.bubble > 0.2) {
      appeared = at;
    }
    if (appeared && !saved_bubble && at > *appeared + 0.5) {
      save_screen(shots / "life_bubble.png");
      saved_bubble = true;
    }
    if (appeared && !faded && sample.bubble < 0.005 && at > *appeared + 1.0) {
      faded = at;
      save_screen(shots / "life_bubble_gone.png");
    }
    // Eyes: the open count once the line is over, then a frame with far fewer.
    if (faded) {
      open_eyes = std::max(open_eyes, sample.eyes);
      if (!blinked && open_eyes > 200 && sample.eyes < open_eyes * 0.6) {
        blinked = at;
        save_screen(shots / "life_blink.png");
      }
    }
    std::this_thread::sleep_for(15ms);
  }
  ASSERT_TRUE(pet->running()) << "the pet ended early";
  pet->kill();

  ASSERT_FALSE(samples.empty());
  // The window shows before the line: an empty band first.
  EXPECT_LT(samples.front().bubble, 0.005);
  ASSERT_TRUE(appeared) << "no bubble within 30 s";
  // 1.6 s after the window was built, later by the start-up's own time.
  EXPECT_GT(*appeared, 1.4);
  ASSERT_TRUE(faded) << "the bubble never went away";
  // A line shows for 2.9-5.4 s, then fades out in 0.2 s.
  EXPECT_GT(*faded - *appeared, 2.5);
  EXPECT_LT(*faded - *appeared, 6.5);
  EXPECT_TRUE(blinked) << "no blink within 30 s; open eyes counted " << open_eyes;
  std::printf("bubble from %.2f s to %.2f s; blink at %.2f s (eyes %d open); %zu samples\n", *appeared,
              faded.value_or(-1), blinked.value_or(-1), open_eyes, samples.size());
}

TEST(LifeE2E, InWanderModeThePetWalksOffByItself) {
  REQUIRE_DISPLAY();
  REQUIRE_TEST_HOOKS();
  PetSandbox sandbox;
  write_settings(sandbox, Json{{"schema_version", 5},
                               {"mode", "wander"},
                               {"awareness", {{"enabled", false}}},
                               {"comfort", {{"activity_level", "lively"}}}});
  auto pet = sandbox.process();
  pet->env(QStringLiteral("NUOBOBO_SMOKE_EXIT_MS"), QStringLiteral("60000"));
  // A decision a second after each activity; the start-up line still puts
  // the first one 10-18 s after it.
  pet->env(QStringLiteral("NUOBOBO_TEST_ACTIVITY_DELAYS"), QStringLiteral("1,1"));
  ASSERT_TRUE(pet->start());
  std::optional<QRect> start;
  ASSERT_TRUE(wait_until([&] { return (start = pet_rect()).has_value(); }));
  // Past the start-up placement, the window settles.
  std::this_thread::sleep_for(500ms);
  start = pet_rect();
  ASSERT_TRUE(start);
  std::optional<QRect> moved;
  const QRect screen_area = screen().geometry();
  ASSERT_TRUE(wait_until(
      [&] {
        const std::optional<QRect> now = pet_rect();
        if (now && now->x() != start->x()) {
          moved = now;
        }
        return moved.has_value();
      },
      55s))
      << "the pet never walked";
  // Walking keeps it on the ground and on the screen.
  EXPECT_EQ(moved->bottom(), start->bottom());
  EXPECT_TRUE(screen_area.contains(*moved)) << moved->x();
  save_screen(shot_dir(sandbox) / "life_walking.png");
  // And it goes on: a little later it is elsewhere again.
  const int first = moved->x();
  EXPECT_TRUE(wait_until([&] { const auto now = pet_rect(); return now && now->x() != first; }, 5s));
  EXPECT_TRUE(pet->running());
  pet->kill();
}

}  // namespace
}  // namespace nuobobo::e2e
