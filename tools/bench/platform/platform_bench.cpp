// The X11 seam's costs, on a real display with a window of its own in
// front: the three probes of a context poll, a window-frame read, and an
// input shape made from a painted frame.
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRasterWindow>

#include <benchmark/benchmark.h>

#include "awareness/active_window.h"
#include "awareness/fullscreen_detector.h"
#include "awareness/idle_detector.h"
#include "platform/x11.h"

namespace {

using namespace nuobobo;

// What main prepares once and the benchmarks share: the platform's interfaces and the handle of
// the window in front.
struct Setup {
  std::shared_ptr<platform::X11Connection> x;
  platform::Platform platform;
  QRasterWindow* front = nullptr;
  platform::WindowHandle window = 0;
};

// Points at a local of main and is set only once the window is in front. The benchmarks use it
// without a null check, so they must run between that point and the end of main.
Setup* setup = nullptr;

// A frame of the pet's largest size: a body with transparent surroundings.
QImage pet_frame(int size, int shift) {
  // 32 bits a pixel, which painted() relies on when it reads the image as uint32 values.
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(250, 230, 200));
  // At size 306 the body runs from about 46 to 260 across, so a shift of 3 stays well inside the
  // image. The second ellipse overlaps it from above, making one outline.
  painter.drawEllipse(QRectF(size * 0.15 + shift, size * 0.25, size * 0.7, size * 0.65));
  painter.drawEllipse(QRectF(size * 0.25 + shift, size * 0.05, size * 0.5, size * 0.45));
  return image;
}

// Four-byte pixels leave no padding at the end of Qt's 32-bit-aligned rows, so width * height
// values lie in one run: 306 * 306 = 93636. The span only borrows the image's memory and is not
// kept here.
std::vector<platform::ScreenRect> painted(const QImage& image) {
  const std::span<const std::uint32_t> pixels(reinterpret_cast<const std::uint32_t*>(image.constBits()),
                                              static_cast<std::size_t>(image.width() * image.height()));
  return platform::painted_rects(pixels, image.width(), image.height());
}

// The reader is made outside the loop, so its construction is not in the figure.
void BM_ForegroundWindow(benchmark::State& state) {
  const awareness::ActiveWindowReader reader(setup->platform.desktop);
  for (auto _ : state) {
    benchmark::DoNotOptimize(reader.read());
  }
}
BENCHMARK(BM_ForegroundWindow)->Unit(benchmark::kMicrosecond);

void BM_Fullscreen(benchmark::State& state) {
  const awareness::FullscreenDetector detector(setup->platform.desktop);
  for (auto _ : state) {
    benchmark::DoNotOptimize(detector.is_fullscreen(setup->window));
  }
}
BENCHMARK(BM_Fullscreen)->Unit(benchmark::kMicrosecond);

void BM_IdleSeconds(benchmark::State& state) {
  const awareness::IdleDetector idle(setup->platform.desktop);
  for (auto _ : state) {
    benchmark::DoNotOptimize(idle.seconds());
  }
}
BENCHMARK(BM_IdleSeconds)->Unit(benchmark::kMicrosecond);

// The three probes as one context poll asks them.
void BM_ContextPollProbes(benchmark::State& state) {
  // The same three objects serve every iteration, so only the asking is timed.
  const awareness::ActiveWindowReader reader(setup->platform.desktop);
  const awareness::FullscreenDetector detector(setup->platform.desktop);
  const awareness::IdleDetector idle(setup->platform.desktop);
  for (auto _ : state) {
    const auto window = reader.read();
    benchmark::DoNotOptimize(window);
    // The window just read is the one tested; when none was read, handle 0 is passed instead.
    benchmark::DoNotOptimize(detector.is_fullscreen(window ? window->handle : 0));
    benchmark::DoNotOptimize(idle.seconds());
  }
}
BENCHMARK(BM_ContextPollProbes)->Unit(benchmark::kMicrosecond);

// An own window reads absent only after every check: the longest path.
void BM_WindowFrameRead(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(setup->platform.window_rects->read(setup->window));
  }
}
BENCHMARK(BM_WindowFrameRead)->Unit(benchmark::kMicrosecond);

void BM_PaintedRects306(benchmark::State& state) {
  // Painted before the loop: the figure covers finding the rectangles, not drawing the frame.
  const QImage frame = pet_frame(306, 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(painted(frame));
  }
  // One more pass after the timed loop, only to report how many rectangles the frame gives.
  state.counters["rects"] = static_cast<double>(painted(frame).size());
}
BENCHMARK(BM_PaintedRects306)->Unit(benchmark::kMicrosecond);

// A frame that changed shape: the rectangles made and sent to the server.
void BM_InputShapeOfAChangedFrame306(benchmark::State& state) {
  // The second frame is the first moved 3 pixels to the right, so the two outlines differ.
  const QImage frames[] = {pet_frame(306, 0), pet_frame(306, 3)};
  int next = 0;
  for (auto _ : state) {
    const auto rects = painted(frames[next]);
    benchmark::DoNotOptimize(setup->platform.window_input->set_input_region(setup->window, rects));
    // Flips 0 to 1 and back, so that no call within the loop repeats the region set just before
    // it.
    next = 1 - next;
  }
}
BENCHMARK(BM_InputShapeOfAChangedFrame306)->Unit(benchmark::kMicrosecond);

// The same region again: nothing is sent.
void BM_InputShapeUnchanged(benchmark::State& state) {
  // Made once, so the loop times the call alone. The first call may still send, as another
  // benchmark can have left a different region behind.
  const auto rects = painted(pet_frame(306, 0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(setup->platform.window_input->set_input_region(setup->window, rects));
  }
}
BENCHMARK(BM_InputShapeUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace

// The order matters: the application opens the display, the connection is taken from it, and the
// benchmarks run only after the window is in front. No display, or a window that never gets there,
// ends with status 1.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Setup s;
  s.x = platform::X11Connection::of_application();
  if (s.x == nullptr) {
    std::fprintf(stderr, "nuobobo_platform_bench: needs an X display (QT_QPA_PLATFORM=xcb)\n");
    return 1;
  }
  s.platform = platform::system_platform();
  QRasterWindow front;
  front.setTitle(QStringLiteral("糯波波 benchmark window"));
  front.setGeometry(100, 100, 306, 306);
  front.show();
  // winId() makes Qt create the native window if it does not exist yet.
  s.window = static_cast<platform::WindowHandle>(front.winId());
  // The steady clock keeps the ten-second limit right even if the system time is changed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (s.x->active_window() != s.window && std::chrono::steady_clock::now() < deadline) {
    // Events must be handled while waiting, or Qt could not finish showing the window.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Asked again because the loop also ends at the deadline. With another window in front, the
  // probes would measure that one.
  if (s.x->active_window() != s.window) {
    std::fprintf(stderr, "nuobobo_platform_bench: the window manager did not put the window in front\n");
    return 1;
  }
  setup = &s;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
