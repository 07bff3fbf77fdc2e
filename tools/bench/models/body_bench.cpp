// Per-frame cost of the body models: one throw step and one walking update.
#include <benchmark/benchmark.h>

#include "core/rng.h"
#include "pet/desktop.h"
#include "pet/movement.h"
#include "pet/physics.h"

namespace {

using nuobobo::pet::HorizontalBounds;
using nuobobo::pet::MovementController;
using nuobobo::pet::PetDesktop;
using nuobobo::pet::PhysicsBounds;
using nuobobo::pet::PhysicsPlatform;
using nuobobo::pet::PhysicsStep;
using nuobobo::pet::ThrowPhysics;
using nuobobo::pet::WorkArea;

// The horizontal range 0 to 3839 covers 3840 pixels, two screens of 1920 side by side, with two
// platforms at different places to test against.
PhysicsBounds two_monitor_bounds() {
  return PhysicsBounds{
      .left = 0,
      .top = 0,
      .right = 3839,
      .bottom = 1039,
      .platforms = {{400, 1400, 500, QStringLiteral("window:1001")},
                    {1800, 2600, 300, QStringLiteral("window:1002")}},
  };
}

// One 20 ms frame of a throw, relaunched whenever it settles.
void BM_ThrowStep(benchmark::State& state) {
  // The argument is in milliseconds: 20 becomes 0.02 s, and 100 becomes 0.1 s, a frame five times
  // as long.
  const double elapsed = static_cast<double>(state.range(0)) / 1000.0;
  const PhysicsBounds bounds = two_monitor_bounds();
  ThrowPhysics physics;
  double vx = 1400.0;
  physics.launch(1000.0, 100.0, vx, -600.0);
  for (auto _ : state) {
    PhysicsStep step = physics.step(elapsed, 200.0, 270.0, bounds);
    benchmark::DoNotOptimize(step);
    // Without a relaunch, later iterations would time a throw that has already settled. The sign
    // flips each time, 1400 then -1400, so both directions are measured.
    if (!physics.active()) {
      vx = -vx;
      physics.launch(1000.0, 100.0, vx, -600.0);
    }
  }
  state.SetLabel("ns per frame step");
}
BENCHMARK(BM_ThrowStep)->Arg(20)->Arg(100);

// Keeps the window's position in memory: move_window writes what window_position returns, so each
// update starts where the last one left the window. The area is the same whatever point is asked
// about.
class BenchDesktop final : public PetDesktop {
 public:
  QPoint window_position() const override { return position; }
  int window_width() const override { return 200; }
  int window_height() const override { return 270; }
  void move_window(QPoint p) override { position = p; }
  std::optional<WorkArea> window_screen_area() const override { return area; }
  std::optional<WorkArea> screen_area_at(QPoint) const override { return area; }
  std::optional<WorkArea> primary_screen_area() const override { return area; }
  QPoint cursor_position() const override { return cursor; }

  // 770 plus the height of 270 is 1040, so the window's last row is 1039, the bottom of the area.
  QPoint position{100, 770};
  QPoint cursor{1800, 900};
  WorkArea area{0, 0, 1919, 1039};
};

// One walking frame in follow mode (target recomputed every frame).
void BM_MovementUpdate(benchmark::State& state) {
  // A fixed seed gives every run the same random sequence.
  nuobobo::core::Rng rng(7);
  BenchDesktop desktop;
  MovementController movement(rng, QStringLiteral("follow"));
  const MovementController::DirectionCallback on_direction = [](const QString&, int) {};
  // 1720 is the area's 1920 pixels less the window's width of 200, the furthest left edge that
  // still fits.
  const std::optional<HorizontalBounds> bounds = HorizontalBounds{0.0, 1720.0};
  double now = 0.0;
  for (auto _ : state) {
    // The clock advances by the same 0.02 s that is passed as the elapsed time; keep the two
    // equal.
    now += 0.02;
    bool moved = movement.update(desktop, now, 0.02, on_direction, 0.78, bounds);
    benchmark::DoNotOptimize(moved);
    // Put back to 100 before it comes close to the cursor at 1800, so that the pet keeps having a
    // way to walk.
    if (desktop.position.x() > 1500) {
      desktop.position.setX(100);
    }
  }
  state.SetLabel("ns per frame update");
}
BENCHMARK(BM_MovementUpdate);

// A short-wander request: one coin and eight scored candidates.
void BM_ShortWanderRequest(benchmark::State& state) {
  nuobobo::core::Rng rng(7);
  BenchDesktop desktop;
  // Away from both edges, leaving room for candidates to the left and right.
  desktop.position = {800, 770};
  MovementController movement(rng);
  for (auto _ : state) {
    bool started = movement.request_short_wander(desktop, 1.0, 0.0);
    benchmark::DoNotOptimize(started);
    // Drops the target so that the next iteration's request does not find one already set.
    movement.cancel_target();
  }
}
BENCHMARK(BM_ShortWanderRequest);

}  // namespace
