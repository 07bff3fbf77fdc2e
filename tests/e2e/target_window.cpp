// A plain window for end-to-end tests to put on the desktop: it shows itself
// at the geometry it is given, says "ready <id>" with its X11 window id, says
// "press <x> <y>" (global) for every mouse press it takes, and obeys lines on
// its standard input: "maximize", "quit".
//   nuobobo_e2e_target_window <title> <x> <y> <width> <height>

#include <cstdio>

#include <QApplication>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace {

void say(const QString& line) {
  std::fputs(line.toUtf8().constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

class TargetWindow final : public QWidget {
 public:
  TargetWindow() { setStyleSheet(QStringLiteral("background:#2f6f4f;")); }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    const QPoint global = event->globalPosition().toPoint();
    say(QStringLiteral("press %1 %2").arg(global.x()).arg(global.y()));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 6) {
    say(QStringLiteral("usage: nuobobo_e2e_target_window <title> <x> <y> <width> <height>"));
    return 2;
  }
  TargetWindow window;
  window.setWindowTitle(QString::fromLocal8Bit(argv[1]));
  window.setGeometry(QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]).toInt(),
                     QString::fromLocal8Bit(argv[4]).toInt(), QString::fromLocal8Bit(argv[5]).toInt());
  window.show();
  QTimer::singleShot(0, &window, [&window] { say(QStringLiteral("ready %1").arg(window.winId())); });

  QSocketNotifier commands(0, QSocketNotifier::Read);
  QObject::connect(&commands, &QSocketNotifier::activated, &window, [&](QSocketDescriptor, QSocketNotifier::Type) {
    char line[256];
    if (std::fgets(line, sizeof line, stdin) == nullptr) {
      app.quit();
      return;
    }
    const QString command = QString::fromUtf8(line).trimmed();
    if (command == u"maximize") {
      window.showMaximized();
    } else if (command == u"quit") {
      app.quit();
    }
  });
  return app.exec();
}
