// The foreground, full-screen and idle probes against real X clients on
// Xvfb with openbox.
#include <array>
#include <memory>

#include <gtest/gtest.h>

#include "awareness/active_window.h"
#include "awareness/fullscreen_detector.h"
#include "awareness/idle_detector.h"
#include "platform/platform.h"
#include "platform/x11.h"
#include "unit/platform/x11_display.h"

namespace nuobobo::platform {
namespace {

using testing::XClient;
using testing::wait_until;

// Gives each test the application's X connection and a DesktopApi made from it. The tests start
// clients and activate windows through x_ and read the answers through desktop_.
class X11Probes : public ::testing::Test {
 protected:
  void SetUp() override {
    x_ = testing::application_connection();
    ASSERT_NE(x_, nullptr);
    desktop_ = x11_desktop_api(x_);
  }

  // Brings the window to the front and waits until the window manager says so.
  bool activate(xcb_window_t window) {
    // The request goes out again on each round that finds another window in front, so a request
    // the window manager dropped is made good by the next. What xdotool returns is ignored: only
    // the active window decides.
    return wait_until([&] {
      if (x_->active_window() == window) {
        return true;
      }
      testing::xdotool({QStringLiteral("windowactivate"), testing::hex_id(window)});
      return false;
    });
  }

  std::shared_ptr<X11Connection> x_;
  std::shared_ptr<const DesktopApi> desktop_;
};

TEST_F(X11Probes, WindowInFrontGivesItsTitleProcessAndExecutable) {
  struct Case {
    const char* name;
    QStringList args;
    QString title;
    // False expects both pid 0 and an empty process name, while the title must still be read.
    bool pid_known;
  };
  // The test window with --legacy-title sets no _NET_WM_NAME, so the reader has to fall back to
  // WM_NAME. In the last case _NET_WM_PID is set, but WM_CLIENT_MACHINE names another host: the
  // number means nothing among this machine's processes and must not be looked up here.
  const std::array cases = {
      Case{"UTF-8 title, blanks trimmed", {QStringLiteral("--title"), QStringLiteral("  糯波波 · Café ✓  ")},
           QStringLiteral("糯波波 · Café ✓"), true},
      Case{"only WM_NAME, Latin-1", {QStringLiteral("--legacy-title"), QStringLiteral("Déjà vu")},
           QStringLiteral("Déjà vu"), true},
      Case{"no _NET_WM_PID", {QStringLiteral("--title"), QStringLiteral("no pid"), QStringLiteral("--no-pid")},
           QStringLiteral("no pid"), false},
      Case{"process of another host",
           {QStringLiteral("--title"), QStringLiteral("remote"), QStringLiteral("--machine"),
            QStringLiteral("elsewhere.example.org")},
           QStringLiteral("remote"), false},
  };
  // One reader serves all the cases, so a title or process kept from the window before would show
  // up as a mismatch in the next round.
  const awareness::ActiveWindowReader reader(desktop_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto client = XClient::test_window(x_, c.args);
    ASSERT_NE(client->window(), 0u);
    ASSERT_TRUE(activate(client->window()));
    const auto window = reader.read();
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->handle, client->window());
    EXPECT_EQ(window->title, c.title);
    if (c.pid_known) {
      EXPECT_EQ(window->pid, client->pid());
      // The name must come back whole, with its 23 characters. Linux cuts a process's short
      // command name after 15, which would give "nuobobo_x11_tes".
      EXPECT_EQ(window->process_name, QStringLiteral("nuobobo_x11_test_window"));
    } else {
      // No process can be named without a usable id. QString() compares equal to an empty string,
      // so a null and an empty name both pass.
      EXPECT_EQ(window->pid, 0);
      EXPECT_EQ(window->process_name, QString());
    }
  }
}

TEST_F(X11Probes, XtermInFrontIsReadLikeAnyWindow) {
  XClient xterm(x_, QStringLiteral("xterm"), {QStringLiteral("-title"), QStringLiteral("xterm probe")});
  // xterm prints no "ready" line as the test window does, so its window is found by the title it
  // was given.
  ASSERT_TRUE(xterm.wait_for_title(QStringLiteral("xterm probe")));
  ASSERT_TRUE(activate(xterm.window()));
  const auto window = awareness::ActiveWindowReader(desktop_).read();
  ASSERT_TRUE(window.has_value());
  EXPECT_EQ(window->title, QStringLiteral("xterm probe"));
  EXPECT_EQ(window->pid, xterm.pid());
  EXPECT_EQ(window->process_name, QStringLiteral("xterm"));
  // The handle the reader returned goes straight into the detector: both must mean the same window
  // by it.
  EXPECT_FALSE(awareness::FullscreenDetector(desktop_).is_fullscreen(window->handle));
}

// The window is active before it closes, so the reader is handed an id with no window behind it.
// It must answer with no value, not with an entry that has an empty title.
TEST_F(X11Probes, ClosedWindowLeftActiveReadsAbsent) {
  auto client = XClient::test_window(x_, {QStringLiteral("--title"), QStringLiteral("closing")});
  ASSERT_NE(client->window(), 0u);
  ASSERT_TRUE(activate(client->window()));
  ASSERT_TRUE(client->close());
  // openbox keeps the closed window's id as the active one.
  EXPECT_EQ(awareness::ActiveWindowReader(desktop_).read(), std::nullopt);
}

TEST_F(X11Probes, FullScreenFromTheStateOrFromAnUnframedWindowCoveringItsMonitor) {
  struct Case {
    const char* name;
    QStringList args;
    bool fullscreen;
  };
  // The geometry 1600x900+0+0 fills the monitor exactly. A width of 1597 puts the right edge at
  // 1597 instead of 1600, which is already too short to count. A frame rules a window out even at
  // full size, unless it carries the full-screen state.
  const std::array cases = {
      Case{"full-screen state", {QStringLiteral("--fullscreen")}, true},
      Case{"unframed and covering the monitor",
           {QStringLiteral("--undecorated"), QStringLiteral("--geometry"), QStringLiteral("1600x900+0+0")}, true},
      Case{"unframed, 3 pixels short on the right",
           {QStringLiteral("--undecorated"), QStringLiteral("--geometry"), QStringLiteral("1597x900+0+0")}, false},
      Case{"framed and as large as the monitor",
           {QStringLiteral("--geometry"), QStringLiteral("1600x900+0+0")}, false},
      Case{"an ordinary window", {QStringLiteral("--geometry"), QStringLiteral("400x300+50+50")}, false},
  };
  const awareness::FullscreenDetector detector(desktop_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto client = XClient::test_window(x_, c.args);
    ASSERT_NE(client->window(), 0u);
    // The window manager may still be placing the window: the answer settles.
    EXPECT_TRUE(wait_until([&] { return detector.is_fullscreen(client->window()) == c.fullscreen; },
                           std::chrono::seconds(3)));
    // A second reading after the wait: the answer must still hold, and a mismatch prints both
    // values where the wait only reports false.
    EXPECT_EQ(detector.is_fullscreen(client->window()), c.fullscreen);
  }
}

TEST_F(X11Probes, TheDesktopWindowCoversItsMonitorYetIsNotFullscreen) {
  const auto desktop_window = XClient::test_window(
      x_, {QStringLiteral("--desktop"), QStringLiteral("--geometry"), QStringLiteral("1600x900+0+0")});
  ASSERT_NE(desktop_window->window(), 0u);
  // The counterpart to the desktop window: a real full-screen application on the same monitor must
  // still be recognised, so the detector cannot pass by answering false to everything.
  const auto application = XClient::test_window(x_, {QStringLiteral("--fullscreen")});
  ASSERT_NE(application->window(), 0u);
  const awareness::FullscreenDetector detector(desktop_);
  EXPECT_TRUE(desktop_->is_desktop_window(desktop_window->window()));
  // The root window counts as the desktop too, although it carries no window type set by this
  // test.
  EXPECT_TRUE(desktop_->is_desktop_window(x_->root()));
  EXPECT_FALSE(desktop_->is_desktop_window(application->window()));
  // Unframed and exactly the monitor's size: what made it count before.
  const auto rect = desktop_->window_rect(desktop_window->window());
  ASSERT_TRUE(rect.has_value());
  // ScreenRect holds the left, top, right and bottom edges. For a window at the origin the last
  // two equal its width and height.
  EXPECT_EQ(*rect, (ScreenRect{0, 0, 1600, 900}));
  EXPECT_EQ(desktop_->window_long(desktop_window->window(), -16), 0);
  // Position and size alone would make this window full-screen, as in the unframed case of the
  // test before, so only its desktop type can turn the answer to false.
  EXPECT_FALSE(detector.is_fullscreen(desktop_window->window()));
  EXPECT_TRUE(wait_until([&] { return detector.is_fullscreen(application->window()); }));
}

TEST_F(X11Probes, TheSystemPlatformOnXcbIsTheX11One) {
  // The probes under test come from system_platform here, not from the fixture. The fixture's
  // connection only starts the client and brings it to the front.
  const Platform platform = system_platform();
  ASSERT_NE(platform.desktop, nullptr);
  EXPECT_TRUE(platform.desktop->available());
  EXPECT_TRUE(platform.window_input->can_click_through());
  const auto client = XClient::test_window(x_, {QStringLiteral("--title"), QStringLiteral("picked")});
  ASSERT_NE(client->window(), 0u);
  ASSERT_TRUE(activate(client->window()));
  // The desktop and the window-rect reader are separate interfaces, yet both must name the same
  // window by the same handle.
  EXPECT_EQ(platform.desktop->foreground_window(), client->window());
  EXPECT_EQ(platform.window_rects->foreground_handle(), client->window());
  EXPECT_TRUE(platform.window_rects->read(client->window()).has_value());
}

TEST_F(X11Probes, IdleTimeGrowsWithoutInputAndDropsAfterThePointerMoves) {
  const awareness::IdleDetector idle(desktop_);
  // Moving the pointer first restarts the idle time, so the wait below measures a stretch that
  // began inside this test.
  ASSERT_TRUE(testing::xdotool({QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("200")}));
  // Up to ten seconds are allowed for one second of idleness, which leaves room for a slow
  // machine.
  ASSERT_TRUE(wait_until([&] { return idle.seconds() >= 1.0; }, std::chrono::seconds(10)));
  const double before = idle.seconds();
  // The target differs from the first position, 200,200, so the pointer really moves and the
  // server sees input.
  ASSERT_TRUE(testing::xdotool({QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("250")}));
  // Read at once, without polling: a reading of, say, 1.05 before the move must fall below 1.0
  // straight after it, and never below zero.
  const double after = idle.seconds();
  EXPECT_LT(after, before);
  EXPECT_LT(after, 1.0);
  EXPECT_GE(after, 0.0);
}

TEST_F(X11Probes, MonitorIsTheRandrMonitorTheWindowOverlapsMost) {
  // The window spans 100 to 400 across and 100 to 300 down, wholly inside the 1600x900 monitor.
  const auto client = XClient::test_window(x_, {QStringLiteral("--geometry"), QStringLiteral("300x200+100+100")});
  ASSERT_NE(client->window(), 0u);
  const std::uintptr_t monitor = desktop_->monitor_from_window(client->window(), 2);
  ASSERT_NE(monitor, 0u);
  const auto info = desktop_->monitor_info(monitor);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->monitor, (ScreenRect{0, 0, 1600, 900}));
  // openbox reserves nothing on this desktop: the work area is the monitor.
  EXPECT_EQ(info->work, (ScreenRect{0, 0, 1600, 900}));
  // A number that was not handed out as a monitor handle must give no information, rather than
  // that of some nearby monitor.
  EXPECT_EQ(desktop_->monitor_info(monitor + 1), std::nullopt);
}

}  // namespace
}  // namespace nuobobo::platform
