// Tray, context menu and settings handlers of the pet window: the tray icon
// and its menu, the control panel with its wiring and refresh, and the
// handlers of the settings that belong to the window itself (movement mode,
// reduced motion, hover pause, always on top, click-through, starting with
// the system, hiding from the panel).

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <QContextMenuEvent>
#include <QLoggingCategory>
#include <QWindow>

#include "gui/control_panel.h"
#include "gui/message_boxes.h"
#include "gui/renderer.h"
#include "gui/tray.h"
#include "gui/window.h"
#include "pet/movement.h"
#include "settings/config.h"
#include "settings/settings_view.h"

namespace nuobobo::gui {

Q_LOGGING_CATEGORY(lcTray, "nuobobo.tray")

const QString PetWindow::PASSTHROUGH_TITLE = QStringLiteral("鼠标穿透");
const QString PetWindow::PASSTHROUGH_UNAVAILABLE_TEXT =
    QStringLiteral("鼠标穿透目前仅在 Windows 和 X11 桌面上可用。");
const QString PetWindow::AUTOSTART_TITLE = QStringLiteral("开机自启");
const QString PetWindow::AUTOSTART_UNAVAILABLE_TEXT =
    QStringLiteral("开机自启目前仅在 Windows 和 Linux 桌面上可用。");
const QString PetWindow::FAILURE_PREFIX = QStringLiteral("设置失败：");

namespace {

// The panel's names of the settings, which title their failure boxes.
const QString MODE_TITLE = QStringLiteral("移动");
const QString SIZE_TITLE = QStringLiteral("大小");
const QString AWARENESS_TITLE = QStringLiteral("本地感知");
const QString READ_TITLE_TITLE = QStringLiteral("读取标题");
const QString IDLE_TITLE = QStringLiteral("检测空闲");
const QString TOPMOST_TITLE = QStringLiteral("窗口置顶");
const QString FULLSCREEN_TITLE = QStringLiteral("全屏隐藏");
const QString ACTIVITY_TITLE = QStringLiteral("陪伴节奏");
const QString WALK_SPEED_TITLE = QStringLiteral("走路速度");
const QString REDUCED_MOTION_TITLE = QStringLiteral("减少动态");
const QString HOVER_PAUSE_TITLE = QStringLiteral("悬停暂停");
const QString SURFACES_TITLE = QStringLiteral("窗口落脚");

const QString INVISIBLE_LINE = QStringLiteral("我隐身了！右键托盘图标可以解除。");
// Without a notification area the tray cannot end it; a second start does.
const QString INVISIBLE_LINE_WITHOUT_TRAY = QStringLiteral("我隐身了！再打开一次糯波波就能解除。");
const QString AUTOSTART_ON_LINE = QStringLiteral("已设置开机自启，明天见。");
const QString AUTOSTART_OFF_LINE = QStringLiteral("已取消开机自启。");

// Puts every top-level setting that differs from `before` back, unsaved.
void restore_settings(settings::ConfigManager& config, const core::Json& before) {
  // The comparison skips settings the handler left alone; a key missing from the current data
  // counts as changed and comes back too.
  for (const auto& [key, value] : before.items()) {
    const auto now = config.data().find(key);
    if (now == config.data().end() || *now != value) {
      config.set(key, value, false);
    }
  }
}

}  // namespace

// ---- the panel and the tray ------------------------------------------------

void PetWindow::_create_control_panel() {
  // A settings control reports a failure in a box titled after the setting;
  // the others let a failure go on to the fatal handler. Each one refreshes
  // the panel afterwards.
  const auto setting = [this](const QString& title, auto handler) {
    // The callback outlives this function, so it copies title and handler. The inner lambda may
    // capture by reference because _run_handler() calls it before returning. The auto... pack lets
    // one wrapper serve callbacks with and without an argument.
    return [this, title, handler](auto... value) { _run_handler(title, [&] { handler(value...); }); };
  };
  // The empty title makes _run_handler() skip its try block, so each title given to setting()
  // above must not be empty, or its failures would pass through as well.
  const auto action = [this](auto handler) {
    return [this, handler](auto... value) { _run_handler(QString(), [&] { handler(value...); }); };
  };
  // Designated initializers must follow the order in which PanelCallbacks declares its fields, so
  // a new callback goes in the matching place.
  PanelCallbacks callbacks{
      .on_mode = setting(MODE_TITLE, [this](const QString& mode) { set_mode(mode); }),
      .on_size = setting(SIZE_TITLE, [this](double size) { set_size(size); }),
      .on_feed = action([this] { _open_food_panel(); }),
      .on_say = action([this] { _say_daily_line(); }),
      .on_snap = action([this] { snap_into_screen(); }),
      .on_awareness = setting(AWARENESS_TITLE, [this](bool on) { set_awareness_enabled(on); }),
      .on_read_window_title =
          setting(READ_TITLE_TITLE, [this](bool on) { _set_awareness_flag("read_window_title", on); }),
      .on_idle_detection = setting(IDLE_TITLE, [this](bool on) { _set_awareness_flag("idle_detection", on); }),
      .on_topmost = setting(TOPMOST_TITLE, [this](bool on) { set_topmost(on); }),
      .on_fullscreen_hide =
          setting(FULLSCREEN_TITLE, [this](bool on) { _set_awareness_flag("hide_on_fullscreen", on); }),
      .on_passthrough = setting(PASSTHROUGH_TITLE, [this](bool on) { set_passthrough(on); }),
      .on_autostart = setting(AUTOSTART_TITLE, [this](bool on) { set_autostart(on); }),
      .on_activity_level = setting(ACTIVITY_TITLE, [this](const QString& level) { set_activity_level(level); }),
      .on_walk_speed = setting(WALK_SPEED_TITLE, [this](double speed) { set_walk_speed(speed); }),
      .on_reduced_motion = setting(REDUCED_MOTION_TITLE, [this](bool on) { set_reduced_motion(on); }),
      .on_hover_pause = setting(HOVER_PAUSE_TITLE, [this](bool on) { set_hover_pause(on); }),
      .on_desktop_surfaces = setting(SURFACES_TITLE, [this](bool on) { set_desktop_surfaces(on); }),
      .on_action = action([this](const QString& value) { _preview_action(value); }),
      .on_hide = action([this] { _hide_from_panel(); }),
      .on_privacy = action([this] { _show_privacy_notice(); }),
      .on_quit = action([this] { quit_app(); }),
  };
  control_panel_ = std::make_unique<PetControlPanel>(std::move(callbacks));
  control_panel_->setWindowTitle(QStringLiteral("糯波波快速控制"));
  _add_pet_panel(*control_panel_);
}

// Builds the panel on first use and fills it at once. Later calls return the same object without a
// refresh, so callers that show it refresh it themselves.
PetControlPanel& PetWindow::control_panel() {
  if (!control_panel_) {
    _create_control_panel();
    _refresh_control_panel();
  }
  return *control_panel_;
}

void PetWindow::_create_tray() {
  PetTray::Actions actions{
      .toggle_visible = [this] { toggle_visible(); },
      .open_panel = [this] { _open_control_panel_from_tray(); },
      .toggle_awareness =
          [this] {
            // The new state is worked out at click time. Going through _run_handler(), like the
            // panel's own switch, puts the settings back on failure and keeps an existing panel in
            // step.
            _run_handler(AWARENESS_TITLE, [this] { set_awareness_enabled(!settings_.awareness_enabled()); });
          },
      .check_updates = [this] { _handle_update_action(); },
      .quit = [this] { quit_app(); },
      .activated = [this](QSystemTrayIcon::ActivationReason reason) { _on_tray_activated(reason); },
  };
  tray_ = new PetTray(tray_icon(sprite_dir_), std::move(actions), this);
  tray_->show();
}

QAction* PetWindow::update_action() const { return tray_->update_action(); }

// Trigger is Qt's plain click; double clicks, middle clicks and context-menu requests also arrive
// here and are ignored.
void PetWindow::_on_tray_activated(QSystemTrayIcon::ActivationReason reason) {
  if (reason == QSystemTrayIcon::Trigger) {
    toggle_visible();
  }
}

// The refresh brings an existing panel up to date. On the first opening there is none yet, so the
// refresh does nothing and control_panel() builds and fills it.
void PetWindow::contextMenuEvent(QContextMenuEvent* event) {
  _interrupt_activity();
  _refresh_control_panel();
  control_panel().popup_near_pet(frameGeometry());
  event->accept();
}

void PetWindow::_open_control_panel_from_tray() {
  _interrupt_activity();
  _refresh_control_panel();
  control_panel().popup_at(pos());
}

// Does nothing while no panel exists, so handlers may call it at their end without building one.
// The mode comes from the movement model and the state name from _display_state_name(); the rest
// is read from settings_.
void PetWindow::_refresh_control_panel() {
  if (!control_panel_) {
    return;
  }
  control_panel_->sync(PanelValues{
      .mode = movement_->mode(),
      .size = settings_.size_level(),
      .awareness = settings_.awareness_enabled(),
      .read_window_title = settings_.read_window_title(),
      .idle_detection = settings_.idle_detection(),
      .topmost = settings_.topmost(),
      .fullscreen_hide = settings_.hide_on_fullscreen(),
      .passthrough = settings_.passthrough(),
      .autostart = settings_.autostart(),
      .activity_level = settings_.activity_level(),
      .walk_speed = settings_.walk_speed(),
      .reduced_motion = settings_.reduced_motion(),
      .hover_pause = settings_.hover_pause(),
      .desktop_surfaces = settings_.desktop_surfaces(),
      .state_name = _display_state_name(),
  });
}

// Runs a handler so that the panel is refreshed on each way out. With a title, a std::exception
// puts the settings back from the copy taken beforehand and is reported in a box; without one it
// passes to the caller. The guard is destroyed last, so the refresh shows the restored settings.
void PetWindow::_run_handler(const QString& title, const std::function<void()>& handler) {
  struct RefreshAfterwards {
    PetWindow& window;
    ~RefreshAfterwards() { window._refresh_control_panel(); }
  } refresh{*this};
  if (title.isEmpty()) {
    handler();
    return;
  }
  const core::Json before = config_.data();
  try {
    handler();
  } catch (const std::exception& error) {
    restore_settings(config_, before);
    _report_failure(title, error);
  }
}

void PetWindow::_report_failure(const QString& title, const std::exception& error) {
  qCWarning(lcTray, "%s failed: %s", qUtf8Printable(title), error.what());
  message_boxes_->warning(this, title, FAILURE_PREFIX + QString::fromUtf8(error.what()));
}

// If storing throws, the old value goes back in memory without a save and the error is rethrown.
// The caller still has to undo what it applied itself, and to report the failure.
void PetWindow::_store_setting(std::string_view key, core::Json value) {
  const core::Json before = config_.data().value(std::string(key), core::Json());
  try {
    _store_user_setting(key, std::move(value));
  } catch (...) {
    config_.set(key, before, false);
    throw;
  }
}

// The whole section is copied and put back as one top-level entry. If storing reduced_motion
// fails, the old comfort object returns with hover_pause as it was. A section not present yet
// reads as an empty object.
void PetWindow::_store_setting(std::string_view section, std::string_view key, core::Json value) {
  const core::Json before = config_.data().value(std::string(section), core::Json::object());
  try {
    _store_user_setting(section, key, std::move(value));
  } catch (...) {
    config_.set(section, before, false);
    throw;
  }
}

// ---- the window's own settings ---------------------------------------------

void PetWindow::set_mode(const QString& mode) {
  _interrupt_activity(MODE_CHANGE_DELAY_SECONDS);
  // Taken from the model before it changes, so a failed store can put it back. What gets stored is
  // the mode the model reports afterwards, not the argument. The store failure ends here and does
  // not reach _run_handler(), so it shows only one box.
  const QString before = movement_->mode();
  movement_->set_mode(mode);
  try {
    _store_setting("mode", movement_->mode().toStdString());
  } catch (const std::exception& error) {
    movement_->set_mode(before);
    _report_failure(MODE_TITLE, error);
  }
  _refresh_control_panel();
}

void PetWindow::set_reduced_motion(bool enabled) {
  // The renderer changes before the setting is stored, so a failed store has to take it back to
  // this value. The update() at the end repaints with whichever state remained.
  const bool before = renderer_->reduced_motion();
  renderer_->set_reduced_motion(enabled);
  try {
    _store_setting("comfort", "reduced_motion", enabled);
  } catch (const std::exception& error) {
    renderer_->set_reduced_motion(before);
    _report_failure(REDUCED_MOTION_TITLE, error);
  }
  _refresh_control_panel();
  update();
}

void PetWindow::set_hover_pause(bool enabled) {
  try {
    _store_setting("comfort", "hover_pause", enabled);
  } catch (const std::exception& error) {
    _report_failure(HOVER_PAUSE_TITLE, error);
  }
  _refresh_control_panel();
}

void PetWindow::set_topmost(bool enabled) {
  const auto apply = [this](bool on) {
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    // Changing the flags hides the window (and may make its native window
    // anew), which ends click-through: both come back here.
    setWindowFlags(flags);
    show();
    if (click_through_) {
      try {
        _apply_click_through(true);
      } catch (const std::exception& error) {
        // The window shown anew takes clicks again, so the flag has to say so; the topmost change
        // itself still goes on to be stored.
        click_through_ = false;
        _report_failure(PASSTHROUGH_TITLE, error);
      }
    }
  };
  // Read from the window rather than the settings, so a failed store returns to the flag that was
  // in effect.
  const bool before = windowFlags().testFlag(Qt::WindowStaysOnTopHint);
  apply(enabled);
  try {
    _store_setting("topmost", enabled);
  } catch (const std::exception& error) {
    apply(before);
    _report_failure(TOPMOST_TITLE, error);
  }
  _refresh_control_panel();
}

// Returns false where click-through is unsupported or not accepted. click_through_ changes here
// only after success, so it follows the window and not the saved setting; set_topmost() and
// set_passthrough() rely on it to bring the former state back.
bool PetWindow::_apply_click_through(bool on) {
  platform::WindowInput& input = *platform_.window_input;
  if (!input.can_click_through()) {
    return false;
  }
  // Right after a flag change made the native window anew, only the QWindow
  // knows its new handle; the widget's winId() still names the old one.
  winId();
  // The bare winId() call above makes Qt create the native window if there is none, so
  // windowHandle() is not null here.
  const auto handle = static_cast<platform::WindowHandle>(windowHandle()->winId());
  if (!input.set_click_through(handle, on)) {
    return false;
  }
  click_through_ = on;
  return true;
}

// Applies first and stores second, so a window that could not take the change leaves the setting
// alone. If storing fails, the window goes back to its former state and the outer catch reports
// the error. Only switching on is announced.
void PetWindow::set_passthrough(bool enabled) {
  const bool before = click_through_;
  try {
    if (!_apply_click_through(enabled)) {
      message_boxes_->information(this, PASSTHROUGH_TITLE, PASSTHROUGH_UNAVAILABLE_TEXT);
      _refresh_control_panel();
      return;
    }
    try {
      _store_setting("passthrough", enabled);
    } catch (...) {
      try {
        _apply_click_through(before);
      } catch (const std::exception& undo) {
        // Only logged, because the rethrow below has to carry the store error, which is the one
        // shown to the user.
        qCWarning(lcTray, "Click-through could not be put back: %s", undo.what());
      }
      throw;
    }
  } catch (const std::exception& error) {
    _report_failure(PASSTHROUGH_TITLE, error);
    _refresh_control_panel();
    return;
  }
  _refresh_control_panel();
  if (enabled) {
    say(tray_available_() ? INVISIBLE_LINE : INVISIBLE_LINE_WITHOUT_TRAY);
  }
}

// Without a tray icon, a window that lets clicks pass has no menu left to end that state. This
// ends it on the window only and leaves the stored setting alone.
void PetWindow::_lift_click_through_without_tray() {
  if (!click_through_ || tray_available_()) {
    return;
  }
  try {
    _apply_click_through(false);
  } catch (const std::exception& error) {
    qCWarning(lcTray, "Click-through could not be ended: %s", error.what());
  }
  _refresh_control_panel();
}

void PetWindow::set_autostart(bool enabled) {
  platform::Autostart& autostart = *platform_.autostart;
  if (!autostart.available()) {
    message_boxes_->information(this, AUTOSTART_TITLE, AUTOSTART_UNAVAILABLE_TEXT);
    _refresh_control_panel();
    return;
  }
  // Stays empty when there is nothing to announce: switching off with no entry present stores
  // false, removed is false, and the pet says nothing.
  std::optional<QString> line;
  try {
    if (enabled) {
      std::error_code error;
      // Remembered so that a failed store takes back only an entry this call made; an older one
      // stays. The error_code overload does not throw.
      const bool existed = std::filesystem::exists(autostart.entry_path(), error);
      autostart.enable(autostart_command_);
      try {
        _store_setting("autostart", true);
      } catch (...) {
        if (!existed) {
          try {
            autostart.disable();
          } catch (const std::exception& undo) {
            qCWarning(lcTray, "The new autostart entry could not be taken back: %s", undo.what());
          }
        }
        throw;
      }
      line = AUTOSTART_ON_LINE;
    } else {
      const bool removed = autostart.disable();
      try {
        _store_setting("autostart", false);
      } catch (...) {
        // Only an entry that was removed is put back; otherwise a failed switch-off would create
        // an autostart entry that was not there before.
        if (removed) {
          try {
            autostart.enable(autostart_command_);
          } catch (const std::exception& undo) {
            qCWarning(lcTray, "The autostart entry could not be put back: %s", undo.what());
          }
        }
        throw;
      }
      if (removed) {
        line = AUTOSTART_OFF_LINE;
      }
    }
  } catch (const std::exception& error) {
    _report_failure(AUTOSTART_TITLE, error);
    _refresh_control_panel();
    return;
  }
  _refresh_control_panel();
  if (line) {
    say(*line);
  }
}

void PetWindow::_hide_from_panel() { _hide_by_user(); }

}  // namespace nuobobo::gui
