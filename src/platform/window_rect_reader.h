#pragma once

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

// Converts a frame in physical pixels of a monitor with the given DPI to
// logical pixels: each edge divided by max(1, dpi / 96), rounded to the
// nearest integer (ties to even). A DPI of 0 counts as 96.
ScreenRect logical_rect_for_dpi(const ScreenRect& physical, unsigned dpi);

// The reader that never sees another window: read() is always absent and the
// foreground is 0, so the pet only ever lands on the floor.
std::shared_ptr<WindowRectReader> neutral_window_rect_reader();

#ifdef _WIN32
// The Windows reader: visible frame through DWM (falling back to
// GetWindowRect), converted to logical pixels.
std::shared_ptr<WindowRectReader> win32_window_rect_reader();
#endif

}  // namespace nuobobo::platform
