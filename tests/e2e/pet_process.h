#pragma once

// Helpers for end-to-end tests: start the real nuobobo with a private data
// directory and a private single-instance channel, wait for it, look at its
// windows and files.

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/types.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/json_file.h"

namespace nuobobo::e2e {

inline bool has_display() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

// Polls `condition` every 50 ms until it holds or `timeout` passes.
inline bool wait_until(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (condition()) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_file(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline core::Json read_json(const std::filesystem::path& path) { return core::read_json_object(path); }

// Runs a helper program to its end; its standard output, trimmed.
inline QString run_tool(const QString& program, const QStringList& args, int timeout_ms = 10000);

// True once a window manager has taken the screen. A window mapped while the
// manager is still starting may never be shown.
inline bool wait_for_window_manager(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  static bool ready = false;
  if (!ready) {
    ready = wait_until(
        [] {
          return run_tool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
              .contains(QStringLiteral("window id"));
        },
        timeout);
  }
  return ready;
}

// Runs a helper program to its end; its standard output, trimmed.
inline QString run_tool(const QString& program, const QStringList& args, int timeout_ms) {
  QProcess tool;
  tool.start(program, args);
  if (!tool.waitForFinished(timeout_ms)) {
    tool.kill();
    tool.waitForFinished();
    return {};
  }
  return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// X11 window ids whose title matches the regular expression, optionally
// only the mapped ones.
inline QStringList find_windows(const QString& title_regex, bool only_visible = true) {
  QStringList args{QStringLiteral("search")};
  if (only_visible) {
    args << QStringLiteral("--onlyvisible");
  }
  args << QStringLiteral("--name") << title_regex;
  const QString out = run_tool(QStringLiteral("xdotool"), args);
  return out.isEmpty() ? QStringList{} : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

inline QString exact_title(const QString& title) { return QLatin1Char('^') + title + QLatin1Char('$'); }

// Waits for a window with exactly this title and presses Return in it (the
// default button of a message box); true once it has closed.
inline bool dismiss_dialog(const QString& title, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
  QString id;
  if (!wait_until(
          [&] {
            const QStringList found = find_windows(exact_title(title));
            if (!found.isEmpty()) {
              id = found.first();
            }
            return !found.isEmpty();
          },
          timeout)) {
    return false;
  }
  // A key pressed while the dialog is still taking the focus can get lost:
  // press again until the dialog has gone.
  return wait_until(
      [&] {
        run_tool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
        run_tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Return")});
        return wait_until([&] { return find_windows(exact_title(title)).isEmpty(); }, std::chrono::seconds(2));
      },
      timeout);
}

// The first four numbers of the root window's _NET_WORKAREA: x, y, width,
// height; the whole screen when the window manager publishes none.
inline QRect work_area() {
  const QString out = run_tool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
  QList<int> numbers;
  for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("\\d+")).globalMatch(out.section(u'=', 1))) {
    numbers << m.captured().toInt();
  }
  if (numbers.size() >= 4) {
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
  }
  const QStringList size = run_tool(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")}).split(u' ');
  return size.size() == 2 ? QRect(0, 0, size[0].toInt(), size[1].toInt()) : QRect();
}

// The geometry of an X11 window on the screen (its client area, without
// the window manager's frame), or nothing when it cannot be read. xwininfo's
// absolute position is the client's own; xdotool's adds the frame's offset
// once more for a framed window.
inline std::optional<QRect> window_rect(const QString& id) {
  const QString out = run_tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
  QRect rect;
  int found = 0;
  for (const QString& raw : out.split(u'\n')) {
    const QString line = raw.trimmed();
    const int value = line.section(u':', 1).trimmed().toInt();
    if (line.startsWith(u"Absolute upper-left X:")) {
      rect.moveLeft(value);
    } else if (line.startsWith(u"Absolute upper-left Y:")) {
      rect.moveTop(value);
    } else if (line.startsWith(u"Width:")) {
      rect.setWidth(value);
    } else if (line.startsWith(u"Height:")) {
      rect.setHeight(value);
    } else {
      continue;
    }
    ++found;
  }
  return found == 4 && rect.isValid() ? std::optional<QRect>(rect) : std::nullopt;
}

// One run of the program.
class PetProcess final {
 public:
  explicit PetProcess(QProcessEnvironment env) {
    process_.setProcessEnvironment(std::move(env));
    process_.setProgram(QStringLiteral(NUOBOBO_BINARY));
    // The output goes to files: a pipe that nobody reads while the program
    // runs fills up and stops the program at its next write.
    process_.setStandardOutputFile(output_.filePath(QStringLiteral("stdout")));
    process_.setStandardErrorFile(output_.filePath(QStringLiteral("stderr")));
  }
  ~PetProcess() { kill(); }
  PetProcess(const PetProcess&) = delete;
  PetProcess& operator=(const PetProcess&) = delete;

  PetProcess& env(const QString& name, const QString& value) {
    QProcessEnvironment env = process_.processEnvironment();
    env.insert(name, value);
    process_.setProcessEnvironment(env);
    return *this;
  }

  PetProcess& working_directory(const std::filesystem::path& dir) {
    process_.setWorkingDirectory(QString::fromStdString(dir.string()));
    return *this;
  }

  bool start(const QStringList& args = {}) {
    // The pointer an earlier test left where the pet stands would hover it
    // (hover pause holds its activities, blinks and walks): every run starts
    // with the pointer in the screen's top-left corner.
    if (has_display()) {
      run_tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
    }
    process_.setArguments(args);
    process_.start();
    return process_.waitForStarted(10000);
  }

  // True once the process has ended (within `timeout`).
  bool wait_for_exit(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    if (process_.state() == QProcess::NotRunning) {
      return true;
    }
    return process_.waitForFinished(static_cast<int>(timeout.count()));
  }

  bool running() const { return process_.state() != QProcess::NotRunning; }
  qint64 pid() const { return process_.processId(); }
  // The exit status, or nothing while running or after a crash.
  std::optional<int> exit_code() const {
    if (running() || process_.exitStatus() != QProcess::NormalExit) {
      return std::nullopt;
    }
    return process_.exitCode();
  }
  // Everything the program has written so far.
  QString standard_output() const { return written(QStringLiteral("stdout")); }
  QString standard_error() const { return written(QStringLiteral("stderr")); }

  void kill() {
    if (running()) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }

  // Sends a POSIX signal (SIGTERM, SIGINT, ...); false when it is not running.
  bool send_signal(int signal_number) {
    return running() && ::kill(static_cast<pid_t>(process_.processId()), signal_number) == 0;
  }

 private:
  QString written(const QString& name) const {
    return QString::fromStdString(read_file(output_.filePath(name).toStdString()));
  }

  QTemporaryDir output_;
  QProcess process_;
};

// A private world for the program: its own data directory and its own
// single-instance channel (honoured by builds with test hooks), shared by
// every process started from the same sandbox.
class PetSandbox final {
 public:
  PetSandbox()
      : root_(std::filesystem::path(dir_.path().toStdString())),
        channel_(QStringLiteral("nuobobo-e2e-%1-%2").arg(QCoreApplication::applicationPid()).arg(next_id())) {}

  std::filesystem::path data_dir() const { return root_ / "data"; }
  std::filesystem::path root() const { return root_; }

  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("NUOBOBO_SMOKE_EXIT_MS"));
    env.remove(QStringLiteral("NUOBOBO_TEST_FAULT"));
    env.insert(QStringLiteral("NUOBOBO_DATA_DIR"), QString::fromStdString(data_dir().string()));
    env.insert(QStringLiteral("NUOBOBO_TEST_SERVER_NAME"), channel_);
    return env;
  }

  std::unique_ptr<PetProcess> process() const { return std::make_unique<PetProcess>(environment()); }

 private:
  static int next_id() {
    static int id = 0;
    return ++id;
  }

  QTemporaryDir dir_;
  std::filesystem::path root_;
  QString channel_;
};

// The pet window's title, as the window manager lists it.
inline const QString PET_TITLE = QStringLiteral("糯波波桌宠");

// Position and size of the one visible window with exactly this title, once
// two readings in a row agree; nothing when there is no such window.
inline std::optional<std::array<int, 4>> settled_geometry(const QString& title,
                                                          std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
  std::optional<std::array<int, 4>> last;
  std::optional<std::array<int, 4>> settled;
  wait_until(
      [&] {
        const QStringList found = find_windows(exact_title(title));
        if (found.size() != 1) {
          last.reset();
          return false;
        }
        const QString out = run_tool(QStringLiteral("xdotool"),
                                     {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), found.first()});
        std::array<int, 4> rect{-1, -1, -1, -1};  // x, y, width, height
        for (const QString& line : out.split(QLatin1Char('\n'))) {
          const int value = line.section(QLatin1Char('='), 1).toInt();
          if (line.startsWith(QLatin1String("X="))) rect[0] = value;
          if (line.startsWith(QLatin1String("Y="))) rect[1] = value;
          if (line.startsWith(QLatin1String("WIDTH="))) rect[2] = value;
          if (line.startsWith(QLatin1String("HEIGHT="))) rect[3] = value;
        }
        if (rect[2] <= 0 || rect[3] <= 0) {
          return false;
        }
        if (last == rect) {
          settled = rect;
          return true;
        }
        last = rect;
        return false;
      },
      timeout);
  return settled;
}

}  // namespace nuobobo::e2e

// Skips a test that needs a desktop; fails it when the desktop has no window
// manager.
#define REQUIRE_DISPLAY()                                                  \
  do {                                                                     \
    if (!::nuobobo::e2e::has_display()) GTEST_SKIP() << "needs DISPLAY";  \
    ASSERT_TRUE(::nuobobo::e2e::wait_for_window_manager()) << "no window manager running"; \
  } while (false)

// Skips a test that needs the test-only fault triggers of the program.
#ifdef NUOBOBO_TEST_HOOKS
#define REQUIRE_TEST_HOOKS() \
  do {                       \
  } while (false)
#else
#define REQUIRE_TEST_HOOKS() GTEST_SKIP() << "needs a build with NUOBOBO_TEST_HOOKS"
#endif
