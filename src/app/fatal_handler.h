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

  // The first failure of a run is recorded and shown; the exit is asked for
  // once the dialog has closed. Later failures of the same run (while the
  // dialog is open, from its own event loop, or after it) are logged, at most
  // MAX_LOGGED_LATER of them, and never close the dialog: while it is open
  // they ask for nothing, after it they repeat the exit request.
  void handle_fatal(const Failure& failure);

  // True once a failure has reached handle_fatal.
  bool ran() const { return stage_ != Stage::IDLE; }

  static QString dialog_title();
  static QString dialog_text(const QString& report_path);

  static constexpr int MAX_LOGGED_LATER = 20;

 private:
  enum class Stage { IDLE, DIALOG_OPEN, DONE };

  void log_later(const Failure& failure);

  CrashRecovery& recovery_;
  ShowDialog show_dialog_;
  ExitLoop exit_loop_;
  Stage stage_ = Stage::IDLE;
  int later_ = 0;
};

}  // namespace nuobobo::app
