#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>

#include "app/failure.h"
#include "core/json_file.h"

namespace nuobobo::app {

// The program's QApplication. While an event loop runs, a failure escaping
// an event handler, a timer or a slot is handed to the fatal handler instead
// of unwinding into Qt; before the first loop starts it travels on to the
// start-up code that caused it. Failures on other threads are handed over to
// the GUI thread.
class Application final : public QApplication {
  Q_OBJECT

 public:
  using FatalRoute = std::function<void(const Failure&)>;

  Application(int& argc, char** argv);

  void set_fatal_route(FatalRoute route);

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  FatalRoute route_;
};

// True when an argument after the program name is exactly "--version" or "-V".
bool is_version_query(const std::vector<std::string>& argv);

// "糯波波桌宠 v0.2.0" and a line break.
std::string version_line();

// The settings laid over the user's while the run is in safe mode.
core::Json safe_mode_overrides();

// The unattended-run delay from "NUOBOBO_SMOKE_EXIT_MS": a decimal integer
// (surrounding white space and a sign allowed) clamped to 250..60000 ms;
// nothing for an empty or unparsable value.
std::optional<int> parse_smoke_exit_ms(std::string_view text);

// The whole start-up sequence and the event loop. `argv` absent means the
// process's own arguments. Returns the exit status; a failure of start-up
// propagates.
int run(std::optional<std::vector<std::string>> argv = std::nullopt);

// Shows the start-up failure box ("糯波波桌宠出错" with the failure's own
// message), creating an application object first when none exists, and
// writes the failure to standard error. Returns the exit status to end with.
int report_startup_failure(const std::exception_ptr& error, int& argc, char** argv);

// Under a Wayland session with XWayland available, runs on X11 (the pet
// places and stacks its own window, which Wayland does not allow), unless
// the user chose a platform with QT_QPA_PLATFORM.
void prefer_x11_under_wayland();

}  // namespace nuobobo::app
