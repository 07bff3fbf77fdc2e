// Paints fixed moments of the pet window, the way the window paints them
// (registry, player and renderer over the shipped artwork), into PNG files,
// so that two builds of the renderer can be compared frame by frame
// (look_compare.sh):
//
//   nuobobo_look_frames --assets <assets dir> --out <dir> [--height 238]
//
// Each file is <scene>_<ms>.png, the window's transparent picture at that
// moment of the scene: idle breathing, walking off to the left, talking with
// its bubble fading in and out, thinking with an inner-voice bubble, a
// crossfade into a hop, and a two-line bubble.

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "animation/asset_registry.h"
#include "animation/player.h"
#include "gui/bubble.h"
#include "gui/renderer.h"

namespace {

using nuobobo::animation::AnimationPlayer;
using nuobobo::animation::AssetRegistry;
using nuobobo::animation::PetAction;
using nuobobo::gui::Bubble;
using nuobobo::gui::PetRenderer;

constexpr int BUBBLE_HEIGHT = 66;
constexpr int MARGIN = 4;
constexpr double TICK = 0.02;

struct Scene final {
  const char* name;
  PetAction action;
  const char* direction;
  QString line;  // said at the scene's start, or empty
  bool inner = false;
  double seconds = 3.0;
  double every = 0.1;  // seconds between the moments written
};

// The window's width for a height, as the window sizes itself: the widest
// frame of any action and direction (from the files' headers) plus the side
// margins.
int window_width(AssetRegistry& registry, int height) {
  int widest = 0;
  for (const char* direction : {"left", "right", "up", "down"}) {
    for (const PetAction action : nuobobo::animation::ALL_PET_ACTIONS) {
      if (!registry.specs().contains(action)) {
        continue;
      }
      for (const auto& frame : registry.clip_for(action, height, direction).frames) {
        if (frame) {
          widest = std::max(widest, QImageReader(frame->source).size().width());
        }
      }
    }
  }
  return widest + 2 * (static_cast<int>(height * 0.062) + 6);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption assets_option(QStringLiteral("assets"), QStringLiteral("The assets directory."),
                                         QStringLiteral("dir"));
  const QCommandLineOption out_option(QStringLiteral("out"), QStringLiteral("Where the PNG files go."),
                                      QStringLiteral("dir"));
  const QCommandLineOption height_option(QStringLiteral("height"), QStringLiteral("Display height."),
                                         QStringLiteral("pixels"), QStringLiteral("238"));
  parser.addOptions({assets_option, out_option, height_option});
  parser.process(app);
  if (!parser.isSet(assets_option) || !parser.isSet(out_option)) {
    parser.showHelp(2);
  }

  AssetRegistry registry(std::filesystem::path(parser.value(assets_option).toStdString()));
  const int height = parser.value(height_option).toInt();
  const QSize size(window_width(registry, height), height + BUBBLE_HEIGHT + 2 * MARGIN + 10);
  const QDir out(parser.value(out_option));
  QDir().mkpath(out.path());

  const std::vector<Scene> scenes = {
      {"idle", PetAction::IDLE, "down", {}, false, 3.0, 0.1},
      {"walk", PetAction::WALKING, "left", {}, false, 2.0, 0.1},
      {"talk", PetAction::TALKING, "down", QStringLiteral("你好呀，今天也在呢"), false, 3.6, 0.04},
      {"think", PetAction::THINKING, "down", QStringLiteral("（今天的云好像棉花糖）"), true, 2.0, 0.1},
      {"hop", PetAction::HAPPY, "down", {}, false, 0.4, 0.02},
      {"long", PetAction::IDLE, "down",
       QStringLiteral("今天的风好舒服呀，要不要一起出去走走看看呢？我想去看看外面的云。"), false, 0.5, 0.25},
  };
  int written = 0;
  for (const Scene& scene : scenes) {
    PetRenderer renderer(BUBBLE_HEIGHT, MARGIN, [] { return 0.0; });
    AnimationPlayer player;
    player.play(registry.program_for(PetAction::IDLE, height, "down"), false, true);
    // The scene starts from a second of idling, as a request from the idle
    // pet does, with the window's crossfade.
    for (int i = 0; i < 50; ++i) {
      player.tick(TICK);
    }
    if (scene.action != PetAction::IDLE) {
      player.play(registry.program_for(scene.action, height, scene.direction), true, false);
    }
    const double start = 10.0;
    Bubble bubble;
    if (!scene.line.isEmpty()) {
      const double display = std::min(5.4, std::max(2.9, 1.9 + 0.18 * static_cast<double>(scene.line.size())));
      bubble = Bubble{scene.line, start + display, start, scene.inner};
    }
    const int steps = static_cast<int>(std::lround(scene.seconds / TICK));
    const int every = std::max(1, static_cast<int>(std::lround(scene.every / TICK)));
    for (int step = 0; step <= steps; ++step) {
      if (step % every == 0) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
          QPainter painter(&image);
          renderer.paint(painter, size, player.snapshot(), bubble, start + step * TICK);
        }
        const QString file = out.filePath(QStringLiteral("%1_%2.png")
                                              .arg(QString::fromUtf8(scene.name))
                                              .arg(static_cast<int>(std::lround(step * TICK * 1000.0)), 4, 10,
                                                   QChar(u'0')));
        if (!image.save(file)) {
          std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
          return 1;
        }
        ++written;
      }
      player.tick(TICK);
    }
  }
  std::printf("%d frames in %s\n", written, qPrintable(out.path()));
  return 0;
}
