// The pace of the pet window's frame loop: every tick while anything moves,
// otherwise the next frame waits for the next picture change or model moment
// (FramePacer); input and every change of the pet's clip or bubble bring the
// tick cadence back at once.

#include <algorithm>
#include <cmath>

#include <QTimer>

#include "animation/state_machine.h"
#include "behavior/activity_director.h"
#include "behavior/micro_motion_director.h"
#include "gui/frame_pacer.h"
#include "gui/window.h"
#include "pet/interaction.h"
#include "pet/movement.h"
#include "pet/physics.h"
#include "pet/surfaces.h"

namespace nuobobo::gui {

FrameOutlook PetWindow::_frame_outlook(double now) const {
  const bool fading = !renderer_->reduced_motion() && bubble_.visible(now) && bubble_.opacity_at(now) < 1.0;
  FrameOutlook outlook;
  outlook.now = now;
  outlook.moving = action_machine_->current() != animation::PetAction::IDLE || movement_->is_walking() ||
                   movement_->current_speed() > 0.0 || movement_->mode() == u"follow" || physics_->active() ||
                   interaction_->active() || activity_director_->active() || fading;
  if (outlook.moving) {
    return outlook;
  }
  if (isVisible() && _painted_key) {
    outlook.next_visible_change = next_visible_change(*renderer_, size(), *player_, bubble_, now, *_painted_key,
                                                      TICK_MS / 1000.0, pacer_.look_ahead_frames());
  }
  outlook.model_times = {
      activity_director_->next_decision_at().value_or(now),
      micro_motion_director_->next_gesture_at().value_or(now),
      _last_state_update + STATE_UPDATE_SECONDS,
  };
  // Riding a window top: its next reading.
  if (const std::optional<double> refresh = surface_tracker_->next_attachment_refresh()) {
    outlook.model_times.push_back(*refresh);
  }
  // An input shape whose pose-only change waits for its moment.
  if (platform_.window_input && _input_shape_supported && _input_shape_key && isVisible() &&
      !(_input_shape_key_now(player_->snapshot(), now) == *_input_shape_key)) {
    outlook.model_times.push_back(_input_shape_pose_due);
  }
  return outlook;
}

void PetWindow::_schedule_next_frame(double now) {
  const int wait = pacer_.wait_ms(_frame_outlook(now));
  _next_frame_at = now + wait / 1000.0;
  // A repeating timer already on this period keeps its own cadence.
  if (timer_->interval() != wait) {
    timer_->start(wait);
  }
}

void PetWindow::_wake_frame_loop() {
  // Before the loop starts, after a failure stopped it, or on the cadence
  // already: nothing to wake.
  if (timer_ == nullptr || !timer_->isActive() || timer_->interval() <= TICK_MS) {
    return;
  }
  // The frame the tick cadence would have run next, or now when that is past.
  const double since = clock_() - _last_tick_at;
  const int due = static_cast<int>(std::clamp(std::nearbyint((TICK_MS / 1000.0 - since) * 1000.0), 0.0,
                                              static_cast<double>(TICK_MS)));
  _next_frame_at = _last_tick_at + std::max(since, 0.0) + due / 1000.0;
  timer_->start(due);
}

}  // namespace nuobobo::gui
