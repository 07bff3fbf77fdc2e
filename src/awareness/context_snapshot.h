#pragma once

#include <QString>

#include "platform/desktop_api.h"

namespace nuobobo::awareness {

// What makes two snapshots the same context: the process name and title as
// compared (trimmed, fully case-folded) and the process id. A private
// snapshot's title part is always empty.
struct ContextIdentity final {
  QString process_name;
  QString window_title;
  qint64 pid = 0;
  bool operator==(const ContextIdentity&) const = default;
};

// One sensed context. Lives in memory only.
struct ContextSnapshot final {
  double timestamp = 0.0;  // wall clock, seconds since 1970 UTC
  QString process_name;    // as read, not normalised
  QString window_title;    // empty when private or when titles are not kept
  qint64 pid = 0;
  double idle_seconds = 0.0;
  bool is_fullscreen = false;
  QString category;
  platform::WindowHandle window_handle = 0;
  bool is_private = false;

  ContextIdentity identity() const;

  bool operator==(const ContextSnapshot&) const = default;
};

}  // namespace nuobobo::awareness
