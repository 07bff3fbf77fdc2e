#include "gui/window.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QLoggingCategory>
#include <QPaintEvent>
#include <QTimer>

#include "animation/asset_registry.h"
#include "animation/player.h"
#include "animation/state_machine.h"
#include "awareness/sensor.h"
#include "behavior/activity_director.h"
#include "behavior/behavior_engine.h"
#include "behavior/micro_motion_director.h"
#include "behavior/scheduler.h"
#include "core/clock.h"
#include "core/rng.h"
#include "dialogue/local_rules.h"
#include "pet/interaction.h"
#include "pet/movement.h"
#include "pet/physics.h"
#include "gui/renderer.h"
#include "gui/tray.h"
#include "pet/state_store.h"
#include "pet/surfaces.h"
#include "gui/window_desktop.h"
#include "gui/window_screens.h"
#include "gui/control_panel.h"
#include "gui/display_names.h"
#include "gui/food_panel.h"
#include "gui/message_boxes.h"
#include "gui/input_watch.h"
#include "gui/update_service.h"
#include "settings/config.h"
#include "settings/settings_view.h"

namespace nuobobo::gui {

Q_LOGGING_CATEGORY(lcWindow, "nuobobo.window")

namespace {

using animation::PetAction;

constexpr std::array<const char*, 4> DIRECTIONS{"left", "right", "up", "down"};

#ifdef NUOBOBO_TEST_HOOKS
// Test and benchmark builds only: paints since start, and the wall-clock
// time in nanoseconds since the epoch.
long long painted_frames = 0;

long long wall_nanoseconds() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
}
#endif

}  // namespace

PetWindow::PetWindow(WindowPaths paths, settings::ConfigManager& config,
                     core::RecoveryStatus recovery_status, Environment environment)
    : QWidget(nullptr),
      paths_(std::move(paths)),
      config_(config),
      settings_(config),
      recovery_status_(recovery_status),
      platform_(std::move(environment.platform)),
      clock_(environment.clock ? std::move(environment.clock) : std::function<double()>(monotonic_seconds)),
      screens_(environment.screens ? std::move(environment.screens) : std::make_shared<QtScreenSource>()),
      rng_(environment.rng ? std::move(environment.rng) : std::make_unique<core::Rng>()) {
  const platform::Platform neutral = platform::neutral_platform();
  if (!platform_.desktop) {
    platform_.desktop = neutral.desktop;
  }
  if (!platform_.window_rects) {
    platform_.window_rects = neutral.window_rects;
  }
  if (!platform_.window_input) {
    platform_.window_input = neutral.window_input;
  }
  if (!platform_.autostart) {
    platform_.autostart = neutral.autostart;
  }
  desktop_ = std::make_unique<WindowDesktop>(*this, *screens_);
  single_shot_ = environment.single_shot ? std::move(environment.single_shot)
                                         : [this](int ms, std::function<void()> run) {
                                             QTimer::singleShot(ms, this, std::move(run));
                                           };
  wall_clock_ = environment.wall_clock ? environment.wall_clock : std::function<double()>(core::wall_seconds);

  // Window flags; the window has no parent.
  Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::Tool;
  if (settings_.topmost()) {
    flags |= Qt::WindowStaysOnTopHint;
  }
  setWindowFlags(flags);

  // Translucency and title.
  setAttribute(Qt::WA_TranslucentBackground);
  setWindowTitle(QStringLiteral("糯波波桌宠"));

  // Display height.
  current_height_ = _height_for_size(settings_.size_level());

  // The artwork, the action state machine and the player. Manifest
  // failures end start-up here.
  asset_registry_ = std::make_unique<animation::AssetRegistry>(paths_.assets_dir);
  action_machine_ = std::make_unique<animation::ActionStateMachine>(asset_registry_->specs());
  player_ = std::make_unique<animation::AnimationPlayer>();

  // Size from the widest frame; loads every body frame for the size.
  _resize_window();

  // Walking, throwing and pointer interaction.
  movement_ = std::make_unique<pet::MovementController>(*rng_, settings_.mode(), settings_.walk_speed());
  physics_ = std::make_unique<pet::ThrowPhysics>();
  interaction_ = std::make_unique<pet::InteractionController>();

  // Painting, window tops, the empty bubble.
  renderer_ = std::make_unique<PetRenderer>(BUBBLE_HEIGHT, MARGIN, clock_);
  renderer_->set_reduced_motion(settings_.reduced_motion());
  surface_tracker_ = std::make_unique<pet::DesktopSurfaceTracker>(platform_.window_rects,
                                                                  settings_.desktop_surfaces());
  bubble_ = Bubble{};

  // Window-level clocks and flags (the gesture, throw and update fields
  // belong to their topic files).
  _last_tick_at = clock_();
  _last_state_update = _last_tick_at;
  _next_frame_at = _last_tick_at + TICK_MS / 1000.0;
  _hovered = false;

  // Lines.
  dialogue_ = std::make_unique<dialogue::DialogueManager>(paths_.assets_dir / "dialogue", rng_.get());

  // The life state, with this start counted.
  state_store_ = std::make_unique<pet::PetStateStore>(paths_.state_path, std::move(environment.wall_clock));
  pet_state_ = state_store_->load();
  _first_session_today = pet_state_.begin_session(environment.today);

  // The two directors.
  const QString level = settings_.activity_level();
  activity_director_ = std::make_unique<behavior::ActivityDirector>(
      rng_.get(), level, environment.activity_timing.value_or(behavior::ActivityTiming{}));
  micro_motion_director_ = std::make_unique<behavior::MicroMotionDirector>(rng_.get(), level);

  // The update service and its four results (window_updates.cpp).
  update_service_ = std::move(environment.updater.service);
  installed_version_ = std::move(environment.updater.installed_version);
  packaged_ = environment.updater.packaged;
  _connect_update_service();
  // The click and hold timers.
  _build_gesture_parts();

  // The tray (the panels are made when first opened).
  sprite_dir_ = std::move(environment.sprite_dir);
  message_boxes_ = environment.message_boxes ? std::move(environment.message_boxes) : qt_message_boxes();
  tray_available_ = environment.tray_available ? std::move(environment.tray_available)
                                               : std::function<bool()>(QSystemTrayIcon::isSystemTrayAvailable);
  autostart_command_ = std::move(environment.autostart_command);
  _create_tray();

  // The awareness parts, their poll not yet started, and the surface poll's
  // timer.
  _create_awareness();
  _build_surface_timer();

  // The first program: IDLE, without a blend.
  _sync_animation_clip(false);

  // Frame loop and persistence. Both keep running while hidden.
  timer_ = new QTimer(this);
  timer_->setTimerType(Qt::PreciseTimer);
  timer_->setInterval(TICK_MS);
  connect(timer_, &QTimer::timeout, this, &PetWindow::_run_frame);
  timer_->start();
  // Any input anywhere in the program brings a waiting frame loop back.
  new InputWatch([this] { _wake_frame_loop(); }, this);

  persistence_timer_ = new QTimer(this);
  persistence_timer_->setInterval(PERSISTENCE_MS);
  connect(persistence_timer_, &QTimer::timeout, this, &PetWindow::_save_periodically);
  persistence_timer_->start();

  // Placement: the remembered x stays, y lands on the work area's bottom.
  _restore_position();
  show();
  snap_into_screen();

  // The awareness and surface polls as the settings say, the start-up line
  // and the first update check.
  _sync_awareness_timer();
  _sync_surface_timer();
  single_shot_(STARTUP_LINE_MS, [this] { _show_startup_recovery_line(); });
  single_shot_(FIRST_AUTO_CHECK_MS, [this] { _auto_check_updates(); });
#ifdef NUOBOBO_TEST_HOOKS
  // Test and benchmark builds only: a daily line every this many ms.
  if (const int every = qEnvironmentVariableIntValue("NUOBOBO_TEST_SAY_EVERY_MS"); every > 0) {
    auto* talk = new QTimer(this);
    connect(talk, &QTimer::timeout, this, &PetWindow::_say_daily_line);
    talk->start(every);
  }
#endif
}

PetWindow::~PetWindow() = default;

// ---- sizing and placement -------------------------------------------------

int PetWindow::_height_for_size(double multiplier) {
  return static_cast<int>(std::nearbyint(BASE_SPRITE_HEIGHT * multiplier));
}

double PetWindow::_normalized_size(const core::Json& value) { return settings::normalized_size(value); }

void PetWindow::_resize_window() {
  int widest = -1;
  for (const char* direction : DIRECTIONS) {
    for (const PetAction action : animation::ALL_PET_ACTIONS) {
      if (!asset_registry_->specs().contains(action)) {
        continue;
      }
      const animation::AnimationClip clip = asset_registry_->clip_for(action, current_height_, direction);
      for (const animation::ClipFramePtr& frame : clip.frames) {
        if (frame) {
          widest = std::max(widest, static_cast<int>(std::lround(frame->size.width())));
        }
      }
    }
  }
  if (widest < 0) {
    throw std::runtime_error("当前桌宠尺寸没有可用的精灵图。");
  }
  const int horizontal_margin = static_cast<int>(current_height_ * 0.062) + 6;
  setFixedSize(widest + 2 * horizontal_margin, current_height_ + BUBBLE_HEIGHT + 2 * MARGIN + 10);
}

void PetWindow::_restore_position() {
  if (const std::optional<QPoint> stored = settings_.position()) {
    move(*stored);
    return;
  }
  const std::optional<pet::WorkArea> area = screens_->primary_area();
  if (!area) {
    return;
  }
  move(area->right - width() + 1 - 80, area->bottom - height() + 1 - 60);
}

void PetWindow::snap_into_screen() {
  physics_->cancel();
  surface_tracker_->detach();
  movement_->cancel_target();
  std::optional<pet::WorkArea> area = screens_->area_at(frameGeometry().center());
  if (!area) {
    area = screens_->area_of(*this);
  }
  if (!area) {
    area = screens_->primary_area();
  }
  if (!area) {
    return;
  }
  const int max_x = std::max(area->left, area->right - width() + 1);
  move(std::clamp(x(), area->left, max_x), area->bottom - height() + 1);
}

void PetWindow::set_size(double multiplier) {
  physics_->cancel();
  const double level = _normalized_size(core::Json(multiplier));
  const auto resize_to = [this](int height) {
    current_height_ = height;
    // Frames of the old size are not shown again.
    asset_registry_->frame_cache().clear();
    _resize_window();
    _sync_animation_clip(false, true);
    snap_into_screen();
  };
  const int before = current_height_;
  resize_to(_height_for_size(level));
  try {
    _store_setting("size", level);
  } catch (...) {
    // A size that cannot be kept is not shown either.
    resize_to(before);
    throw;
  }
}

// ---- actions and clips ----------------------------------------------------

bool PetWindow::_request_action(PetAction action, std::optional<double> now, std::string_view reason,
                                bool force, bool immediate) {
  const double at = now.value_or(clock_());
  if (!action_machine_->request(action, at, reason, force)) {
    return false;
  }
  _sync_animation_clip(true, immediate);
  return true;
}

void PetWindow::_sync_animation_clip(bool crossfade, bool immediate) {
  const animation::AnimationProgram program = asset_registry_->program_for(
      action_machine_->current(), current_height_, movement_->direction().toStdString());
  if (program.body.loop) {
    // The loop being played (idle, walking, sleep, held, falling) is what
    // the frame cache lets go last; a one-off clip in between, a blink or a
    // glance, does not push it out.
    std::vector<QString> loop_frames;
    for (const animation::ClipFramePtr& frame : program.body.frames) {
      if (frame) {
        loop_frames.push_back(frame->source);
      }
    }
    asset_registry_->frame_cache().keep(loop_frames);
  }
  player_->play(program, crossfade, immediate);
  _wake_frame_loop();
  _refresh_control_panel();
}

void PetWindow::_set_direction(const QString& direction, std::optional<int> facing) {
  if (movement_->set_direction(direction, facing)) {
    _sync_animation_clip(true);
  }
}

QString PetWindow::_display_state_name() const {
  const PetAction current = action_machine_->current();
  if (current != PetAction::IDLE) {
    for (const StateName& entry : STATE_NAMES) {
      if (entry.action == current) {
        return entry.name.toString();
      }
    }
    return QStringLiteral("待机");
  }
  const QString condition = pet_state_.visible_condition();
  if (condition == u"tired") {
    return QStringLiteral("有点困");
  }
  if (condition == u"annoyed") {
    return QStringLiteral("闹脾气");
  }
  if (condition == u"restless") {
    return QStringLiteral("想走走");
  }
  if (condition == u"cheerful") {
    return QStringLiteral("心情很好");
  }
  if (condition == u"affectionate") {
    return QStringLiteral("很亲近");
  }
  return QStringLiteral("待机");
}

void PetWindow::_preview_action(const QString& value) {
  PetAction action = PetAction::IDLE;
  try {
    action = animation::coerce(value);
  } catch (const std::invalid_argument&) {
    return;
  }
  _interrupt_activity();
  const double now = clock_();
  if (action == PetAction::SLEEPING) {
    movement_->rest_after_drag(now);
  }
  physics_->cancel();
  _request_action(action, now, "panel_preview", true, true);
}

// ---- the frame loop -------------------------------------------------------

bool PetWindow::_hover_paused() const { return _hovered && settings_.hover_pause(); }

bool PetWindow::_activity_allows_movement() const {
  if (!activity_director_->active()) {
    return true;
  }
  const std::optional<behavior::ActivityCue> cue = activity_director_->current_cue();
  return cue && cue->kind == behavior::ActivityCueType::WALK;
}

void PetWindow::_run_frame() {
  try {
    tick();
  } catch (...) {
    // The failure goes on to the fatal handler; a broken loop must not fail
    // again every 20 ms while the user reads its dialog.
    timer_->stop();
    throw;
  }
}

void PetWindow::tick() {
#ifdef NUOBOBO_TEST_HOOKS
  // Test builds only: a failure inside the frame loop, a second after start.
  static const bool fault = qEnvironmentVariable("NUOBOBO_TEST_FAULT") == u"tick";
  if (fault && clock_() - _last_state_update > 1.0) {
    throw std::runtime_error("test fault in the frame loop");
  }
#endif
  // Clock; the clamp counts from the moment this frame was planned for.
  const double now = clock_();
  const double delta = pacer_.delta(now - _last_tick_at, _next_frame_at - _last_tick_at);
  _last_tick_at = now;

  // Animation time.
  player_->tick(delta);

  // Completion of a timed action.
  if (action_machine_->update(now)) {
    _sync_animation_clip(true);
  }

  // A press whose release went elsewhere ends here (window_gestures.cpp).
  _end_press_if_lost();

  // Surface following (window_throw.cpp).
  _follow_surface(now);

  // Movement gates.
  const PetAction current = action_machine_->current();
  const bool movable = current == PetAction::IDLE || current == PetAction::THINKING || current == PetAction::WALKING;
  const bool movement_allowed = _activity_allows_movement();
  const bool hover_paused = _hover_paused();

  // Throw or walk step (window_throw.cpp).
  const bool walking = _throw_or_walk(now, delta, !hover_paused && movement_allowed && movable);

  // Walking action.
  if (walking) {
    _request_action(PetAction::WALKING, now, "movement");
  } else if (!interaction_->dragging() && action_machine_->current() == PetAction::WALKING) {
    _request_action(PetAction::IDLE, now, "movement_stop", true);
  }

  // Activity step, then micro-motion step.
  _tick_activity(now);
  _tick_micro_motion(now);

  // Life state, with the full elapsed time.
  if (now - _last_state_update >= STATE_UPDATE_SECONDS) {
    pet_state_.advance(now - _last_state_update, animation::to_lower_name(action_machine_->current()));
    _last_state_update = now;
  }

  // Repaint, only when the picture a user sees changes; pointer input only
  // where it is painted (window_gestures.cpp).
  _request_repaint();
  _refresh_input_shape();

  // The next frame: a tick away while anything moves, else the next change.
  _schedule_next_frame(now);
}

void PetWindow::_request_repaint() {
  _wake_frame_loop();
  const animation::PlayerSnapshot snapshot = player_->snapshot();
  const double now = clock_();
  PetRenderer::RenderKey key = renderer_->render_key(size(), snapshot, bubble_, now);
  if (_painted_key && *_painted_key == key) {
    return;
  }
  _painted_key = std::move(key);
  // What the last paint inked and what this one will: every pixel that can
  // differ. (Qt repaints all of an exposed or resized window by itself.)
  const QRect bounds = renderer_->painted_bounds(size(), snapshot, bubble_, now);
  update(_painted_window_size == size() ? _painted_area.united(bounds) : rect());
  _painted_area = bounds;
  _painted_window_size = size();
}

void PetWindow::paintEvent(QPaintEvent* /*event*/) {
  renderer_->paint(*this, player_->snapshot(), bubble_);
#ifdef NUOBOBO_TEST_HOOKS
  // Test and benchmark builds only: the wall-clock time of the first painted
  // frame into the file this names.
  if (painted_frames++ == 0) {
    const QString file = qEnvironmentVariable("NUOBOBO_TEST_FIRST_PAINT_FILE");
    if (!file.isEmpty()) {
      std::ofstream(file.toStdString()) << wall_nanoseconds() << '\n';
    }
  }
#endif
}

// ---- hover, visibility, persistence, quitting ------------------------------

void PetWindow::enterEvent(QEnterEvent* event) {
  _hovered = true;
  if (settings_.hover_pause()) {
    _interrupt_activity(HOVER_PAUSE_DELAY_SECONDS);
  }
  QWidget::enterEvent(event);
}

void PetWindow::leaveEvent(QEvent* event) {
  _hovered = false;
  QWidget::leaveEvent(event);
}

void PetWindow::toggle_visible() {
  if (isVisible()) {
    _hide_by_user();
  } else {
    _show_by_user();
  }
}

void PetWindow::activate_from_shortcut() {
  _hidden_by_fullscreen = false;
  if (isMinimized()) {
    setWindowState(windowState() & ~Qt::WindowMinimized);
  }
  show();
  raise();
  activateWindow();
  _lift_click_through_without_tray();
}

void PetWindow::save_snapshot() {
  config_.set("x", x(), false);
  config_.set("y", y(), false);
  config_.save();
  state_store_->save(pet_state_);
}

void PetWindow::_save_periodically() {
  try {
    save_snapshot();
  } catch (const std::exception& error) {
    qCWarning(lcWindow, "Saving failed, retrying later: %s", error.what());
  }
}

void PetWindow::quit_app() {
  if (quitting_) {
    return;
  }
  quitting_ = true;
  // A failed save must not keep the pet from quitting cleanly.
  _save_periodically();
#ifdef NUOBOBO_TEST_HOOKS
  // Test and benchmark builds only: the paints since start and the time of
  // quitting into the file this names.
  if (const QString file = qEnvironmentVariable("NUOBOBO_TEST_PAINT_COUNT_FILE"); !file.isEmpty()) {
    std::ofstream(file.toStdString()) << painted_frames << ' ' << wall_nanoseconds() << '\n';
  }
#endif
  if (tray_ != nullptr) {
    tray_->hide();
  }
  // Quitting closes every window, this one included; that close is part of
  // this quit, not a second one.
  QCoreApplication::quit();
}

void PetWindow::closeEvent(QCloseEvent* event) {
  quit_app();
  event->accept();
}

}  // namespace nuobobo::gui
