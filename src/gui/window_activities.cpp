// Activities and speech in the pet window: the activity and micro-motion
// phases of the frame loop, the director's commands, interruptions, `say`,
// routine and start-up lines, the activity level, the pet's panels and the
// user's own setting changes.

#include <algorithm>
#include <string>
#include <utility>

#include "animation/state_machine.h"
#include "behavior/activity_director.h"
#include "behavior/micro_motion_director.h"
#include "core/rng.h"
#include "dialogue/local_rules.h"
#include "dialogue/personality.h"
#include "gui/speech.h"
#include "gui/window.h"
#include "gui/window_desktop.h"
#include "pet/interaction.h"
#include "pet/movement.h"
#include "pet/physics.h"
#include "pet/surfaces.h"
#include "settings/config.h"
#include "settings/settings_view.h"

namespace nuobobo::gui {

using animation::PetAction;
using behavior::ActivityCueType;

// ---- the two director phases ------------------------------------------------

void PetWindow::_tick_activity(double now) {
  // The result is passed to the director instead of returning early when it is false: a running
  // activity usually holds a pose other than IDLE, so the director must still be updated then to
  // issue its next cues. The flag only limits new starts.
  const bool can_start = action_machine_->current() == PetAction::IDLE && !interaction_->active() &&
                         !movement_->is_walking() && !_pet_panel_open() && !_hover_paused();
  const std::optional<behavior::ActivityCommand> command =
      activity_director_->update(now, pet_state_, can_start, movement_->is_walking(),
                                 movement_->mode() == u"wander");
  if (command) {
    _execute_activity_command(*command, now);
  }
}

// Stricter than the activity phase: a gesture also needs the activity director to be inactive and
// physics at rest, so it cannot replace the pose of a running activity or of a moving body.
void PetWindow::_tick_micro_motion(double now) {
  const bool can_start = action_machine_->current() == PetAction::IDLE && !activity_director_->active() &&
                         !interaction_->active() && !movement_->is_walking() && !physics_->active() &&
                         !_pet_panel_open() && !_hover_paused();
  const std::optional<PetAction> gesture =
      micro_motion_director_->update(now, pet_state_, can_start, settings_.reduced_motion());
  if (gesture) {
    _request_action(*gesture, now, "idle_micro_motion");
  }
}

void PetWindow::_execute_activity_command(const behavior::ActivityCommand& command, double now) {
  switch (command.cue_type) {
    case ActivityCueType::COMPLETE:
      // The pose runs on as its manifest entry says.
      pet_state_.finish_activity(behavior::to_string(command.activity));
      return;
    case ActivityCueType::WALK: {
      const bool started =
          movement_->request_short_wander(*desktop_, command.distance_body_widths, now, command.away_from_cursor,
                                          surface_tracker_->movement_bounds(width()));
      // The walk can be refused, and the director has to hear of it because it issued the cue
      // expecting movement.
      if (!started) {
        activity_director_->skip_walk(now);
      }
      return;
    }
    case ActivityCueType::SPEAK: {
      const QString personality = _personality();
      const QString condition = pet_state_.visible_condition();
      std::optional<QString> line;
      // The test for "steady" comes first, so a steady pet draws no random number here. Otherwise
      // the condition gets a line only with probability STATE_LINE_CHANCE.
      if (condition != u"steady" && rng_->random() < STATE_LINE_CHANCE) {
        line = dialogue_->pick_state(condition, personality);
      }
      // Reached with no line when the pet is steady, when the draw fails, or when pick_state has
      // nothing for this condition.
      if (!line) {
        line = command.inner ? dialogue_->pick_inner_voice(personality) : dialogue_->pick_daily(personality);
      }
      // The last argument marks the line as the activity's own. Without it, say() would interrupt
      // the very activity that is speaking.
      say(line, command.inner, true);
      return;
    }
    case ActivityCueType::ACTION: {
      if (!command.action) {
        activity_director_->interrupt(now);
        return;
      }
      const std::string reason = "activity_" + std::string(behavior::to_string(command.activity));
      const bool changed = _request_action(*command.action, now, reason);
      // A false result alone is not a refusal, since the pose may already be showing. If THINKING
      // is requested while THINKING is current, the activity carries on; if another pose stays
      // current, it ends.
      if (!changed && action_machine_->current() != *command.action) {
        // The state machine refused the pose: the activity ends, without cooldown.
        activity_director_->interrupt(now);
      }
      return;
    }
  }
}

// Clears the way for something more urgent: ends the activity, holds back gestures and drops the
// walking target. An empty delay is handed on to the director as it is.
void PetWindow::_interrupt_activity(std::optional<double> delay) {
  const double now = clock_();
  const std::optional<behavior::ActivityKind> interrupted = activity_director_->interrupt(now, delay);
  micro_motion_director_->defer(now, MICRO_MOTION_DEFER_SECONDS);
  movement_->cancel_target();
  // Sleep is broken only when an activity was really interrupted; a pet sleeping for another
  // reason stays asleep.
  if (interrupted && action_machine_->current() == PetAction::SLEEPING) {
    _request_action(PetAction::IDLE, now, "activity_interrupted", true);
  }
}

// ---- speech -------------------------------------------------------------------

bool PetWindow::say(const std::optional<QString>& text, bool inner, bool from_activity, bool preserve_action) {
  // This happens before the text is checked, so even an empty or repeated line from outside an
  // activity ends the current one.
  if (!from_activity) {
    _interrupt_activity();
  }
  // Only the last accepted line counts as a repeat: A, A shows once, while A, B, A shows all
  // three.
  if (!text || text->isEmpty() || *text == _last_line) {
    return false;
  }
  _last_line = *text;
  const double now = clock_();
  // The result of the pose request is ignored, so the bubble appears even if the pose is refused.
  if (!preserve_action) {
    if (inner) {
      _request_action(PetAction::THINKING, now, "inner_voice");
    } else {
      _request_action(PetAction::TALKING, now, "speech");
    }
  }
  const SpokenLine line = SpokenLine::of(*text, inner);
  // Replaces any bubble still showing. With now at 100.0 and a display time of 4.0 seconds, it
  // lasts until 104.0.
  bubble_ = Bubble{.text = line.shown, .until = now + line.display_seconds, .appeared_at = now, .inner = inner};
  _request_repaint();
  return true;
}

void PetWindow::_schedule_routine_line(const QString& situation, int delay_ms) {
  // A negative delay becomes 0. The situation is captured by value because the caller's string may
  // be gone when the timer fires; the line and personality are chosen only then.
  single_shot_(std::max(0, delay_ms), [this, situation] {
    say(dialogue_->pick_routine(situation, _personality()));
  });
}

void PetWindow::_show_startup_recovery_line() {
  const StartupLine choice = startup_line_for(recovery_status_, _first_session_today);
  // A start-up choice without a routine situation falls back to a line picked by affinity.
  if (const std::optional<QString> situation = routine_situation(choice)) {
    say(dialogue_->pick_routine(*situation, _personality()));
  } else {
    say(dialogue_->pick_relationship(pet_state_.affinity, _personality()));
  }
}

void PetWindow::_say_daily_line() { say(dialogue_->pick_daily(_personality())); }

void PetWindow::set_activity_level(const QString& level) {
  // Normalized once, so both directors and the stored setting hold the same value.
  const QString normalized = behavior::normalized_activity_level(QStringView(level));
  const double now = clock_();
  activity_director_->set_activity_level(normalized, now);
  micro_motion_director_->set_activity_level(normalized, now);
  _store_user_setting("comfort", "activity_level", normalized.toStdString());
}

QString PetWindow::_personality() const { return dialogue::normalize_personality(settings_.personality()); }

// ---- the pet's panels and the user's settings -----------------------------------

void PetWindow::_add_pet_panel(QWidget& panel) { pet_panels_.emplace_back(&panel); }

bool PetWindow::_pet_panel_open() const {
  // A QPointer turns null when its widget is destroyed, so entries of deleted panels can stay in
  // the list and are skipped.
  for (const QPointer<QWidget>& panel : pet_panels_) {
    if (panel && panel->isVisible()) {
      return true;
    }
  }
  return false;
}

void PetWindow::_hide_pet_panels() {
  for (const QPointer<QWidget>& panel : pet_panels_) {
    if (panel) {
      panel->hide();
    }
  }
}

void PetWindow::_hide_by_user() {
  // From here on the hidden state is the user's choice and no longer counts as caused by a
  // fullscreen window.
  _hidden_by_fullscreen = false;
  _hide_pet_panels();
  hide();
}

void PetWindow::_show_by_user() {
  _hidden_by_fullscreen = false;
  show();
  raise();
}

void PetWindow::_store_user_setting(std::string_view key, core::Json value) {
  // The override is lifted before the write, so the user's value does not stay beneath it.
  config_.lift_override(key);
  config_.set(key, std::move(value));
  // A changed setting may change what moves: the frame loop looks at once.
  _wake_frame_loop();
}

void PetWindow::_store_user_setting(std::string_view section, std::string_view key, core::Json value) {
  config_.lift_override(section, key);
  config_.set_nested(section, key, std::move(value));
  // Woken after the write, so the loop finds the new value already in place.
  _wake_frame_loop();
}

}  // namespace nuobobo::gui
