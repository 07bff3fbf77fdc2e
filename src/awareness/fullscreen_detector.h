#pragma once

#include <cstdint>
#include <memory>

#include "platform/desktop_api.h"

namespace nuobobo::awareness {

// Whether a window rectangle reaches every edge of the monitor rectangle to
// within tolerance pixels. A window larger than the monitor counts.
bool covers_monitor(const platform::ScreenRect& window, const platform::ScreenRect& monitor, int tolerance);

// Whether the style has a title bar or a sizing border.
bool has_window_frame(std::intptr_t style);

// Tells whether a window is full-screen: marked so by the desktop, or
// covering its whole monitor without a frame. The desktop itself never is.
// Where the desktop functions are missing every window answers false.
class FullscreenDetector final {
 public:
  static constexpr std::uint32_t MONITOR_NEAREST = 2;       // monitor nearest to the window
  static constexpr int STYLE_INDEX = -16;                   // window long index of the style
  static constexpr std::intptr_t CAPTION_BITS = 0x00C00000;  // title bar
  static constexpr std::intptr_t THICKFRAME_BITS = 0x00040000;  // sizing border
  static constexpr int DEFAULT_TOLERANCE = 2;

  FullscreenDetector(std::shared_ptr<const platform::DesktopApi> desktop, int tolerance = DEFAULT_TOLERANCE);

  bool is_fullscreen(platform::WindowHandle window) const;
  int tolerance() const { return tolerance_; }

 private:
  std::shared_ptr<const platform::DesktopApi> desktop_;  // null when not available
  int tolerance_;
};

}  // namespace nuobobo::awareness
