/*
 * Implements the MessageBoxes interface with Qt's static QMessageBox calls, each of which blocks
 * in its own event loop until the box is closed. The class stays private to this file, and callers
 * get it through the factory as a shared interface pointer.
 */
#include "gui/message_boxes.h"

#include <QMessageBox>

namespace nuobobo::gui {
namespace {

class QtMessageBoxes final : public MessageBoxes {
 public:
  void information(QWidget* parent, const QString& title, const QString& text) override {
    QMessageBox::information(parent, title, text);
  }
  void warning(QWidget* parent, const QString& title, const QString& text) override {
    QMessageBox::warning(parent, title, text);
  }
  bool question(QWidget* parent, const QString& title, const QString& text) override {
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
  }
};

}  // namespace

std::shared_ptr<MessageBoxes> qt_message_boxes() { return std::make_shared<QtMessageBoxes>(); }

}  // namespace nuobobo::gui
