#include "awareness/fullscreen_detector.h"

namespace nuobobo::awareness {

bool covers_monitor(const platform::ScreenRect& window, const platform::ScreenRect& monitor, int tolerance) {
  // Widened so that no edge plus or minus the tolerance can overflow.
  const std::int64_t t = tolerance;
  return window.left <= monitor.left + t && window.top <= monitor.top + t &&
         window.right >= monitor.right - t && window.bottom >= monitor.bottom - t;
}

bool has_window_frame(std::intptr_t style) {
  return (style & (FullscreenDetector::CAPTION_BITS | FullscreenDetector::THICKFRAME_BITS)) != 0;
}

FullscreenDetector::FullscreenDetector(std::shared_ptr<const platform::DesktopApi> desktop, int tolerance)
    : desktop_(desktop != nullptr && desktop->available() ? std::move(desktop) : nullptr),
      tolerance_(tolerance) {}

bool FullscreenDetector::is_fullscreen(platform::WindowHandle window) const {
  if (desktop_ == nullptr || window == 0) {
    return false;
  }
  // The desktop covers its monitor without a frame, yet nothing is in front
  // of the user then.
  if (desktop_->is_desktop_window(window)) {
    return false;
  }
  if (desktop_->fullscreen_state(window)) {
    return true;
  }
  if (has_window_frame(desktop_->window_long(window, STYLE_INDEX))) {
    return false;
  }
  const auto rect = desktop_->window_rect(window);
  if (!rect) {
    return false;
  }
  const std::uintptr_t monitor = desktop_->monitor_from_window(window, MONITOR_NEAREST);
  if (monitor == 0) {
    return false;
  }
  const auto info = desktop_->monitor_info(monitor);
  if (!info) {
    return false;
  }
  return covers_monitor(*rect, info->monitor, tolerance_);
}

}  // namespace nuobobo::awareness
