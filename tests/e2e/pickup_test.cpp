// The pet in the user's hands, on a real desktop: dragged with the pointer,
// thrown onto the floor, thrown onto another window's top, riding it and
// dropping when it maximises or closes; a click on the head and three quick
// pokes seen in the pet's pose and counted in its life-state file; and a
// click on a transparent part of the pet's window reaching the window behind.

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QRect>

#include "pet_process.h"

namespace nuobobo::e2e {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using core::Json;

constexpr int DISPLAY_HEIGHT = 238;  // the middle size
constexpr int SPRITE_TOP = 70;       // below the bubble band

void xdo(const QStringList& args) { run_tool(QStringLiteral("xdotool"), args); }

QString number(int value) { return QString::number(value); }

void pointer_to(QPoint p) { xdo({QStringLiteral("mousemove"), number(p.x()), number(p.y())}); }

// The pet's window id once it is shown.
QString pet_window() {
  QString id;
  wait_until([&] {
    const QStringList found = find_windows(exact_title(PET_TITLE));
    if (!found.isEmpty()) {
      id = found.first();
    }
    return !found.isEmpty();
  });
  return id;
}

// The window's geometry once three readings 60 ms apart agree, within
// `timeout`; every reading is handed to `each`.
std::optional<QRect> rest_rect(const QString& id, std::chrono::milliseconds timeout = 6s,
                               const std::function<void(const QRect&)>& each = {}) {
  std::optional<QRect> last;
  int same = 0;
  std::optional<QRect> settled;
  wait_until(
      [&] {
        const std::optional<QRect> now = window_rect(id);
        if (now && each) {
          each(*now);
        }
        same = now && last && *now == *last ? same + 1 : 0;
        last = now;
        if (same >= 2) {
          settled = now;
          return true;
        }
        std::this_thread::sleep_for(10ms);
        return false;
      },
      timeout);
  return settled;
}

bool wait_for_rect(const QString& id, const QRect& expected, std::chrono::milliseconds timeout = 3s) {
  return wait_until([&] { return window_rect(id) == expected; }, timeout);
}

// A point of the pet's sprite at normalised coordinates of its sprite box.
QPoint on_sprite(const QRect& pet, double nx, double ny) {
  return pet.topLeft() + QPoint(static_cast<int>(nx * pet.width()), SPRITE_TOP + static_cast<int>(ny * DISPLAY_HEIGHT));
}

// A screenshot of the whole screen, kept as `name` in the folder that
// NUOBOBO_E2E_SHOTS names (to look at afterwards), else in `dir`.
QImage screenshot(const fs::path& dir, const std::string& name) {
  const QString keep = qEnvironmentVariable("NUOBOBO_E2E_SHOTS");
  const fs::path folder = keep.isEmpty() ? dir : fs::path(keep.toStdString());
  fs::create_directories(folder);
  const QString file = QString::fromStdString((folder / name).string());
  run_tool(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
  return QImage(file);
}

// The edges of a window's frame drawn by the window manager: left, right,
// top, bottom.
std::array<int, 4> frame_extents(const QString& id) {
  const QString out = run_tool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
  std::array<int, 4> extents{0, 0, 0, 0};
  const QStringList values = out.section(u'=', 1).split(u',', Qt::SkipEmptyParts);
  for (int i = 0; i < 4 && i < values.size(); ++i) {
    extents[static_cast<std::size_t>(i)] = values[i].trimmed().toInt();
  }
  return extents;
}

// A plain window of the test's own, at a client geometry.
class TargetWindow final {
 public:
  TargetWindow(const QString& title, const QRect& geometry) {
    process_.setProgram(QStringLiteral(NUOBOBO_TARGET_WINDOW));
    process_.setArguments({title, number(geometry.x()), number(geometry.y()), number(geometry.width()),
                           number(geometry.height())});
    process_.start();
    process_.waitForStarted(10000);
    const std::optional<QString> ready = next_line(10s);
    if (ready && ready->startsWith(u"ready ")) {
      id_ = ready->section(u' ', 1);
      // Mapped and framed by the window manager.
      wait_until([&] { return frame_extents(id_)[2] > 0 || !find_windows(exact_title(title)).isEmpty(); });
    }
  }
  ~TargetWindow() { quit(); }
  TargetWindow(const TargetWindow&) = delete;
  TargetWindow& operator=(const TargetWindow&) = delete;

  const QString& id() const { return id_; }
  bool ready() const { return !id_.isEmpty(); }

  // The window's frame, as the window manager draws it.
  std::optional<QRect> frame() const {
    const std::optional<QRect> client = window_rect(id_);
    if (!client) {
      return std::nullopt;
    }
    const std::array<int, 4> e = frame_extents(id_);
    return client->adjusted(-e[0], -e[2], e[1], e[3]);
  }

  void activate() { xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id_}); }
  void command(const char* line) {
    process_.write(line);
    process_.write("\n");
    process_.waitForBytesWritten(2000);
  }
  void quit() {
    if (process_.state() != QProcess::NotRunning) {
      command("quit");
      if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
      }
    }
  }

  // The next line it printed, within `timeout`.
  std::optional<QString> next_line(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!process_.canReadLine()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !process_.waitForReadyRead(static_cast<int>(left.count()))) {
        if (!process_.canReadLine()) {
          return std::nullopt;
        }
      }
    }
    return QString::fromUtf8(process_.readLine()).trimmed();
  }

 private:
  QProcess process_;
  QString id_;
};

std::unique_ptr<PetProcess> start_pet(const PetSandbox& sandbox, int exit_after_ms) {
  auto pet = sandbox.process();
  pet->env(QStringLiteral("NUOBOBO_SMOKE_EXIT_MS"), number(exit_after_ms));
  EXPECT_TRUE(pet->start());
  return pet;
}

// Presses the pet at `grab`, starts a drag there and carries it so that its
// window's top-left corner ends at `to`, then lets go without speed.
void carry_pet(const QString& pet, const QPoint& grab, const QPoint& to) {
  const QRect start = window_rect(pet).value_or(QRect());
  pointer_to(grab);
  xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
  // The drag begins at the first move beyond 6 px: that point of the pet
  // stays under the pointer from there on.
  const QPoint drag_start = grab + QPoint(0, -10);
  pointer_to(drag_start);
  std::this_thread::sleep_for(60ms);
  pointer_to(drag_start + (to - start.topLeft()));
  wait_for_rect(pet, QRect(to, start.size()));
  std::this_thread::sleep_for(250ms);  // held still: the release has no speed
  xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
}

TEST(PickupE2E, DragMovesThePetAndAFastReleaseThrowsItOntoTheFloor) {
  REQUIRE_DISPLAY();
  PetSandbox sandbox;
  const QRect area = work_area();
  auto process = start_pet(sandbox, 30000);
  const QString pet = pet_window();
  const std::optional<QRect> start = rest_rect(pet);
  ASSERT_TRUE(start.has_value());
  ASSERT_EQ(start->bottom(), area.bottom());

  // Pressed on the body and dragged up and left: the window follows the
  // pointer point for point.
  const QPoint grab = on_sprite(*start, 0.5, 0.6);
  pointer_to(grab);
  xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
  const QPoint drag_start = grab + QPoint(-10, 0);
  pointer_to(drag_start);
  std::this_thread::sleep_for(60ms);
  for (const QPoint step : {QPoint(-200, -100), QPoint(-500, -180), QPoint(-800, -250)}) {
    pointer_to(drag_start + step);
    EXPECT_TRUE(wait_for_rect(pet, start->translated(step))) << step.x() << "," << step.y();
  }

  // A flick up and to the right and let go: it flies up, falls and comes to
  // rest standing on the bottom of the work area, further right.
  std::this_thread::sleep_for(250ms);  // only the flick counts for the speed
  QStringList flick;
  QPoint pointer = drag_start + QPoint(-800, -250);
  // 10 px right and 20 px up every 20 ms for 0.2 s, longer than the 0.16 s
  // the release speed is measured over: 500 px/s right, 1000 px/s up.
  for (int i = 0; i < 10; ++i) {
    pointer += QPoint(10, -20);
    flick << QStringLiteral("mousemove") << number(pointer.x()) << number(pointer.y()) << QStringLiteral("sleep")
          << QStringLiteral("0.02");
  }
  flick << QStringLiteral("mouseup") << QStringLiteral("1");
  xdo(flick);
  const QRect released = start->translated(pointer - drag_start);
  int highest_top = released.top();
  int rightmost = released.right();
  const std::optional<QRect> rest = rest_rect(pet, 6s, [&](const QRect& r) {
    highest_top = std::min(highest_top, r.top());
    rightmost = std::max(rightmost, r.right());
  });
  ASSERT_TRUE(rest.has_value());
  EXPECT_EQ(rest->bottom(), area.bottom());
  EXPECT_GT(rest->left(), released.left() + 100);
  EXPECT_GE(rest->left(), area.left());
  EXPECT_LE(rest->right(), area.right());
  EXPECT_LE(rightmost, area.right());
  EXPECT_LT(highest_top, released.top() - 40);  // it flew up first
  process->kill();
}

// Dark pixels in the face box of the sprite (normalised x 0.27 to 0.73, y 0.2
// to 0.43): mostly the open eyes, which a head pat closes.
int dark_face_pixels(const QImage& shot, const QRect& pet) {
  const QRect face(QPoint(pet.left() + static_cast<int>(0.27 * pet.width()), pet.top() + SPRITE_TOP + static_cast<int>(0.2 * DISPLAY_HEIGHT)),
                   QPoint(pet.left() + static_cast<int>(0.73 * pet.width()), pet.top() + SPRITE_TOP + static_cast<int>(0.43 * DISPLAY_HEIGHT)));
  int dark = 0;
  for (int y = face.top(); y <= face.bottom(); ++y) {
    for (int x = face.left(); x <= face.right(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      dark += (c.red() + c.green() + c.blue() < 200) ? 1 : 0;
    }
  }
  return dark;
}

// Pixels of the anger mark's colour (221, 91, 105) in the pet's window.
int anger_pixels(const QImage& shot, const QRect& pet) {
  int marked = 0;
  for (int y = pet.top() + SPRITE_TOP; y <= pet.bottom(); ++y) {
    for (int x = pet.left(); x <= pet.right(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      marked += (c.red() > 170 && c.red() - c.green() > 70 && c.red() - c.blue() > 55) ? 1 : 0;
    }
  }
  return marked;
}

TEST(PickupE2E, AHeadPatAndThreeQuickPokesShowInThePoseAndTheLifeState) {
  REQUIRE_DISPLAY();
  PetSandbox sandbox;
  auto process = start_pet(sandbox, 12000);
  const QString pet = pet_window();
  const std::optional<QRect> rect = rest_rect(pet);
  ASSERT_TRUE(rect.has_value());
  // Past the start-up line's talking pose.
  std::this_thread::sleep_for(4500ms);

  const fs::path shots = sandbox.root();
  const QImage idle = screenshot(shots, "idle.png");
  ASSERT_FALSE(idle.isNull());
  const int open_eyes = dark_face_pixels(idle, *rect);
  EXPECT_GT(open_eyes, 250);
  EXPECT_LT(anger_pixels(idle, *rect), 12);

  // A click on the head: the pat closes the eyes for 1.4 s, 280 ms after it.
  pointer_to(on_sprite(*rect, 0.5, 0.17));
  xdo({QStringLiteral("click"), QStringLiteral("1")});
  std::this_thread::sleep_for(800ms);
  const QImage pat = screenshot(shots, "head_pat.png");
  EXPECT_LT(dark_face_pixels(pat, *rect), open_eyes / 2);

  // Three pokes on the body, each after the last one's reaction: the third
  // makes the pet angry.
  std::this_thread::sleep_for(1200ms);
  pointer_to(on_sprite(*rect, 0.5, 0.65));
  for (int i = 0; i < 3; ++i) {
    xdo({QStringLiteral("click"), QStringLiteral("1")});
    std::this_thread::sleep_for(600ms);
  }
  const QImage angry = screenshot(shots, "angry.png");
  EXPECT_GT(anger_pixels(angry, *rect), 25);

  ASSERT_TRUE(process->wait_for_exit(20s));
  EXPECT_EQ(process->exit_code(), 0);
  const Json state = read_json(sandbox.data_dir() / "pet_state.json");
  EXPECT_EQ(state.value("total_head_pats", Json()), 1);
  EXPECT_EQ(state.value("total_pokes", Json()), 3);
  EXPECT_EQ(state.value("total_drags", Json()), 0);
}

TEST(PickupE2E, ThrownOverAWindowItLandsOnItsTopRidesItAndDropsWhenItGoes) {
  REQUIRE_DISPLAY();
  PetSandbox sandbox;
  const QRect area = work_area();
  auto process = start_pet(sandbox, 60000);
  const QString pet = pet_window();
  std::optional<QRect> rect = rest_rect(pet);
  ASSERT_TRUE(rect.has_value());

  const auto fully_on_screen = [&](const QRect& r) { return area.contains(r); };
  for (const char* ending : {"maximize", "quit"}) {
    SCOPED_TRACE(ending);
    TargetWindow target(QStringLiteral("nuobobo-e2e-target"), QRect(250, 450, 700, 300));
    ASSERT_TRUE(target.ready());
    target.activate();
    std::this_thread::sleep_for(1000ms);  // the surface poll sees it in front
    const std::optional<QRect> frame = target.frame();
    ASSERT_TRUE(frame.has_value());

    // Carried above the window's middle and let go: it falls onto the top.
    rect = window_rect(pet);
    ASSERT_TRUE(rect.has_value());
    const QPoint above(frame->center().x() - rect->width() / 2, frame->top() - rect->height() - 120);
    carry_pet(pet, on_sprite(*rect, 0.5, 0.6), above);
    std::optional<QRect> landed = rest_rect(pet);
    ASSERT_TRUE(landed.has_value());
    EXPECT_EQ(landed->bottom() + 1, frame->top());
    EXPECT_EQ(landed->left(), above.x());

    // The window moves: the pet rides along on its top.
    const QRect client = window_rect(target.id()).value_or(QRect());
    xdo({QStringLiteral("windowmove"), target.id(), number(client.left() + 150), number(client.top() + 100)});
    const std::optional<QRect> moved_frame = [&] {
      std::optional<QRect> f;
      wait_until([&] { return (f = target.frame()) && f->top() != frame->top(); }, 3s);
      return f;
    }();
    ASSERT_TRUE(moved_frame.has_value());
    const int dx = moved_frame->left() - frame->left();
    EXPECT_TRUE(wait_for_rect(pet, landed->translated(dx, moved_frame->top() - frame->top())))
        << window_rect(pet).value_or(QRect()).x() << "," << window_rect(pet).value_or(QRect()).y();

    // Maximised or closed: the pet drops to the bottom of the work area,
    // fully on the screen all the way.
    target.command(ending);
    bool always_on_screen = true;
    const std::optional<QRect> dropped = rest_rect(pet, 6s, [&](const QRect& r) {
      always_on_screen = always_on_screen && fully_on_screen(r);
    });
    ASSERT_TRUE(dropped.has_value());
    EXPECT_EQ(dropped->bottom(), area.bottom());
    EXPECT_TRUE(always_on_screen);
    screenshot(sandbox.root(), std::string("dropped_") + ending + ".png");
  }
  process->kill();
}

TEST(PickupE2E, AClickOnATransparentCornerReachesTheWindowBehind) {
  REQUIRE_DISPLAY();
  PetSandbox sandbox;
  auto process = start_pet(sandbox, 30000);
  const QString pet = pet_window();
  const std::optional<QRect> rect = rest_rect(pet);
  ASSERT_TRUE(rect.has_value());
  // A window under the pet's top-left part.
  TargetWindow behind(QStringLiteral("nuobobo-e2e-behind"), QRect(rect->left() - 100, rect->top() - 40, 260, 200));
  ASSERT_TRUE(behind.ready());
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(rect->contains(rect->topLeft() + QPoint(6, 6)));

  // The bubble band's corner is unpainted: the click passes through.
  pointer_to(rect->topLeft() + QPoint(6, 6));
  xdo({QStringLiteral("click"), QStringLiteral("1")});
  const std::optional<QString> line = behind.next_line(3s);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(*line, QStringLiteral("press %1 %2").arg(rect->left() + 6).arg(rect->top() + 6));

  // The pet's body still takes its own clicks.
  pointer_to(on_sprite(*rect, 0.5, 0.65));
  xdo({QStringLiteral("click"), QStringLiteral("1")});
  EXPECT_FALSE(behind.next_line(1s).has_value());
  process->kill();
}

}  // namespace
}  // namespace nuobobo::e2e
