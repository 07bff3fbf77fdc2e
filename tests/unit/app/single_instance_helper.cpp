// Test helper: one start of the program as far as the single-instance guard
// goes. Usage: single_instance_helper <server name> <activations> [<start at, ms since epoch>]
// Prints "primary" or "secondary". A primary waits for <activations>
// requests, printing "activated <n>" for each, then closes and ends with 0
// (3 when they do not all arrive within 20 s). A failure prints
// "error: <message>" and ends with 2.
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

#include <QCoreApplication>
#include <QTimer>

#include "app/single_instance.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: single_instance_helper <name> <activations> [<start at>]\n", stderr);
    return 64;
  }
  QCoreApplication app(argc, argv);
  const QString name = QString::fromLocal8Bit(argv[1]);
  const int expected = std::stoi(argv[2]);
  if (argc > 3) {
    // Start together with the other helpers of a race.
    const std::chrono::system_clock::time_point start{std::chrono::milliseconds(std::stoll(argv[3]))};
    std::this_thread::sleep_until(start);
  }

  nuobobo::app::SingleInstance guard(name);
  try {
    if (!guard.acquire()) {
      std::puts("secondary");
      return 0;
    }
  } catch (const std::exception& e) {
    std::printf("error: %s\n", e.what());
    return 2;
  }
  std::puts("primary");
  std::fflush(stdout);

  int count = 0;
  guard.set_activation_handler([&] {
    ++count;
    std::printf("activated %d\n", count);
    std::fflush(stdout);
    if (count >= expected) {
      QCoreApplication::quit();
    }
  });
  if (expected <= 0) {
    return 0;
  }
  QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(3); });
  QObject::connect(&app, &QCoreApplication::aboutToQuit, &guard, &nuobobo::app::SingleInstance::close);
  return QCoreApplication::exec();
}
