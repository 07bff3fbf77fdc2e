// The pet window's click-through on a real X display (Xvfb with openbox),
// with real clicks (xdotool): while it is on, a click over the pet reaches
// the window beneath; off again, the pet takes it (a right click opens its
// panel). Changing the always-on-top flag keeps click-through on.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QWidget>

#include "core/json_file.h"
#include "gui/control_panel.h"
#include "gui/window.h"
#include "platform/platform.h"
#include "settings/config.h"
#include "support/fake_message_boxes.h"

namespace nuobobo::gui {
namespace {

namespace fs = std::filesystem;
using core::Json;

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool xdotool(const QStringList& args) {
  QProcess tool;
  tool.start(QStringLiteral("xdotool"), args);
  return tool.waitForFinished(10000) && tool.exitCode() == 0;
}

// The server takes the move before the click; no --sync, which waits for
// ever when the pointer is already there.
bool click(QPoint at, int button) {
  return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                  QStringLiteral("click"), QString::number(button)});
}

// True once the window manager has taken the window in (its WM_STATE says
// it is shown).
bool managed(const QWidget& window) {
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.windowHandle()->winId()),
                                        QStringLiteral("WM_STATE")});
  return xprop.waitForFinished(5000) && QString::fromUtf8(xprop.readAllStandardOutput()).contains(u"Normal");
}

// An undecorated window that counts the presses it gets.
class Beneath final : public QWidget {
 public:
  Beneath() : QWidget(nullptr, Qt::FramelessWindowHint) { setWindowTitle(QStringLiteral("beneath the pet")); }
  int presses = 0;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    ++presses;
    event->accept();
  }
};

class PetWindowX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "needs an X display";
    const fs::path data(dir_.path().toStdString());
    core::write_json_atomic(data / "config.json", Json{{"mode", "still"}, {"x", 300}, {"y", 100}});
    config_ = std::make_unique<settings::ConfigManager>(data / "config.json");
    PetWindow::Environment env;
    env.platform = platform::system_platform();
    env.platform.autostart = platform::neutral_autostart();
    env.message_boxes = boxes_;
    env.tray_available = [] { return true; };
    env.single_shot = [](int, std::function<void()>) {};  // no start-up line over the pet
    window_ = std::make_unique<PetWindow>(
        WindowPaths{.assets_dir = fs::path(NUOBOBO_SOURCE_DIR) / "assets", .state_path = data / "pet_state.json"},
        *config_, core::RecoveryStatus{}, std::move(env));
    ASSERT_TRUE(wait_until([this] { return window_->isVisible() && managed(*window_); }));
    window_->timer().stop();  // the pet stays where it stands

    beneath_.setGeometry(window_->geometry());
    beneath_.show();
    ASSERT_TRUE(wait_until([this] { return beneath_.windowHandle() != nullptr && beneath_.windowHandle()->isExposed(); }));
    window_->raise();
    QCoreApplication::processEvents();
  }

  // A point on the pet's painted body.
  QPoint on_the_pet() const {
    return window_->mapToGlobal(QPoint(window_->width() / 2, window_->height() * 7 / 10));
  }

  // A right click over the pet: true when it opened the pet's panel.
  bool right_click_opens_panel() {
    window_->control_panel().hide();
    QCoreApplication::processEvents();
    if (!click(on_the_pet(), 3)) {
      return false;
    }
    const bool opened = wait_until([this] { return window_->control_panel().isVisible(); }, std::chrono::seconds(1));
    window_->control_panel().hide();
    return opened;
  }

  // A left click over the pet: true when the window beneath got it.
  bool left_click_reaches_beneath() {
    const int before = beneath_.presses;
    if (!click(on_the_pet(), 1)) {
      return false;
    }
    return wait_until([&] { return beneath_.presses > before; }, std::chrono::seconds(1));
  }

  // Left clicks over the pet, one every 200 ms for 3 s at most, while the
  // window manager takes a window in anew: true once one reached the window
  // beneath.
  bool left_clicks_soon_reach_beneath() {
    const int before = beneath_.presses;
    for (int attempt = 0; attempt < 15; ++attempt) {
      if (!click(on_the_pet(), 1)) {
        return false;
      }
      if (wait_until([&] { return beneath_.presses > before; }, std::chrono::milliseconds(200))) {
        return true;
      }
    }
    return false;
  }

  QTemporaryDir dir_;
  std::shared_ptr<testing::FakeMessageBoxes> boxes_ = std::make_shared<testing::FakeMessageBoxes>();
  std::unique_ptr<settings::ConfigManager> config_;
  std::unique_ptr<PetWindow> window_;
  Beneath beneath_;
};

TEST_F(PetWindowX11, ClickThroughSendsClicksToTheWindowBeneathAndBack) {
  ASSERT_TRUE(right_click_opens_panel()) << "the pet does not take clicks to begin with";
  EXPECT_FALSE(left_click_reaches_beneath());

  window_->set_passthrough(true);
  ASSERT_TRUE(boxes_->boxes.empty()) << boxes_->boxes.front().text.toStdString();
  ASSERT_TRUE(window_->click_through());
  EXPECT_TRUE(left_click_reaches_beneath());
  EXPECT_FALSE(right_click_opens_panel());

  window_->set_passthrough(false);
  EXPECT_TRUE(right_click_opens_panel());
  EXPECT_FALSE(left_click_reaches_beneath());
}

TEST_F(PetWindowX11, ChangingTheTopFlagKeepsClickThrough) {
  window_->set_passthrough(true);
  ASSERT_TRUE(window_->click_through());
  window_->set_topmost(false);
  ASSERT_TRUE(wait_until([this] { return window_->isVisible() && managed(*window_); }));
  window_->raise();
  EXPECT_TRUE(left_clicks_soon_reach_beneath());

  // Without click-through the pet takes the click again (raised once more:
  // the window manager raised the window beneath when it was clicked, and
  // the pet no longer stays on top).
  window_->set_passthrough(false);
  window_->raise();
  bool opened = false;
  for (int attempt = 0; attempt < 10 && !opened; ++attempt) {
    opened = right_click_opens_panel();
  }
  EXPECT_TRUE(opened);
  window_->set_topmost(true);
}

TEST_F(PetWindowX11, HidingAndShowingKeepsClickThrough) {
  window_->set_passthrough(true);
  ASSERT_TRUE(window_->click_through());
  window_->toggle_visible();
  ASSERT_TRUE(wait_until([this] { return !window_->isVisible(); }));
  ASSERT_TRUE(wait_until([this] { return !managed(*window_); }));
  window_->toggle_visible();
  ASSERT_TRUE(wait_until([this] { return window_->isVisible() && managed(*window_); }));
  EXPECT_TRUE(left_clicks_soon_reach_beneath());
}

}  // namespace
}  // namespace nuobobo::gui
