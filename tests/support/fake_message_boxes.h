#pragma once

#include <vector>

#include <QString>

#include "gui/message_boxes.h"

namespace nuobobo::testing {

// Message boxes that are written down and closed at once.
class FakeMessageBoxes final : public gui::MessageBoxes {
 public:
  struct Box {
    QString kind;  // "information", "warning" or "question"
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
  // Answers with the front of `answers` (Yes for true), No when it is empty.
  bool question(QWidget* /*parent*/, const QString& title, const QString& text) override {
    boxes.push_back({QStringLiteral("question"), title, text});
    if (answers.empty()) {
      return false;
    }
    const bool yes = answers.front();
    answers.erase(answers.begin());
    return yes;
  }

  std::vector<Box> boxes;
  std::vector<bool> answers;
};

}  // namespace nuobobo::testing
