/*
 * Stands in where no installer can be started: the query answers false, and launching throws
 * UpdateError whatever the path.
 */
#include "app/updater.h"
#include "gui/update_service.h"

namespace nuobobo::app {

bool can_launch_installer() { return false; }

void launch_installer(const std::filesystem::path&) {
  throw UpdateError(gui::INSTALL_WINDOWS_ONLY_TEXT);
}

}  // namespace nuobobo::app
