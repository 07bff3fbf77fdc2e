// The pet window is a widget: the tests need a QApplication, on the offscreen
// platform also when the binary is started by hand, and a data directory of
// their own choosing (never NUOBOBO_DATA_DIR of the caller).
#include <cstdlib>

#include <gtest/gtest.h>

#include <QApplication>

namespace {

class WidgetEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::unsetenv("NUOBOBO_DATA_DIR");
    if (QApplication::instance() == nullptr) {
      app_ = new QApplication(argc_, argv_);
      QApplication::setQuitOnLastWindowClosed(false);
    }
  }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
  }

 private:
  int argc_ = 1;
  char name_[16] = "window_tests";
  char* argv_[2] = {name_, nullptr};
  QApplication* app_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new WidgetEnvironment);

}  // namespace
