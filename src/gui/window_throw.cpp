// Throws, landings and window tops in the pet window: the physics bounds over
// all screens, launching and stepping a throw, the landing, riding the window
// top the pet stands on, the throw-or-walk frame phase, the surface poll and
// the walking-speed and desktop-surfaces settings.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include "animation/state_machine.h"
#include "gui/window.h"
#include "gui/window_desktop.h"
#include "gui/window_screens.h"
#include "pet/interaction.h"
#include "pet/movement.h"
#include "pet/physics.h"
#include "pet/surfaces.h"
#include "settings/config.h"
#include "settings/settings_view.h"

namespace nuobobo::gui {

namespace {

using animation::PetAction;

int whole(double value) { return static_cast<int>(std::nearbyint(value)); }

// A position far outside any screen: rounding it would overflow an int.
bool representable(double x, double y) {
  constexpr double limit = static_cast<double>(std::numeric_limits<int>::max() / 2);
  return std::isfinite(x) && std::isfinite(y) && std::abs(x) < limit && std::abs(y) < limit;
}

// Every top-level window of the program that has a native window: the pet,
// the control and food panels, message boxes, menus.
std::vector<platform::WindowHandle> own_handles() {
  std::vector<platform::WindowHandle> handles;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->handle() != nullptr) {
      handles.push_back(static_cast<platform::WindowHandle>(window->winId()));
    }
  }
  return handles;
}

}  // namespace

// ---- the throw area -------------------------------------------------------

pet::PhysicsBounds PetWindow::_physics_bounds(double look_ahead) const {
  QPoint probe = frameGeometry().center();
  if (physics_->active()) {
    const QPointF centre = physics_->projected_center(look_ahead, width(), height());
    if (representable(centre.x(), centre.y())) {
      probe = QPoint(whole(centre.x()), whole(centre.y()));
    }
  }
  std::optional<pet::WorkArea> probed = screens_->area_at(probe);
  if (!probed) {
    probed = screens_->area_of(*this);
  }
  if (!probed) {
    probed = screens_->primary_area();
  }
  if (!probed) {
    return pet::PhysicsBounds{.left = 0.0, .top = 0.0, .right = static_cast<double>(width()),
                              .bottom = static_cast<double>(height()), .platforms = {}};
  }

  pet::WorkArea all = *probed;
  for (const pet::WorkArea& area : screens_->all_areas()) {
    all.left = std::min(all.left, area.left);
    all.right = std::max(all.right, area.right);
    all.top = std::min(all.top, area.top);
  }
  pet::PhysicsBounds bounds{.left = static_cast<double>(all.left),
                            .top = static_cast<double>(all.top),
                            .right = static_cast<double>(all.right),
                            .bottom = static_cast<double>(probed->bottom),
                            .platforms = {}};
  bounds.platforms = surface_tracker_->physics_platforms(bounds.top, height(), clock_());
  // A window top below the floor line would catch the pet partly below the
  // work area: only the floor counts there.
  const double floor_line = bounds.bottom + 1.0;
  std::erase_if(bounds.platforms, [&](const pet::PhysicsPlatform& platform) { return platform.top > floor_line; });
  return bounds;
}

bool PetWindow::_fits_work_areas(QPoint position) const {
  const std::vector<pet::WorkArea> areas = screens_->all_areas();
  if (areas.empty()) {
    return true;  // nothing to measure against: the window decides alone
  }
  const int left = position.x();
  const int right = position.x() + width() - 1;
  const int top = position.y();
  const int bottom = position.y() + height() - 1;
  const int centre_x = position.x() + width() / 2;
  int leftmost = areas.front().left;
  int rightmost = areas.front().right;
  bool stands = false;
  for (const pet::WorkArea& area : areas) {
    leftmost = std::min(leftmost, area.left);
    rightmost = std::max(rightmost, area.right);
    if (area.left <= centre_x && centre_x <= area.right && area.top <= top && bottom <= area.bottom) {
      stands = true;
    }
  }
  return stands && leftmost <= left && right <= rightmost;
}

// ---- launching and stepping -----------------------------------------------

void PetWindow::_launch_throw(double velocity_x, double velocity_y, std::string_view reason) {
  const double now = clock_();
  surface_tracker_->detach();
  movement_->rest_after_drag(now);
  // The window tops offered during this throw are those that exist now.
  surface_tracker_->refresh_candidate(now, true);
  physics_->launch(x(), y(), velocity_x, velocity_y);
  _request_action(PetAction::FALLING, now, reason, true, true);
}

void PetWindow::_tick_throw(double elapsed, double now) {
  surface_tracker_->refresh_candidate(now);
  const pet::PhysicsStep step = physics_->step(elapsed, width(), height(), _physics_bounds(elapsed));
  if (representable(step.x, step.y)) {
    move(whole(step.x), whole(step.y));
  }
  if (!step.settled) {
    return;
  }

  // Landing.
  movement_->rest_after_drag(now);
  _set_direction(QStringLiteral("down"));
  if (step.landed_surface_id) {
    surface_tracker_->attach(step.landed_surface_id, x(), width());
  } else {
    surface_tracker_->detach();
  }
  const bool accepted =
      _request_action(PetAction::LANDING, now, step.hard_landing ? "hard_landing" : "landing", true, true);
  if (accepted && step.hard_landing) {
    action_machine_->queue_after_current(PetAction::DIZZY);
  }
  if (step.landed_surface_id) {
    _schedule_routine_line(QStringLiteral("window_land"), 1100);
  } else if (step.hard_landing) {
    _schedule_routine_line(QStringLiteral("hard_landing"), 2200);
  } else {
    _schedule_routine_line(QStringLiteral("soft_landing"), 1000);
  }
}

// ---- frame phases -----------------------------------------------------------

void PetWindow::_follow_surface(double now) {
  if (physics_->active() || interaction_->active()) {
    return;
  }
  const std::optional<pet::AttachmentUpdate> update =
      surface_tracker_->follow_attachment(now, x(), width(), height());
  if (!update) {
    return;
  }
  // A window top that leaves no room to stand wholly on the desktop (the
  // window maximised, moved up past the work area's top or off every
  // screen) is lost as surely as a closed one.
  bool lost = update->lost;
  QPoint position;
  if (!lost) {
    lost = !representable(update->x, update->y);
    if (!lost) {
      position = QPoint(whole(update->x), whole(update->y));
      lost = !_fits_work_areas(position);
    }
    if (lost) {
      surface_tracker_->detach();
    }
  }
  if (lost) {
    _launch_throw(0.0, 0.0, "surface_lost");
    _schedule_routine_line(QStringLiteral("window_lost"), 900);
    return;
  }
  move(position);
}

bool PetWindow::_throw_or_walk(double now, double delta, bool may_walk) {
  if (physics_->active()) {
    _tick_throw(delta, now);
    return false;
  }
  if (interaction_->active() || !may_walk) {
    return false;
  }
  const bool walking = movement_->update(
      *desktop_, now, delta, [this](const QString& direction, int facing) { _set_direction(direction, facing); },
      pet_state_.energy, surface_tracker_->movement_bounds(width()));
  if (surface_tracker_->attached()) {
    surface_tracker_->record_pet_position(x(), width());
  }
  return walking;
}

// ---- the surface poll and its settings -------------------------------------

void PetWindow::_build_surface_timer() {
  surface_tracker_->set_own_window_test([](platform::WindowHandle handle) {
    const std::vector<platform::WindowHandle> own = own_handles();
    return std::find(own.begin(), own.end(), handle) != own.end();
  });
  surface_timer_ = new QTimer(this);
  surface_timer_->setInterval(SURFACE_POLL_MS);
  connect(surface_timer_, &QTimer::timeout, this, &PetWindow::_poll_surface);
}

void PetWindow::_sync_surface_timer() {
  if (settings_.desktop_surfaces()) {
    if (!surface_timer_->isActive()) {
      surface_timer_->start();
    }
  } else {
    surface_timer_->stop();
  }
}

std::vector<platform::WindowHandle> PetWindow::_own_window_handles() const { return own_handles(); }

void PetWindow::_poll_surface() {
  surface_tracker_->observe_foreground(_own_window_handles(), clock_());
}

void PetWindow::set_walk_speed(double speed) {
  // The nearest offered speed; on a tie the slower one.
  double chosen = settings::WALK_SPEEDS.front();
  for (const double offered : settings::WALK_SPEEDS) {
    if (std::abs(speed - offered) < std::abs(speed - chosen)) {
      chosen = offered;
    }
  }
  const double before = movement_->speed();
  movement_->set_speed(chosen);
  try {
    _store_setting("comfort", "walk_speed", chosen);
  } catch (...) {
    movement_->set_speed(before);
    throw;
  }
}

void PetWindow::set_desktop_surfaces(bool enabled) {
  const bool before = surface_tracker_->enabled();
  const bool dropped = surface_tracker_->set_enabled(enabled);
  // A window top given up is given up whether or not the change is kept.
  const auto fall = [&] {
    if (dropped && !physics_->active() && !interaction_->active()) {
      _launch_throw(0.0, 0.0, "surfaces_disabled");
    }
  };
  try {
    _store_setting("comfort", "desktop_surfaces", enabled);
  } catch (...) {
    surface_tracker_->set_enabled(before);
    fall();
    throw;
  }
  _sync_surface_timer();
  fall();
}

}  // namespace nuobobo::gui
