#pragma once

#include <memory>

#include <QString>

class QWidget;

namespace nuobobo::gui {

// The message boxes the pet window shows the user. The program shows Qt's
// modal boxes; tests pass a fake that writes the boxes down and returns at
// once.
class MessageBoxes {
 public:
  MessageBoxes() = default;
  MessageBoxes(const MessageBoxes&) = delete;
  MessageBoxes& operator=(const MessageBoxes&) = delete;
  virtual ~MessageBoxes() = default;

  // An information box over `parent`; returns once it is closed.
  virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
  // A warning box over `parent`; returns once it is closed.
  virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
  // A question box over `parent` with the buttons Yes and No, Yes the
  // default; true when it was closed with Yes.
  virtual bool question(QWidget* parent, const QString& title, const QString& text) = 0;
};

// QMessageBox::information, QMessageBox::warning and QMessageBox::question.
std::shared_ptr<MessageBoxes> qt_message_boxes();

}  // namespace nuobobo::gui
