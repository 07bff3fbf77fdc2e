// Cost of one pet-window paint: shadow, sprite with its pose, decoration and a
// two-line speech bubble, onto a window-sized transparent image.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <memory>

#include "animation/player.h"
#include "gui/bubble.h"
#include "gui/renderer.h"
#include "sample_frame.h"

namespace {

using nuobobo::animation::ClipFrame;
using nuobobo::animation::PlayerSnapshot;
using nuobobo::animation::RenderLayer;
using nuobobo::gui::Bubble;
using nuobobo::gui::PetRenderer;

PlayerSnapshot talking_snapshot(const QPixmap& pixmap) {
  RenderLayer layer;
  layer.frame = nuobobo::animation::in_memory_frame(QStringLiteral("sample"), pixmap);
  layer.asset_id = "sample";
  PlayerSnapshot snapshot;
  snapshot.current = layer;
  snapshot.effect = "talk";
  snapshot.elapsed_seconds = 0.4;
  return snapshot;
}

void paint_with_bubble(benchmark::State& state, bool crossfade, bool with_bubble = true) {
  const QPixmap pixmap = nuobobo::tools::sample_frame(238);
  PlayerSnapshot snapshot = talking_snapshot(pixmap);
  if (crossfade) {
    snapshot.previous = snapshot.current;
    snapshot.current_opacity = 0.5;
    snapshot.previous_opacity = 0.5;
  }
  const Bubble bubble =
      with_bubble ? Bubble{QString::fromUtf8("今天的风好舒服呀，要不要一起出去走走看看呢？"), 13.0,
                           9.0, false}
                  : Bubble{};
  const QSize size(pixmap.width() + 40, 238 + 84);
  QImage target(size, QImage::Format_ARGB32_Premultiplied);
  PetRenderer renderer(66, 4, [] { return 10.0; });
  double elapsed = 0.0;
  for (auto _ : state) {
    target.fill(Qt::transparent);  // what the translucent window's clear does
    snapshot.elapsed_seconds = elapsed;
    renderer.paint(target, snapshot, bubble);
    benchmark::DoNotOptimize(target.constBits());
    elapsed += 0.02;
  }
}

void BM_PaintTalkingWithBubble(benchmark::State& state) { paint_with_bubble(state, false); }
BENCHMARK(BM_PaintTalkingWithBubble)->Unit(benchmark::kMicrosecond);

void BM_PaintCrossfadeWithBubble(benchmark::State& state) { paint_with_bubble(state, true); }
BENCHMARK(BM_PaintCrossfadeWithBubble)->Unit(benchmark::kMicrosecond);

// The same paint without a bubble, to tell the sprite's share from the text's.
void BM_PaintTalkingWithoutBubble(benchmark::State& state) {
  paint_with_bubble(state, false, false);
}
BENCHMARK(BM_PaintTalkingWithoutBubble)->Unit(benchmark::kMicrosecond);

// One whole paint at the largest size, as the window does it in the middle of
// a crossfade: two different frames 306 px high, the shadow, the "voice"
// decoration of the talking pose and a two-line bubble, into a transparent
// window-sized image.
void BM_FullPaint306Crossfade(benchmark::State& state) {
  constexpr int HEIGHT = 306;
  const QPixmap current = nuobobo::tools::sample_frame(HEIGHT);
  const QPixmap previous = nuobobo::tools::sample_frame(HEIGHT, QColor(255, 226, 232));
  PlayerSnapshot snapshot = talking_snapshot(current);
  RenderLayer outgoing = *snapshot.current;
  outgoing.frame =
      nuobobo::animation::in_memory_frame(QStringLiteral("previous"), previous);
  snapshot.previous = outgoing;
  snapshot.current_opacity = 0.5;
  snapshot.previous_opacity = 0.5;
  const Bubble bubble{QString::fromUtf8("今天的风好舒服呀，要不要一起出去走走看看呢？"), 13.0, 9.0,
                      false};
  // The window's own sizing: the frame plus side margins, the bubble band,
  // the inner margins and a little room below.
  const int side = static_cast<int>(HEIGHT * 0.062) + 6;
  const QSize size(std::max(current.width(), previous.width()) + 2 * side,
                   HEIGHT + 66 + 2 * 4 + 10);
  QImage target(size, QImage::Format_ARGB32_Premultiplied);
  PetRenderer renderer(66, 4, [] { return 10.0; });
  double elapsed = 0.0;
  for (auto _ : state) {
    target.fill(Qt::transparent);
    snapshot.elapsed_seconds = elapsed;
    renderer.paint(target, snapshot, bubble);
    benchmark::DoNotOptimize(target.constBits());
    elapsed += 0.02;
  }
  state.SetLabel("us per paint");
}
BENCHMARK(BM_FullPaint306Crossfade)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
