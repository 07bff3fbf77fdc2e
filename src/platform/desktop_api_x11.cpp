// The probes' desktop calls on X11: EWMH properties of the window manager,
// RandR monitors and the screen-saver extension's idle time, mapped onto the
// Windows-shaped calls of DesktopApi.
#include <xcb/screensaver.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/x11.h"

namespace nuobobo::platform {
namespace {

// The style index and the title-bar and sizing-border bits the full-screen
// test looks at; a window with a frame of the window manager carries both.
constexpr int STYLE_INDEX = -16;
constexpr std::intptr_t FRAME_STYLE = 0x00C00000 | 0x00040000;
// Monitor lookup flags.
constexpr std::uint32_t MONITOR_DEFAULT_TO_PRIMARY = 1;
constexpr std::uint32_t MONITOR_DEFAULT_TO_NEAREST = 2;
constexpr std::uint32_t MONITOR_PRIMARY_FLAG = 1;

ScreenRect to_screen_rect(const X11Rect& rect) {
  return ScreenRect{rect.left, rect.top, rect.right, rect.bottom};
}

std::int64_t overlap_area(const X11Rect& a, const X11Rect& b) {
  const std::int64_t width = std::min(a.right, b.right) - std::max(a.left, b.left);
  const std::int64_t height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return width > 0 && height > 0 ? width * height : 0;
}

// Squared gap between two rectangles (0 when they touch or overlap).
std::int64_t gap_squared(const X11Rect& a, const X11Rect& b) {
  const std::int64_t dx = std::max<std::int64_t>({0, b.left - a.right, a.left - b.right});
  const std::int64_t dy = std::max<std::int64_t>({0, b.top - a.bottom, a.top - b.bottom});
  return dx * dx + dy * dy;
}

std::uint32_t milliseconds_now() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // Kept modulo 2^32, as the tick counter the probes expect wraps.
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

class X11DesktopApi final : public DesktopApi {
 public:
  explicit X11DesktopApi(std::shared_ptr<const X11Connection> connection)
      : x_(std::move(connection)) {}

  bool available() const override { return x_->healthy(); }

  WindowHandle foreground_window() const override { return x_->active_window(); }

  int window_text_length(WindowHandle window) const override {
    return window_id(window) == 0 ? 0 : static_cast<int>(x_->window_name(window_id(window)).size());
  }

  int window_text(WindowHandle window, char16_t* buffer, int size) const override {
    if (window_id(window) == 0 || buffer == nullptr || size <= 0) {
      return 0;
    }
    const QString name = x_->window_name(window_id(window));
    const int copied = std::min(size - 1, static_cast<int>(name.size()));
    std::copy_n(name.utf16(), copied, buffer);
    buffer[copied] = u'\0';
    return copied;
  }

  std::uint32_t window_process_id(WindowHandle window) const override {
    return window_id(window) == 0 ? 0 : x_->local_pid(window_id(window));
  }

  std::optional<std::u16string> executable_name(std::uint32_t pid) const override {
    if (pid == 0) {
      return std::nullopt;
    }
    std::array<char, 32> path{};
    std::snprintf(path.data(), path.size(), "/proc/%u/exe", pid);
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(path.data(), error);
    if (error || target.empty()) {
      return std::nullopt;
    }
    const QString name = executable_base_name(target.native());
    if (name.isEmpty()) {
      return std::nullopt;
    }
    return name.toStdU16String();
  }

  // Only the style is known: a window the window manager framed has the
  // title-bar and sizing-border bits, a full-screen or unframed one none.
  std::intptr_t window_long(WindowHandle window, int index) const override {
    const xcb_window_t id = window_id(window);
    if (id == 0 || index != STYLE_INDEX) {
      return 0;
    }
    auto state_request = x_->ask_property(id, X11Atom::NET_WM_STATE, XCB_ATOM_ATOM);
    auto extents_request = x_->ask_property(id, X11Atom::NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 4);
    const auto states = state_request.take().value_or(X11Property{}).values32();
    const auto extents = extents_request.take().value_or(X11Property{}).values32();
    if (std::find(states.begin(), states.end(), x_->atom(X11Atom::NET_WM_STATE_FULLSCREEN)) !=
        states.end()) {
      return 0;
    }
    const bool framed =
        std::any_of(extents.begin(), extents.end(), [](std::uint32_t edge) { return edge > 0; });
    return framed ? FRAME_STYLE : 0;
  }

  std::optional<ScreenRect> window_rect(WindowHandle window) const override {
    if (window_id(window) == 0) {
      return std::nullopt;
    }
    const auto rect = x_->frame_rect(window_id(window));
    if (!rect) {
      return std::nullopt;
    }
    return to_screen_rect(*rect);
  }

  // A monitor's handle is its place in the server's list, plus one; the
  // window's monitor is the one it overlaps most.
  std::uintptr_t monitor_from_window(WindowHandle window, std::uint32_t flags) const override {
    if (window_id(window) == 0) {
      return 0;
    }
    X11FrameRequest frame(*x_, window_id(window));
    const auto monitors = x_->monitors();
    const auto rect = frame.take();
    if (monitors.empty() || !rect) {
      return 0;
    }
    std::size_t best = 0;
    std::int64_t best_area = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
      const std::int64_t area = overlap_area(*rect, monitors[i].area);
      if (area > best_area) {
        best = i;
        best_area = area;
      }
    }
    if (best_area > 0) {
      return best + 1;
    }
    if ((flags & MONITOR_DEFAULT_TO_NEAREST) != 0) {
      const auto nearest = std::min_element(
          monitors.begin(), monitors.end(), [&rect](const auto& a, const auto& b) {
            return gap_squared(*rect, a.area) < gap_squared(*rect, b.area);
          });
      return static_cast<std::uintptr_t>(nearest - monitors.begin()) + 1;
    }
    if ((flags & MONITOR_DEFAULT_TO_PRIMARY) != 0) {
      const auto primary = std::find_if(monitors.begin(), monitors.end(),
                                        [](const auto& m) { return m.primary; });
      return static_cast<std::uintptr_t>(primary == monitors.end() ? 0 : primary - monitors.begin()) + 1;
    }
    return 0;
  }

  std::optional<MonitorInfo> monitor_info(std::uintptr_t monitor) const override {
    const auto monitors = x_->monitors();
    if (monitor == 0 || monitor > monitors.size()) {
      return std::nullopt;
    }
    const X11Connection::Monitor& found = monitors[monitor - 1];
    X11Rect work = found.area;
    if (const auto desktop_work = x_->work_area()) {
      const X11Rect clipped{std::max(work.left, desktop_work->left), std::max(work.top, desktop_work->top),
                            std::min(work.right, desktop_work->right),
                            std::min(work.bottom, desktop_work->bottom)};
      if (clipped.right > clipped.left && clipped.bottom > clipped.top) {
        work = clipped;
      }
    }
    return MonitorInfo{to_screen_rect(found.area), to_screen_rect(work),
                       found.primary ? MONITOR_PRIMARY_FLAG : 0};
  }

  // The screen saver tells how long ago the last input was; the tick of that
  // input is counted back from the same clock tick_count() reads.
  std::optional<std::uint32_t> last_input_tick() const override {
    if (!x_->has_screensaver()) {
      return std::nullopt;
    }
    const auto reply = xcb_reply(xcb_screensaver_query_info_reply(
        x_->get(), xcb_screensaver_query_info(x_->get(), x_->root()), nullptr));
    if (reply == nullptr) {
      return std::nullopt;
    }
    return static_cast<std::uint32_t>(milliseconds_now() - reply->ms_since_user_input);
  }

  std::uint32_t tick_count() const override { return milliseconds_now(); }

  bool is_desktop_window(WindowHandle window) const override {
    const xcb_window_t id = window_id(window);
    if (id == 0) {
      return false;
    }
    if (id == x_->root()) {
      return true;
    }
    const auto types = x_->ask_property(id, X11Atom::NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM)
                           .take()
                           .value_or(X11Property{})
                           .values32();
    return std::find(types.begin(), types.end(), x_->atom(X11Atom::NET_WM_WINDOW_TYPE_DESKTOP)) !=
           types.end();
  }

  bool fullscreen_state(WindowHandle window) const override {
    const xcb_window_t id = window_id(window);
    return id != 0 && x_->has_state(id, X11Atom::NET_WM_STATE_FULLSCREEN);
  }

 private:
  // X window ids are 29-bit values; anything else is no window of this server.
  static xcb_window_t window_id(WindowHandle window) {
    return window <= std::numeric_limits<xcb_window_t>::max() ? static_cast<xcb_window_t>(window) : 0;
  }

  std::shared_ptr<const X11Connection> x_;
};

}  // namespace

std::shared_ptr<const DesktopApi> x11_desktop_api(std::shared_ptr<const X11Connection> connection) {
  if (connection == nullptr) {
    return neutral_desktop_api();
  }
  return std::make_shared<const X11DesktopApi>(std::move(connection));
}

}  // namespace nuobobo::platform
