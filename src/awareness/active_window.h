#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "platform/desktop_api.h"

namespace nuobobo::awareness {

// The window in front, as read once.
struct ActiveWindow final {
  platform::WindowHandle handle = 0;
  qint64 pid = 0;           // 0 when not available
  QString title;            // surrounding white space removed; may be empty
  QString process_name;     // executable file name; empty when not available
  bool operator==(const ActiveWindow&) const = default;
};

// Reads the foreground window. Where the desktop functions are missing every
// read answers nullopt.
class ActiveWindowReader final {
 public:
  explicit ActiveWindowReader(std::shared_ptr<const platform::DesktopApi> desktop);

  std::optional<ActiveWindow> read() const;

 private:
  QString window_title(platform::WindowHandle window) const;
  QString executable_name(std::uint32_t pid) const;

  std::shared_ptr<const platform::DesktopApi> desktop_;  // null when not available
};

}  // namespace nuobobo::awareness
