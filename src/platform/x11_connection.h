#pragma once

// One connection to the X server, with the atoms and extensions the X11 seam
// uses and the few property reads every X11 reader shares. X11 builds only.

#include <xcb/xcb.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

namespace nuobobo::platform {

// A reply of libxcb, freed with free() as libxcb asks.
template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
XcbReply<T> xcb_reply(T* reply) {
  return XcbReply<T>(reply, &std::free);
}

// The atoms the seam reads, interned once per connection.
enum class X11Atom : std::size_t {
  UTF8_STRING,
  COMPOUND_TEXT,
  WM_STATE,
  NET_SUPPORTING_WM_CHECK,
  NET_ACTIVE_WINDOW,
  NET_CLIENT_LIST,
  NET_CLIENT_LIST_STACKING,
  NET_CURRENT_DESKTOP,
  NET_WORKAREA,
  NET_WM_NAME,
  NET_WM_PID,
  NET_WM_DESKTOP,
  NET_WM_STATE,
  NET_WM_STATE_FULLSCREEN,
  NET_WM_STATE_HIDDEN,
  NET_WM_WINDOW_TYPE,
  NET_WM_WINDOW_TYPE_DESKTOP,
  NET_FRAME_EXTENTS,
  COUNT,
};

// One window property as the server holds it.
struct X11Property final {
  xcb_atom_t type = XCB_ATOM_NONE;
  std::uint8_t format = 0;  // 8, 16 or 32
  std::vector<std::uint8_t> bytes;

  // The values of a 32-bit property (CARDINAL, WINDOW, ATOM); empty for any
  // other format.
  std::vector<std::uint32_t> values32() const;
};

// A pending property read: ask first, take later, so several reads share one
// round trip to the server.
class X11PropertyRequest final {
 public:
  X11PropertyRequest(xcb_connection_t* connection, xcb_get_property_cookie_t cookie)
      : connection_(connection), cookie_(cookie) {}
  X11PropertyRequest(const X11PropertyRequest&) = delete;
  X11PropertyRequest& operator=(const X11PropertyRequest&) = delete;
  X11PropertyRequest(X11PropertyRequest&& other) noexcept;
  X11PropertyRequest& operator=(X11PropertyRequest&&) = delete;
  // A request never taken is discarded, so its reply never piles up.
  ~X11PropertyRequest();

  // The property, or nullopt when the window or the property does not exist.
  std::optional<X11Property> take();

 private:
  xcb_connection_t* connection_;
  xcb_get_property_cookie_t cookie_;
  bool pending_ = true;
};

// A window's frame as the window manager reports it (_NET_FRAME_EXTENTS).
struct FrameExtents final {
  std::int32_t left = 0;
  std::int32_t right = 0;
  std::int32_t top = 0;
  std::int32_t bottom = 0;
  bool operator==(const FrameExtents&) const = default;
};

// A rectangle of the X screen in device pixels; right and bottom exclusive.
struct X11Rect final {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool operator==(const X11Rect&) const = default;
};

class X11Connection;

// A pending read of a window's outer rectangle (X11Connection::frame_rect).
class X11FrameRequest final {
 public:
  X11FrameRequest(const X11Connection& x, xcb_window_t window);
  X11FrameRequest(const X11FrameRequest&) = delete;
  X11FrameRequest& operator=(const X11FrameRequest&) = delete;
  ~X11FrameRequest();

  std::optional<X11Rect> take();

 private:
  xcb_connection_t* connection_;
  xcb_get_geometry_cookie_t geometry_;
  xcb_translate_coordinates_cookie_t origin_;
  X11PropertyRequest extents_;
  bool pending_ = true;
};

// A pending read of a window's process id (X11Connection::local_pid).
class X11PidRequest final {
 public:
  X11PidRequest(const X11Connection& x, xcb_window_t window);
  X11PidRequest(const X11PidRequest&) = delete;
  X11PidRequest& operator=(const X11PidRequest&) = delete;

  std::uint32_t take();

 private:
  const X11Connection& x_;
  X11PropertyRequest pid_;
  X11PropertyRequest machine_;
};

// The text of a window-name property: UTF8_STRING as UTF-8, STRING as
// Latin-1, COMPOUND_TEXT only while it holds no escape sequence (then it is
// Latin-1 too). Anything else, or a format other than 8, reads as nullopt.
std::optional<QString> decode_window_name(const X11Property& property, xcb_atom_t utf8_string,
                                          xcb_atom_t compound_text);

// The executable's base name from the target of /proc/<pid>/exe, without the
// " (deleted)" that Linux appends once the file was replaced or removed.
QString executable_base_name(std::string_view link_target);

// Whether a WM_CLIENT_MACHINE value names this host: the same name, or the
// same first label when one of the two is a bare host name. Case-insensitive.
bool names_this_host(std::string_view client_machine, std::string_view host_name);

class X11Connection final {
 public:
  // The longest window name read, in bytes; a longer one is cut.
  static constexpr std::uint32_t MAX_NAME_BYTES = 65536;
  // The most client windows read from the window manager's lists.
  static constexpr std::uint32_t MAX_CLIENTS = 16384;

  // Qt's own connection when the application runs on the xcb platform, so
  // requests about the program's windows are ordered after Qt's own; nullptr
  // on any other platform or without a QGuiApplication.
  static std::shared_ptr<X11Connection> of_application();
  // A connection of its own to display_name (nullptr: $DISPLAY); nullptr when
  // the server cannot be reached.
  static std::shared_ptr<X11Connection> open(const char* display_name = nullptr);

  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;
  ~X11Connection();

  xcb_connection_t* get() const { return connection_; }
  xcb_window_t root() const { return root_; }
  xcb_atom_t atom(X11Atom atom) const { return atoms_[static_cast<std::size_t>(atom)]; }
  // Whether the server still answers (the connection has not failed).
  bool healthy() const;
  bool has_shape() const { return has_shape_; }
  bool has_screensaver() const { return has_screensaver_; }
  bool has_randr_monitors() const { return has_randr_monitors_; }
  // This host's name, for WM_CLIENT_MACHINE.
  const std::string& host_name() const { return host_name_; }

  X11PropertyRequest ask_property(xcb_window_t window, xcb_atom_t property,
                                  xcb_atom_t type = XCB_ATOM_ANY,
                                  std::uint32_t max_values = 1024) const;
  X11PropertyRequest ask_property(xcb_window_t window, X11Atom property,
                                  xcb_atom_t type = XCB_ATOM_ANY,
                                  std::uint32_t max_values = 1024) const {
    return ask_property(window, atom(property), type, max_values);
  }

  // The window the EWMH window manager reports active; 0 when there is none,
  // when it is no longer one of its clients (closed, or the root), or when no
  // EWMH window manager runs (its check window is missing or does not point
  // at itself).
  xcb_window_t active_window() const;
  // The window's title: _NET_WM_NAME, else WM_NAME. Empty when it has none.
  QString window_name(xcb_window_t window) const;
  // _NET_WM_PID when the window's WM_CLIENT_MACHINE (if set) is this host;
  // 0 when either says the id is not one of this machine's.
  std::uint32_t local_pid(xcb_window_t window) const { return X11PidRequest(*this, window).take(); }
  // The window's outer rectangle on the screen: its area and border plus
  // the frame the window manager drew around it. nullopt when the window does
  // not exist.
  std::optional<X11Rect> frame_rect(xcb_window_t window) const { return X11FrameRequest(*this, window).take(); }
  // Whether the window's _NET_WM_STATE holds the state atom.
  bool has_state(xcb_window_t window, X11Atom state) const;
  // The monitors (RandR), or the whole screen as one when RandR has none.
  struct Monitor final {
    X11Rect area;
    bool primary = false;
  };
  std::vector<Monitor> monitors() const;
  // The work area of the current desktop (_NET_WORKAREA); nullopt without one.
  std::optional<X11Rect> work_area() const;

 private:
  X11Connection(xcb_connection_t* connection, bool owned, int screen_number);

  xcb_connection_t* connection_;
  bool owned_;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  std::array<xcb_atom_t, static_cast<std::size_t>(X11Atom::COUNT)> atoms_{};
  bool has_shape_ = false;
  bool has_screensaver_ = false;
  bool has_randr_monitors_ = false;
  std::string host_name_;
};

}  // namespace nuobobo::platform
