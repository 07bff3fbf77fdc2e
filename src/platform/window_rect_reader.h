#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/types.h"

namespace nuobobo::platform {

// Reads other applications' window rectangles, and nothing else of them.
// Rectangles are visible frames in logical screen pixels.
class WindowRectReader {
 public:
  virtual ~WindowRectReader() = default;

  // The window's frame, or absent when it does not exist, is hidden or
  // minimised, or cannot be measured.
  virtual std::optional<ScreenRect> read(WindowHandle handle) = 0;
  // The foreground window, 0 when there is none.
  virtual WindowHandle foreground_handle() = 0;

 protected:
  WindowRectReader() = default;
  WindowRectReader(const WindowRectReader&) = default;
  WindowRectReader& operator=(const WindowRectReader&) = default;
};

// Where a monitor starts on the desktop and how densely it is drawn.
struct MonitorScale final {
  std::int32_t left = 0;  // the monitor's top-left corner, in physical pixels
  std::int32_t top = 0;
  unsigned dpi = 96;  // its effective DPI; 0 counts as 96
  bool operator==(const MonitorScale&) const = default;
};

// Converts a frame in physical pixels to logical pixels the way Qt maps the
// screens of a scaled desktop: the monitor's top-left corner keeps its
// coordinates, and each edge's distance from it is divided by
// max(1, dpi / 96) and rounded to the nearest integer (ties to even).
ScreenRect logical_rect_on_monitor(const ScreenRect& physical, const MonitorScale& monitor);

// The reader that never sees another window: read() is always absent and the
// foreground is 0, so the pet only ever lands on the floor.
std::shared_ptr<WindowRectReader> neutral_window_rect_reader();

#ifdef _WIN32
// The Windows reader: the frame as DWM draws it (else GetWindowRect) of a
// window that is shown, not minimised and not cloaked, converted to logical
// pixels with the effective DPI of the monitor it is on.
std::shared_ptr<WindowRectReader> win32_window_rect_reader();
#endif

}  // namespace nuobobo::platform
