// The main of every test program that needs a Qt application: frames are
// QPixmaps, painting needs fonts, widgets need a QApplication. Tests run on the
// offscreen platform, also when a binary is started by hand or listed by CTest,
// and never see the caller's NUOBOBO_DATA_DIR.
#include <cstdlib>

#include <gtest/gtest.h>

#ifdef NUOBOBO_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  ::unsetenv("NUOBOBO_DATA_DIR");
  TestApplication app(argc, argv);
  TestApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
