#include "app/updater.h"

namespace nuobobo::app {

bool can_launch_installer() { return false; }

void launch_installer(const std::filesystem::path&) {
  throw UpdateError(update_text::WINDOWS_ONLY);
}

}  // namespace nuobobo::app
