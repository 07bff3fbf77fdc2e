// Pointer input of the program's windows on X11: the SHAPE extension's input
// shape, and Qt's WindowTransparentForInput for click-through.
#include <xcb/shape.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>

#include "platform/x11.h"

namespace nuobobo::platform {
namespace {

std::int16_t clamp16(double value) {
  return static_cast<std::int16_t>(std::clamp(value, double{std::numeric_limits<std::int16_t>::min()},
                                               double{std::numeric_limits<std::int16_t>::max()}));
}

std::uint16_t clamp_u16(double value) {
  return static_cast<std::uint16_t>(std::clamp(value, 0.0, double{std::numeric_limits<std::uint16_t>::max()}));
}

// The rectangles in device pixels, each widened to whole pixels.
std::vector<xcb_rectangle_t> device_rectangles(std::span<const ScreenRect> rects, double ratio) {
  std::vector<xcb_rectangle_t> device;
  device.reserve(rects.size());
  for (const ScreenRect& rect : rects) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) {
      continue;
    }
    const double left = std::floor(rect.left * ratio);
    const double top = std::floor(rect.top * ratio);
    const double right = std::ceil(rect.right * ratio);
    const double bottom = std::ceil(rect.bottom * ratio);
    device.push_back(xcb_rectangle_t{clamp16(left), clamp16(top), clamp_u16(right - left), clamp_u16(bottom - top)});
  }
  return device;
}

// The program's window with this native handle; nullptr for any other.
QWindow* own_window(WindowHandle handle) {
  if (qGuiApp == nullptr || handle == 0) {
    return nullptr;
  }
  const auto windows = QGuiApplication::allWindows();
  for (QWindow* window : windows) {
    // handle() first: winId() would make a native window for one without.
    if (window->handle() != nullptr && window->winId() == handle) {
      return window;
    }
  }
  return nullptr;
}

class X11WindowInput final : public WindowInput, private QAbstractNativeEventFilter {
 public:
  explicit X11WindowInput(std::shared_ptr<const X11Connection> connection) : x_(std::move(connection)) {
    if (qGuiApp != nullptr) {
      qGuiApp->installNativeEventFilter(this);
    }
  }
  ~X11WindowInput() override {
    if (qGuiApp != nullptr) {
      qGuiApp->removeNativeEventFilter(this);
    }
  }
  X11WindowInput(const X11WindowInput&) = delete;
  X11WindowInput& operator=(const X11WindowInput&) = delete;

  bool can_click_through() const override { return x_->has_shape() && x_->healthy(); }

  bool set_click_through(WindowHandle handle, bool on) override {
    if (!can_click_through()) {
      return false;
    }
    QWindow* window = own_window(handle);
    if (window == nullptr) {
      throw std::runtime_error("找不到要设置的窗口。");
    }
    // Qt on xcb switches the window's pointer events and (with XFIXES) its
    // input shape at once; the window is neither hidden nor made anew.
    const Qt::WindowFlags flags = window->flags();
    window->setFlags(on ? flags | Qt::WindowTransparentForInput : flags & ~Qt::WindowTransparentForInput);
    Entry& entry = entry_for(handle);
    entry.applied = false;
    // The input shape is set here too: empty while on (also where Qt lacks
    // XFIXES), and the window's region again when off, which Qt's own
    // whole-window shape would otherwise replace.
    const auto id = static_cast<xcb_window_t>(handle);
    const xcb_void_cookie_t cookie = on                 ? shape(id, {})
                                     : entry.has_region ? shape(id, device_rectangles(entry.rects, window->devicePixelRatio()))
                                                        : reset_shape(id);
    if (xcb_generic_error_t* error = xcb_request_check(x_->get(), cookie)) {
      const int code = error->error_code;
      std::free(error);
      throw std::runtime_error("X 服务器拒绝了窗口的输入区域（错误 " + std::to_string(code) + "）。");
    }
    entry.applied = !on && entry.has_region;
    entry.applied_ratio = window->devicePixelRatio();
    return true;
  }

  bool set_input_region(WindowHandle handle, std::span<const ScreenRect> rects) override {
    if (!x_->has_shape() || !x_->healthy()) {
      return false;
    }
    QWindow* window = own_window(handle);
    if (window == nullptr) {
      return false;
    }
    Entry& entry = entry_for(handle);
    const qreal ratio = window->devicePixelRatio();
    if (entry.has_region && entry.applied && entry.applied_ratio == ratio &&
        std::equal(entry.rects.begin(), entry.rects.end(), rects.begin(), rects.end())) {
      return true;
    }
    entry.rects.assign(rects.begin(), rects.end());
    entry.has_region = true;
    entry.applied = false;
    if (window->flags().testFlag(Qt::WindowTransparentForInput)) {
      return true;  // kept for when click-through goes off
    }
    // An error could only mean the window has just gone; it is dropped
    // rather than left for Qt's event queue.
    xcb_discard_reply(x_->get(), shape(static_cast<xcb_window_t>(handle), device_rectangles(rects, ratio)).sequence);
    xcb_flush(x_->get());
    entry.applied = true;
    entry.applied_ratio = ratio;
    return true;
  }

  std::optional<bool> left_button_down() const override {
    if (!x_->healthy()) {
      return std::nullopt;
    }
    xcb_generic_error_t* error = nullptr;
    const auto reply = xcb_reply(xcb_query_pointer_reply(x_->get(), xcb_query_pointer(x_->get(), x_->root()), &error));
    std::free(error);
    if (!reply) {
      return std::nullopt;
    }
    return (reply->mask & XCB_BUTTON_MASK_1) != 0;
  }

 private:
  // A window manager takes a window in anew each time it is mapped (after a
  // hide, or as the new native window of a flag change) and gives it a frame
  // that takes the clicks unless it follows the window's input shape, which
  // it does only for changes made after it has taken the window in (it then
  // sets WM_STATE). A click-through window sets its empty input shape once
  // more at that moment.
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override {
    if (type != "xcb_generic_event_t" || message == nullptr) {
      return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
      return false;
    }
    const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (property->atom != x_->atom(X11Atom::WM_STATE) || property->state != XCB_PROPERTY_NEW_VALUE) {
      return false;
    }
    const QWindow* window = own_window(property->window);
    if (window != nullptr && window->flags().testFlag(Qt::WindowTransparentForInput) && x_->healthy()) {
      xcb_discard_reply(x_->get(), shape(property->window, {}).sequence);
      xcb_flush(x_->get());
    }
    return false;
  }

  struct Entry final {
    WindowHandle handle = 0;
    std::vector<ScreenRect> rects;
    bool has_region = false;
    bool applied = false;
    qreal applied_ratio = 1.0;
  };

  // The entry of a window; those of windows that no longer exist go.
  Entry& entry_for(WindowHandle handle) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [handle](const Entry& e) { return e.handle != handle && own_window(e.handle) == nullptr; }),
                   entries_.end());
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [handle](const Entry& e) { return e.handle == handle; });
    if (found != entries_.end()) {
      return *found;
    }
    entries_.push_back(Entry{.handle = handle, .rects = {}});
    return entries_.back();
  }

  xcb_void_cookie_t shape(xcb_window_t window, const std::vector<xcb_rectangle_t>& rects) {
    return xcb_shape_rectangles_checked(x_->get(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                                        window, 0, 0, static_cast<std::uint32_t>(rects.size()), rects.data());
  }

  // No input shape of its own: the window takes input wherever it is.
  xcb_void_cookie_t reset_shape(xcb_window_t window) {
    return xcb_shape_mask_checked(x_->get(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, window, 0, 0, XCB_PIXMAP_NONE);
  }

  std::shared_ptr<const X11Connection> x_;
  std::vector<Entry> entries_;
};

}  // namespace

std::shared_ptr<WindowInput> x11_window_input(std::shared_ptr<const X11Connection> connection) {
  if (connection == nullptr) {
    return nullptr;
  }
  return std::make_shared<X11WindowInput>(std::move(connection));
}

}  // namespace nuobobo::platform
