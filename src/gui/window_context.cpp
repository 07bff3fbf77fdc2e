// Context polling and reactions in the pet window: the awareness parts, the
// poll and its order, hiding for full screen, the awareness switches and the
// privacy notice. Nothing sensed is logged or kept: each snapshot lives only
// for the poll that captured it.

#include <cmath>
#include <memory>
#include <vector>

#include <QDateTime>
#include <QMessageBox>
#include <QTimer>

#include "awareness/privacy.h"
#include "awareness/sensor.h"
#include "behavior/activity_director.h"
#include "behavior/behavior_engine.h"
#include "behavior/classifier.h"
#include "behavior/cooldown.h"
#include "behavior/events.h"
#include "behavior/scheduler.h"
#include "dialogue/local_rules.h"
#include "gui/window.h"
#include "pet/surfaces.h"
#include "settings/settings_view.h"

namespace nuobobo::gui {

const QString PetWindow::PRIVACY_NOTICE_TITLE = QStringLiteral("本地隐私规则");
const QString PetWindow::PRIVACY_NOTICE_TEXT = QStringLiteral(
    "环境感知只在本机读取前台进程名、窗口标题、空闲时长和全屏状态。\n\n"
    "开启“窗口落脚”时，只额外读取前台窗口句柄和外框位置，用来判断顶部落点与随动；不会读取窗口内容。\n\n"
    "密码管理器、支付/银行、远程桌面、聊天和邮件应用，以及无痕窗口默认不保留标题，也不会触发台词。\n\n"
    "不会截图、不会读取浏览历史、不会把感知数据发送到网络。");

namespace {

// Compared against the hour of the local wall-clock time, not the clock that measures intervals.
constexpr int LATE_NIGHT_HOUR = 23;

// Rounds to the nearest whole millisecond, so 1.2346 s becomes 1235 ms, and gives the moment in
// the system's time zone.
QDateTime local_time_at(double wall_seconds) {
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(wall_seconds * 1000.0)));
}

}  // namespace

// Only prepares the polling: the timer is created and connected but stays stopped until
// _sync_awareness_timer starts it. The sensor is kept for the window's life, while the scheduler
// and engine can be replaced later.
void PetWindow::_create_awareness() {
  auto classifier = std::make_shared<behavior::AppClassifier>(paths_.assets_dir / "app_categories.json");
  awareness::PrivacyPolicy privacy(paths_.assets_dir / "privacy_rules.json");
  context_sensor_ = std::make_unique<awareness::ContextSensor>(std::move(classifier), std::move(privacy),
                                                               platform_.desktop, std::vector<qint64>{},
                                                               wall_clock_);
  awareness_timer_ = new QTimer(this);
  connect(awareness_timer_, &QTimer::timeout, this, &PetWindow::_poll_context);
  _hidden_by_fullscreen = false;
  _rebuild_behavior_components();
}

// Dwell and cooldown times are handed over at construction, so changed settings take effect only
// through new objects. Replacing them also drops what the old ones remembered, such as running
// cooldowns.
void PetWindow::_rebuild_behavior_components() {
  context_scheduler_ = std::make_unique<behavior::ContextEventScheduler>(settings_.min_dwell_seconds());
  behavior_engine_ = std::make_unique<behavior::BehaviorEngine>(
      *dialogue_, behavior::Cooldown(settings_.global_cooldown_seconds(), settings_.context_cooldown_seconds()));
}

// Starting a timer that already runs restarts it with the given interval, so this also applies a
// changed poll interval.
void PetWindow::_sync_awareness_timer() {
  if (settings_.awareness_enabled()) {
    awareness_timer_->start(settings_.poll_interval_ms());
  } else {
    awareness_timer_->stop();
  }
}

// One poll: capture, tell the surface tracker and activity director, turn the snapshot into
// events, react to full screen, then perhaps speak. The three capture options are read from the
// settings each time, so a change counts from the next poll.
void PetWindow::_poll_context() {
  const std::optional<awareness::ContextSnapshot> snapshot = context_sensor_->capture(
      settings_.read_window_title(), settings_.idle_detection(), settings_.custom_process_names());
  if (!snapshot) {
    // Nothing in front any more after a full-screen application: once as
    // many polls as confirm a full-screen change agree, the pet comes back,
    // and a fresh scheduler forgets the full screen it saw last.
    if (_hidden_by_fullscreen && ++_polls_with_nothing_in_front >= context_scheduler_->fullscreen_confirmations()) {
      _hidden_by_fullscreen = false;
      _polls_with_nothing_in_front = 0;
      context_scheduler_ = std::make_unique<behavior::ContextEventScheduler>(settings_.min_dwell_seconds());
      show();
      raise();
    }
    return;
  }
  // A single captured snapshot breaks the run, so only consecutive empty polls add up.
  _polls_with_nothing_in_front = 0;
  // Two clocks: this one orders and spaces events, the wall clock only supplies the time of day.
  const double now = clock_();
  const QDateTime local_time = local_time_at(wall_clock_());

  surface_tracker_->observe_window(snapshot->window_handle, now);
  activity_director_->observe_context(snapshot->category, snapshot->idle_seconds, snapshot->is_private,
                                      local_time.time().hour() >= LATE_NIGHT_HOUR);
  const std::vector<behavior::ContextEvent> events = context_scheduler_->observe(*snapshot, now, local_time);

  for (const behavior::ContextEvent& event : events) {
    if (event.type == behavior::EventType::FULLSCREEN_ENTER && settings_.hide_on_fullscreen()) {
      // Only a pet that was showing is marked as hidden here, so one already hidden for another
      // reason is not brought back on exit. hide() also ends a press in progress, through
      // hideEvent.
      if (isVisible()) {
        _hidden_by_fullscreen = true;
        _hide_pet_panels();
        hide();
      }
    } else if (event.type == behavior::EventType::FULLSCREEN_EXIT && _hidden_by_fullscreen) {
      _hidden_by_fullscreen = false;
      show();
      raise();
    }
  }

  // Called even when there are no events; at most one line comes out of a poll.
  if (const std::optional<behavior::Reaction> reaction = behavior_engine_->react(*snapshot, events, _personality())) {
    say(reaction->text, reaction->inner);
  }
}

// The setting is stored first because the rebuild and the timer sync both read the settings.
void PetWindow::set_awareness_enabled(bool enabled) {
  _store_user_setting("awareness", "enabled", enabled);
  _rebuild_behavior_components();
  _sync_awareness_timer();
  say(enabled ? QStringLiteral("本地环境感知已开启。") : QStringLiteral("本地环境感知已暂停。"));
}

// Stores and nothing more: options that _poll_context reads at each poll need no rebuild.
void PetWindow::_set_awareness_flag(std::string_view key, bool flag) {
  _store_user_setting("awareness", key, flag);
}

// Modal: the call returns only once the notice is closed.
void PetWindow::_show_privacy_notice() {
  QMessageBox::information(this, PRIVACY_NOTICE_TITLE, PRIVACY_NOTICE_TEXT);
}

}  // namespace nuobobo::gui
