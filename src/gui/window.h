#pragma once

#include <array>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringView>
#include <QSystemTrayIcon>
#include <QWidget>

#include "animation/clip.h"
#include "behavior/activity_director.h"
#include "core/json_file.h"
#include "core/recovery_status.h"
#include "core/rng.h"
#include "core/update_info.h"
#include "gui/bubble.h"
#include "gui/frame_pacer.h"
#include "gui/renderer.h"
#include "gui/update_entry.h"
#include "pet/desktop.h"
#include "pet/state.h"
#include "platform/platform.h"
#include "settings/settings_view.h"

class QAction;
class QCloseEvent;
class QContextMenuEvent;
class QEnterEvent;
class QEvent;
class QHideEvent;
class QMouseEvent;
class QPaintEvent;
class QTimer;


namespace nuobobo::animation {
class AssetRegistry;
class ActionStateMachine;
class AnimationPlayer;
}  // namespace nuobobo::animation

namespace nuobobo::awareness {
class ContextSensor;
}

namespace nuobobo::behavior {
class ActivityDirector;
class BehaviorEngine;
class ContextEventScheduler;
class MicroMotionDirector;
}  // namespace nuobobo::behavior

namespace nuobobo::dialogue {
class DialogueManager;
}

namespace nuobobo::pet {
struct BodyBox;
struct PhysicsBounds;
class DesktopSurfaceTracker;
class InteractionController;
class MovementController;
class PetStateStore;
class ThrowPhysics;
}  // namespace nuobobo::pet

namespace nuobobo::gui {

class FoodPanel;
class MessageBoxes;
class PetControlPanel;
class PetTray;
class ScreenSource;
class UpdateService;
class WindowDesktop;

// Where the window finds its artwork and keeps the life state.
struct WindowPaths final {
  std::filesystem::path assets_dir;  // manifests, frames, line and rules files
  std::filesystem::path state_path;  // "pet_state.json"

  bool operator==(const WindowPaths&) const = default;
};

// What the window's update flow is given.
struct WindowUpdater final {
  std::shared_ptr<UpdateService> service;  // none: checks and downloads never start
  QString installed_version;               // of the running program
  bool packaged = false;                   // only a packaged build checks on its own
};

// The transparent, frameless, always-on-top tool window the pet lives in, and
// the owner of every other part of the pet: it builds them in a fixed order
// and drives them from one 20 ms frame loop on the GUI thread. Start-up builds
// exactly one, after the settings and crash recovery are ready; the window
// keeps the settings store it is given (owned by start-up) and is shown at the
// end of construction.
//
// The implementation is split by topic: window.cpp (shell, construction,
// frame loop), window_pacing.cpp (when the next frame runs),
// window_activities.cpp (activities and speech), window_context.cpp
// (context polling and reactions), window_throw.cpp (throws, landings,
// window tops and walking speed), window_gestures.cpp (pointer gestures
// and feeding), window_tray.cpp (tray, context menu, control panel and
// settings handlers) and window_updates.cpp (the update flow and its tray
// entry); the desktop the walking model sees is WindowDesktop
// (window_desktop.h), how a line is shown is SpokenLine (speech.h).
class PetWindow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int BUBBLE_HEIGHT = 66;
  static constexpr int MARGIN = 4;
  static constexpr int BASE_SPRITE_HEIGHT = 340;
  static constexpr int TICK_MS = 20;
  static constexpr int PERSISTENCE_MS = 30000;
  static constexpr double MIN_TICK_SECONDS = 0.001;
  static constexpr double MAX_TICK_SECONDS = 0.1;
  static constexpr double STATE_UPDATE_SECONDS = 5.0;
  static constexpr double HOVER_PAUSE_DELAY_SECONDS = 5.0;
  // The longest the frame loop waits while nothing moves.
  static constexpr int MAX_FRAME_WAIT_MS = 1000;

  // What the window reads from the world besides its settings. Clocks,
  // screens and the random source left empty get the real ones; platform
  // seams left empty answer neutrally (start-up passes the system's own).
  struct Environment {
    std::function<double()> clock;               // monotonic seconds
    std::function<double()> wall_clock;          // seconds since 1970, for the life-state file
    std::shared_ptr<ScreenSource> screens;       // work areas and the pointer
    std::unique_ptr<core::Rng> rng;              // the one shared random source
    platform::Platform platform;                 // other windows, idle time, full screen
    QString today;                               // local ISO date of this start
    // Activities and speech: runs `run` once after `ms` milliseconds on the
    // window's thread (a Qt single-shot timer when empty), and the activity
    // director's delays (its own when empty).
    std::function<void(int ms, std::function<void()> run)> single_shot;
    std::optional<behavior::ActivityTiming> activity_timing;
    // Tray, control panel and settings handlers: the folder of the tray icon
    // ("icon.png" and its small sizes), the boxes the user is shown (Qt's
    // when empty), whether the desktop has a notification area
    // (QSystemTrayIcon::isSystemTrayAvailable when empty), and what starting
    // with the system runs.
    std::filesystem::path sprite_dir;
    std::shared_ptr<MessageBoxes> message_boxes;
    std::function<bool()> tray_available;
    platform::LaunchCommand autostart_command;
    // The update flow.
    WindowUpdater updater;
  };

  // The default recovery status is a clean start. Failures to build the pet
  // (manifest, frames, no sprite for the size) throw.
  PetWindow(WindowPaths paths, settings::ConfigManager& config,
            core::RecoveryStatus recovery_status = {}, Environment environment = {});
  ~PetWindow() override;

  const WindowPaths& paths() const { return paths_; }
  settings::ConfigManager& config() const { return config_; }
  const settings::SettingsView& settings() const { return settings_; }
  const core::RecoveryStatus& recovery_status() const { return recovery_status_; }
  int current_height() const { return current_height_; }

  animation::AssetRegistry& asset_registry() const { return *asset_registry_; }
  animation::ActionStateMachine& action_machine() const { return *action_machine_; }
  animation::AnimationPlayer& player() const { return *player_; }
  pet::MovementController& movement() const { return *movement_; }
  pet::ThrowPhysics& physics() const { return *physics_; }
  pet::InteractionController& interaction() const { return *interaction_; }
  PetRenderer& renderer() const { return *renderer_; }
  pet::DesktopSurfaceTracker& surface_tracker() const { return *surface_tracker_; }
  WindowDesktop& desktop() const { return *desktop_; }
  const Bubble& bubble() const { return bubble_; }
  dialogue::DialogueManager& dialogue() const { return *dialogue_; }
  pet::PetStateStore& state_store() const { return *state_store_; }
  pet::PetState& pet_state() { return pet_state_; }
  const pet::PetState& pet_state() const { return pet_state_; }
  behavior::ActivityDirector& activity_director() const { return *activity_director_; }
  behavior::MicroMotionDirector& micro_motion_director() const { return *micro_motion_director_; }
  QTimer& timer() const { return *timer_; }
  QTimer& persistence_timer() const { return *persistence_timer_; }
  bool first_session_today() const { return _first_session_today; }
  bool hovered() const { return _hovered; }

  // The frame loop, run by the frame timer every TICK_MS.
  void tick();

  // Asks the state machine for `action` (at `now`, the window's clock when
  // absent); on acceptance plays the new program and returns true.
  bool _request_action(animation::PetAction action, std::optional<double> now = std::nullopt,
                       std::string_view reason = {}, bool force = false, bool immediate = false);
  // Plays the full program of the current action for the current height and
  // the movement's view direction; the player decides whether it changes.
  void _sync_animation_clip(bool crossfade = true, bool immediate = false);
  // Passes a direction ("left", "right", "up", "down") and optional facing
  // sign to the movement controller; a changed view re-selects the clip.
  void _set_direction(const QString& direction, std::optional<int> facing = std::nullopt);
  // The state label of the control panel.
  QString _display_state_name() const;
  // Shows the action a value string names at once (forced, immediate); text
  // that names no action is ignored.
  void _preview_action(const QString& value);

  // Stops the running activity (the director's own pause before the next
  // one unless `delay` is given) and any walk; wakes a napping pet.
  void _interrupt_activity(std::optional<double> delay = std::nullopt);

  // ---- activities and speech (window_activities.cpp) ----
  static constexpr int STARTUP_LINE_MS = 1600;
  static constexpr double MICRO_MOTION_DEFER_SECONDS = 3.0;  // after an interruption
  static constexpr double MODE_CHANGE_DELAY_SECONDS = 1.5;   // interruption by a mode change
  static constexpr double STATE_LINE_CHANCE = 0.72;          // a SPEAK cue's state line

  // Frame phases 8 and 9: the activity director's step and the micro-motion
  // director's step, each started only while the pet is free.
  void _tick_activity(double now);
  void _tick_micro_motion(double now);
  // Carries out one activity command: COMPLETE, WALK, SPEAK or ACTION.
  void _execute_activity_command(const behavior::ActivityCommand& command, double now);

  // The one entry through which every line reaches the bubble. A line not
  // from an activity first interrupts the activity; an absent or empty line,
  // or the last line again, is not shown (false). The talking pose (THINKING
  // for inner voice) is asked for unless `preserve_action`.
  bool say(const std::optional<QString>& text, bool inner = false, bool from_activity = false,
           bool preserve_action = false);
  // A routine line for `situation`, picked and said max(0, delay_ms) later.
  void _schedule_routine_line(const QString& situation, int delay_ms);
  // The start-up line: safe mode, recovery, first start today or the
  // relationship line, the first that applies.
  void _show_startup_recovery_line();
  // The control panel's "说话": a daily line.
  void _say_daily_line();
  // Normalises, applies to both directors, stores "activity_level".
  void set_activity_level(const QString& level);
  // The personality setting, normalised.
  QString _personality() const;
  const QString& last_line() const { return _last_line; }

  // The panels that open beside the pet (control panel, food panel): while
  // one is open no activity or gesture starts, and they hide with the pet.
  void _add_pet_panel(QWidget& panel);
  bool _pet_panel_open() const;
  void _hide_pet_panels();
  // The user hides or shows the pet (tray, panel): the panels hide with it,
  // and a hiding for full screen is forgotten either way.
  void _hide_by_user();
  void _show_by_user();

  // A setting the user changed: stored and saved, and any run-time override
  // of it (safe mode) lifted for the run, so that what the user chose is what
  // is in force.
  void _store_user_setting(std::string_view key, core::Json value);
  void _store_user_setting(std::string_view section, std::string_view key, core::Json value);

  // ---- context polling and reactions (window_context.cpp) ----
  awareness::ContextSensor& context_sensor() const { return *context_sensor_; }
  behavior::ContextEventScheduler& context_scheduler() const { return *context_scheduler_; }
  behavior::BehaviorEngine& behavior_engine() const { return *behavior_engine_; }
  QTimer& awareness_timer() const { return *awareness_timer_; }
  bool hidden_by_fullscreen() const { return _hidden_by_fullscreen; }

  // Builds the sensor (classifier, privacy rules), the poll timer (stopped)
  // and the behaviour components.
  void _create_awareness();
  // A fresh scheduler, cooldown and reaction engine from the settings.
  void _rebuild_behavior_components();
  // Runs the poll every max(500, "poll_interval_ms") ms while awareness is
  // on, else stops it.
  void _sync_awareness_timer();
  // One poll: capture; surface tracker; activity director; scheduler;
  // full-screen hide and show; at most one reaction through `say`. Nothing
  // sensed outlives the call. A pet hidden for full screen also comes back
  // when nothing at all stays in front.
  void _poll_context();
  // The "本地感知" switch: stored, components rebuilt, timer synced, said.
  void set_awareness_enabled(bool enabled);
  // "read_window_title", "idle_detection", "hide_on_fullscreen": stored;
  // in force from the next poll.
  void _set_awareness_flag(std::string_view key, bool flag);
  // The "隐私" button: the privacy rules in a message box over the pet.
  void _show_privacy_notice();
  static const QString PRIVACY_NOTICE_TITLE;
  static const QString PRIVACY_NOTICE_TEXT;

  // ---- throws, landings and window tops (window_throw.cpp) ----------------
  static constexpr int SURFACE_POLL_MS = 800;
  static constexpr double FAST_RELEASE_SPEED = 900.0;

  // The throw area: the work areas of all screens side by side, the ceiling
  // at the highest top, the floor of the screen at the probe point (the
  // throw's centre `look_ahead` seconds on, else the window's centre), with
  // the window tops the tracker offers above that floor.
  pet::PhysicsBounds _physics_bounds(double look_ahead = 0.0) const;
  // Drops any window top and starts a throw from the window's position.
  void _launch_throw(double velocity_x, double velocity_y, std::string_view reason);
  // One physics step and, when the throw settles, the landing.
  void _tick_throw(double elapsed, double now);
  // Runs the surface poll while window-top surfaces are on.
  void _sync_surface_timer();
  // Observes the foreground window as a surface, never one of the program's.
  void _poll_surface();
  // The walking speed nearest to `speed` of those offered, stored at once;
  // a failed save leaves the speed as it was and throws.
  void set_walk_speed(double speed);
  // Window-top surfaces on or off, stored at once; a pet standing on a
  // window top falls when they go off. A failed save leaves them as they
  // were and throws.
  void set_desktop_surfaces(bool enabled);
  // The native ids of the program's own top-level windows that exist now.
  std::vector<platform::WindowHandle> _own_window_handles() const;
  QTimer& surface_timer() const { return *surface_timer_; }

  // ---- pointer gestures and feeding (window_gestures.cpp) ------------------
  static constexpr int CLICK_DELAY_MS = 280;
  static constexpr int HOLD_DELAY_MS = 620;
  static constexpr int TURN_DISTANCE = 10;  // horizontal pixels between moves that turn a dragged pet
  static constexpr double POKE_WINDOW_SECONDS = 5.0;
  static constexpr double FEEDING_WINDOW_SECONDS = 20.0;
  static constexpr std::size_t POKES_KEPT = 8;
  static constexpr std::size_t FEEDINGS_KEPT = 6;

  // The click timer's reaction to the pending click region.
  void _do_click_reaction();
  // The hold timer's reaction: a long pat of the head or the face.
  void _do_long_press_reaction();
  // The food panel's pick: the pet eats (the food's name does not matter).
  void on_food(const QString& food);
  // The control panel's feed button: the food panel above the pet.
  void _open_food_panel();
  // Limits the window's pointer input to its painted pixels, so that a click
  // on a transparent part reaches the window behind. Paints a copy of the
  // frame and measures it only when its outline changed: at once for other
  // frames, a bubble or decoration that came or went, or a new native
  // window; for a pose that moved the sprite by 4 px or more at most every
  // 0.2 s. A desktop that cannot limit input is not asked again.
  void _refresh_input_shape();
  static constexpr int INPUT_SHAPE_STEP = 8;  // half pixels of outline movement
  static constexpr double INPUT_SHAPE_POSE_SECONDS = 0.2;

  // Ends a press whose release never came (the window was hidden, a popup
  // took the pointer, the grab was dropped) as a release at the pointer's
  // present position. Nothing without a press in progress.
  void _end_lost_press();

  // Made at its first opening (as is the control panel): most runs never
  // show either, and their widgets and style sheets are not kept for nothing.
  FoodPanel& food_panel();
  QTimer& click_timer() const { return *_click_timer; }
  QTimer& hold_timer() const { return *_hold_timer; }
  const QString& pending_click_region() const { return _pending_click_region; }
  const std::deque<double>& recent_pokes() const { return _recent_pokes; }
  const std::deque<double>& recent_feedings() const { return _recent_feedings; }

  // ---- tray, context menu and settings handlers (window_tray.cpp) ----
  static const QString PASSTHROUGH_TITLE;             // "鼠标穿透"
  static const QString PASSTHROUGH_UNAVAILABLE_TEXT;  // where no click-through exists
  static const QString AUTOSTART_TITLE;               // "开机自启"
  static const QString AUTOSTART_UNAVAILABLE_TEXT;    // where no autostart exists
  static const QString FAILURE_PREFIX;                // "设置失败："

  PetControlPanel& control_panel();
  PetTray& tray() const { return *tray_; }
  // The tray menu's "检查更新", relabelled by the update flow.
  QAction* update_action() const;
  // Whether pointer input over the pet goes to the window beneath it now.
  bool click_through() const { return click_through_; }

  // The control panel with its 21 callbacks, made and filled in on first
  // use; each callback refreshes the panel afterwards, whatever its outcome,
  // and reports a failure in a box titled after its setting.
  void _create_control_panel();
  // The tray icon and its menu, shown.
  void _create_tray();
  // A plain click on the tray icon shows or hides the pet; nothing else.
  void _on_tray_activated(QSystemTrayIcon::ActivationReason reason);
  // Opens the panel at the pet's top-left corner, also while the pet is
  // hidden (it stays hidden).
  void _open_control_panel_from_tray();
  // Pushes the values in force (overrides included) into the panel.
  void _refresh_control_panel();
  // "wander", "follow" or "still" (anything else is "wander"): the movement's
  // mode, stored; the next activity waits at least 1.5 s.
  void set_mode(const QString& mode);
  void set_reduced_motion(bool enabled);
  void set_hover_pause(bool enabled);
  // Sets or clears staying on top and shows the pet again; click-through in
  // force stays in force.
  void set_topmost(bool enabled);
  // Pointer input over the pet to the window beneath it (on) or to the pet
  // (off), then stored. Where the desktop has no click-through an
  // information box says so and nothing changes.
  void set_passthrough(bool enabled);
  // Writes or deletes the entry that starts the program at login, then
  // stores the setting; the pet says so after the save.
  void set_autostart(bool enabled);
  // The panel's "隐藏": the pet's panels, then the pet.
  void _hide_from_panel();

  // ---- the update flow (window_updates.cpp) ----
  static const QString UPDATE_CHECK_TITLE;   // "检查更新"
  static const QString AUTO_UPDATE_TITLE;    // "自动更新"
  static const QString INSTALL_READY_TITLE;  // "糯波波更新已准备好"

  // The updater the window drives; null when it was given none.
  UpdateService* update_service() const { return update_service_.get(); }
  // Where the update flow stands, and the text of the tray's update entry.
  const UpdateEntry& update_entry() const { return update_entry_; }
  // The newer release found this run, and its downloaded, verified installer.
  const std::optional<core::UpdateInfo>& available_update() const { return _available_update; }
  const std::optional<std::filesystem::path>& downloaded_update() const { return _downloaded_update; }

  // The automatic check, FIRST_AUTO_CHECK_MS after construction: only in a
  // packaged build with "enabled" of "updates" on, and only when
  // update_check_due for "last_checked_at".
  void _auto_check_updates();
  // Asks the service for a check; the entry says so when one started.
  void _check_updates(bool manual = false);
  // The tray's update entry: offers a downloaded installer, else downloads
  // the known update (where it can be installed; elsewhere says that
  // installing is for Windows only), else checks.
  void _handle_update_action();
  // The service's four results, delivered queued on the GUI thread. A
  // completed check stores "last_checked_at"; a found update is said and,
  // where it can be installed, downloaded at once.
  void _on_update_checked(const std::optional<core::UpdateInfo>& info, bool manual);
  void _on_update_check_failed(const QString& message, bool manual);
  void _on_update_downloaded(const core::UpdateInfo& info, const std::filesystem::path& installer);
  void _on_update_download_failed(const QString& message);
  // Asks whether to install now. Yes saves the snapshot, starts the
  // installer and quits INSTALL_QUIT_DELAY_MS later; a failure is shown.
  void _offer_install_update(const core::UpdateInfo& info, const std::filesystem::path& installer);

  // Changes the display size to the level `multiplier` stands for, stores it
  // and stands the pet on the bottom of its screen.
  void set_size(double multiplier);

  // Stands the pet on the bottom of the work area of the screen it is on,
  // with x kept inside that screen.
  void snap_into_screen();

  // Writes the window position into the settings, saves them once, then
  // saves the life state. Write failures throw.
  void save_snapshot();
  // The persistence timer's save: a failed write is logged and retried at
  // the next period, the pet goes on.
  void _save_periodically();

  // Tray menu and tray click: hides a visible window, shows a hidden one.
  void toggle_visible();
  // The single-instance activation: shown, raised and activated, also when
  // hidden or minimised.
  void activate_from_shortcut();
  // Saves and quits the application.
  void quit_app();

  // Display height for a size multiplier, rounded to whole pixels.
  static int _height_for_size(double multiplier);
  // The size level (0.55, 0.7 or 0.9) a stored value stands for; 0.7 for
  // anything that is not a number within 0.01 of a level.
  static double _normalized_size(const core::Json& value);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Pointer gestures (window_gestures.cpp).
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // A right click on the pet opens the control panel beside it.
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void _run_frame();
  void _resize_window();
  void _restore_position();
  bool _hover_paused() const;
  bool _activity_allows_movement() const;

  // Throws and window tops (window_throw.cpp).
  void _build_surface_timer();
  // Frame phase: keeps the pet on the window top it stands on, or drops it.
  void _follow_surface(double now);
  // Frame phase: the throw step, or else the walk step; the walking flag.
  bool _throw_or_walk(double now, double delta, bool may_walk);
  // Whether a pet window at `position` stands wholly on the desktop: its
  // centre over a work area, inside that area's top and bottom and inside
  // the left and right ends of all work areas.
  bool _fits_work_areas(QPoint position) const;

  // Pointer gestures (window_gestures.cpp).
  void _build_gesture_parts();
  void _release_at(QPoint global);
  // Frame phase: a press whose release cannot come any more (window hidden,
  // left button up, a popup holding the pointer) ends as a lost press.
  void _end_press_if_lost();
  pet::BodyBox _sprite_box() const;
  // Says the first line the interaction groups give, keeping the pose.
  void _say_interaction(std::initializer_list<const char*> kinds);

  // ---- tray, context menu and settings handlers (window_tray.cpp) ----
  // Runs a panel or tray handler; a failure it lets out is shown in a box
  // titled `title`, and the panel is refreshed either way.
  void _run_handler(const QString& title, const std::function<void()>& handler);
  void _report_failure(const QString& title, const std::exception& error);
  // A user's change of a setting, saved at once; a failed save puts the
  // stored value back as it was (in memory too) and throws.
  void _store_setting(std::string_view key, core::Json value);
  void _store_setting(std::string_view section, std::string_view key, core::Json value);
  // Switches the pet window's click-through; false where the desktop cannot.
  bool _apply_click_through(bool on);
  // A second start without a notification area ends click-through for the
  // run, so the pet can always be reached again.
  void _lift_click_through_without_tray();

  WindowPaths paths_;
  settings::ConfigManager& config_;
  settings::SettingsView settings_;  // typed reads of config_, afresh on every call
  core::RecoveryStatus recovery_status_;
  platform::Platform platform_;
  std::function<double()> clock_;
  std::shared_ptr<ScreenSource> screens_;
  std::unique_ptr<core::Rng> rng_;
  int current_height_ = 0;

  std::unique_ptr<animation::AssetRegistry> asset_registry_;
  std::unique_ptr<animation::ActionStateMachine> action_machine_;
  std::unique_ptr<animation::AnimationPlayer> player_;
  std::unique_ptr<WindowDesktop> desktop_;
  std::unique_ptr<pet::MovementController> movement_;
  std::unique_ptr<pet::ThrowPhysics> physics_;
  std::unique_ptr<pet::InteractionController> interaction_;
  std::unique_ptr<PetRenderer> renderer_;
  std::unique_ptr<pet::DesktopSurfaceTracker> surface_tracker_;
  Bubble bubble_;
  std::unique_ptr<dialogue::DialogueManager> dialogue_;
  std::unique_ptr<pet::PetStateStore> state_store_;
  pet::PetState pet_state_;
  std::unique_ptr<behavior::ActivityDirector> activity_director_;
  std::unique_ptr<behavior::MicroMotionDirector> micro_motion_director_;
  QTimer* timer_ = nullptr;
  QTimer* persistence_timer_ = nullptr;

  // Asks for a paint when the render key differs from the last one asked for.
  void _request_repaint();
  std::optional<PetRenderer::RenderKey> _painted_key;
  // Where the last requested paint inks, in a window of the size it had.
  QRect _painted_area;
  QSize _painted_window_size;

  // ---- activities and speech; context polling ----
  std::function<void(int, std::function<void()>)> single_shot_;
  std::function<double()> wall_clock_;
  QString _last_line;
  std::vector<QPointer<QWidget>> pet_panels_;
  std::unique_ptr<awareness::ContextSensor> context_sensor_;
  std::unique_ptr<behavior::ContextEventScheduler> context_scheduler_;
  std::unique_ptr<behavior::BehaviorEngine> behavior_engine_;
  QTimer* awareness_timer_ = nullptr;
  int _polls_with_nothing_in_front = 0;  // in a row, while hidden for full screen

  // Throws and window tops.
  QTimer* surface_timer_ = nullptr;

  // Pointer gestures and feeding.
  std::optional<QPoint> _drag_offset;
  std::optional<QPoint> _drag_last_pos;
  bool _caught_throw = false;
  QString _pending_click_region = QStringLiteral("body");
  std::deque<double> _recent_pokes;
  std::deque<double> _recent_feedings;
  QTimer* _click_timer = nullptr;
  QTimer* _hold_timer = nullptr;
  bool _long_press_handled = false;
  std::unique_ptr<FoodPanel> food_panel_;
  // What an input shape depends on: the frames by their files, mirroring,
  // the pose's outline in INPUT_SHAPE_STEP steps, decoration and bubble.
  struct InputShapeKey final {
    QString current;
    QString previous;
    bool mirrored = false;
    bool previous_mirrored = false;
    std::array<long, 7> outline{};
    std::string decoration;
    QString bubble_text;
    QSize size;
    bool operator==(const InputShapeKey&) const = default;
  };
  struct InputShape final {
    InputShapeKey key;
    std::vector<platform::ScreenRect> rects;
  };
  InputShapeKey _input_shape_key_now(const animation::PlayerSnapshot& snapshot, double now) const;
  // The outline and native window of the input shape last set, and the
  // latest shapes measured (most recent first): a looping clip comes back to
  // the same outlines.
  std::optional<InputShapeKey> _input_shape_key;
  platform::WindowHandle _input_shape_window = 0;
  bool _input_shape_supported = true;
  double _input_shape_pose_due = 0.0;
  std::list<InputShape> _input_shapes;
  static constexpr std::size_t INPUT_SHAPES_KEPT = 48;
  QImage _input_shape_canvas;  // the picture a shape is measured on, kept between measures

  // ---- tray, context menu and settings handlers ----
  std::filesystem::path sprite_dir_;
  std::shared_ptr<MessageBoxes> message_boxes_;
  std::function<bool()> tray_available_;
  platform::LaunchCommand autostart_command_;
  std::unique_ptr<PetControlPanel> control_panel_;
  PetTray* tray_ = nullptr;  // a child of the window
  bool click_through_ = false;

  // The frame loop's pace (window_pacing.cpp): what the next frames hold,
  // the wait planned at the end of a frame, and the return to the tick
  // cadence on input or a change made outside the loop.
  FrameOutlook _frame_outlook(double now) const;
  void _schedule_next_frame(double now);
  void _wake_frame_loop();
  FramePacer pacer_{TICK_MS, MIN_TICK_SECONDS, MAX_TICK_SECONDS, MAX_FRAME_WAIT_MS};
  double _next_frame_at = 0.0;

  // ---- the update flow ----
  void _connect_update_service();
  // Starts the download of the known update; the entry says so when it did.
  void _start_update_download();
  void _set_update_entry(UpdateEntry entry);
  std::shared_ptr<UpdateService> update_service_;
  QString installed_version_;
  bool packaged_ = false;
  UpdateEntry update_entry_;
  std::optional<core::UpdateInfo> _available_update;
  std::optional<std::filesystem::path> _downloaded_update;
  bool installer_started_ = false;  // the pet is about to quit for the installer

  double _last_tick_at = 0.0;
  double _last_state_update = 0.0;
  bool _hovered = false;
  bool _first_session_today = false;
  bool _hidden_by_fullscreen = false;
  bool quitting_ = false;
};

}  // namespace nuobobo::gui
