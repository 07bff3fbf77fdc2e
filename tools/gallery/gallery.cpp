// Renders a sheet of pet-window paints (poses, decorations, bubbles, blends)
// into one PNG for looking at the renderer's output.
//
//   nuobobo_gallery [--out gallery.png] [--scale 2] [--assets <assets dir>] [--panel N]

#include <QCommandLineParser>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "animation/asset_registry.h"
#include "animation/player.h"
#include "gui/bubble.h"
#include "gui/renderer.h"

namespace {

using nuobobo::animation::AnimationClip;
using nuobobo::animation::AssetRegistry;
using nuobobo::animation::PetAction;
using nuobobo::animation::PlayerSnapshot;
using nuobobo::animation::RenderLayer;
using nuobobo::gui::Bubble;
using nuobobo::gui::PetRenderer;

// Builds a fixed list of hand-picked moments, paints each as one pet-window picture and tiles the
// pictures into a single labelled PNG. Nothing is played over time: a snapshot is put together
// from a real artwork frame, an effect name and an elapsed time, then handed to the renderer with
// a bubble. One frozen clock value feeds both the renderer and the bubble times, so they have to
// be set relative to it. The assets must load before the list is built, and the list must be final
// before the sheet is measured, because cell size and grid come from it.
constexpr int BUBBLE_HEIGHT = 66;
constexpr int MARGIN = 4;
constexpr int DISPLAY_HEIGHT = 238;  // the middle size
// The 84 is the bubble band, both margins and 10 px below: 66 + 2 * 4 + 10. It is written out as a
// number, so it doesn't follow changes to those constants.
constexpr int WINDOW_HEIGHT = DISPLAY_HEIGHT + 84;
// Matches the side margin the other tools compute for this height: int(238 * 0.062) + 6 = 14 + 6 =
// 20.
constexpr int HORIZONTAL_MARGIN = 20;
constexpr int LABEL_HEIGHT = 34;
constexpr int COLUMNS = 5;
constexpr double NOW = 100.0;

struct Panel final {
  QString title;
  PlayerSnapshot snapshot;
  Bubble bubble;
  bool reduced_motion = false;
};

// Freezes an effect at a chosen moment. The outgoing layer stays unset, so a crossfade has to be
// added by the caller.
PlayerSnapshot posed(const RenderLayer& layer, const std::string& effect, double elapsed) {
  PlayerSnapshot snapshot;
  snapshot.current = layer;
  snapshot.effect = effect;
  snapshot.elapsed_seconds = elapsed;
  return snapshot;
}

// At the frozen clock this bubble is one second old and has three seconds left.
Bubble spoken(const char* text) {
  return Bubble{QString::fromUtf8(text), NOW + 3.0, NOW - 1.0, false};
}

// Adds the full-width brackets itself, so callers pass the bare text.
Bubble inner(const char* text) {
  return Bubble{QStringLiteral("（") + QString::fromUtf8(text) + QStringLiteral("）"), NOW + 3.0,
                NOW - 1.0, true};
}

void paint_backdrop(QPainter& p, const QRectF& area) {
  // A muted desktop with a checker so translucent pixels stay visible.
  p.fillRect(area, QColor(86, 104, 122));
  const double cell = 12.0;
  for (double y = area.top(); y < area.bottom(); y += cell) {
    for (double x = area.left(); x < area.right(); x += cell) {
      // Column plus row decides the colour: cell (1, 0) sums to 1 and gets the lighter square,
      // cell (1, 1) sums to 2 and keeps the base.
      const bool odd = static_cast<int>((x - area.left()) / cell + (y - area.top()) / cell) % 2;
      if (odd) {
        // Clipping keeps the last cells inside the window: 322 px is 26 full rows and a remaining
        // strip of 10 px.
        p.fillRect(QRectF(x, y, cell, cell).intersected(area), QColor(98, 117, 136));
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Has to happen before the application object exists, since Qt picks its platform plugin there.
  // A value already in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption out_option(QStringList{QStringLiteral("o"), QStringLiteral("out")},
                                      QStringLiteral("PNG file to write."), QStringLiteral("file"),
                                      QStringLiteral("gallery.png"));
  const QCommandLineOption scale_option(QStringLiteral("scale"),
                                        QStringLiteral("Device pixel ratio of the sheet."),
                                        QStringLiteral("factor"), QStringLiteral("1"));
  const QCommandLineOption assets_option(QStringLiteral("assets"),
                                         QStringLiteral("The assets directory whose frames the tiles show."),
                                         QStringLiteral("dir"), QStringLiteral(NUOBOBO_ASSETS_DIR));
  const QCommandLineOption panel_option(QStringLiteral("panel"),
                                        QStringLiteral("Render only the panel with this index."),
                                        QStringLiteral("index"));
  parser.addOptions({out_option, scale_option, assets_option, panel_option});
  parser.process(app);
  // Text that isn't a number parses as 0, so it ends up at 1, as does a factor below 1.
  const double scale = std::max(1.0, parser.value(scale_option).toDouble());

  // Every tile shows a real frame of the shipped artwork, placed by its
  // action's anchor, under the effect being shown.
  std::unique_ptr<AssetRegistry> registry;
  try {
    registry = std::make_unique<AssetRegistry>(std::filesystem::path(parser.value(assets_option).toStdString()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  // The index wraps at the clip's length, so 6 in a four-frame clip gives frame 2; the clip must
  // hold at least one frame. Mirroring comes from the argument, not from the clip.
  const auto real = [&](PetAction action, int index, const char* direction = "down", bool mirrored = false) {
    const AnimationClip clip = registry->clip_for(action, DISPLAY_HEIGHT, direction);
    RenderLayer layer;
    layer.frame = clip.frames.at(static_cast<std::size_t>(index) % clip.frames.size());
    layer.action = clip.action;
    layer.anchor = clip.anchor;
    layer.mirrored = mirrored;
    layer.asset_id = clip.asset_id;
    return layer;
  };
  const RenderLayer idle = real(PetAction::IDLE, 0);

  std::vector<Panel> panels;
  panels.push_back({QStringLiteral("breath 0.7s"), posed(idle, "breath", 0.7), {}, false});
  panels.push_back({QStringLiteral("talk + spoken"), posed(real(PetAction::TALKING, 1), "talk", 0.2),
                    spoken("你好呀～今天也要开心哦"), false});
  panels.push_back({QStringLiteral("think + inner"), posed(real(PetAction::THINKING, 6), "think", 0.4),
                    inner("今天吃什么呢"), false});
  panels.push_back({QStringLiteral("bounce, cut text"), posed(real(PetAction::HAPPY, 2), "bounce", 0.23),
                    spoken("这是一句很长很长的话，长到要换行，而且第三行不会显示出来的，看不到我"),
                    false});
  panels.push_back({QStringLiteral("angry"), posed(real(PetAction::ANGRY, 4), "angry", 0.07), spoken("哼！"),
                    false});
  panels.push_back({QStringLiteral("eat"), posed(real(PetAction::EATING, 3), "eat", 0.14), {}, false});
  panels.push_back({QStringLiteral("sweep"), posed(real(PetAction::SWEEPING, 1), "sweep", 0.3), {}, false});
  panels.push_back({QStringLiteral("sleep"), posed(real(PetAction::SLEEPING, 0), "sleep", 0.5), inner("呼……"),
                    false});
  panels.push_back({QStringLiteral("dizzy"), posed(real(PetAction::DIZZY, 3), "dizzy", 0.3), {}, false});
  panels.push_back(
      {QStringLiteral("float (drag anchor)"), posed(real(PetAction::DRAGGING, 0), "float", 0.2), {}, false});
  panels.push_back({QStringLiteral("landing 0s"), posed(real(PetAction::LANDING, 0), "landing", 0.0), {}, false});
  panels.push_back({QStringLiteral("fall 0.5s"), posed(real(PetAction::FALLING, 1), "fall", 0.5), {}, false});
  {
    // Both layers are at half opacity, the midpoint of a blend from idle into the blink frame.
    PlayerSnapshot blend = posed(real(PetAction::BLINK, 2), "breath", 0.0);
    blend.previous = idle;
    blend.current_opacity = 0.5;
    blend.previous_opacity = 0.5;
    panels.push_back({QStringLiteral("crossfade 50%"), blend, {}, false});
  }
  // Built directly because its start time equals the clock: the bubble is painted at its very
  // first instant, with reduced motion on.
  panels.push_back({QStringLiteral("think, reduced motion"), posed(real(PetAction::THINKING, 6), "think", 0.4),
                    Bubble{QString::fromUtf8("淡入时刻也不透明"), NOW + 3.0, NOW, false}, true});
  panels.push_back({QStringLiteral("walk, mirrored layer"),
                    posed(real(PetAction::WALKING, 5, "right", true), "walk_frames", 0.13),
                    {},
                    false});

  if (parser.isSet(panel_option)) {
    // Unparsable text becomes 0 and so selects the first panel.
    const auto index = parser.value(panel_option).toULongLong();
    if (index >= panels.size()) {
      std::fprintf(stderr, "there are %zu panels\n", panels.size());
      return 1;
    }
    // The braced list copies the chosen panel before the old contents are replaced.
    panels = {panels[index]};
  }

  int widest = 0;
  for (const Panel& panel : panels) {
    // Relies on each panel having a current layer with a frame, which posed() and real() fill in.
    widest = std::max(widest, panel.snapshot.current->frame->size.width());
  }
  const QSize window(widest + 2 * HORIZONTAL_MARGIN, WINDOW_HEIGHT);
  const int columns = std::min(COLUMNS, static_cast<int>(panels.size()));
  // Rounds up: 15 panels give 19 / 5 = 3 rows, and a single one gives 5 / 5 = 1.
  const int rows = static_cast<int>((panels.size() + COLUMNS - 1) / COLUMNS);
  const QSize cell(window.width() + 16, window.height() + LABEL_HEIGHT);
  const QSize sheet_size(columns * cell.width() + 16, rows * cell.height() + 16);

  // The image holds scaled device pixels, while the ratio set next lets all later drawing use
  // unscaled coordinates.
  QImage sheet(sheet_size * scale, QImage::Format_ARGB32_Premultiplied);
  sheet.setDevicePixelRatio(scale);
  sheet.fill(QColor(238, 241, 245));
  QPainter sheet_painter(&sheet);
  QFont label_font;
  label_font.setPointSize(9);
  sheet_painter.setFont(label_font);

  for (std::size_t i = 0; i < panels.size(); ++i) {
    const Panel& panel = panels[i];
    // Panel 7 lands in column 2, row 1, so its top is 16 + 356 = 372.
    const QPointF origin(16 + static_cast<int>(i % COLUMNS) * cell.width(),
                         16 + static_cast<int>(i / COLUMNS) * cell.height());
    const QRectF area(origin, QSizeF(window));
    paint_backdrop(sheet_painter, area);

    // The window's own pixels: a transparent layer the renderer paints into.
    QImage layer(window * scale, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(scale);
    // A new QImage has undefined pixels, so it must be cleared before anything is blended into it.
    layer.fill(Qt::transparent);
    // A new renderer for each panel keeps the reduced-motion setting, and anything else it holds,
    // from reaching the next tile.
    PetRenderer renderer(BUBBLE_HEIGHT, MARGIN, [] { return NOW; });
    renderer.set_reduced_motion(panel.reduced_motion);
    {
      // The inner scope ends this painter before the layer is drawn onto the sheet.
      QPainter p(&layer);
      renderer.paint(p, window, panel.snapshot, panel.bubble, NOW);
    }
    sheet_painter.drawImage(origin, layer);

    // Slot guides: the top of the sprite slot and the floor line.
    sheet_painter.setPen(QPen(QColor(255, 255, 255, 70), 1.0, Qt::DashLine));
    // Drawn after the layer so the guides lie over the artwork. Within a window they sit at 66 + 4
    // = 70 and 322 - 11 = 311.
    sheet_painter.drawLine(QPointF(area.left(), area.top() + BUBBLE_HEIGHT + MARGIN),
                           QPointF(area.right(), area.top() + BUBBLE_HEIGHT + MARGIN));
    sheet_painter.drawLine(QPointF(area.left(), area.bottom() - MARGIN - 7.0),
                           QPointF(area.right(), area.bottom() - MARGIN - 7.0));
    sheet_painter.setPen(QColor(40, 52, 66));
    // The label starts 4 px below the window and is 26 px tall, leaving 4 px of the 34 px strip
    // free.
    sheet_painter.drawText(QRectF(area.left(), area.bottom() + 4, area.width(), LABEL_HEIGHT - 8),
                           Qt::AlignLeft | Qt::AlignVCenter, panel.title);
  }
  sheet_painter.end();

  const QString out = parser.value(out_option);
  // Qt takes the format from the file suffix, so an unknown suffix fails here just like an
  // unwritable path.
  if (!sheet.save(out)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
    return 1;
  }
  // The size printed is in device pixels, so it grows with the scale.
  std::printf("%s (%dx%d), font %s\n", qPrintable(out), sheet.width(), sheet.height(),
              qPrintable(QFont().family()));
  return 0;
}
