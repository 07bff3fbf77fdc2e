// The floor for the pet window's cost: a bare translucent, frameless,
// always-on-top Qt tool window of the pet window's size that repaints one
// pixmap every 20 ms and does nothing else (or, with --walk-speed, also moves
// itself back and forth along the bottom of the screen as a walking pet
// would). window_process_bench.sh runs it beside the real program.
//
//   nuobobo_bare_window --height 238 --frame assets/sprites/idle_front/238/00.png
//                       [--walk-speed 82] [--first-paint-file FILE]
//                       [--paint-count-file FILE] [--quit-after-ms MS]
//
// The first-paint file gets the wall-clock time of the first paint and the
// paint-count file, at quitting, the number of paints and the time of
// quitting, both in nanoseconds since the epoch, as the pet's test hooks
// write them.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

long long wall_nanoseconds() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
}

class BareWindow final : public QWidget {
 public:
  BareWindow(QPixmap pixmap, int display_height, double walk_speed, QString first_paint_file)
      : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint),
        pixmap_(std::move(pixmap)),
        walk_speed_(walk_speed),
        first_paint_file_(std::move(first_paint_file)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("bare window"));
    // The pet window's sizing: widest frame plus side margins, bubble band.
    const int margin = static_cast<int>(display_height * 0.062) + 6;
    setFixedSize(pixmap_.width() + 2 * margin, display_height + 84);
    connect(&timer_, &QTimer::timeout, this, [this] { step(); });
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.start(20);
    clock_.start();
  }

  long long paints() const { return paints_; }

  void place(int x, int y) {
    exact_x_ = x;
    move(x, y);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap((width() - pixmap_.width()) / 2, height() - 14 - pixmap_.height(), pixmap_);
    if (paints_++ == 0 && !first_paint_file_.isEmpty()) {
      std::ofstream(first_paint_file_.toStdString()) << wall_nanoseconds() << '\n';
    }
  }

 private:
  // One frame: walk (when asked to), then repaint.
  void step() {
    const double elapsed = clock_.nsecsElapsed() / 1e9;
    const double delta = elapsed - last_;
    last_ = elapsed;
    if (walk_speed_ > 0.0) {
      if (const QScreen* shown_on = screen()) {
        const QRect area = shown_on->availableGeometry();
        exact_x_ += direction_ * walk_speed_ * delta;
        if (exact_x_ < area.left() || exact_x_ > area.right() - width() + 1) {
          direction_ = -direction_;
          exact_x_ = std::clamp(exact_x_, static_cast<double>(area.left()),
                                static_cast<double>(area.right() - width() + 1));
        }
        move(static_cast<int>(std::nearbyint(exact_x_)), y());
      }
    }
    update();
  }

  QPixmap pixmap_;
  double walk_speed_ = 0.0;
  double exact_x_ = 0.0;
  double direction_ = -1.0;
  double last_ = 0.0;
  QString first_paint_file_;
  long long paints_ = 0;
  QElapsedTimer clock_;
  QTimer timer_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption height_option(QStringLiteral("height"), QStringLiteral("Display height."),
                                         QStringLiteral("pixels"), QStringLiteral("238"));
  const QCommandLineOption frame_option(QStringLiteral("frame"), QStringLiteral("The pixmap to repaint."),
                                        QStringLiteral("png"));
  const QCommandLineOption walk_option(QStringLiteral("walk-speed"),
                                       QStringLiteral("Walk back and forth at this many pixels a second."),
                                       QStringLiteral("speed"), QStringLiteral("0"));
  const QCommandLineOption first_paint_option(QStringLiteral("first-paint-file"),
                                              QStringLiteral("Where to write the time of the first paint."),
                                              QStringLiteral("file"));
  const QCommandLineOption paint_count_option(QStringLiteral("paint-count-file"),
                                              QStringLiteral("Where to write the paints at quitting."),
                                              QStringLiteral("file"));
  const QCommandLineOption quit_option(QStringLiteral("quit-after-ms"), QStringLiteral("Quit after this long."),
                                       QStringLiteral("ms"), QStringLiteral("0"));
  parser.addOptions({height_option, frame_option, walk_option, first_paint_option, paint_count_option, quit_option});
  parser.process(app);

  const int display_height = parser.value(height_option).toInt();
  QPixmap pixmap(parser.value(frame_option));
  if (pixmap.isNull()) {
    pixmap = QPixmap(display_height, display_height);
    pixmap.fill(QColor(230, 240, 250));
  }
  BareWindow window(pixmap, display_height, parser.value(walk_option).toDouble(), parser.value(first_paint_option));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    window.place(area.right() - window.width() + 1 - 80, area.bottom() - window.height() + 1);
  }
  window.show();
  if (const int quit_after = parser.value(quit_option).toInt(); quit_after > 0) {
    QTimer::singleShot(quit_after, &app, &QCoreApplication::quit);
  }
  const int status = QApplication::exec();
  if (const QString file = parser.value(paint_count_option); !file.isEmpty()) {
    std::ofstream(file.toStdString()) << window.paints() << ' ' << wall_nanoseconds() << '\n';
  }
  return status;
}
