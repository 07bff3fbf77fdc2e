/*
 * Filters the events of the whole application and calls one callback for those that count as
 * input. The filter is installed on the application object in the constructor, so is_input runs
 * for every event delivered to objects of the main thread and has to stay cheap.
 */
#include "gui/input_watch.h"

#include <QCoreApplication>
#include <QEvent>

namespace nuobobo::gui {

InputWatch::InputWatch(std::function<void()> on_input, QObject* parent)
    : QObject(parent), on_input_(std::move(on_input)) {
  QCoreApplication::instance()->installEventFilter(this);
}

bool InputWatch::is_input(const QEvent& event) {
  switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::ContextMenu:
    case QEvent::Show:
    case QEvent::Hide:
      return true;
    default:
      return false;
  }
}

bool InputWatch::eventFilter(QObject* watched, QEvent* event) {
  // Qt may offer one press to a window and then to its widgets, so the callback can run several
  // times for it and must bear repeats.
  if (event != nullptr && is_input(*event) && on_input_) {
    on_input_();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace nuobobo::gui
