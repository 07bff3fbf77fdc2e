// A window for long runs of the pet: it changes its title every
// --title-ms milliseconds (through a list of everyday applications) and
// switches between full screen and a normal window every --fullscreen-ms,
// taking the focus each time, so that the pet's context polling sees the
// foreground change again and again. It runs until it is ended.
//
//   nuobobo_soak_window [--title-ms N] [--fullscreen-ms N]
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <QApplication>
#include <QLabel>
#include <QString>
#include <QTimer>

namespace {

constexpr std::array TITLES{
    "main.cpp - project - Visual Studio Code",
    "Inbox - Mail",
    "Quarterly report.docx - Word",
    "Big Buck Bunny - VLC media player",
    "Terminal",
    "Release notes - Mozilla Firefox",
    "Minesweeper",
};

int option(int argc, char** argv, std::string_view name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (name == argv[i]) {
      const int value = std::atoi(argv[i + 1]);
      return value > 0 ? value : fallback;
    }
  }
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int title_ms = option(argc, argv, "--title-ms", 3000);
  const int fullscreen_ms = option(argc, argv, "--fullscreen-ms", 7000);

  QLabel window(QStringLiteral("soak window"));
  window.setAlignment(Qt::AlignCenter);
  window.resize(640, 400);
  window.move(120, 80);
  std::size_t next_title = 0;
  const auto retitle = [&] {
    window.setWindowTitle(QString::fromUtf8(TITLES[next_title % TITLES.size()]));
    ++next_title;
  };
  retitle();
  window.show();

  QTimer titles;
  QObject::connect(&titles, &QTimer::timeout, &window, retitle);
  titles.start(title_ms);

  QTimer fullscreen;
  QObject::connect(&fullscreen, &QTimer::timeout, &window, [&window] {
    if (window.isFullScreen()) {
      window.showNormal();
    } else {
      window.showFullScreen();
    }
    window.raise();
    window.activateWindow();
  });
  fullscreen.start(fullscreen_ms);

  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}
