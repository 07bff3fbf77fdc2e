#pragma once

namespace nuobobo::platform {

// Asks the Windows Restart Manager to reopen the program after an installer
// closed it, but never after a crash or a hang. True when the registration
// succeeded; false on other systems, when the call is unavailable or when it
// fails. Never throws.
bool register_application_restart();

}  // namespace nuobobo::platform
