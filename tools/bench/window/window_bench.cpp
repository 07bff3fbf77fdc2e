// One frame of the pet window as the 20 ms loop runs it: the frame loop's
// bookkeeping alone, and with the paint it schedules, at the three sizes.
// Runs on the offscreen platform with the shipped artwork.

#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include "core/json_file.h"
#include "gui/window.h"
#include "settings/config.h"
#include "support/fake_desktop_api.h"

namespace {

using nuobobo::core::Json;
using nuobobo::gui::PetWindow;

// A pet window on a private data directory whose clock moves 20 ms a frame,
// over a scripted desktop.
class BenchWindow final {
 public:
  explicit BenchWindow(double size, std::shared_ptr<nuobobo::testing::FakeDesktopApi> desktop = nullptr) {
    const std::filesystem::path data(dir_.path().toStdString());
    nuobobo::core::write_json_atomic(data / "config.json", Json{{"size", size}});
    config_ = std::make_unique<nuobobo::settings::ConfigManager>(data / "config.json");
    PetWindow::Environment environment;
    environment.clock = [this] { return now_; };
    environment.platform.desktop = std::move(desktop);
    window_ = std::make_unique<PetWindow>(
        nuobobo::gui::WindowPaths{.assets_dir = std::filesystem::path(NUOBOBO_SOURCE_DIR) / "assets",
                                  .state_path = data / "pet_state.json"},
        *config_, nuobobo::core::RecoveryStatus{}, std::move(environment));
    window_->timer().stop();
    window_->persistence_timer().stop();
    window_->awareness_timer().stop();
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
