#include "platform/restart_registration.h"

namespace nuobobo::platform {

// There is no Restart Manager here.
bool register_application_restart() { return false; }

}  // namespace nuobobo::platform
