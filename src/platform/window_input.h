#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/types.h"

namespace nuobobo::platform {

// Where the program's own top-level windows take pointer input: only where
// something is painted, or nowhere (click-through). Windows are named by
// their native handle (QWidget::winId()); a native window made anew has a
// new handle and starts without either. On X11 click-through is the
// QWindow's WindowTransparentForInput flag: a later QWidget::setWindowFlags
// puts the widget's own flags back when the widget is shown again, which
// ends click-through, so set it again after such a change. Each call's
// comment gives the neutral answer, which is what a desktop without the
// facility gives.
class WindowInput {
 public:
  WindowInput() = default;
  WindowInput(const WindowInput&) = delete;
  WindowInput& operator=(const WindowInput&) = delete;
  virtual ~WindowInput() = default;

  // Whether click-through can be switched on this desktop. Neutral: false.
  virtual bool can_click_through() const = 0;

  // On: every pointer event over the window reaches the window beneath it.
  // Off: the window takes them again, within its input region if it has one.
  // The window is neither hidden nor made anew. Answers false when this
  // desktop cannot do it (nothing changes); throws std::runtime_error with a
  // Chinese sentence when the desktop refuses. Neutral: false.
  virtual bool set_click_through(WindowHandle window, bool on) = 0;

  // Limits the window's pointer input to the union of rects (window
  // coordinates in logical pixels, right and bottom exclusive); elsewhere
  // the pointer reaches the window beneath. An unchanged region of the same
  // native window sends nothing, so it may be called on every frame. While
  // click-through is on the region is kept and applied when it goes off.
  // Answers whether the desktop limits input this way. Neutral: false (the
  // whole window takes input).
  virtual bool set_input_region(WindowHandle window, std::span<const ScreenRect> rects) = 0;

  // Whether the pointer's left button is down now, asked of the desktop
  // itself: a press of one of the program's windows whose release went
  // elsewhere (the window was unmapped, the grab was broken) shows here as a
  // button that is up. Neutral: absent (not known).
  virtual std::optional<bool> left_button_down() const = 0;
};

// Pointer input left as the toolkit has it: no region, no click-through.
std::shared_ptr<WindowInput> neutral_window_input();

#ifdef _WIN32
// Click-through by the window's extended style: WS_EX_LAYERED always kept
// (added when missing), WS_EX_TRANSPARENT added for on and removed for off.
// Input regions are left to the layered window's own transparent pixels;
// the left button is the user's left one (swapped buttons honoured).
std::shared_ptr<WindowInput> win32_window_input();
#endif

// The pixels of an image whose alpha is at least min_alpha (clamped to
// 1..255), as rectangles in pixel coordinates: rows with the same runs form
// one band, bands top to bottom, runs left to right, none touching another
// in its band. pixels holds width × height 32-bit values, row after row, with
// the alpha in the top byte (QImage::Format_ARGB32 or its premultiplied form).
std::vector<ScreenRect> painted_rects(std::span<const std::uint32_t> pixels, int width, int height,
                                      int min_alpha = 1);

}  // namespace nuobobo::platform
