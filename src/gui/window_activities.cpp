// Activities and speech in the pet window.

#include "animation/state_machine.h"
#include "behavior/activity_director.h"
#include "behavior/micro_motion_director.h"
#include "pet/movement.h"
#include "gui/window.h"

namespace nuobobo::gui {

void PetWindow::_interrupt_activity(std::optional<double> delay) {
  const double now = clock_();
  const std::optional<behavior::ActivityKind> interrupted = activity_director_->interrupt(now, delay);
  micro_motion_director_->defer(now, 3.0);
  movement_->cancel_target();
  if (interrupted && action_machine_->current() == animation::PetAction::SLEEPING) {
    _request_action(animation::PetAction::IDLE, now, "activity_interrupted", true);
  }
}

}  // namespace nuobobo::gui
