#pragma once

// Helpers for the X11 tests: they run on a private Xvfb + openbox display
// (scripts/with-display) with Qt on the xcb platform, start real X clients
// and drive the pointer with xdotool.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "platform/x11_connection.h"

namespace nuobobo::platform::testing {

// Polls condition, letting Qt handle its events, until it holds or timeout
// passes.
inline bool wait_until(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (condition()) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
}

// Runs a tool to its end; true when it exits with status 0.
inline bool run_tool(const QString& program, const QStringList& args) {
  QProcess tool;
  tool.start(program, args);
  if (!tool.waitForFinished(10000)) {
    tool.kill();
    tool.waitForFinished();
    return false;
  }
  return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

inline bool xdotool(const QStringList& args) {
  return run_tool(QStringLiteral("xdotool"), args);
}

inline QString hex_id(xcb_window_t window) {
  return QStringLiteral("0x%1").arg(window, 0, 16);
}

// Moves the pointer to (x, y) on the screen and clicks the left button there.
inline bool click_at(int x, int y) {
  // The server takes the move before the click; no --sync, which waits for
  // ever when the pointer is already there.
  return xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y), QStringLiteral("click"),
                  QStringLiteral("1")});
}

// The window manager's client list.
inline std::vector<std::uint32_t> client_list(const X11Connection& x) {
  return x.ask_property(x.root(), X11Atom::NET_CLIENT_LIST, XCB_ATOM_WINDOW, 16384)
      .take()
      .value_or(X11Property{})
      .values32();
}

inline bool is_client(const X11Connection& x, xcb_window_t window) {
  const auto clients = client_list(x);
  return std::find(clients.begin(), clients.end(), window) != clients.end();
}

bool wait_for_window_manager(const std::shared_ptr<const X11Connection>& x);

// Qt's connection, or a failed test when the program does not run on xcb;
// once the window manager takes new windows.
inline std::shared_ptr<X11Connection> application_connection() {
  auto connection = X11Connection::of_application();
  EXPECT_NE(connection, nullptr) << "the X11 tests run on a display with QT_QPA_PLATFORM=xcb "
                                    "(scripts/with-display); the platform is "
                                 << QGuiApplication::platformName().toStdString();
  if (connection != nullptr) {
    EXPECT_TRUE(wait_for_window_manager(connection)) << "the window manager takes no windows";
  }
  return connection;
}

// One real X client with one top-level window: the test window program or
// any other (xterm). It ends when the object goes, and is then waited for
// until the window manager has let go of its window.
class XClient final {
 public:
  XClient(std::shared_ptr<const X11Connection> x, QString program, QStringList args)
      : x_(std::move(x)) {
    process_.setProgram(std::move(program));
    process_.setArguments(std::move(args));
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
  }
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;
  ~XClient() { close(); }

  // Starts the test window program with these arguments and waits until its
  // window is managed; window() is 0 when that failed.
  static std::unique_ptr<XClient> test_window(std::shared_ptr<const X11Connection> x, QStringList args) {
    auto client = std::make_unique<XClient>(std::move(x), QStringLiteral(NUOBOBO_X11_TEST_WINDOW), std::move(args));
    client->wait_ready();
    return client;
  }

  // Waits for a client whose window has the title (for programs other than
  // the test window).
  bool wait_for_title(const QString& title) {
    return wait_until([&] {
      for (const std::uint32_t window : client_list(*x_)) {
        if (x_->window_name(window) == title) {
          window_ = window;
          return true;
        }
      }
      return false;
    });
  }

  xcb_window_t window() const { return window_; }
  qint64 pid() const { return process_.processId(); }

  // Lines the program printed that start with prefix.
  QStringList lines_starting(const QString& prefix) {
    output_ += QString::fromUtf8(process_.readAllStandardOutput());
    QStringList found;
    for (const QString& line : output_.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      if (line.startsWith(prefix)) {
        found << line;
      }
    }
    return found;
  }

  // Ends the program; true once its window has left the client list.
  bool close() {
    if (process_.state() != QProcess::NotRunning) {
      process_.closeWriteChannel();
      process_.terminate();
      if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
      }
    }
    return window_ == 0 || wait_until([&] { return !is_client(*x_, window_); });
  }

 private:
  void wait_ready() {
    const bool printed = wait_until([&] { return !lines_starting(QStringLiteral("ready ")).isEmpty(); });
    if (!printed) {
      ADD_FAILURE() << "the test window did not start";
      return;
    }
    bool ok = false;
    const auto id = lines_starting(QStringLiteral("ready ")).first().mid(6).toUInt(&ok, 16);
    if (!ok || !wait_until([&] { return is_client(*x_, id); })) {
      ADD_FAILURE() << "the window manager did not take the test window";
      return;
    }
    window_ = id;
  }

  std::shared_ptr<const X11Connection> x_;
  QProcess process_;
  QString output_;
  xcb_window_t window_ = 0;
};

// openbox announces itself before it manages windows, and a window mapped in
// between is never shown: map windows until one is managed.
inline bool wait_for_window_manager(const std::shared_ptr<const X11Connection>& x) {
  static bool ready = false;
  for (int attempt = 0; attempt < 20 && !ready; ++attempt) {
    XClient probe(x, QStringLiteral(NUOBOBO_X11_TEST_WINDOW), {QStringLiteral("--title"), QStringLiteral("probe")});
    ready = wait_until([&] { return !probe.lines_starting(QStringLiteral("ready ")).isEmpty(); },
                       std::chrono::milliseconds(500)) &&
            probe.wait_for_title(QStringLiteral("probe"));
  }
  return ready;
}

}  // namespace nuobobo::platform::testing
