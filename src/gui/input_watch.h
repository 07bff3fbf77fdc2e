#pragma once

#include <functional>
#include <utility>

#include <QObject>

class QEvent;

namespace nuobobo::gui {

// Tells its owner about every input the application receives: pointer
// presses, releases, moves and wheel turns, keys, touch, the pointer entering
// or leaving a window, context-menu requests, and any widget shown or hidden
// (a panel opened or closed, the pet hidden for a full-screen program). It
// watches all the application's objects and never consumes an event.
class InputWatch final : public QObject {
  Q_OBJECT

 public:
  // Installs itself on the application (there must be one).
  InputWatch(std::function<void()> on_input, QObject* parent);

  // The event types that count as input.
  static bool is_input(const QEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> on_input_;
};

}  // namespace nuobobo::gui
