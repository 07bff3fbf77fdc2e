#pragma once

// The window fixture for the pet in the user's hands: mouse events at global
// positions, points of the sprite box, whole throws frame by frame, the
// single-shot runs by their delays, and the lines a bubble may show.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>

#include "core/json_file.h"
#include "gui/window.h"
#include "pet/physics.h"
#include "window_fixture.h"

namespace nuobobo::testing {

class PickupFixture : public WindowFixture {
 protected:
  static constexpr double FRAME = 0.02;

  // A window whose timers the test runs itself, with nothing pending yet
  // (the start-up line is not what these tests look at).
  gui::PetWindow& make_pet(const core::Json& settings = core::Json::object()) {
    gui::PetWindow& window = make_window(settings);
    window.timer().stop();
    window.persistence_timer().stop();
    window.surface_timer().stop();
    window.awareness_timer().stop();
    shots_.clear();
    return window;
  }

  void tick() { tick_at(now_ + FRAME); }

  // Ticks every frame for `seconds`, calling `each` after every tick.
  void run_for(double seconds, const std::function<void()>& each = {}) {
    const int frames = static_cast<int>(seconds / FRAME + 0.5);
    for (int i = 0; i < frames; ++i) {
      tick();
      if (each) {
        each();
      }
    }
  }

  // Ticks until the throw has settled (at most `seconds`); true when it did.
  bool run_until_settled(double seconds = 5.0, const std::function<void()>& each = {}) {
    const int frames = static_cast<int>(seconds / FRAME);
    for (int i = 0; i < frames; ++i) {
      tick();
      if (each) {
        each();
      }
      if (!window_->physics().active()) {
        return true;
      }
    }
    return false;
  }

  // Delays of the single-shot runs asked for so far, in order.
  std::vector<int> shot_delays() const {
    std::vector<int> delays;
    for (const Shot& shot : shots_) {
      delays.push_back(shot.ms);
    }
    return delays;
  }
  // Runs (and forgets) the first single-shot run of this delay; false when
  // there is none.
  bool run_shot(int ms) {
    const auto it = std::find_if(shots_.begin(), shots_.end(), [ms](const Shot& s) { return s.ms == ms; });
    if (it == shots_.end()) {
      return false;
    }
    const std::function<void()> run = it->run;
    shots_.erase(it);
    run();
    return true;
  }

  // The lines of one key of a shipped line file, standard personality.
  static std::vector<QString> lines_of(const char* file, const char* key) {
    const core::Json data = core::read_json_object(std::filesystem::path(NUOBOBO_SOURCE_DIR) / "assets/dialogue" /
                                                   (std::string(file) + ".json"));
    std::vector<QString> lines;
    for (const core::Json& line : data.value(key, core::Json::object()).value("standard", core::Json::array())) {
      lines.push_back(QString::fromStdString(line.get<std::string>()));
    }
    return lines;
  }
  bool bubble_says_one_of(const char* file, const char* key) const {
    const std::vector<QString> lines = lines_of(file, key);
    return !window_->bubble().text.isEmpty() &&
           std::find(lines.begin(), lines.end(), window_->bubble().text) != lines.end();
  }

  // Mouse events at global positions, as the toolkit delivers them.
  void mouse(QEvent::Type type, QPoint global, Qt::MouseButton button = Qt::LeftButton,
             Qt::MouseButtons held = Qt::LeftButton) {
    const QPointF local = QPointF(global - window_->pos());
    QMouseEvent event(type, local, local, QPointF(global), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(window_.get(), &event);
  }
  void press(QPoint global) { mouse(QEvent::MouseButtonPress, global); }
  void move_to(QPoint global) { mouse(QEvent::MouseMove, global, Qt::NoButton, Qt::LeftButton); }
  void release(QPoint global) { mouse(QEvent::MouseButtonRelease, global, Qt::LeftButton, Qt::NoButton); }
  void double_click(QPoint global) { mouse(QEvent::MouseButtonDblClick, global); }

  // The global point at a normalised place of the sprite box (left 0, top 70,
  // the window's width, the display height).
  QPoint on_sprite(double nx, double ny) const {
    return window_->pos() + QPoint(static_cast<int>(nx * window_->width()),
                                   70 + static_cast<int>(ny * window_->current_height()));
  }
};

}  // namespace nuobobo::testing
