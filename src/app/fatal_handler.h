#pragma once

#include <functional>

#include <QString>

#include "app/failure.h"

namespace nuobobo::app {

class CrashRecovery;

// The last stop of a failure nothing else handled: crash report, critical log
// record, the restart dialog, and an exit of the event loop with status 1.
class FatalHandler final {
 public:
  using ShowDialog = std::function<void(const QString& title, const QString& text)>;
  using ExitLoop = std::function<void(int status)>;

  // The defaults show a critical message box (on the GUI thread only) and
  // exit the application's event loop.
  explicit FatalHandler(CrashRecovery& recovery, ShowDialog show_dialog = {}, ExitLoop exit_loop = {});

  // Safe to call again while a dialog is open or after it: later failures of
  // the same run only repeat the exit request.
  void handle_fatal(const Failure& failure);

  static QString dialog_title();
  static QString dialog_text(const QString& report_path);

 private:
  CrashRecovery& recovery_;
  ShowDialog show_dialog_;
  ExitLoop exit_loop_;
  bool handled_ = false;
};

}  // namespace nuobobo::app
