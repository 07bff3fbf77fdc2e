// The pet window of the real program on a desktop with a window manager:
// where it stands, that its sprite is painted on a transparent window, that
// the life state drifts and is kept across runs, and that a failure inside
// the frame loop ends the run through the fatal handler.

#include <chrono>
#include <ctime>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QRect>
#include <QRegularExpression>

#include "pet_process.h"

namespace nuobobo::e2e {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using core::Json;

// The geometry of the pet's window once it is shown (and has stopped moving).
std::optional<QRect> pet_geometry() {
  QString id;
  if (!wait_until([&] {
        const QStringList found = find_windows(exact_title(PET_TITLE));
        if (!found.isEmpty()) {
          id = found.first();
        }
        return !found.isEmpty();
      })) {
    return std::nullopt;
  }
  std::optional<QRect> last;
  std::optional<QRect> settled;
  wait_until(
      [&] {
        const QRect rect = window_rect(id).value_or(QRect());
        if (last && *last == rect && rect.isValid()) {
          settled = rect;
          return true;
        }
        last = rect;
        return false;
      },
      5s);
  return settled;
}

double wall_clock_now() {
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

TEST(WindowE2E, StandsOnTheWorkAreaAndComesBackAtTheSavedX) {
  REQUIRE_DISPLAY();
  PetSandbox sandbox;
  const QRect area = work_area();
  ASSERT_TRUE(area.isValid());

  auto first = sandbox.process();
  first->env(QStringLiteral("NUOBOBO_SMOKE_EXIT_MS"), QStringLiteral("2500"));
  ASSERT_TRUE(first->start());
  const std::optional<QRect> placed = pet_geometry();
  ASSERT_TRUE(placed.has_value());
  EXPECT_EQ(placed->height(), 322);  // the middle size
  EXPECT_EQ(placed->bottom(), area.bottom());
  EXPECT_EQ(placed->right(), area.right() - 80);
  ASSERT_TRUE(first->wait_for_exit());
  EXPECT_EQ(first->exit_code(), 0) << first->standard_error().toStdString();
  const Json saved = read_json(sandbox.data_dir() / "config.json");
  EXPECT_EQ(saved.value("x", Json()), placed->x());

  // The next start keeps a stored x and stands on the bottom again.
  Json config = saved;
  config["x"] = 300;
  config["y"] = 20;
  config["size"] = 0.9;
  core::write_json_atomic(sandbox.data_dir() / "config.json", config);
  auto second = sandbox.process();
  second->env(QStringLiteral("NUOBOBO_SMOKE_EXIT_MS"), QStringLiteral("2500"));
  ASSERT_TRUE(second->start());
  const std::optional<QRect> restored = pet_geometry();
  ASSERT_TRUE(restored.has_value());
  EXPECT_EQ(restored->x(), 300);
  EXPECT_EQ(restored->height(), 390);
  EXPECT_EQ(restored->bottom(), area.bottom());
  ASSERT_TRUE(second->wait_for_exit());
  EXPECT_EQ(second->exit_code(), 0);
}

TEST(WindowE2E, ScreenshotShowsTheSpriteOnATransparentWindow) {
  REQUIRE_DISPLAY();
  PetSandbox sandbox;
  auto pet = sandbox.process();
  pet->env(QStringLiteral("NUOBOBO_SMOKE_EXIT_MS"), QStringLiteral("30000"));  // ended by the test
  ASSERT_TRUE(pet->start());
  const std::optional<QRect> rect = pet_geometry();
  ASSERT_TRUE(rect.has_value());
  const fs::path shot = sandbox.root() / "screen.png";
  QImage image;
  QColor background;
  const auto differs = [&](int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
               std::abs(c.blue() - background.blue()) > 24;
  };
  const auto share_painted = [&](const QRect& part) {
    int painted = 0;
    for (int y = part.top(); y <= part.bottom(); ++y) {
      for (int x = part.left(); x <= part.right(); ++x) {
        painted += differs(x, y) ? 1 : 0;
      }
    }
    return static_cast<double>(painted) / (part.width() * part.height());
  };
  // The band above the sprite is the empty bubble area: the desktop shows
  // through. The body fills much of the part below it.
  const QRect band(rect->left(), rect->top(), rect->width(), 60);
  const QRect body(rect->left(), rect->top() + 70, rect->width(), rect->height() - 70);
  // Screenshots until the first frames have reached the screen.
  wait_until(
      [&] {
        run_tool(QStringLiteral("import"),
                 {QStringLiteral("-window"), QStringLiteral("root"), QString::fromStdString(shot.string())});
        image = QImage(QString::fromStdString(shot.string()));
        if (image.isNull()) {
          return false;
        }
        background = image.pixelColor(5, 5);
        return share_painted(body) > 0.3;
      },
      10s);
  ASSERT_FALSE(image.isNull());
  EXPECT_LT(share_painted(band), 0.01);
  EXPECT_GT(share_painted(body), 0.3);
  EXPECT_TRUE(differs(rect->center().x(), rect->top() + 70 + body.height() / 2));
  pet->kill();
}

TEST(WindowE2E, LifeStateDriftsWhileClosedAndCountsEveryStart) {
  REQUIRE_DISPLAY();
  PetSandbox sandbox;
  const double hour_ago = wall_clock_now() - 3600.0;
  const Json before = {
      {"mood", 0.5},          {"energy", 0.5},         {"boredom", 0.3},     {"affinity", 0.8},
      {"annoyance", 0.2},     {"dizziness", 0.1},      {"total_feedings", 2}, {"total_head_pats", 0},
      {"total_pokes", 0},     {"total_drags", 0},      {"sessions", 3},      {"last_session_date", "2000-01-01"},
      {"last_saved_at", hour_ago},
  };
  core::write_json_atomic(sandbox.data_dir() / "pet_state.json", before);

  auto pet = sandbox.process();
  pet->env(QStringLiteral("NUOBOBO_SMOKE_EXIT_MS"), QStringLiteral("1500"));
  ASSERT_TRUE(pet->start());
  ASSERT_TRUE(pet->wait_for_exit());
  ASSERT_EQ(pet->exit_code(), 0) << pet->standard_error().toStdString();

  const double span = wall_clock_now() - (hour_ago + 3600.0);

  const Json after = read_json(sandbox.data_dir() / "pet_state.json");
  // The time away is one idle hour plus the part of the run before the file
  // was loaded (at most `span`): per idle hour energy -0.025, boredom +0.1,
  // annoyance -0.035, dizziness -0.12 (here to 0), mood +(affinity - 0.5) * 0.01.
  const double least = 1.0;
  const double most = 1.0 + span / 3600.0;
  constexpr double SLACK = 1e-9;
  const auto expect_within = [&](const char* key, double start, double per_hour) {
    const double lo = start + per_hour * (per_hour > 0 ? least : most);
    const double hi = start + per_hour * (per_hour > 0 ? most : least);
    const double value = after.value(key, -1.0);
    EXPECT_GE(value, lo - SLACK) << key;
    EXPECT_LE(value, hi + SLACK) << key;
  };
  expect_within("energy", 0.5, -0.025);
  expect_within("boredom", 0.3, 0.1);
  expect_within("annoyance", 0.2, -0.035);
  expect_within("mood", 0.5, 0.3 * 0.01);
  EXPECT_EQ(after.value("dizziness", -1.0), 0.0);
  EXPECT_EQ(after.value("affinity", Json()), 0.8);
  EXPECT_EQ(after.value("total_feedings", Json()), 2);
  EXPECT_EQ(after.value("sessions", Json()), 4);
  EXPECT_EQ(after.value("last_session_date", Json()), QDate::currentDate().toString(Qt::ISODate).toStdString());
  EXPECT_GT(after.value("last_saved_at", 0.0), hour_ago + 3600.0 - 1.0);

  auto again = sandbox.process();
  again->env(QStringLiteral("NUOBOBO_SMOKE_EXIT_MS"), QStringLiteral("1000"));
  ASSERT_TRUE(again->start());
  ASSERT_TRUE(again->wait_for_exit());
  EXPECT_EQ(read_json(sandbox.data_dir() / "pet_state.json").value("sessions", Json()), 5);
}

#ifdef NUOBOBO_TEST_HOOKS
TEST(WindowE2E, FailureInTheFrameLoopReachesTheFatalHandler) {
  REQUIRE_DISPLAY();
  PetSandbox sandbox;
  auto pet = sandbox.process();
  pet->env(QStringLiteral("NUOBOBO_TEST_FAULT"), QStringLiteral("tick"));
  ASSERT_TRUE(pet->start());
  EXPECT_TRUE(dismiss_dialog(QStringLiteral("糯波波需要重新启动")));
  ASSERT_TRUE(pet->wait_for_exit());
  EXPECT_EQ(pet->exit_code(), 1);
  const fs::path reports = sandbox.data_dir() / "logs/crashes";
  ASSERT_TRUE(fs::is_directory(reports));
  EXPECT_FALSE(fs::is_empty(reports));
  EXPECT_EQ(read_json(sandbox.data_dir() / "session_recovery.json").value("active", Json()), true);
}
#endif

}  // namespace
}  // namespace nuobobo::e2e
