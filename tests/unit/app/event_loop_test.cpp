/*
 * Runs the real application event loop and checks what happens to exceptions and quit signals that
 * arrive while it is running. Exceptions thrown in timers, events or closing steps go to a fatal
 * route on the GUI thread, which in the fuller cases leads to a crash report, a dialog and exit
 * status 1. Quit signals are passed from the signal handler to the loop and only then to the
 * program's handler. The tests share one application, so each must undo the routes and connections
 * it adds.
 */
#include <array>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/application.h"
#include "app/fatal_handler.h"
#include "app/logging.h"
#include "app/quit_requests.h"
#include "app/recovery.h"
#include "core/json_file.h"
#include "support/temp_dir.h"

namespace nuobobo::app {
namespace {

// An object that fails on every user event.
class Failing final : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) {
      throw std::runtime_error("event failed");
    }
    return QObject::event(event);
  }
};

// Holds the one application for the suite, since Qt allows a single instance per process. The
// recorded failures belong to each test's own fixture object.
class EventLoopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static because QCoreApplication keeps references to argc and argv, which must stay valid as
    // long as the application exists.
    static int argc = 1;
    static char name[] = "app_event_loop_test";
    static char* argv[] = {name, nullptr};
    app_ = new Application(argc, argv);
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }
  // The route from route_to_exit() captures this fixture, which is destroyed after the test, while
  // the application lives on.
  void TearDown() override { app_->set_fatal_route({}); }

  // Installs a route that records the failure and its thread, then ends the loop with status 1. A
  // test can thus tell a routed failure from another way out of the loop.
  void route_to_exit() {
    app_->set_fatal_route([this](const Failure& failure) {
      routed_.push_back(failure);
      routed_on_gui_thread_ = QThread::currentThread() == app_->thread();
      QCoreApplication::exit(1);
    });
  }

  static inline Application* app_ = nullptr;
  std::vector<Failure> routed_;
  bool routed_on_gui_thread_ = false;
};

TEST_F(EventLoopTest, FailureInATimerSlotReachesTheFatalRoute) {
  route_to_exit();
  QTimer::singleShot(0, app_, [] { throw std::runtime_error("timer failed"); });
  QTimer::singleShot(5000, app_, [] { QCoreApplication::exit(7); });  // a safety net, never reached
  EXPECT_EQ(QCoreApplication::exec(), 1);
  ASSERT_EQ(routed_.size(), 1u);
  EXPECT_EQ(routed_[0].type_name, "std::runtime_error");
  EXPECT_EQ(routed_[0].message, "timer failed");
  EXPECT_TRUE(routed_on_gui_thread_);
}

TEST_F(EventLoopTest, FailureBeforeTheLoopRunsBelongsToTheCaller) {
  route_to_exit();
  Failing failing;
  QEvent event(QEvent::User);
  // No loop is running, so the exception passes through sendEvent() to the caller and the route is
  // not used.
  EXPECT_THROW(QCoreApplication::sendEvent(&failing, &event), std::runtime_error);
  EXPECT_TRUE(routed_.empty());
}

TEST_F(EventLoopTest, FailureOnAnotherThreadIsHandledOnTheGuiThread) {
  route_to_exit();
  QThread worker;
  auto failing = std::make_unique<Failing>();
  // Events for an object run on the thread it belongs to, so after this move event() throws on the
  // worker.
  failing->moveToThread(&worker);
  worker.start();
  // Posted from a timer, so the GUI loop is already running when the worker fails.
  QTimer::singleShot(0, app_, [&failing] { QCoreApplication::postEvent(failing.get(), new QEvent(QEvent::User)); });
  QTimer::singleShot(5000, app_, [] { QCoreApplication::exit(7); });
  EXPECT_EQ(QCoreApplication::exec(), 1);
  // The thread has to finish before the objects go: a QThread must not be destroyed while running,
  // and failing is destroyed first.
  worker.quit();
  worker.wait();
  ASSERT_EQ(routed_.size(), 1u);
  EXPECT_EQ(routed_[0].message, "event failed");
  EXPECT_TRUE(routed_on_gui_thread_);
}


// The fault cases of a running program, each with a real fatal handler and
// crash recovery: the failure is reported once, the restart dialog shows the
// report's path, and the loop ends with status 1 only after the dialog closed.
struct LoopFault {
  // Becomes part of the test name, so it may hold only letters, digits and underscores.
  const char* name;
  // Arranges the failure; `quit` ends the loop the normal way.
  std::function<void(Application& app, std::vector<QMetaObject::Connection>& steps)> arrange;
  bool second_failure_in_dialog;
};

class LoopFaultTest : public EventLoopTest, public ::testing::WithParamInterface<LoopFault> {};

TEST_P(LoopFaultTest, ReportsOnceAndEndsWithStatusOneAfterTheDialog) {
  const LoopFault& fault = GetParam();
  testing::TempDir dir;
  // The log goes to the temporary directory, so the checks at the end can read it back.
  configure_logging(dir / "logs/nuobobo.log");
  CrashRecovery recovery(dir / "session_recovery.json", dir / "logs/crashes", "0.2.0");
  recovery.begin();

  std::vector<QString> dialogs;
  int dialog_loop_result = -2;
  bool exit_before_dialog_closed = false;
  bool dialog_open = false;
  // A stand-in for the message box: its own event loop, closed by the "user"
  // once the events queued so far (a second failure among them) have run.
  FatalHandler handler(
      recovery,
      [&](const QString&, const QString& text) {
        dialogs.push_back(text);
        dialog_open = true;
        // A nested loop, like that of a modal message box: timers and events of the whole
        // application keep running while it is open.
        QEventLoop box;
        if (fault.second_failure_in_dialog) {
          QTimer::singleShot(0, app_, [] { throw std::logic_error("second failure"); });
        }
        // Fires after the zero timer above, so a second failure happens while the box is still
        // open.
        QTimer::singleShot(20, &box, [&box] { box.exit(0); });
        dialog_loop_result = box.exec();
        dialog_open = false;
      },
      [&](int status) {
        // Once true the flag stays true, so an exit requested too early is not hidden by a later,
        // correct one.
        exit_before_dialog_closed = exit_before_dialog_closed || dialog_open;
        QCoreApplication::exit(status);
      });
  app_->set_fatal_route([&handler](const Failure& failure) { handler.handle_fatal(failure); });

  std::vector<QMetaObject::Connection> steps;
  fault.arrange(*app_, steps);
  QTimer::singleShot(10000, app_, [] { QCoreApplication::exit(7); });  // a safety net, never reached
  const int status = app_->run_event_loop();
  // The application outlives this test, and a throwing step left connected would fail again when a
  // later test's loop ends.
  for (const auto& step : steps) {
    QObject::disconnect(step);
  }
  // Closed before the log is read back below.
  close_logging();

  EXPECT_EQ(status, 1);
  ASSERT_EQ(dialogs.size(), 1u);
  ASSERT_TRUE(recovery.last_report());
  EXPECT_TRUE(dialogs[0].endsWith(QStringLiteral("诊断记录：") + QString::fromStdString(recovery.last_report()->string())));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "logs/crashes"), {}), 1);
  // An exit() on the whole application would also end this nested loop with its own status, so 0
  // shows that only the box's timer closed it.
  EXPECT_EQ(dialog_loop_result, 0) << "the dialog's own loop was ended from outside";
  EXPECT_FALSE(exit_before_dialog_closed);
  // The session stays marked as active, since a run that ended in a fatal error was not closed
  // normally.
  EXPECT_EQ(core::read_json_object(dir / "session_recovery.json")["active"], true);
  const std::string log = testing::read_text(dir / "logs/nuobobo.log");
  EXPECT_NE(log.find("CRITICAL nuobobo.app: Fatal error saved to "), std::string::npos);
  // Compares two truths, so the line must be present in the case with a second failure and absent
  // from the others.
  EXPECT_EQ(log.find("Further failure after the fatal error: std::logic_error: second failure") != std::string::npos,
            fault.second_failure_in_dialog)
      << log;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LoopFaultTest,
    ::testing::Values(
        LoopFault{"timer",
                  [](Application& app, std::vector<QMetaObject::Connection>&) {
                    QTimer::singleShot(0, &app, [] { throw std::runtime_error("timer failed"); });
                  },
                  false},
        LoopFault{"about_to_quit",
                  [](Application& app, std::vector<QMetaObject::Connection>& steps) {
                    // Here the loop is already ending normally, with status 0, when the step
                    // throws. The failure still has to turn the result into 1.
                    steps.push_back(app.on_about_to_quit([] { throw std::runtime_error("closing failed"); }));
                    QTimer::singleShot(0, &app, [] { QCoreApplication::quit(); });
                  },
                  false},
        LoopFault{"second_failure_while_the_dialog_is_open",
                  [](Application& app, std::vector<QMetaObject::Connection>&) {
                    QTimer::singleShot(0, &app, [] { throw std::runtime_error("timer failed"); });
                  },
                  true}),
    [](const ::testing::TestParamInfo<LoopFault>& row) { return std::string(row.param.name); });

TEST_F(EventLoopTest, AboutToQuitStepsAfterAFailingOneStillRun) {
  std::vector<std::string> order;
  std::vector<Failure> routed;
  app_->set_fatal_route([&routed](const Failure& failure) { routed.push_back(failure); });
  // The failing step sits in the middle, so the recorded order shows both that it ran and that the
  // one after it was not skipped.
  const std::array steps{
      app_->on_about_to_quit([&order] { order.emplace_back("close channel"); }),
      app_->on_about_to_quit([&order] {
        order.emplace_back("failing step");
        throw std::runtime_error("no");
      }),
      app_->on_about_to_quit([&order] { order.emplace_back("finish"); }),
  };
  QTimer::singleShot(0, app_, [] { QCoreApplication::quit(); });
  // quit() alone would give 0. The route here only records, so the status of 1 comes from
  // run_event_loop() itself.
  EXPECT_EQ(app_->run_event_loop(), 1);
  for (const auto& step : steps) {
    QObject::disconnect(step);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"close channel", "failing step", "finish"}));
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].summary(), "std::runtime_error: no");
}

TEST_F(EventLoopTest, ACleanLoopKeepsItsOwnStatus) {
  // An about-to-quit step that succeeds must not alter the status passed to exit().
  const auto step = app_->on_about_to_quit([] {});
  QTimer::singleShot(0, app_, [] { QCoreApplication::exit(0); });
  EXPECT_EQ(app_->run_event_loop(), 0);
  QObject::disconnect(step);
}

// Each quit signal reaches the handler on the GUI thread, from the event
// loop, never inside the signal handler.
class QuitSignalTest : public EventLoopTest, public ::testing::WithParamInterface<std::pair<int, const char*>> {};

TEST_P(QuitSignalTest, ReachesTheHandlerFromTheEventLoop) {
  const auto [signal_number, name] = GetParam();
  QuitRequests requests;
  ASSERT_TRUE(requests.listening());
  std::vector<QString> reasons;
  bool on_gui_thread_in_loop = false;
  requests.set_handler([&](const QString& reason) {
    reasons.push_back(reason);
    // A loop level above zero means the call came from within a running event loop.
    on_gui_thread_in_loop = QThread::currentThread() == app_->thread() && QThread::currentThread()->loopLevel() > 0;
    QCoreApplication::exit(0);
  });
  // Sends the signal to this very process, from a timer so that the loop is running when it
  // arrives.
  QTimer::singleShot(0, app_, [signal_number] { ::kill(::getpid(), signal_number); });
  QTimer::singleShot(10000, app_, [] { QCoreApplication::exit(7); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_EQ(reasons, std::vector<QString>{QString::fromLatin1(name)});
  EXPECT_TRUE(on_gui_thread_in_loop);
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalTest,
                         ::testing::Values(std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"},
                                           std::pair{SIGHUP, "SIGHUP"}),
                         [](const auto& row) { return std::string(row.param.second); });

TEST_F(EventLoopTest, AQuitSignalBeforeTheHandlerWaitsForIt) {
  std::vector<QString> reasons;
  {
    QuitRequests requests;
    ::kill(::getpid(), SIGTERM);  // start-up is still running: no handler yet
    // Gives the loop a chance to handle the signal while there is no handler. The request must be
    // held, not dropped.
    QCoreApplication::processEvents();
    // Setting the handler must not call it directly, even with a request waiting; delivery is left
    // to exec() below.
    requests.set_handler([&reasons](const QString& reason) {
      reasons.push_back(reason);
      QCoreApplication::exit(0);
    });
    EXPECT_TRUE(reasons.empty()) << "the handler ran outside the event loop";
    QTimer::singleShot(10000, app_, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
  }
  EXPECT_EQ(reasons, std::vector<QString>{QStringLiteral("SIGTERM")});

  // Afterwards the previous disposition is back.
  struct sigaction now {};
  ::sigaction(SIGTERM, nullptr, &now);
  // Leaving the scope destroyed requests, which put back the default action for SIGTERM.
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace nuobobo::app
