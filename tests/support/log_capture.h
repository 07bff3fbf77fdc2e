#pragma once

#include <string>
#include <vector>

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

namespace nuobobo::testing {

// Collects the messages of one logging category while it lives (one capture
// at a time, on the thread that logs).
class LogCapture final {
 public:
  explicit LogCapture(const char* category) : category_(category) {
    active_ = this;
    previous_ = qInstallMessageHandler(&LogCapture::handle);
  }
  ~LogCapture() {
    qInstallMessageHandler(previous_);
    active_ = nullptr;
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // "<LEVEL>: <message>" per record, LEVEL one of DEBUG, INFO, WARNING, CRITICAL.
  const std::vector<std::string>& records() const { return records_; }

 private:
  static const char* level(QtMsgType type) {
    switch (type) {
      case QtDebugMsg:
        return "DEBUG";
      case QtInfoMsg:
        return "INFO";
      case QtWarningMsg:
        return "WARNING";
      case QtCriticalMsg:
      case QtFatalMsg:
        break;
    }
    return "CRITICAL";
  }

  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (active_ != nullptr && context.category != nullptr && active_->category_ == context.category) {
      active_->records_.push_back(std::string(level(type)) + ": " + text.toStdString());
    }
  }

  static inline LogCapture* active_ = nullptr;
  std::string category_;
  QtMessageHandler previous_ = nullptr;
  std::vector<std::string> records_;
};

}  // namespace nuobobo::testing
