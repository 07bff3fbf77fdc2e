#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>

#include "app/failure.h"
#include "app/recovery.h"
#include "core/json_file.h"

namespace nuobobo::app {

struct AppPaths;
class BackgroundUpdateService;

// The program's QApplication. While an event loop runs, a failure escaping
// an event handler, a timer or a slot is handed to the fatal handler instead
// of unwinding into Qt; before the first loop starts it travels on to the
// start-up code that caused it. Failures on other threads are handed over to
// the GUI thread. Code that Qt runs outside event delivery (the about-to-quit
// notification, which it emits inside exec() once the loop has ended) goes
// through run_routed for the same treatment.
class Application final : public QApplication {
  Q_OBJECT

 public:
  using FatalRoute = std::function<void(const Failure&)>;

  Application(int& argc, char** argv);

  void set_fatal_route(FatalRoute route);

  bool notify(QObject* receiver, QEvent* event) override;

  // Runs `work`; a failure escaping it goes to the fatal route, or travels on
  // when no route is set.
  void run_routed(const std::function<void()>& work);

  // Runs `step` on the about-to-quit notification, after the steps added
  // before it. A failure of one step goes to the fatal route; the later steps
  // still run.
  QMetaObject::Connection on_about_to_quit(std::function<void()> step);

  // Runs the event loop. Its result, or 1 when a failure reached the fatal
  // route while it ran, the about-to-quit steps included.
  int run_event_loop();

 private:
  void route(const Failure& failure);

  FatalRoute route_;
  bool failure_routed_ = false;
};

// True when an argument after the program name is exactly "--version" or "-V".
bool is_version_query(const std::vector<std::string>& argv);

// "糯波波桌宠 v0.2.0" and a line break.
std::string version_line();

// The information record that opens the log of a run: version, operating
// system, windowing platform, and whether this run is in safe mode and why.
QString start_record(const RecoveryStatus& status, const QString& system, const QString& platform);

// The settings laid over the user's while the run is in safe mode.
core::Json safe_mode_overrides();

// The unattended-run delay from "NUOBOBO_SMOKE_EXIT_MS": a decimal integer
// (surrounding white space and a sign allowed) clamped to 250..60000 ms;
// nothing for an empty or unparsable value.
std::optional<int> parse_smoke_exit_ms(std::string_view text);

// The updater start-up hands the pet window: a background service reading
// the release feed of GITHUB_REPOSITORY at the real origins, for VERSION,
// downloading into the updates directory of `paths`.
std::shared_ptr<BackgroundUpdateService> make_update_service(const AppPaths& paths);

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
