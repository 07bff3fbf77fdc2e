// One frame of the pet window as the 20 ms loop runs it: the frame loop's
// bookkeeping alone, and with the paint it schedules, at the three sizes; the
// control panel's refresh and its first opening; one context poll; and a
// frame with a throw in flight over two other windows.
// Runs on the offscreen platform with the shipped artwork.

#include <cstdlib>
#include <memory>
#include <optional>
#include <span>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include "core/json_file.h"
#include "gui/control_panel.h"
#include "gui/window.h"
#include "pet/physics.h"
#include "pet/surfaces.h"
#include "platform/window_input.h"
#include "platform/window_rect_reader.h"
#include "settings/config.h"
#include "support/fake_desktop_api.h"

namespace {

using nuobobo::core::Json;
using nuobobo::gui::PetWindow;

// Two other windows, the first of them in front.
class TwoWindows final : public nuobobo::platform::WindowRectReader {
 public:
  std::optional<nuobobo::platform::ScreenRect> read(nuobobo::platform::WindowHandle handle) override {
    if (handle == 1001) {
      return nuobobo::platform::ScreenRect{300, 600, 1100, 1000};
    }
    if (handle == 1002) {
      return nuobobo::platform::ScreenRect{1200, 500, 1900, 900};
    }
    return std::nullopt;
  }
  nuobobo::platform::WindowHandle foreground_handle() override { return 1001; }
};

// A desktop that limits the windows' pointer input to the regions it is
// given, as X11 does, at no cost of its own.
class ShapingInput final : public nuobobo::platform::WindowInput {
 public:
  bool can_click_through() const override { return false; }
  bool set_click_through(nuobobo::platform::WindowHandle, bool) override { return false; }
  bool set_input_region(nuobobo::platform::WindowHandle, std::span<const nuobobo::platform::ScreenRect> rects) override {
    ++regions;
    benchmark::DoNotOptimize(rects.data());
    return true;
  }
  std::optional<bool> left_button_down() const override { return std::nullopt; }
  long regions = 0;
};

// A pet window on a private data directory whose clock moves 20 ms a frame,
// over a scripted desktop and other windows.
class BenchWindow final {
 public:
  explicit BenchWindow(double size, std::shared_ptr<nuobobo::testing::FakeDesktopApi> desktop = nullptr,
                       std::shared_ptr<nuobobo::platform::WindowRectReader> windows = nullptr,
                       std::shared_ptr<nuobobo::platform::WindowInput> input = nullptr) {
    const std::filesystem::path data(dir_.path().toStdString());
    nuobobo::core::write_json_atomic(data / "config.json", Json{{"size", size}});
    config_ = std::make_unique<nuobobo::settings::ConfigManager>(data / "config.json");
    PetWindow::Environment environment;
    environment.clock = [this] { return now_; };
    environment.platform.desktop = std::move(desktop);
    environment.platform.window_rects = std::move(windows);
    if (input) {
      environment.platform.window_input = std::move(input);
    }
    window_ = std::make_unique<PetWindow>(
        nuobobo::gui::WindowPaths{.assets_dir = std::filesystem::path(NUOBOBO_SOURCE_DIR) / "assets",
                                  .state_path = data / "pet_state.json"},
        *config_, nuobobo::core::RecoveryStatus{}, std::move(environment));
    window_->timer().stop();
    window_->persistence_timer().stop();
    window_->awareness_timer().stop();
    window_->surface_timer().stop();
  }

  void tick() {
    now_ += 0.02;
    window_->tick();
  }
  PetWindow& window() { return *window_; }

 private:
  QTemporaryDir dir_;
  double now_ = 1000.0;
  std::unique_ptr<nuobobo::settings::ConfigManager> config_;
  std::unique_ptr<PetWindow> window_;
};

void BM_FrameLoop(benchmark::State& state) {
  BenchWindow pet(static_cast<double>(state.range(0)) / 100.0);
  for (auto _ : state) {
    pet.tick();
  }
}
BENCHMARK(BM_FrameLoop)->Arg(55)->Arg(70)->Arg(90)->Unit(benchmark::kMicrosecond);

void BM_FrameLoopAndPaint(benchmark::State& state) {
  BenchWindow pet(static_cast<double>(state.range(0)) / 100.0);
  QImage target(pet.window().size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    pet.tick();
    target.fill(Qt::transparent);
    pet.window().render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_FrameLoopAndPaint)->Arg(55)->Arg(70)->Arg(90)->Unit(benchmark::kMicrosecond);

// The control panel's refresh, which follows every change of action and
// every settings handler once the panel has been opened: the values in force
// read through the settings view and pushed into the panel's controls
// (hidden, as most of the time).
void BM_PanelRefresh(benchmark::State& state) {
  BenchWindow pet(0.7);
  pet.window().control_panel();
  for (auto _ : state) {
    pet.window()._refresh_control_panel();
  }
}
BENCHMARK(BM_PanelRefresh)->Unit(benchmark::kMicrosecond);

// What the first opening of the control panel adds: its widgets made,
// styled and filled in.
void BM_PanelFirstOpen(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto pet = std::make_unique<BenchWindow>(0.7);
    state.ResumeTiming();
    pet->window().control_panel().ensurePolished();
    state.PauseTiming();
    pet.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PanelFirstOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

// One context poll with a browser in front whose title changes every poll:
// capture (privacy rules, categories), surface tracker, activity director,
// scheduler and reaction engine, without the desktop calls' own cost.
void BM_ContextPoll(benchmark::State& state) {
  auto desktop = std::make_shared<nuobobo::testing::FakeDesktopApi>();
  desktop->executables[4242] = QStringLiteral("firefox");
  BenchWindow pet(0.7, desktop);
  int page = 0;
  for (auto _ : state) {
    desktop->show(0x10, {.title = QStringLiteral("Page %1 - Qt Documentation — Mozilla Firefox").arg(++page % 50),
                         .pid = 4242,
                         .style = 0x00C00000,
                         .rect = nuobobo::platform::ScreenRect{0, 0, 1200, 800}});
    pet.tick();
    pet.window()._poll_context();
  }
}
BENCHMARK(BM_ContextPoll)->Unit(benchmark::kMicrosecond);

// One frame with a throw in flight: the candidate window's top offered and
// re-read every 80 ms, the bounds over the screens, the physics step and the
// window move; with argument 1 also the input shape on a desktop that takes
// one (painted anew when the falling pose's outline changes). The throw
// starts again whenever it settles; while a throw flies the tracker offers
// only the candidate (the window stood on is let go at the launch), so the
// second window takes its turn as the candidate every other throw.
void BM_FrameWithAThrowInFlight(benchmark::State& state) {
  auto windows = std::make_shared<TwoWindows>();
  auto input = std::make_shared<ShapingInput>();
  BenchWindow pet(0.7, nullptr, windows, state.range(0) == 1 ? input : nullptr);
  PetWindow& window = pet.window();
  const auto relaunch = [&](int turn) {
    window.surface_tracker().observe_window(turn % 2 == 0 ? 1001 : 1002, 0.0);
    window.move(200 + 150 * (turn % 4), 40);
    window._launch_throw(turn % 2 == 0 ? 700.0 : -700.0, -400.0, "bench");
  };
  int turn = 0;
  relaunch(turn);
  for (auto _ : state) {
    pet.tick();
    if (!window.physics().active()) {
      relaunch(++turn);
    }
  }
  state.counters["throws"] = static_cast<double>(turn);
  state.counters["shapes"] = benchmark::Counter(static_cast<double>(input->regions), benchmark::Counter::kAvgIterations);
  state.SetLabel("ns per frame");
}
BENCHMARK(BM_FrameWithAThrowInFlight)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// One idle frame on a desktop that takes an input shape.
void BM_IdleFrameWithAnInputShape(benchmark::State& state) {
  auto input = std::make_shared<ShapingInput>();
  BenchWindow pet(0.7, nullptr, nullptr, input);
  for (auto _ : state) {
    pet.tick();
  }
  state.counters["shapes"] = benchmark::Counter(static_cast<double>(input->regions), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IdleFrameWithAnInputShape)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  ::unsetenv("NUOBOBO_DATA_DIR");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
