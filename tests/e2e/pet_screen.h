#pragma once

// Looking at the running pet on the screen: its window's place, quick reads
// of screen pixels through a Qt application of the test's own, the bubble's
// and the eyes' pixels, screenshots, and test windows of known title.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>

#include "pet_process.h"

namespace nuobobo::e2e {

inline constexpr int BUBBLE_HEIGHT = 66;  // the band the pet window keeps for the bubble

inline QScreen& screen() {
  static int argc = 1;
  static char name[] = "nuobobo_e2e";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return *QGuiApplication::primaryScreen();
}

inline QImage grab(const QRect& area) {
  return screen().grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// Where the pet's window is now, while it is mapped.
inline std::optional<QRect> pet_rect() {
  const QStringList found = find_windows(exact_title(PET_TITLE));
  if (found.isEmpty()) {
    return std::nullopt;
  }
  const QString out = run_tool(QStringLiteral("xdotool"),
                               {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), found.first()});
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

inline bool pet_visible() { return !find_windows(exact_title(PET_TITLE)).isEmpty(); }

// The band of the pet window where its bubble shows.
inline QRect bubble_band(const QRect& pet) { return QRect(pet.left(), pet.top(), pet.width(), BUBBLE_HEIGHT - 6); }

// Share of the area in the bubble's near-white.
inline double bubble_share(const QImage& image) {
  if (image.isNull()) {
    return 0.0;
  }
  int white = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      white += (c.red() >= 225 && c.green() >= 230 && c.blue() >= 235) ? 1 : 0;
    }
  }
  return static_cast<double>(white) / (image.width() * image.height());
}

// Pixels of the eyes' dark blue: far bluer than red, neither black nor the
// pale body.
inline int eye_pixels(const QImage& image) {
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
inline std::filesystem::path shot_dir(const PetSandbox& sandbox) {
  const char* dir = std::getenv("NUOBOBO_E2E_SHOTS");
  const std::filesystem::path path =
      dir != nullptr && *dir != '\0' ? std::filesystem::path(dir) : sandbox.root() / "shots";
  std::filesystem::create_directories(path);
  return path;
}

inline void save_screen(const std::filesystem::path& file) {
  screen().grabWindow(0).save(QString::fromStdString(file.string()));
  std::printf("screenshot: %s\n", file.string().c_str());
}

inline void write_settings(const PetSandbox& sandbox, const core::Json& settings) {
  write_file(sandbox.data_dir() / "config.json", settings.dump(2));
}

// The window in front, as the window manager names it (0x… or empty).
inline QString active_window() {
  const QString out = run_tool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
  const QString id = out.section(QStringLiteral("# "), 1).section(u',', 0, 0).trimmed();
  return id == u"0x0" ? QString() : id;
}

#ifdef NUOBOBO_X11_TEST_WINDOW
// A top-level window of a small X client (the X11 tests' test window):
// title, geometry, full-screen state and type as asked. It goes when the
// object does.
class TestWindow final {
 public:
  explicit TestWindow(const QStringList& args) {
    process_.setProgram(QStringLiteral(NUOBOBO_X11_TEST_WINDOW));
    process_.setArguments(args);
    process_.start();
    wait_until(
        [&] {
          process_.waitForReadyRead(50);
          output_ += QString::fromUtf8(process_.readAllStandardOutput());
          return output_.contains(QStringLiteral("ready "));
        },
        std::chrono::seconds(10));
    const qsizetype at = output_.indexOf(QStringLiteral("ready "));
    if (at >= 0) {
      id_ = output_.mid(at + 6).section(u'\n', 0, 0).trimmed();
    }
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  ~TestWindow() { close(); }

  // "0x…" once the window is mapped, else empty.
  const QString& id() const { return id_; }
  // In front, as far as the window manager lets it be.
  bool activate() const {
    run_tool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), id_});
    return wait_until([&] { return active_window().toUInt(nullptr, 16) == id_.toUInt(nullptr, 16); },
                      std::chrono::seconds(3));
  }
  void close() {
    if (process_.state() != QProcess::NotRunning) {
      process_.closeWriteChannel();
      process_.terminate();
      if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
      }
    }
  }

 private:
  QProcess process_;
  QString output_;
  QString id_;
};
#endif

}  // namespace nuobobo::e2e
