#pragma once

// A pet window on the offscreen platform over the shipped artwork, with a
// fake monotonic clock, a fixed wall clock, fake screens, a scripted desktop
// for the awareness probes, recorded single-shot timers and a private data
// directory.

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QTemporaryDir>

#include "awareness/fullscreen_detector.h"
#include "core/json_file.h"
#include "core/recovery_status.h"
#include "core/rng.h"
#include "gui/window.h"
#include "platform/autostart.h"
#include "settings/config.h"
#include "support/fake_desktop_api.h"
#include "support/fake_message_boxes.h"
#include "support/fake_pet_desktop.h"
#include "support/fake_screens.h"
#include "support/fake_window_input.h"
#include "support/scoped_env.h"

namespace nuobobo::testing {

class WindowFixture : public ::testing::Test {
 public:
  static constexpr double START = 100.0;
  // 2027-01-15 08:00:00 in the fixture's time zone, UTC.
  static constexpr double WALL_CLOCK = 1'800'000'000.0;

  // Local time is UTC, so that the hour of a wall-clock time is known.
  WindowFixture() : tz_("TZ", "UTC") { tzset(); }
  ~WindowFixture() override { window_.reset(); }

  struct Shot {
    int ms = 0;
    std::function<void()> run;
  };

  std::filesystem::path data_dir() const { return std::filesystem::path(dir_.path().toStdString()); }
  std::filesystem::path assets_dir() const { return std::filesystem::path(NUOBOBO_SOURCE_DIR) / "assets"; }

  // A window with `settings` as its config.json (and `overrides` laid over
  // them, as safe mode does).
  gui::PetWindow& make_window(const core::Json& settings = core::Json::object(),
                              core::RecoveryStatus status = {},
                              const core::Json& overrides = core::Json::object()) {
    window_.reset();
    config_.reset();
    shots_.clear();
    if (!settings.empty()) {
      core::write_json_atomic(data_dir() / "config.json", settings);
    }
    config_ = std::make_unique<settings::ConfigManager>(data_dir() / "config.json");
    config_->apply_runtime_overrides(overrides);
    window_ = std::make_unique<gui::PetWindow>(
        gui::WindowPaths{.assets_dir = assets_dir(), .state_path = data_dir() / "pet_state.json"}, *config_,
        status, environment());
    return *window_;
  }

  gui::PetWindow::Environment environment() {
    gui::PetWindow::Environment env;
    env.clock = [this] { return now_; };
    env.wall_clock = [this] { return wall_; };
    env.screens = screens_;
    env.rng = rng_ ? std::move(rng_) : std::make_unique<core::Rng>(seed_);
    env.platform.desktop = desktop_;
    env.platform.window_rects = rects_;
    env.platform.window_input = input_;
    env.today = QStringLiteral("2027-01-15");
    env.single_shot = [this](int ms, std::function<void()> run) { shots_.push_back({ms, std::move(run)}); };
    env.activity_timing = activity_timing_;
    env.sprite_dir = std::filesystem::path(NUOBOBO_SOURCE_DIR) / "sprites";
    env.message_boxes = boxes_;
    env.tray_available = [this] { return tray_available_; };
    env.platform.autostart = autostart_ ? autostart_ : platform::xdg_autostart(data_dir() / "autostart", "糯波波桌宠");
    env.autostart_command = platform::LaunchCommand{
        .program = "/opt/糯波波/nuobobo", .arguments = {}, .working_directory = "/opt/糯波波"};
    env.updater = updater_;
    return env;
  }

  void tick_at(double now) {
    now_ = now;
    window_->tick();
  }

  // Ticks every 20 ms from the current time up to `until`.
  void run_until(double until) {
    while (now_ + 0.02 <= until + 1e-9) {
      tick_at(now_ + 0.02);
    }
  }

  // Runs the recorded single-shot timers in the order they were started,
  // including those they start themselves; the clock stays where it is.
  void fire_shots() {
    while (!shots_.empty()) {
      Shot shot = std::move(shots_.front());
      shots_.erase(shots_.begin());
      shot.run();
    }
  }

  void hover() {
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(window_->x() + 10, window_->y() + 10));
    QCoreApplication::sendEvent(window_.get(), &enter);
  }

  // Puts an application window in front on the fake desktop.
  void show_app(platform::WindowHandle handle, const QString& executable, const QString& title,
                bool fullscreen = false, std::uint32_t pid = 4242) {
    desktop_->executables[pid] = executable;
    // A framed window, or a borderless one covering the whole monitor.
    const std::intptr_t framed = awareness::FullscreenDetector::CAPTION_BITS |
                                 awareness::FullscreenDetector::THICKFRAME_BITS;
    desktop_->show(handle, FakeDesktopApi::Window{
                               .title = title,
                               .pid = pid,
                               .style = fullscreen ? 0 : framed,
                               .rect = fullscreen ? platform::ScreenRect{0, 0, 1920, 1080}
                                                  : platform::ScreenRect{200, 300, 1400, 900}});
    rects_->windows[handle] = desktop_->windows[handle].rect.value();
    rects_->foreground = handle;
  }

  ScopedEnv tz_;
  QTemporaryDir dir_;
  double now_ = START;
  double wall_ = WALL_CLOCK;
  std::uint64_t seed_ = 7;
  std::unique_ptr<core::Rng> rng_;  // when set, handed to the next window
  std::optional<behavior::ActivityTiming> activity_timing_;
  std::shared_ptr<FakeScreens> screens_ = std::make_shared<FakeScreens>();
  std::shared_ptr<FakeDesktopApi> desktop_ = std::make_shared<FakeDesktopApi>();
  std::shared_ptr<FakeRectReader> rects_ = std::make_shared<FakeRectReader>();
  std::shared_ptr<FakeWindowInput> input_ = std::make_shared<FakeWindowInput>();
  std::vector<Shot> shots_;
  // Tray, panel and settings handlers: the boxes shown, a notification area
  // or none, and starting with the system (an XDG entry in the data
  // directory unless a test gives its own).
  std::shared_ptr<FakeMessageBoxes> boxes_ = std::make_shared<FakeMessageBoxes>();
  bool tray_available_ = true;
  std::shared_ptr<platform::Autostart> autostart_;
  // The update flow: no updater unless a test gives one.
  gui::WindowUpdater updater_;
  std::unique_ptr<settings::ConfigManager> config_;
  std::unique_ptr<gui::PetWindow> window_;
};

}  // namespace nuobobo::testing
