// Pointer gestures in the pet window: press, drag and release through the
// interaction controller, catching a pet in flight, the click and long-press
// reactions, the double-click food panel and feeding, and presses whose
// release never arrives.

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>
#include <cmath>
#include <string>
#include <utility>

#include <QApplication>
#include <QHideEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "animation/state_machine.h"
#include "dialogue/local_rules.h"
#include "dialogue/personality.h"
#include "animation/player.h"
#include "gui/food_panel.h"
#include "gui/renderer.h"
#include "platform/window_input.h"
#include "gui/window.h"
#include "gui/window_screens.h"
#include "pet/interaction.h"
#include "pet/movement.h"
#include "pet/physics.h"
#include "pet/surfaces.h"
#include "settings/settings_view.h"

namespace nuobobo::gui {

namespace {

using animation::PetAction;

// How many of `times` lie within `window` seconds before `now` (inclusive).
std::size_t count_since(const std::deque<double>& times, double now, double window) {
  return static_cast<std::size_t>(
      std::count_if(times.begin(), times.end(), [&](double at) { return at >= now - window; }));
}

// Drops the oldest entries beyond `kept`. count_since can therefore never report more than `kept`,
// which must be at least 3 for the repeated-poke and repeated-feed reactions to be reachable.
void remember(std::deque<double>& times, double now, std::size_t kept) {
  times.push_back(now);
  while (times.size() > kept) {
    times.pop_front();
  }
}

}  // namespace

// ---- construction -----------------------------------------------------------

void PetWindow::_build_gesture_parts() {
  // A click is answered only after this delay, which leaves time for a double click to cancel it.
  _click_timer = new QTimer(this);
  _click_timer->setSingleShot(true);
  _click_timer->setInterval(CLICK_DELAY_MS);
  connect(_click_timer, &QTimer::timeout, this, &PetWindow::_do_click_reaction);

  // Runs from a press on the face or head; a drag, a release or a double click stops it first.
  _hold_timer = new QTimer(this);
  _hold_timer->setSingleShot(true);
  _hold_timer->setInterval(HOLD_DELAY_MS);
  connect(_hold_timer, &QTimer::timeout, this, &PetWindow::_do_long_press_reaction);
}

// Built on first use. Code that only wants to hide the panel tests food_panel_ instead, so that it
// does not create one.
FoodPanel& PetWindow::food_panel() {
  if (!food_panel_) {
    // The food panel opens beside the pet: activities wait while it is
    // open, and it hides with the pet.
    food_panel_ = std::make_unique<FoodPanel>([this](const QString& food) { on_food(food); });
    _add_pet_panel(*food_panel_);
  }
  return *food_panel_;
}

// In window coordinates, like the press position it is compared with. The strip above it belongs
// to the speech bubble and the margin, and the box spans the full window width.
pet::BodyBox PetWindow::_sprite_box() const {
  return pet::BodyBox{.left = 0.0,
                      .top = static_cast<double>(BUBBLE_HEIGHT + MARGIN),
                      .width = static_cast<double>(width()),
                      .height = static_cast<double>(current_height_)};
}

// Tries the kinds in order and speaks the first that has a line, so callers list the specific kind
// before the general one: "drag_fast", then "drag".
void PetWindow::_say_interaction(std::initializer_list<const char*> kinds) {
  const QString personality = _personality();
  for (const char* kind : kinds) {
    if (const std::optional<QString> line = dialogue_->pick_interaction(QString::fromUtf8(kind), personality)) {
      say(line, false, false, true);
      return;
    }
  }
  say(std::nullopt, false, false, true);  // no line: still an interruption
}

// ---- press, move, release -------------------------------------------------

void PetWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  _interrupt_activity();
  const double now = clock_();
  const QPoint global = event->globalPosition().toPoint();
  // Read before cancel() ends the flight; _release_at needs to know later that this press caught a
  // moving pet.
  _caught_throw = physics_->active();
  if (_caught_throw) {
    physics_->cancel();
    movement_->cancel_target();
    _request_action(PetAction::DRAGGING, now, "midair_catch", true, true);
  }
  _drag_last_pos = global;
  // An empty offset marks a press that has not become a drag yet.
  _drag_offset.reset();
  _long_press_handled = false;
  // Must come before body_region(), which tells where this press landed.
  interaction_->press(global, event->position().x(), event->position().y(), _sprite_box(), now);
  const QString& region = interaction_->body_region();
  if (region == u"face" || region == u"head") {
    _hold_timer->start();
  }
  event->accept();
}

void PetWindow::mouseMoveEvent(QMouseEvent* event) {
  if (!event->buttons().testFlag(Qt::LeftButton)) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  const QPoint global = event->globalPosition().toPoint();
  // Until the controller takes the movement for a drag, the pet stays put and the press can still
  // become a click or a long press.
  if (!interaction_->move(global, clock_())) {
    return;
  }
  // Runs once per drag, at the first accepted move. With the pointer at (500, 300) and the window
  // at (420, 200) the offset is (80, 100); a pointer at (510, 305) then puts the window at (430,
  // 205). Flight and window-top attachment end here, or they would move the pet against the
  // pointer.
  if (!_drag_offset) {
    _click_timer->stop();
    _hold_timer->stop();
    _drag_offset = global - pos();
    physics_->cancel();
    surface_tracker_->detach();
    _request_action(PetAction::DRAGGING, clock_(), "drag_start", true, true);
  }
  // The grabbed point stays under the pointer; a dragged pet may leave the
  // screen.
  move(global - *_drag_offset);
  // Measured from the previous accepted move, or from the press for the first one, so slow
  // dragging in small steps does not turn the pet.
  if (_drag_last_pos && std::abs(global.x() - _drag_last_pos->x()) > TURN_DISTANCE) {
    if (global.x() < _drag_last_pos->x()) {
      _set_direction(QStringLiteral("left"), -1);
    } else {
      _set_direction(QStringLiteral("right"), 1);
    }
  }
  _drag_last_pos = global;
  _request_repaint();
}

void PetWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  _release_at(event->globalPosition().toPoint());
  event->accept();
}

// Shared by real releases and by presses whose release got lost. The timer, offset and caught flag
// are cleared before the outcome is checked, so nothing leaks into the next press. The outcome is
// then tried as a drag, a catch, a handled long press and last a click.
void PetWindow::_release_at(QPoint global) {
  const std::optional<pet::InteractionOutcome> outcome = interaction_->release(global, clock_());
  _hold_timer->stop();
  const bool caught = std::exchange(_caught_throw, false);
  _drag_offset.reset();
  _drag_last_pos.reset();
  if (!outcome) {
    return;
  }
  if (outcome->kind == u"drag") {
    pet_state_.drag();
    // Speed is the length of the velocity vector: 300 across and 400 down give 500.
    const bool fast = std::hypot(outcome->velocity_x, outcome->velocity_y) >= FAST_RELEASE_SPEED;
    _launch_throw(outcome->velocity_x, outcome->velocity_y, fast ? "fast_release" : "drag_release");
    _say_interaction({fast ? "drag_fast" : "drag_gentle", "drag"});
    return;
  }
  if (caught) {
    // Caught in flight and let go without a drag: it drops from there.
    pet_state_.drag();
    _launch_throw(0.0, 0.0, "caught_release");
    return;
  }
  // The long press has already had its reaction, so its release must not count as a click too. A
  // drag returns earlier and leaves the flag set; the next press clears it.
  if (_long_press_handled) {
    _long_press_handled = false;
    return;
  }
  // Kept here because the reaction runs only when the timer fires, after the press is over.
  _pending_click_region = outcome->body_region;
  _click_timer->start();
}

void PetWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mouseDoubleClickEvent(event);
    return;
  }
  // The first click's reaction is cancelled; the second release finds no
  // press and does nothing.
  _click_timer->stop();
  _hold_timer->stop();
  // Opens at the pet's horizontal centre, just below the bubble strip: a 200 wide window at x =
  // 400 gives 500. The first click's press has already interrupted any activity.
  food_panel().popup_at(x() + width() / 2.0, y() + BUBBLE_HEIGHT);
  event->accept();
}

// ---- presses that lose their release ---------------------------------------

void PetWindow::_end_lost_press() {
  if (interaction_->active()) {
    _release_at(screens_->cursor_position());
  }
}

void PetWindow::_end_press_if_lost() {
  if (!interaction_->active()) {
    return;
  }
  // The desktop's own word on the button where it has one; else what the
  // program's events have told.
  const bool held = platform_.window_input ? platform_.window_input->left_button_down().value_or(screens_->left_button_held())
                                           : screens_->left_button_held();
  // A popup takes the mouse input while it is open, so the press is ended as if its release were
  // lost.
  if (!isVisible() || !held || QApplication::activePopupWidget() != nullptr) {
    _end_lost_press();
  }
}

void PetWindow::hideEvent(QHideEvent* event) {
  // A hidden window gets no release: the press ends where the pointer is.
  _end_lost_press();
  QWidget::hideEvent(event);
}

// ---- input only where the pet is painted ------------------------------------

PetWindow::InputShapeKey PetWindow::_input_shape_key_now(const animation::PlayerSnapshot& snapshot,
                                                           double now) const {
  // Built on the render key so that it follows what is painted. Opacities are left out: fading
  // alone does not call for a new shape.
  const PetRenderer::RenderKey paint = renderer_->render_key(size(), snapshot, bubble_, now);
  InputShapeKey key;
  key.size = paint.size;
  key.bubble_text = paint.bubble_text;
  if (snapshot.current && snapshot.current->frame) {
    key.current = snapshot.current->frame->source;
    key.mirrored = snapshot.current->mirrored;
  }
  // The outgoing frame counts only while the renderer still paints it.
  if (paint.previous_frame != nullptr && snapshot.previous && snapshot.previous->frame) {
    key.previous = snapshot.previous->frame->source;
    key.previous_mirrored = snapshot.previous->mirrored;
  }
  // The render key's pose after its two opacities: place, sizes, rotation
  // and shadow, in half pixels.
  for (std::size_t i = 0; i < key.outline.size(); ++i) {
    // Skips the two opacities at the front: outline[0] comes from pose[2].
    key.outline[i] = paint.pose[i + 2] / INPUT_SHAPE_STEP;
  }
  key.decoration = paint.decoration;
  return key;
}

void PetWindow::_refresh_input_shape() {
  // internalWinId() reports 0 when there is no native window yet, where winId() would create one.
  if (!platform_.window_input || !isVisible() || internalWinId() == 0) {
    return;
  }
  const auto native = static_cast<platform::WindowHandle>(internalWinId());
  if (native != _input_shape_window) {
    // A new native window starts without a region: try it afresh.
    _input_shape_window = native;
    _input_shape_key.reset();
    _input_shape_supported = true;
  }
  if (!_input_shape_supported) {
    return;
  }
  const double now = clock_();
  const animation::PlayerSnapshot snapshot = player_->snapshot();
  InputShapeKey key = _input_shape_key_now(snapshot, now);
  if (_input_shape_key && *_input_shape_key == key) {
    return;
  }
  // Only the pose moved: at most every INPUT_SHAPE_POSE_SECONDS.
  if (_input_shape_key && now < _input_shape_pose_due) {
    InputShapeKey unposed = key;
    unposed.outline = _input_shape_key->outline;
    if (unposed == *_input_shape_key) {
      return;
    }
  }
  _input_shape_pose_due = now + INPUT_SHAPE_POSE_SECONDS;

  // Shapes are kept with the most recently used first. A hit is moved to the front without
  // copying, a miss is painted and added there, and the one at the back is dropped when the list
  // grows too long.
  auto known = std::find_if(_input_shapes.begin(), _input_shapes.end(),
                            [&](const InputShape& shape) { return shape.key == key; });
  if (known != _input_shapes.end()) {
    _input_shapes.splice(_input_shapes.begin(), _input_shapes, known);
  } else {
    if (_input_shape_canvas.size() != size()) {
      _input_shape_canvas = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    }
    QImage& image = _input_shape_canvas;
    image.fill(Qt::transparent);
    {
      // The inner scope ends the painter before the pixels are read.
      QPainter painter(&image);
      renderer_->paint(painter, size(), snapshot, bubble_, now);
    }
    // One flat span works because rows of 32-bit pixels have no padding between them in a QImage.
    const std::span<const std::uint32_t> pixels(reinterpret_cast<const std::uint32_t*>(image.constBits()),
                                                static_cast<std::size_t>(image.width()) * image.height());
    _input_shapes.push_front(InputShape{key, platform::painted_rects(pixels, image.width(), image.height())});
    if (_input_shapes.size() > INPUT_SHAPES_KEPT) {
      _input_shapes.pop_back();
    }
  }
  _input_shape_key = std::move(key);
  // A desktop that cannot limit input this way is not asked again for this
  // native window.
  _input_shape_supported = platform_.window_input->set_input_region(native, _input_shapes.front().rects);
}

// ---- reactions ------------------------------------------------------------

void PetWindow::_do_click_reaction() {
  const double now = clock_();
  const QString region = _pending_click_region;
  if (region == u"head") {
    pet_state_.pet_head();
    _request_action(PetAction::HEAD_PAT, now, "head_pat");
    _say_interaction({"head"});
    return;
  }

  // Anything else is a poke.
  remember(_recent_pokes, now, POKES_KEPT);
  // The current poke is already remembered, so the third one within the window gives 3 and
  // triggers the angry reaction. That check comes before the tail's, so a third poke on the tail
  // is answered with anger.
  const std::size_t pokes = count_since(_recent_pokes, now, POKE_WINDOW_SECONDS);
  const double intensity = region == u"face" ? 1.15 : region == u"tail" ? 2.0 : 1.0;
  pet_state_.tap(intensity);
  if (pokes >= 3) {
    _request_action(PetAction::ANGRY, now, "repeated_poke");
    say(dialogue_->pick_routine(QStringLiteral("repeated_poke"), _personality()), false, false, true);
    return;
  }
  if (region == u"tail") {
    _request_action(PetAction::TAIL_REACT, now, "tail_touch");
    say(dialogue_->pick_routine(QStringLiteral("tail_touch"), _personality()), false, false, true);
    return;
  }
  const std::string reason = "poke_" + region.toStdString();
  // Read after tap(), so whatever this poke changed in the mood already counts.
  _request_action(pet_state_.annoyance >= 0.26 ? PetAction::ANGRY : PetAction::POKE_REACT, now, reason);
  _say_interaction({region == u"face" ? "face" : "body", "tap"});
}

void PetWindow::_do_long_press_reaction() {
  // The press may have ended or become a drag by the time the timer fires.
  if (!interaction_->active() || interaction_->dragging()) {
    return;
  }
  const QString& region = interaction_->body_region();
  if (region != u"face" && region != u"head") {
    return;
  }
  // Tells _release_at to skip the click reaction for this press.
  _long_press_handled = true;
  pet_state_.pet_head();
  _request_action(PetAction::HEAD_PAT, clock_(), "long_head_pat");
  _say_interaction({"head_hold", "head"});
}

// ---- feeding ------------------------------------------------------------------

void PetWindow::on_food(const QString& /*food*/) {
  _interrupt_activity();
  if (food_panel_) {
    food_panel_->hide();
  }
  pet_state_.feed();
  const double now = clock_();
  remember(_recent_feedings, now, FEEDINGS_KEPT);
  _request_action(PetAction::EATING, now, "feed");
  // Includes the feeding just remembered: the third within the window gets the repeated-feed line.
  if (count_since(_recent_feedings, now, FEEDING_WINDOW_SECONDS) >= 3) {
    say(dialogue_->pick_routine(QStringLiteral("repeated_feed"), _personality()), false, false, true);
  } else {
    _say_interaction({"food"});
  }
}

// Unlike a double click, this has no press before it, so it interrupts the activity itself.
void PetWindow::_open_food_panel() {
  _interrupt_activity();
  food_panel().popup_at(x() + width() / 2.0, y() + BUBBLE_HEIGHT);
}

}  // namespace nuobobo::gui
