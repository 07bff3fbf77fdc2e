#pragma once

#include <cstdint>
#include <optional>

namespace nuobobo::pet {

// A native window handle as an integer (HWND on Windows, 0 for none).
using WindowHandle = std::uint64_t;

// A window's visible frame in logical screen pixels; right and bottom are
// exclusive.
struct WindowRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool operator==(const WindowRect&) const = default;
};

// Reads other applications' window rectangles, and nothing else of them.
class WindowRectReader {
 public:
  virtual ~WindowRectReader() = default;

  // The window's frame, or absent when it does not exist, is hidden or
  // minimised, or cannot be measured.
  virtual std::optional<WindowRect> read(WindowHandle handle) = 0;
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
WindowRect logical_rect_for_dpi(const WindowRect& physical, unsigned dpi);

}  // namespace nuobobo::pet
