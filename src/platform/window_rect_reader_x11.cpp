// Window rectangles on X11: the window manager's client list, each client's
// frame from _NET_FRAME_EXTENTS, in the toolkit's logical pixels.
#include <unistd.h>

#include <algorithm>

#include "platform/x11.h"

namespace nuobobo::platform {
namespace {

constexpr std::uint32_t ICONIC_STATE = 3;             // WM_STATE of a minimised window
constexpr std::uint32_t ALL_DESKTOPS = 0xFFFFFFFF;    // _NET_WM_DESKTOP of a sticky window

bool contains(const std::vector<std::uint32_t>& values, std::uint32_t value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// Each read() sends its questions first, takes the answers, and only then filters, so the checks
// cost no extra waiting. A check that returns early leaves the pid and frame requests untaken, and
// their destructors discard those replies.
class X11WindowRectReader final : public WindowRectReader {
 public:
  X11WindowRectReader(std::shared_ptr<const X11Connection> connection, ScreenScales scales)
      : x_(std::move(connection)), scales_(std::move(scales)), own_pid_(static_cast<std::uint32_t>(getpid())) {}

  std::optional<ScreenRect> read(WindowHandle handle) override {
    // X window ids have 32 bits. Without the upper bound the cast below would cut 0x100000005 down
    // to 5 and read a different window.
    if (handle == 0 || handle > 0xFFFFFFFFu) {
      return std::nullopt;
    }
    const auto window = static_cast<xcb_window_t>(handle);
    xcb_connection_t* c = x_->get();
    const xcb_window_t root = x_->root();

    // Every question at once; the answers come back in one round trip.
    auto stacking = x_->ask_property(root, X11Atom::NET_CLIENT_LIST_STACKING, XCB_ATOM_WINDOW, X11Connection::MAX_CLIENTS);
    auto clients = x_->ask_property(root, X11Atom::NET_CLIENT_LIST, XCB_ATOM_WINDOW, X11Connection::MAX_CLIENTS);
    auto current_desktop = x_->ask_property(root, X11Atom::NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 1);
    auto desktop = x_->ask_property(window, X11Atom::NET_WM_DESKTOP, XCB_ATOM_CARDINAL, 1);
    auto net_state = x_->ask_property(window, X11Atom::NET_WM_STATE, XCB_ATOM_ATOM);
    // Asked with any type because WM_STATE is not stored as a CARDINAL; only its first value, the
    // state, is used below.
    auto wm_state = x_->ask_property(window, X11Atom::WM_STATE, XCB_ATOM_ANY, 2);
    const auto attributes_cookie = xcb_get_window_attributes(c, window);
    X11PidRequest pid(*x_, window);
    X11FrameRequest frame_request(*x_, window);

    auto listed = stacking.take();
    // The plain client list stands in only when the stacking list is absent. A stacking list that
    // exists but is empty is kept, and the window then reads absent.
    if (!listed) {
      listed = clients.take();
    }
    xcb_generic_error_t* error = nullptr;
    const auto attributes = xcb_reply(xcb_get_window_attributes_reply(c, attributes_cookie, &error));
    std::free(error);
    // A missing property becomes an empty vector here, which the checks below take as no objection
    // to the window.
    const auto current = current_desktop.take().value_or(X11Property{}).values32();
    const auto on_desktop = desktop.take().value_or(X11Property{}).values32();
    const auto states = net_state.take().value_or(X11Property{}).values32();
    const auto wm = wm_state.take().value_or(X11Property{}).values32();

    // Only the window manager's live clients count: a closed window is gone
    // from its list at once.
    if (!listed || !contains(listed->values32(), window)) {
      return std::nullopt;
    }
    // Viewable also requires every ancestor to be mapped, so a client inside an unmapped frame is
    // left out too.
    if (attributes == nullptr || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
      return std::nullopt;
    }
    if (!wm.empty() && wm[0] == ICONIC_STATE) {
      return std::nullopt;
    }
    if (contains(states, x_->atom(X11Atom::NET_WM_STATE_HIDDEN))) {
      return std::nullopt;
    }
    // With desktop 0 current, a window on desktop 1 is dropped. If either value is missing the
    // window stays.
    if (!on_desktop.empty() && !current.empty() && on_desktop[0] != ALL_DESKTOPS &&
        on_desktop[0] != current[0]) {
      return std::nullopt;
    }
    // An unknown or foreign process id comes back as 0, which never equals this process's id, so
    // such windows are kept.
    if (pid.take() == own_pid_) {
      return std::nullopt;
    }
    const auto frame = frame_request.take();
    if (!frame || frame->right <= frame->left || frame->bottom <= frame->top) {
      return std::nullopt;
    }
    // The scales are fetched on each reading, so a changed screen setup counts at once. An empty
    // std::function would throw when called, hence the test.
    const std::vector<ScreenScale> screens = scales_ ? scales_() : std::vector<ScreenScale>{};
    return to_logical(ScreenRect{frame->left, frame->top, frame->right, frame->bottom}, screens);
  }

  WindowHandle foreground_handle() override { return x_->active_window(); }

 private:
  std::shared_ptr<const X11Connection> x_;
  ScreenScales scales_;
  std::uint32_t own_pid_;
};

}  // namespace

std::shared_ptr<WindowRectReader> x11_window_rect_reader(std::shared_ptr<const X11Connection> connection,
                                                         ScreenScales scales) {
  // read() uses the connection without a check, so a null one has to stop here.
  if (connection == nullptr) {
    return nullptr;
  }
  return std::make_shared<X11WindowRectReader>(std::move(connection), std::move(scales));
}

}  // namespace nuobobo::platform
