// The floor for the pet window's cost: a bare translucent, frameless,
// always-on-top Qt tool window of the pet window's size that repaints one
// pixmap every 20 ms and does nothing else. window_process_bench.sh runs it
// beside the real program.
//
//   nuobobo_bare_window --height 238 --frame assets/sprites/idle_front/238/00.png
//                       [--first-paint-file FILE]

#include <chrono>
#include <fstream>

#include <QApplication>
#include <QCommandLineParser>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

class BareWindow final : public QWidget {
 public:
  BareWindow(QPixmap pixmap, int display_height, QString first_paint_file)
      : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint),
        pixmap_(std::move(pixmap)),
        first_paint_file_(std::move(first_paint_file)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("bare window"));
    // The pet window's sizing: widest frame plus side margins, bubble band.
    const int margin = static_cast<int>(display_height * 0.062) + 6;
    setFixedSize(pixmap_.width() + 2 * margin, display_height + 84);
    connect(&timer_, &QTimer::timeout, this, [this] { update(); });
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.start(20);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap((width() - pixmap_.width()) / 2, height() - 14 - pixmap_.height(), pixmap_);
    if (!first_paint_file_.isEmpty()) {
      const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
      std::ofstream(first_paint_file_.toStdString())
          << std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count() << '\n';
      first_paint_file_.clear();
    }
  }

 private:
  QPixmap pixmap_;
  QString first_paint_file_;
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
  const QCommandLineOption first_paint_option(QStringLiteral("first-paint-file"),
                                              QStringLiteral("Where to write the time of the first paint."),
                                              QStringLiteral("file"));
  parser.addOptions({height_option, frame_option, first_paint_option});
  parser.process(app);

  const int display_height = parser.value(height_option).toInt();
  QPixmap pixmap(parser.value(frame_option));
  if (pixmap.isNull()) {
    pixmap = QPixmap(display_height, display_height);
    pixmap.fill(QColor(230, 240, 250));
  }
  BareWindow window(pixmap, display_height, parser.value(first_paint_option));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    window.move(area.right() - window.width() + 1 - 80, area.bottom() - window.height() + 1);
  }
  window.show();
  return QApplication::exec();
}
