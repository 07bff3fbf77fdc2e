// Cost of one frame of the animation player (tick + snapshot).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include "animation/player.h"

namespace {

using namespace nuobobo::animation;

// Every frame gets its own pixmap and a numbered name, such as happy0 to happy5 for six frames.
// QPixmap needs a running QGuiApplication, so this may be called only after main has created one.
std::vector<ClipFramePtr> frames(const QString& prefix, int count) {
  QImage image(2, 238, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  std::vector<ClipFramePtr> list;
  for (int i = 0; i < count; ++i) {
    list.push_back(nuobobo::animation::in_memory_frame(prefix + QString::number(i), QPixmap::fromImage(image)));
  }
  return list;
}

// Six frames of 120 ms make 720 ms for one pass through the clip.
AnimationClip clip(PetAction action, const std::string& asset, AnimationPhase phase,
                   std::optional<int> duration_ms, bool loop) {
  return AnimationClip{.action = action,
                       .asset_id = asset,
                       .frames = frames(QString::fromStdString(asset), 6),
                       .loop = loop,
                       .duration_ms = duration_ms,
                       .frame_duration_ms = 120,
                       .anchor = {},
                       .effect = "breath",
                       .quality = "placeholder",
                       .requires_real_frames = false,
                       .mirrored = false,
                       .phase = phase};
}

// The body loops and has no set duration, while enter and exit run once for 160 ms. The suffixes
// keep the frame names of the three clips apart.
AnimationProgram program(PetAction action, const std::string& asset) {
  return AnimationProgram{
      .action = action,
      .body = clip(action, asset, AnimationPhase::BODY, std::nullopt, true),
      .enter = clip(action, asset + "_enter", AnimationPhase::ENTER, 160, false),
      .exit = clip(action, asset + "_exit", AnimationPhase::EXIT, 160, false),
  };
}

// A body clip cycling on its own: the common frame.
void BM_FrameSteadyBody(benchmark::State& state) {
  AnimationPlayer player;
  player.play(program(PetAction::IDLE, "idle_front"));
  // One long step outside the timed loop takes the player past the enter clip, so that the loop
  // measures the body alone.
  player.tick(1.0);
  for (auto _ : state) {
    player.tick(0.02);
    PlayerSnapshot shot = player.snapshot();
    // Keeps the compiler from dropping the snapshot, whose result is otherwise unused.
    benchmark::DoNotOptimize(shot);
  }
}
BENCHMARK(BM_FrameSteadyBody);

// A new action every 25 frames: exit, enter and crossfades keep running.
void BM_FrameWithActionChanges(benchmark::State& state) {
  // Built before timing starts, so the cost of making pixmaps stays out of the result. The first
  // and third share an asset name but differ in their action.
  const std::array programs = {program(PetAction::IDLE, "idle_front"),
                               program(PetAction::HAPPY, "happy"),
                               program(PetAction::BLINK, "idle_front")};
  AnimationPlayer player;
  std::size_t frame = 0;
  for (auto _ : state) {
    // Frame 0 starts the first program, so the player has something to play from the first tick.
    // Frames 25 and 50 start the second and third, and frame 75 returns to the first.
    if (frame % 25 == 0) {
      player.play(programs[(frame / 25) % programs.size()]);
    }
    ++frame;
    player.tick(0.02);
    PlayerSnapshot shot = player.snapshot();
    benchmark::DoNotOptimize(shot);
  }
}
BENCHMARK(BM_FrameWithActionChanges);

}  // namespace

int main(int argc, char** argv) {
  // The platform is chosen when QGuiApplication is constructed, so the variable has to be set
  // before that. A value set by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Initialize removes the flags it knows from argv; whatever is left is a mistake and ends the
  // run with status 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
