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

// The scale factor of a monitor with this effective DPI, as the window-top
// reader divides by it: max(1, dpi / 96), with a DPI of 0 counting as 96.
double scale_for_dpi(unsigned dpi);

// The reader that never sees another window: read() is always absent and the
// foreground is 0, so the pet only ever lands on the floor.
std::shared_ptr<WindowRectReader> neutral_window_rect_reader();

#ifdef _WIN32
// The Windows reader: the frame as DWM draws it (else GetWindowRect) of a
// window that is shown, not minimised and not cloaked, converted to logical
// pixels (to_logical) through the monitor it is on, scaled by that monitor's
// effective DPI.
std::shared_ptr<WindowRectReader> win32_window_rect_reader();
#endif

}  // namespace nuobobo::platform
