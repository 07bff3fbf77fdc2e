// Renders the control panel, collapsed and expanded, into two PNG files for
// the documentation. Runs on Qt's offscreen platform unless told otherwise.
//
//   nuobobo_panel_shot [--out-dir docs]

#include <cstdio>
#include <filesystem>

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QImage>
#include <QPainter>

#include "gui/control_panel.h"
#include "settings/config.h"
#include "settings/settings_view.h"

namespace {

using nuobobo::gui::PanelCallbacks;
using nuobobo::gui::PanelValues;
using nuobobo::gui::PetControlPanel;

// Fills the callbacks with do-nothing lambdas, one per signature, so that the click in main only
// affects the panel itself. Designated initializers must follow the order in which PanelCallbacks
// declares its fields.
PanelCallbacks ignoring() {
  auto none = [] {};
  auto text = [](const QString&) {};
  auto real = [](double) {};
  auto flag = [](bool) {};
  return PanelCallbacks{
      .on_mode = text,
      .on_size = real,
      .on_feed = none,
      .on_say = none,
      .on_snap = none,
      .on_awareness = flag,
      .on_read_window_title = flag,
      .on_idle_detection = flag,
      .on_topmost = flag,
      .on_fullscreen_hide = flag,
      .on_passthrough = flag,
      .on_autostart = flag,
      .on_activity_level = text,
      .on_walk_speed = real,
      .on_reduced_motion = flag,
      .on_hover_pause = flag,
      .on_desktop_surfaces = flag,
      .on_action = text,
      .on_hide = none,
      .on_privacy = none,
      .on_quit = none,
  };
}

// The values the pet window shows for a first start.
PanelValues default_values(const nuobobo::settings::SettingsView& settings) {
  PanelValues values;
  values.mode = settings.mode();
  values.size = settings.size_level();
  values.awareness = settings.awareness_enabled();
  values.read_window_title = settings.read_window_title();
  values.idle_detection = settings.idle_detection();
  values.topmost = settings.topmost();
  values.fullscreen_hide = settings.hide_on_fullscreen();
  values.passthrough = settings.passthrough();
  values.autostart = settings.autostart();
  values.activity_level = settings.activity_level();
  values.walk_speed = settings.walk_speed();
  values.reduced_motion = settings.reduced_motion();
  values.hover_pause = settings.hover_pause();
  values.desktop_surfaces = settings.desktop_surfaces();
  // The one value that does not come from the settings; it is fixed text here.
  values.state_name = QStringLiteral("待机");
  return values;
}

// The panel as it sits on a muted desktop, so the translucent margin and the
// drop shadow show.
QImage on_backdrop(const QImage& panel) {
  // Added on each side: a grab 400 pixels wide gives a sheet 436 wide.
  constexpr int PAD = 18;
  QImage sheet(panel.width() + 2 * PAD, panel.height() + 2 * PAD, QImage::Format_ARGB32);
  // With equal ratios the panel's pixels land one to one on the sheet; a high-density grab would
  // otherwise be scaled down when drawn.
  sheet.setDevicePixelRatio(panel.devicePixelRatio());
  sheet.fill(QColor(196, 210, 222));
  QPainter painter(&sheet);
  painter.drawImage(QPoint(PAD, PAD), panel);
  return sheet;
}

// Grabs the panel as it looks at this moment, so pending events must be processed first. QImage
// picks the format from the file extension and does not create folders, so a missing output folder
// ends in the error branch, and main turns the false into exit code 1.
bool save(PetControlPanel& panel, const QString& path) {
  const QImage image = on_backdrop(panel.grab().toImage());
  if (!image.save(path)) {
    std::fprintf(stderr, "nuobobo_panel_shot: cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s: %d x %d\n", qPrintable(path), image.width(), image.height());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Must happen before QApplication is constructed, because that is when Qt loads its platform
  // plugin. A variable that is set but empty counts as unset.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption out_dir(QStringLiteral("out-dir"),
                                   QStringLiteral("Folder for the two images."),
                                   QStringLiteral("folder"), QStringLiteral("docs"));
  parser.addOption(out_dir);
  // Exits the process itself for --help or an unknown option, so nothing below runs then.
  parser.process(app);
  const QDir folder(parser.value(out_dir));

  // A settings file that does not exist reads as the defaults.
  const nuobobo::settings::ConfigManager config(
      std::filesystem::path(QDir::tempPath().toStdString()) / "nuobobo-panel-shot-no-such-dir" /
      "config.json");
  PetControlPanel panel(ignoring());
  // The temporary view lasts until this statement ends, which covers the whole call that reads it.
  // Syncing before the popup means the panel first appears with these values.
  panel.sync(default_values(nuobobo::settings::SettingsView(config)));
  panel.popup_at(QPoint(40, 40));
  // No event loop runs in this program, so queued show and layout events are handled here, before
  // the grab.
  QCoreApplication::processEvents();
  if (!save(panel, folder.filePath(QStringLiteral("control_panel.png")))) {
    return 1;
  }

  // The button is found by its visible label, which must match the panel's text exactly. If the
  // label changes, nothing is clicked and the expanded() check below reports it instead of saving
  // a second collapsed picture.
  for (QAbstractButton* button : panel.findChildren<QAbstractButton*>()) {
    if (button->text() == QStringLiteral("更多设置")) {
      button->click();
    }
  }
  // Lets events queued by the click take effect before the state is checked and the panel grabbed
  // again.
  QCoreApplication::processEvents();
  if (!panel.expanded()) {
    std::fprintf(stderr, "nuobobo_panel_shot: the panel did not expand\n");
    return 1;
  }
  return save(panel, folder.filePath(QStringLiteral("control_panel_expanded.png"))) ? 0 : 1;
}
