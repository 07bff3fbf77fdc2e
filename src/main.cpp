/*
 * Answers a version query without starting the application; otherwise runs the pet and turns an
 * exception that leaves run() into a failure report and exit code.
 */
#include <exception>
#include <string>
#include <vector>

#include "app/application.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  if (nuobobo::app::is_version_query(args)) {
    nuobobo::platform::write_standard_output(nuobobo::app::version_line());
    return 0;
  }
  nuobobo::app::prefer_x11_under_wayland();
  try {
    return nuobobo::app::run(args);
  } catch (...) {
    return nuobobo::app::report_startup_failure(std::current_exception(), argc, argv);
  }
}
