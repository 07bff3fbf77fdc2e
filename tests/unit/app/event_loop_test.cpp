#include <memory>
#include <stdexcept>
#include <vector>

#include <QEvent>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/application.h"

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

class EventLoopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "app_event_loop_test";
    static char* argv[] = {name, nullptr};
    app_ = new Application(argc, argv);
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }
  void TearDown() override { app_->set_fatal_route({}); }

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
  EXPECT_THROW(QCoreApplication::sendEvent(&failing, &event), std::runtime_error);
  EXPECT_TRUE(routed_.empty());
}

TEST_F(EventLoopTest, FailureOnAnotherThreadIsHandledOnTheGuiThread) {
  route_to_exit();
  QThread worker;
  auto failing = std::make_unique<Failing>();
  failing->moveToThread(&worker);
  worker.start();
  QTimer::singleShot(0, app_, [&failing] { QCoreApplication::postEvent(failing.get(), new QEvent(QEvent::User)); });
  QTimer::singleShot(5000, app_, [] { QCoreApplication::exit(7); });
  EXPECT_EQ(QCoreApplication::exec(), 1);
  worker.quit();
  worker.wait();
  ASSERT_EQ(routed_.size(), 1u);
  EXPECT_EQ(routed_[0].message, "event failed");
  EXPECT_TRUE(routed_on_gui_thread_);
}

}  // namespace
}  // namespace nuobobo::app
