#include "app/windows_integration.h"

namespace nuobobo::app {

// There is no Restart Manager here.
bool register_application_restart() { return false; }

}  // namespace nuobobo::app
