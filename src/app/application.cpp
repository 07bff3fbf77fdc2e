#include "app/application.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include <QCoreApplication>
#include <QMessageBox>
#include <QStringList>
#include <QMetaObject>
#include <QSysInfo>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include "app/background_update_service.h"
#include "app/fatal_handler.h"
#include "app/logging.h"
#include "app/paths.h"
#include "app/quit_requests.h"
#include "app/recovery.h"
#include "app/single_instance.h"
#include "app/update_client.h"
#include "app/version.h"
#include "behavior/activity_director.h"
#include "platform/platform.h"
#include "platform/restart_registration.h"
#include "gui/window.h"
#include "settings/config.h"

namespace nuobobo::app {
using core::Json;

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::vector<std::string> process_arguments() {
#ifdef __linux__
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::string current;
  for (const char c : all) {
    if (c == '\0') {
      args.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!args.empty()) {
    return args;
  }
#endif
  return {"nuobobo"};
}

// argc/argv for QApplication, alive as long as the application object.
class ArgumentStorage final {
 public:
  explicit ArgumentStorage(std::vector<std::string> args) : args_(std::move(args)) {
    if (args_.empty()) {
      args_.emplace_back("nuobobo");
    }
    for (std::string& arg : args_) {
      pointers_.push_back(arg.data());
    }
    pointers_.push_back(nullptr);
    argc_ = static_cast<int>(args_.size());
  }
  int& argc() { return argc_; }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> args_;
  std::vector<char*> pointers_;
  int argc_ = 0;
};

// The handler that std::terminate reaches while `run` is active.
std::atomic<FatalHandler*>& terminate_target() {
  static std::atomic<FatalHandler*> target{nullptr};
  return target;
}

[[noreturn]] void on_terminate() {
  static std::atomic_bool entered{false};
  FatalHandler* handler = terminate_target().load();
  if (handler != nullptr && !entered.exchange(true)) {
    try {
      handler->handle_fatal(describe_exception(std::current_exception()));
    } catch (...) {
      // Nothing more can be done here.
    }
  }
  std::_Exit(1);
}

// Sends every unhandled failure of this run to `handler` and undoes that on
// scope exit, so nothing reaches a handler that no longer exists.
class FatalRouting final {
 public:
  FatalRouting(Application& app, FatalHandler& handler) : app_(app) {
    app_.set_fatal_route([&handler](const Failure& failure) { handler.handle_fatal(failure); });
    terminate_target().store(&handler);
    previous_ = std::set_terminate(on_terminate);
  }
  ~FatalRouting() {
    std::set_terminate(previous_);
    terminate_target().store(nullptr);
    app_.set_fatal_route({});
  }
  FatalRouting(const FatalRouting&) = delete;
  FatalRouting& operator=(const FatalRouting&) = delete;

 private:
  Application& app_;
  std::terminate_handler previous_ = nullptr;
};

QString guard_name() {
#ifdef NUOBOBO_TEST_HOOKS
  // Test builds only: end-to-end runs use a private channel.
  const std::string name = environment("NUOBOBO_TEST_SERVER_NAME");
  if (!name.empty()) {
    return QString::fromStdString(name);
  }
#endif
  return {};
}

#ifdef NUOBOBO_TEST_HOOKS
// Test builds only: "window" fails the window's construction, "timer" throws
// from a timer slot shortly after start, "quit" from an about-to-quit step,
// "timer-twice" from a timer slot and again while the restart dialog is open.
std::string test_fault() { return environment("NUOBOBO_TEST_FAULT"); }

// Test builds only: "FIRST,NEXT" in seconds fix the activity director's delay
// before its first decision and between decisions, so that end-to-end runs
// see the pet's own activities within seconds.
std::optional<behavior::ActivityTiming> test_activity_timing() {
  const QStringList parts = QString::fromStdString(environment("NUOBOBO_TEST_ACTIVITY_DELAYS")).split(u',');
  if (parts.size() != 2) {
    return std::nullopt;
  }
  bool first_ok = false;
  bool next_ok = false;
  const double first = parts[0].toDouble(&first_ok);
  const double next = parts[1].toDouble(&next_ok);
  if (!first_ok || !next_ok || !(first >= 0.0) || !(next >= 0.0)) {
    return std::nullopt;
  }
  return behavior::ActivityTiming{.initial_delay_range = {first, first}, .decision_delay_range = {next, next}};
}
#endif

std::string failure_message(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return describe_exception(error).type_name;
  }
}

// What starting with the system runs: this executable, without arguments,
// in the program directory. A development run starts the build tree's
// executable, which finds the source tree's data itself.
platform::LaunchCommand autostart_command(const AppPaths& paths) {
  return platform::LaunchCommand{
      .program = std::filesystem::path(QCoreApplication::applicationFilePath().toStdU16String()),
      .arguments = {},
      .working_directory = paths.app_dir};
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

void Application::set_fatal_route(FatalRoute route) { route_ = std::move(route); }

void Application::route(const Failure& failure) {
  failure_routed_ = true;
  route_(failure);
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    // Before the first event loop runs the failure belongs to start-up.
    if (!route_ || QThread::currentThread()->loopLevel() == 0) {
      throw;
    }
    const Failure failure = describe_exception(std::current_exception());
    if (QThread::currentThread() == thread()) {
      route(failure);
    } else {
      QMetaObject::invokeMethod(
          this, [this, failure] { if (route_) { route(failure); } }, Qt::QueuedConnection);
    }
    return false;
  }
}

void Application::run_routed(const std::function<void()>& work) {
  try {
    work();
  } catch (...) {
    if (!route_) {
      throw;
    }
    route(describe_exception(std::current_exception()));
  }
}

QMetaObject::Connection Application::on_about_to_quit(std::function<void()> step) {
  return connect(this, &QCoreApplication::aboutToQuit, this, [this, step = std::move(step)] { run_routed(step); });
}

int Application::run_event_loop() {
  failure_routed_ = false;
  const int status = QApplication::exec();
  return failure_routed_ ? 1 : status;
}

QString start_record(const RecoveryStatus& status, const QString& system, const QString& platform) {
  QString mode;
  if (status.safe_mode) {
    mode = QStringLiteral("safe mode after %1 unclean ends in a row").arg(status.consecutive_crashes);
  } else if (status.unclean_exit) {
    mode = QStringLiteral("normal mode after an unclean end");
  } else {
    mode = QStringLiteral("normal mode");
  }
  return QStringLiteral("Started %1 %2 on %3 (%4); %5")
      .arg(QString::fromUtf8(APP_NAME_EN.data(), static_cast<qsizetype>(APP_NAME_EN.size())),
           QString::fromUtf8(VERSION.data(), static_cast<qsizetype>(VERSION.size())), system, platform, mode);
}

bool is_version_query(const std::vector<std::string>& argv) {
  for (std::size_t i = 1; i < argv.size(); ++i) {
    if (argv[i] == "--version" || argv[i] == "-V") {
      return true;
    }
  }
  return false;
}

std::string version_line() { return std::string(APP_NAME) + " v" + std::string(VERSION) + "\n"; }

Json safe_mode_overrides() {
  Json overrides = Json::object();
  overrides["mode"] = "still";
  overrides["awareness"] = Json::object();
  overrides["awareness"]["enabled"] = false;
  overrides["comfort"] = Json::object();
  overrides["comfort"]["reduced_motion"] = true;
  overrides["comfort"]["desktop_surfaces"] = false;
  return overrides;
}

std::optional<int> parse_smoke_exit_ms(std::string_view text) {
  const auto is_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && is_space(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && is_space(text.back())) {
    text.remove_suffix(1);
  }
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) {
    return std::nullopt;
  }
  constexpr long long MIN_MS = 250;
  constexpr long long MAX_MS = 60000;
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = std::min(value * 10 + (c - '0'), MAX_MS + 1);  // saturates long inputs
  }
  if (negative) {
    value = -value;
  }
  return static_cast<int>(std::clamp(value, MIN_MS, MAX_MS));
}

std::shared_ptr<BackgroundUpdateService> make_update_service(const AppPaths& paths) {
  const QString version = QString::fromUtf8(VERSION.data(), static_cast<qsizetype>(VERSION.size()));
  return std::make_shared<BackgroundUpdateService>(UpdateClient(version, paths.updates_dir()));
}

int run(std::optional<std::vector<std::string>> argv) {
  ArgumentStorage arguments(argv ? std::move(*argv) : process_arguments());
  Application app(arguments.argc(), arguments.argv());
  QApplication::setQuitOnLastWindowClosed(false);
  // Qt's raster engine splits large fills (the pet's transformed sprite, 50
  // times a second) across the global thread pool and waits for them. For a
  // window this small, waking a dozen threads costs more than it saves: one
  // helper thread halves the pet's CPU time. Long-running work therefore never
  // goes on the global pool; it gets a QThread of its own.
  QThreadPool::globalInstance()->setMaxThreadCount(1);

  platform::register_application_restart();

  SingleInstance guard(guard_name());
  if (!guard.acquire()) {
    return 0;  // the running pet has been asked to show itself
  }
  // From here on the run owns the user's data: a request to end it must end
  // it cleanly, so it is held until the event loop can act on it.
  QuitRequests quit_requests;

  const AppPaths paths = AppPaths::discover();
  paths.ensure_user_dirs();
  paths.migrate_legacy_user_data();

  configure_logging(paths.log_path());

  CrashRecovery recovery(paths.recovery_path(), paths.crash_reports_dir(), std::string(VERSION));
  const RecoveryStatus status = recovery.begin();
  qCInfo(lcApp).noquote() << start_record(status, QSysInfo::prettyProductName(), QApplication::platformName());

  FatalHandler fatal(recovery);
  const FatalRouting routing(app, fatal);

  settings::ConfigManager config(paths.config_path());
  if (status.safe_mode) {
    config.apply_runtime_overrides(safe_mode_overrides());
  }

  const std::shared_ptr<BackgroundUpdateService> update_service = make_update_service(paths);
  std::unique_ptr<gui::PetWindow> window;
  try {
#ifdef NUOBOBO_TEST_HOOKS
    if (test_fault() == "window") {
      throw std::runtime_error("test fault while building the window");
    }
#endif
    gui::PetWindow::Environment window_environment;
    window_environment.platform = platform::system_platform();
    window_environment.updater = gui::WindowUpdater{.service = update_service,
                                                    .installed_version = update_service->client().installed_version(),
                                                    .packaged = paths.packaged};
#ifdef NUOBOBO_TEST_HOOKS
    window_environment.activity_timing = test_activity_timing();
#endif
    window_environment.sprite_dir = paths.sprite_dir();
    window_environment.autostart_command = autostart_command(paths);
    window = std::make_unique<gui::PetWindow>(
        gui::WindowPaths{.assets_dir = paths.assets_dir(), .state_path = paths.state_path()}, config,
        status, std::move(window_environment));
  } catch (...) {
    try {
      recovery.record_exception(describe_exception(std::current_exception()));
    } catch (...) {
      // The start-up failure itself is what the user is told about.
    }
    guard.close();
    throw;
  }

  gui::PetWindow* const pet_window = window.get();
  guard.set_activation_handler([pet_window] { pet_window->activate_from_shortcut(); });
  quit_requests.set_handler([&app, pet_window](const QString& reason) {
    app.run_routed([&] {
      qCInfo(lcApp).noquote() << QStringLiteral("Quit requested by ") + reason;
      pet_window->quit_app();
    });
  });

  app.on_about_to_quit([&guard] { guard.close(); });
#ifdef NUOBOBO_TEST_HOOKS
  if (test_fault() == "quit") {
    app.on_about_to_quit([] { throw std::runtime_error("test fault while quitting"); });
  }
#endif
  // A check or download still running is stopped, and its partial file
  // removed, before the run is marked clean.
  app.on_about_to_quit([service = update_service.get()] { service->shutdown(); });
  app.on_about_to_quit([&recovery] { recovery.finish(); });

  auto* heartbeat = new QTimer(&app);
  heartbeat->setInterval(15000);
  QObject::connect(heartbeat, &QTimer::timeout, &app, [&recovery] { recovery.heartbeat(); });
  heartbeat->start();

  if (const auto delay = parse_smoke_exit_ms(environment("NUOBOBO_SMOKE_EXIT_MS"))) {
    QTimer::singleShot(*delay, pet_window, [pet_window] { pet_window->quit_app(); });
  }

#ifdef NUOBOBO_TEST_HOOKS
  if (test_fault() == "timer") {
    QTimer::singleShot(300, &app, [] { throw std::runtime_error("test fault in a timer"); });
  }
  if (test_fault() == "timer-twice") {
    QTimer::singleShot(300, &app, [&app] {
      // Fires while the restart dialog of the first failure is open.
      QTimer::singleShot(500, &app, [] { throw std::runtime_error("second test fault"); });
      throw std::runtime_error("test fault in a timer");
    });
  }
#endif

  const int status_code = app.run_event_loop();
  heartbeat->stop();
  return status_code;
}

int report_startup_failure(const std::exception_ptr& error, int& argc, char** argv) {
  const std::string message = failure_message(error);
  std::cerr << describe_exception(error).summary() << std::endl;
  try {
    std::unique_ptr<QApplication> own;
    if (QApplication::instance() == nullptr) {
      own = std::make_unique<QApplication>(argc, argv);
    }
    QMessageBox::critical(nullptr, QStringLiteral("糯波波桌宠出错"), QString::fromStdString(message));
  } catch (...) {
    // The failure is reported by the exit status alone.
  }
  return 1;
}

void prefer_x11_under_wayland() {
#if defined(__linux__)
  if (!environment("QT_QPA_PLATFORM").empty()) {
    return;
  }
  if (environment("WAYLAND_DISPLAY").empty() || environment("DISPLAY").empty()) {
    return;
  }
  setenv("QT_QPA_PLATFORM", "xcb", 0);
#endif
}

}  // namespace nuobobo::app
