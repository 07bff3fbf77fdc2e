// Review sheets of the shipped artwork, painted the way the pet window paints
// it (registry, player and renderer), on a light and a dark desktop:
//
//   nuobobo_art_review --assets <assets dir> --out <dir> [--height 238] [--sheets] [--previews]
//
// --sheets writes sheet_light_<h>.png and sheet_dark_<h>.png for the three
// display heights: one row per piece of artwork, each distinct drawing once,
// still (no procedural motion), with the ground shadow; a row with more than
// eight drawings shows eight of them, evenly spaced.
// --previews plays every action through the player at 50 frames a second and
// writes every second frame to preview/<action>/NNN.png (25 frames a second,
// for an animated GIF), and a strip of frames over time to strip_<action>.png.

#include <QCommandLineParser>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "animation/asset_registry.h"
#include "animation/player.h"
#include "gui/bubble.h"
#include "gui/renderer.h"

namespace {

using nuobobo::animation::AnimationClip;
using nuobobo::animation::AnimationPlayer;
using nuobobo::animation::AnimationProgram;
using nuobobo::animation::AssetRegistry;
using nuobobo::animation::ClipFramePtr;
using nuobobo::animation::PetAction;
using nuobobo::animation::PlayerSnapshot;
using nuobobo::animation::RenderLayer;
using nuobobo::gui::Bubble;
using nuobobo::gui::PetRenderer;

constexpr int BUBBLE_HEIGHT = 66;
constexpr int MARGIN = 4;
constexpr int HEIGHTS[] = {187, 238, 306};
constexpr double TICK = 0.02;
constexpr std::size_t MAX_COLUMNS = 8;

// A plain desktop colour (flat, so the sheets and GIFs stay small).
struct Desktop final {
  const char* name;
  QColor colour;
  QColor ink;
};

const Desktop LIGHT{"light", QColor(238, 241, 245), QColor(52, 64, 78)};
const Desktop DARK{"dark", QColor(30, 34, 44), QColor(214, 222, 232)};

void paint_desktop(QPainter& p, const QRectF& area, const Desktop& desktop) {
  p.fillRect(area, desktop.colour);
}

// The pet window's size for a display height (frames are square).
QSize window_size(int height) {
  const int horizontal_margin = static_cast<int>(height * 0.062) + 6;
  return {height + 2 * horizontal_margin, height + BUBBLE_HEIGHT + 2 * MARGIN + 10};
}

RenderLayer layer_of(const AnimationClip& clip, const ClipFramePtr& frame) {
  RenderLayer layer;
  layer.frame = frame;
  layer.action = clip.action;
  layer.anchor = clip.anchor;
  layer.mirrored = clip.mirrored;
  layer.asset_id = clip.asset_id;
  layer.phase = clip.phase;
  return layer;
}

// The window's pixels for one snapshot, without the bubble band.
QImage paint_window(const PetRenderer& renderer, int height, const PlayerSnapshot& snapshot) {
  const QSize size = window_size(height);
  QImage layer(size, QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  {
    QPainter p(&layer);
    renderer.paint(p, size, snapshot, Bubble{}, 0.0);
  }
  return layer.copy(0, BUBBLE_HEIGHT - 6, size.width(), size.height() - BUBBLE_HEIGHT + 6);
}

// Every asset with the clip that shows it, in manifest order of the actions.
struct Row final {
  std::string label;
  AnimationClip clip;
};

std::vector<Row> rows_for(AssetRegistry& registry, int height) {
  std::vector<Row> rows;
  std::set<std::string> seen;
  auto add = [&](const AnimationClip& clip, const std::string& label) {
    if (seen.insert(clip.asset_id).second) {
      rows.push_back({label + "  " + clip.asset_id, clip});
    }
  };
  for (const PetAction action : nuobobo::animation::ALL_PET_ACTIONS) {
    const std::string name(nuobobo::animation::to_string(action));
    for (const char* direction : {"left", "right", "up", "down"}) {
      const AnimationProgram program = registry.program_for(action, height, direction);
      if (program.enter) {
        add(*program.enter, name + " enter");
      }
      add(program.body, name);
      if (program.exit) {
        add(*program.exit, name + " exit");
      }
    }
  }
  return rows;
}

QImage contact_sheet(AssetRegistry& registry, int height, const Desktop& desktop) {
  const PetRenderer renderer = [] {
    PetRenderer r(BUBBLE_HEIGHT, MARGIN, [] { return 0.0; });
    r.set_reduced_motion(true);
    return r;
  }();
  const std::vector<Row> rows = rows_for(registry, height);
  std::size_t columns = 1;
  std::vector<std::vector<ClipFramePtr>> drawings;
  for (const Row& row : rows) {
    std::vector<ClipFramePtr> distinct;
    std::set<QString> sources;
    for (const ClipFramePtr& f : row.clip.frames) {
      if (sources.insert(f->source).second) {
        distinct.push_back(f);
      }
    }
    if (distinct.size() > MAX_COLUMNS) {
      // Evenly spaced drawings, first and last included.
      std::vector<ClipFramePtr> sampled;
      for (std::size_t i = 0; i < MAX_COLUMNS; ++i) {
        sampled.push_back(distinct[i * (distinct.size() - 1) / (MAX_COLUMNS - 1)]);
      }
      distinct = std::move(sampled);
    }
    columns = std::max(columns, distinct.size());
    drawings.push_back(std::move(distinct));
  }
  const QSize cell = paint_window(renderer, height, PlayerSnapshot{}).size();
  constexpr int LABEL = 24;
  constexpr int PAD = 8;
  const QSize sheet_size(PAD + static_cast<int>(columns) * (cell.width() + PAD),
                         PAD + static_cast<int>(rows.size()) * (cell.height() + LABEL + PAD));
  QImage sheet(sheet_size, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&sheet);
  paint_desktop(p, QRectF(QPointF(0, 0), QSizeF(sheet_size)), desktop);
  QFont font;
  font.setPixelSize(14);
  font.setBold(true);
  p.setFont(font);
  int y = PAD;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    p.setPen(desktop.ink);
    p.drawText(QPointF(PAD, y + 16), QString::fromStdString(rows[r].label));
    y += LABEL;
    int x = PAD;
    for (const ClipFramePtr& frame : drawings[r]) {
      PlayerSnapshot snapshot;
      snapshot.current = layer_of(rows[r].clip, frame);
      p.drawImage(x, y, paint_window(renderer, height, snapshot));
      x += cell.width() + PAD;
    }
    y += cell.height() + PAD;
  }
  p.end();
  return sheet.convertToFormat(QImage::Format_RGB32);
}

// How long a preview plays the body of an action.
double body_seconds(const AssetRegistry& registry, PetAction action) {
  const auto& spec = registry.specs().at(action);
  if (!spec.loop && spec.duration_ms) {
    return *spec.duration_ms / 1000.0;
  }
  switch (action) {
    case PetAction::SLEEPING:
      return 2 * 2.672;
    case PetAction::IDLE:
      return 2.88;
    default:
      return 2.4;
  }
}

bool write_preview(AssetRegistry& registry, PetAction action, int height, const Desktop& desktop,
                   const QDir& out) {
  const std::string name(nuobobo::animation::to_string(action));
  QString lower = QString::fromStdString(name).toLower();
  const QString dir = out.filePath(QStringLiteral("preview/") + lower);
  QDir().mkpath(dir);
  for (const QString& old : QDir(dir).entryList({QStringLiteral("*.png")})) {
    QDir(dir).remove(old);
  }
  const PetRenderer renderer(BUBBLE_HEIGHT, MARGIN, [] { return 0.0; });
  const char* direction = action == PetAction::WALKING ? "left" : "down";
  AnimationPlayer player;
  player.play(registry.program_for(PetAction::IDLE, height, "down"), false, true);
  for (int i = 0; i < 10; ++i) {
    player.tick(TICK);
  }
  const auto& spec = registry.specs().at(action);
  const double enter = spec.enter ? spec.enter->duration_ms / 1000.0 : 0.0;
  const double body = body_seconds(registry, action);
  const double exit = spec.exit ? spec.exit->duration_ms / 1000.0 : 0.0;
  const double total = 0.2 + enter + body + exit + 0.3;
  // The action ends after its body time (a timed action by itself, a loop
  // because the pet moves on); the window then asks for IDLE.
  const double leave_at = 0.2 + enter + body;
  bool started = false;
  bool left = false;
  std::vector<QImage> frames;
  int step = 0;
  for (double t = 0.0; t < total; t += TICK, ++step) {
    if (!started && t >= 0.2 - 1e-9) {
      started = true;
      player.play(registry.program_for(action, height, direction));
    }
    if (!left && t >= leave_at - 1e-9) {
      left = true;
      player.play(registry.program_for(PetAction::IDLE, height, "down"));
    }
    if (step % 2 == 0) {
      const QImage window = paint_window(renderer, height, player.snapshot());
      QImage frame(window.size(), QImage::Format_RGB32);
      QPainter p(&frame);
      paint_desktop(p, QRectF(QPointF(0, 0), QSizeF(window.size())), desktop);
      p.drawImage(0, 0, window);
      p.end();
      frames.push_back(frame);
    }
    player.tick(TICK);
  }
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const QString file = QDir(dir).filePath(QStringLiteral("%1.png").arg(i, 3, 10, QLatin1Char('0')));
    if (!frames[i].save(file)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
      return false;
    }
  }
  // The strip: every second preview frame (80 ms apart), twelve to a row.
  constexpr int PER_ROW = 12;
  const QSize cell = frames.front().size();
  const int shown = static_cast<int>((frames.size() + 1) / 2);
  const int rows = (shown + PER_ROW - 1) / PER_ROW;
  QImage strip(std::min(shown, PER_ROW) * cell.width(), rows * cell.height(), QImage::Format_RGB32);
  strip.fill(desktop.colour);
  QPainter p(&strip);
  for (int i = 0; i < shown; ++i) {
    p.drawImage((i % PER_ROW) * cell.width(), (i / PER_ROW) * cell.height(), frames[2 * i]);
  }
  p.end();
  return strip.save(out.filePath(QStringLiteral("strip_") + lower + QStringLiteral(".png")));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption assets_option(QStringLiteral("assets"), QStringLiteral("Assets directory."),
                                         QStringLiteral("dir"));
  const QCommandLineOption out_option(QStringLiteral("out"), QStringLiteral("Output directory."),
                                      QStringLiteral("dir"));
  const QCommandLineOption height_option(QStringLiteral("height"),
                                         QStringLiteral("Display height of the previews."),
                                         QStringLiteral("px"), QStringLiteral("238"));
  const QCommandLineOption sheets_option(QStringLiteral("sheets"), QStringLiteral("Write contact sheets."));
  const QCommandLineOption previews_option(QStringLiteral("previews"), QStringLiteral("Write previews."));
  parser.addOptions({assets_option, out_option, height_option, sheets_option, previews_option});
  parser.process(app);
  if (!parser.isSet(assets_option) || !parser.isSet(out_option)) {
    parser.showHelp(2);
  }
  AssetRegistry registry(std::filesystem::path(parser.value(assets_option).toStdString()));
  const QDir out(parser.value(out_option));
  QDir().mkpath(out.path());
  if (parser.isSet(sheets_option)) {
    for (const int h : HEIGHTS) {
      for (const Desktop* desktop : {&LIGHT, &DARK}) {
        const QString file =
            out.filePath(QStringLiteral("sheet_%1_%2.png").arg(QLatin1String(desktop->name)).arg(h));
        if (!contact_sheet(registry, h, *desktop).save(file)) {
          std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
          return 1;
        }
      }
    }
  }
  if (parser.isSet(previews_option)) {
    const int h = parser.value(height_option).toInt();
    for (const PetAction action : nuobobo::animation::ALL_PET_ACTIONS) {
      if (!write_preview(registry, action, h, LIGHT, out)) {
        return 1;
      }
    }
  }
  return 0;
}
