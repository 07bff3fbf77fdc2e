#include "awareness/desktop_api.h"

namespace nuobobo::awareness {

// Without the Windows desktop functions every probe answers neutrally.
std::shared_ptr<const DesktopApi> system_desktop_api() {
  return neutral_desktop_api();
}

}  // namespace nuobobo::awareness
