// Painting with fonts needs a QGuiApplication; the tests run on the offscreen
// platform, also when the binary is started by hand.
#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

class GuiEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (QGuiApplication::instance() == nullptr) {
      app_ = new QGuiApplication(argc_, argv_);
    }
  }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
  }

 private:
  int argc_ = 1;
  char name_[16] = "render_tests";
  char* argv_[2] = {name_, nullptr};
  QGuiApplication* app_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

}  // namespace
