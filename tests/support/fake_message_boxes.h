#pragma once

#include <vector>

#include <QString>

#include "gui/message_boxes.h"

namespace nuobobo::testing {

// Message boxes that are written down and closed at once.
class FakeMessageBoxes final : public gui::MessageBoxes {
 public:
  struct Box {
    QString kind;  // "information" or "warning"
    QString title;
    QString text;
    bool operator==(const Box&) const = default;
  };

  void information(QWidget* /*parent*/, const QString& title, const QString& text) override {
    boxes.push_back({QStringLiteral("information"), title, text});
  }
  void warning(QWidget* /*parent*/, const QString& title, const QString& text) override {
    boxes.push_back({QStringLiteral("warning"), title, text});
  }

  std::vector<Box> boxes;
};

}  // namespace nuobobo::testing
