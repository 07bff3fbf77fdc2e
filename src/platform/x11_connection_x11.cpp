/*
 * Wraps an xcb connection and turns raw X properties and geometry into checked values.
 * Construction finds the root window, interns the atoms and probes the extensions; after that the
 * connection's own fields stay unchanged and its const methods only query the server. Reads are
 * split in two: a request object sends its question when built and waits for the answer in take(),
 * so a caller should build all its requests before taking the first. Missing windows, missing
 * properties and values out of range end as nullopt, 0 or an empty container rather than as
 * errors.
 */
#include "platform/x11_connection.h"

#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/screensaver.h>
#include <xcb/shape.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <utility>

#include <QFile>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

namespace nuobobo::platform {
namespace {

// The position of a name is its X11Atom value, so both lists must keep the same order. The array's
// size is fixed by COUNT, so a name left out at the end still compiles and leaves an empty entry.
constexpr std::array<std::string_view, static_cast<std::size_t>(X11Atom::COUNT)> ATOM_NAMES = {
    "UTF8_STRING",
    "COMPOUND_TEXT",
    "WM_STATE",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_ACTIVE_WINDOW",
    "_NET_CLIENT_LIST",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_CURRENT_DESKTOP",
    "_NET_WORKAREA",
    "_NET_WM_NAME",
    "_NET_WM_PID",
    "_NET_WM_DESKTOP",
    "_NET_WM_STATE",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_FRAME_EXTENTS",
};

bool extension_present(xcb_connection_t* connection, xcb_extension_t* extension) {
  // The first question about an extension may wait for the server; later ones use libxcb's cache.
  // The reply belongs to that cache and must not be freed.
  const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection, extension);
  return data != nullptr && data->present != 0;
}

std::string lower_ascii(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lowered;
}

std::string_view first_label(std::string_view name) {
  // Without a dot, find() gives npos and substr() returns the whole name: "pc.lan" gives "pc", and
  // "pc" stays "pc".
  return name.substr(0, name.find('.'));
}

std::string this_host_name() {
  std::array<char, 256> buffer{};
  // One byte less than the buffer is offered, so the last zero stays in place even if a long name
  // is cut without a terminator.
  if (gethostname(buffer.data(), buffer.size() - 1) != 0) {
    return {};
  }
  return std::string(buffer.data());
}

}  // namespace

std::vector<std::uint32_t> X11Property::values32() const {
  // libxcb hands 32-bit values over as four bytes each in host order, so they can be copied
  // straight. The division drops an incomplete tail: 10 bytes give 2 values.
  if (format != 32) {
    return {};
  }
  std::vector<std::uint32_t> values(bytes.size() / 4);
  std::memcpy(values.data(), bytes.data(), values.size() * 4);
  return values;
}

X11PropertyRequest::X11PropertyRequest(X11PropertyRequest&& other) noexcept
    : connection_(other.connection_), cookie_(other.cookie_), pending_(other.pending_) {
  // Exactly one object may take or discard the cookie, so the source gives up its claim.
  other.pending_ = false;
}

X11PropertyRequest::~X11PropertyRequest() {
  if (pending_) {
    xcb_discard_reply(connection_, cookie_.sequence);
  }
}

std::optional<X11Property> X11PropertyRequest::take() {
  // A request can be answered once; a second take(), or one on a moved-from request, returns
  // nullopt without asking the server.
  if (!pending_) {
    return std::nullopt;
  }
  // Cleared before the wait, so the destructor does not discard a reply that has already been
  // collected.
  pending_ = false;
  xcb_generic_error_t* error = nullptr;
  const auto reply = xcb_reply(xcb_get_property_reply(connection_, cookie_, &error));
  std::free(error);
  // No reply means an error, such as a window that is gone; type NONE means the window lacks the
  // property. When the property has another type than asked for, the result is still a property,
  // with its real type but no bytes.
  if (reply == nullptr || reply->type == XCB_ATOM_NONE) {
    return std::nullopt;
  }
  const auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
  const int length = xcb_get_property_value_length(reply.get());
  X11Property property;
  property.type = reply->type;
  property.format = reply->format;
  // The data lies inside the reply, which is freed on return, so it is copied. The length is in
  // bytes: three 32-bit values give 12.
  if (data != nullptr && length > 0) {
    property.bytes.assign(data, data + length);
  }
  return property;
}

std::optional<QString> decode_window_name(const X11Property& property, xcb_atom_t utf8_string,
                                          xcb_atom_t compound_text) {
  if (property.format != 8) {
    return std::nullopt;
  }
  const auto* text = reinterpret_cast<const char*>(property.bytes.data());
  const auto size = static_cast<qsizetype>(property.bytes.size());
  // An atom that could not be interned is NONE, and the extra test keeps it from matching a
  // default-constructed property.
  if (property.type == utf8_string && utf8_string != XCB_ATOM_NONE) {
    return QString::fromUtf8(text, size);
  }
  // 0x1B is the escape byte that starts a change of character set; without one, the text can be
  // decoded like STRING.
  const bool plain_compound = property.type == compound_text && compound_text != XCB_ATOM_NONE &&
                              std::find(property.bytes.begin(), property.bytes.end(), 0x1B) ==
                                  property.bytes.end();
  if (property.type == XCB_ATOM_STRING || plain_compound) {
    return QString::fromLatin1(text, size);
  }
  return std::nullopt;
}

QString executable_base_name(std::string_view link_target) {
  constexpr std::string_view DELETED = " (deleted)";
  // The suffix goes before the path is cut: "/usr/bin/app (deleted)" becomes "app". A target that
  // consists of the suffix alone is kept, so the name does not end up empty.
  if (link_target.size() > DELETED.size() && link_target.ends_with(DELETED)) {
    link_target.remove_suffix(DELETED.size());
  }
  const std::size_t slash = link_target.rfind('/');
  if (slash != std::string_view::npos) {
    link_target.remove_prefix(slash + 1);
  }
  return QFile::decodeName(QByteArray(link_target.data(), static_cast<qsizetype>(link_target.size())));
}

bool names_this_host(std::string_view client_machine, std::string_view host_name) {
  const std::string client = lower_ascii(client_machine);
  const std::string host = lower_ascii(host_name);
  // An unknown name matches nothing, so two empty names do not count as the same host.
  if (client.empty() || host.empty()) {
    return false;
  }
  if (client == host) {
    return true;
  }
  // "pc" matches "PC.lan" because one side has no domain to compare. "pc.lan" and "pc.home"
  // differ, since both are qualified and must then be equal in full.
  const bool one_bare = client.find('.') == std::string::npos || host.find('.') == std::string::npos;
  return one_bare && first_label(client) == first_label(host);
}

std::shared_ptr<X11Connection> X11Connection::of_application() {
  if (qGuiApp == nullptr || QGuiApplication::platformName() != u"xcb") {
    return nullptr;
  }
  const auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (native == nullptr || native->connection() == nullptr) {
    return nullptr;
  }
  // Qt connects to the screen its display name gives; so does this.
  int screen_number = 0;
  int display_number = 0;
  char* host = nullptr;
  const QByteArray display = qgetenv("DISPLAY");
  // xcb_parse_display returns 0 on failure, and screen 0 is used then. A display of ":0.1" selects
  // screen 1.
  if (xcb_parse_display(display.constData(), &host, &display_number, &screen_number) == 0) {
    screen_number = 0;
  }
  std::free(host);
  // Passed as not owned: Qt closes this connection itself, so the destructor must leave it open.
  // The result must not be used after Qt has closed it.
  return std::shared_ptr<X11Connection>(
      new X11Connection(native->connection(), false, screen_number));
}

std::shared_ptr<X11Connection> X11Connection::open(const char* display_name) {
  int screen_number = 0;
  xcb_connection_t* connection = xcb_connect(display_name, &screen_number);
  // xcb_connect returns an object even when it fails, so failure shows only through the error
  // check, and the object still has to be released with xcb_disconnect.
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);
    return nullptr;
  }
  return std::shared_ptr<X11Connection>(new X11Connection(connection, true, screen_number));
}

X11Connection::X11Connection(xcb_connection_t* connection, bool owned, int screen_number)
    : connection_(connection), owned_(owned), host_name_(this_host_name()) {
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  // The walk stops at the last screen when the number is too high: screen 3 of a server with two
  // screens gives the second one.
  for (int i = 0; i < screen_number && screens.rem > 1; ++i) {
    xcb_screen_next(&screens);
  }
  // With no screen at all root_ stays NONE, which healthy() reports as a failure.
  if (screens.rem > 0) {
    root_ = screens.data->root;
  }

  // All the atom requests go out before the first reply is read, so the names share a round trip
  // instead of costing one each.
  std::array<xcb_intern_atom_cookie_t, ATOM_NAMES.size()> cookies{};
  for (std::size_t i = 0; i < ATOM_NAMES.size(); ++i) {
    cookies[i] = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(ATOM_NAMES[i].size()),
                                 ATOM_NAMES[i].data());
  }
  xcb_randr_query_version_cookie_t randr_version{};
  // Presence is checked before the version request, because libxcb shuts the whole connection down
  // when a request uses an extension the server lacks.
  const bool randr = extension_present(connection_, &xcb_randr_id);
  if (randr) {
    randr_version = xcb_randr_query_version(connection_, 1, 5);
  }
  for (std::size_t i = 0; i < ATOM_NAMES.size(); ++i) {
    const auto reply = xcb_reply(xcb_intern_atom_reply(connection_, cookies[i], nullptr));
    // A failed reply leaves the atom as NONE, so code that compares atoms has to reckon with that
    // value.
    atoms_[i] = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }
  if (randr) {
    const auto version =
        xcb_reply(xcb_randr_query_version_reply(connection_, randr_version, nullptr));
    // The monitor list came with RandR 1.5: a server answering 1.4 leaves this false, and
    // monitors() then falls back to the root window.
    has_randr_monitors_ = version != nullptr &&
                          (version->major_version > 1 ||
                           (version->major_version == 1 && version->minor_version >= 5));
  }
  has_shape_ = extension_present(connection_, &xcb_shape_id);
  has_screensaver_ = extension_present(connection_, &xcb_screensaver_id);
}

X11Connection::~X11Connection() {
  if (owned_) {
    xcb_disconnect(connection_);
  }
}

bool X11Connection::healthy() const {
  // Reads only what libxcb has already noticed and sends nothing, so a lost server may show up
  // only after the next exchange.
  return root_ != XCB_WINDOW_NONE && xcb_connection_has_error(connection_) == 0;
}

X11PropertyRequest X11Connection::ask_property(xcb_window_t window, xcb_atom_t property,
                                               xcb_atom_t type, std::uint32_t max_values) const {
  // The server counts the length in units of four bytes whatever the property's format: 64 allows
  // 64 CARDINALs or 256 characters. The first 0 keeps the property from being deleted by the read,
  // the second starts at its beginning.
  return X11PropertyRequest(
      connection_, xcb_get_property(connection_, 0, window, property, type, 0, max_values));
}

xcb_window_t X11Connection::active_window() const {
  auto check = ask_property(root_, X11Atom::NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 1);
  auto active = ask_property(root_, X11Atom::NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW, 1);
  auto clients = ask_property(root_, X11Atom::NET_CLIENT_LIST, XCB_ATOM_WINDOW, MAX_CLIENTS);
  // All three are taken before any is judged; they were sent together, so only the first normally
  // waits.
  const auto check_values = check.take().value_or(X11Property{}).values32();
  const auto active_values = active.take().value_or(X11Property{}).values32();
  const auto client_values = clients.take().value_or(X11Property{}).values32();
  if (check_values.empty() || check_values[0] == XCB_WINDOW_NONE || active_values.empty()) {
    return 0;
  }
  // A window manager that ended leaves a stale check window id behind; the
  // live one points at itself.
  const xcb_window_t wm = check_values[0];
  // This question needs the id from the first answer, so it costs a second round trip. A window
  // that no longer exists gives an error, which ends as an empty list.
  const auto self = ask_property(wm, X11Atom::NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 1)
                        .take()
                        .value_or(X11Property{})
                        .values32();
  if (self.empty() || self[0] != wm) {
    return 0;
  }
  // The active window may be one that has closed since (openbox leaves its
  // id behind): only a window the manager still manages is in front.
  const xcb_window_t window = active_values[0];
  if (std::find(client_values.begin(), client_values.end(), window) == client_values.end()) {
    return 0;
  }
  return window;
}

QString X11Connection::window_name(xcb_window_t window) const {
  // ask_property counts in units of four bytes, so 65536 bytes are 16384 units.
  constexpr std::uint32_t MAX_UNITS = MAX_NAME_BYTES / 4;
  // Any type: a property of another type than asked for comes back empty,
  // and a client that wrote its name in the wrong type still has WM_NAME.
  auto net_name = ask_property(window, X11Atom::NET_WM_NAME, XCB_ATOM_ANY, MAX_UNITS);
  auto wm_name = ask_property(window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, MAX_UNITS);
  const xcb_atom_t utf8 = atom(X11Atom::UTF8_STRING);
  const xcb_atom_t compound = atom(X11Atom::COMPOUND_TEXT);
  // An existing _NET_WM_NAME that cannot be decoded falls through to WM_NAME, but one that decodes
  // to an empty string is returned as it is. The unused WM_NAME request is discarded by its
  // destructor.
  if (const auto property = net_name.take()) {
    if (auto name = decode_window_name(*property, utf8, compound)) {
      return *name;
    }
  }
  if (const auto property = wm_name.take()) {
    return decode_window_name(*property, utf8, compound).value_or(QString());
  }
  return {};
}

X11PidRequest::X11PidRequest(const X11Connection& x, xcb_window_t window)
    : x_(x),
      pid_(x.ask_property(window, X11Atom::NET_WM_PID, XCB_ATOM_CARDINAL, 1)),
      machine_(x.ask_property(window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_ANY, 64)) {}

std::uint32_t X11PidRequest::take() {
  const auto pid_values = pid_.take().value_or(X11Property{}).values32();
  const auto machine_value = machine_.take();
  // Process ids are positive signed integers, so 0 and anything above INT_MAX cannot be one.
  if (pid_values.empty() || pid_values[0] == 0 || pid_values[0] > INT_MAX) {
    return 0;
  }
  // The host is compared only when the client gave it as 8-bit text; otherwise the process id is
  // accepted as local.
  if (machine_value && machine_value->format == 8) {
    const std::string_view name(reinterpret_cast<const char*>(machine_value->bytes.data()),
                                machine_value->bytes.size());
    // A trailing zero byte is allowed by the property's text type.
    if (!names_this_host(name.substr(0, name.find('\0')), x_.host_name())) {
      return 0;
    }
  }
  return pid_values[0];
}

X11FrameRequest::X11FrameRequest(const X11Connection& x, xcb_window_t window)
    : connection_(x.get()),
      geometry_(xcb_get_geometry(connection_, window)),
      origin_(xcb_translate_coordinates(connection_, window, x.root(), 0, 0)),
      extents_(x.ask_property(window, X11Atom::NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 4)) {}

X11FrameRequest::~X11FrameRequest() {
  // Only the two bare cookies need discarding here, because extents_ looks after its own reply.
  if (pending_) {
    xcb_discard_reply(connection_, geometry_.sequence);
    xcb_discard_reply(connection_, origin_.sequence);
  }
}

std::optional<X11Rect> X11FrameRequest::take() {
  if (!pending_) {
    return std::nullopt;
  }
  pending_ = false;
  xcb_generic_error_t* error = nullptr;
  const auto geometry = xcb_reply(xcb_get_geometry_reply(connection_, geometry_, &error));
  std::free(error);
  // Cleared after the free, so the variable never carries a dangling pointer into the next call.
  error = nullptr;
  const auto origin = xcb_reply(xcb_translate_coordinates_reply(connection_, origin_, &error));
  std::free(error);
  const auto extents = extents_.take().value_or(X11Property{}).values32();
  // The window may vanish between the two requests, so either reply can be missing. Missing
  // extents are no failure: the frame then counts as zero on all sides.
  if (geometry == nullptr || origin == nullptr) {
    return std::nullopt;
  }
  FrameExtents frame;
  // The property lists left, right, top, bottom, the same order as FrameExtents. One value above
  // INT16_MAX voids all four, which keeps the casts and the sums below in range.
  if (extents.size() == 4 && std::all_of(extents.begin(), extents.end(),
                                         [](std::uint32_t v) { return v <= INT16_MAX; })) {
    frame = FrameExtents{static_cast<std::int32_t>(extents[0]), static_cast<std::int32_t>(extents[1]),
                         static_cast<std::int32_t>(extents[2]), static_cast<std::int32_t>(extents[3])};
  }
  // translate_coordinates gives the origin inside the border.
  const std::int32_t border = geometry->border_width;
  const std::int32_t x = origin->dst_x;
  const std::int32_t y = origin->dst_y;
  // The size from the server leaves out the border, so it is added on both sides. An 800 by 600
  // client at (105, 130) with border 1 and extents 4, 4, 24, 4 gives left 100, top 105, right 910
  // and bottom 735.
  return X11Rect{x - border - frame.left, y - border - frame.top,
                 x + geometry->width + border + frame.right,
                 y + geometry->height + border + frame.bottom};
}

bool X11Connection::has_state(xcb_window_t window, X11Atom state) const {
  // Asks and waits at once, one round trip per call. A window without the property, or one that is
  // gone, has no states and gives false.
  const auto states =
      ask_property(window, X11Atom::NET_WM_STATE, XCB_ATOM_ATOM).take().value_or(X11Property{}).values32();
  return std::find(states.begin(), states.end(), atom(state)) != states.end();
}

std::vector<X11Connection::Monitor> X11Connection::monitors() const {
  std::vector<Monitor> found;
  if (has_randr_monitors_) {
    // The last argument, 1, limits the list to active monitors.
    const auto reply = xcb_reply(xcb_randr_get_monitors_reply(
        connection_, xcb_randr_get_monitors(connection_, root_, 1), nullptr));
    if (reply != nullptr) {
      for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
           xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t& m = *it.data;
        // A monitor without area would give an empty rectangle, so it is passed over.
        if (m.width == 0 || m.height == 0) {
          continue;
        }
        found.push_back(Monitor{X11Rect{m.x, m.y, m.x + m.width, m.y + m.height}, m.primary != 0});
      }
    }
  }
  // Also reached when the RandR request failed or every monitor was skipped. The root's geometry
  // is asked from the server to get its present size; if that fails too, the list is empty and
  // callers must cope.
  if (found.empty()) {
    const auto root = xcb_reply(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, root_), nullptr));
    if (root != nullptr) {
      found.push_back(Monitor{X11Rect{0, 0, root->width, root->height}, true});
    }
  }
  return found;
}

std::optional<X11Rect> X11Connection::work_area() const {
  auto current = ask_property(root_, X11Atom::NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 1);
  auto areas = ask_property(root_, X11Atom::NET_WORKAREA, XCB_ATOM_CARDINAL, 4096);
  const auto desktop = current.take().value_or(X11Property{}).values32();
  const auto values = areas.take().value_or(X11Property{}).values32();
  // Without a current desktop the first area is used. Each desktop has four values, x, y, width
  // and height, so desktop 1 starts at values[4].
  const std::size_t index = desktop.empty() ? 0 : desktop[0];
  // The division counts whole areas only: 6 values hold one, so desktop 1 is refused there instead
  // of reading past the end.
  if (index >= values.size() / 4) {
    return std::nullopt;
  }
  const auto* area = &values[index * 4];
  // A negative number stored as a CARDINAL shows up as a huge one and is refused here. Within
  // these limits the largest sum is 32767 + 65535 = 98302, which fits the result.
  if (area[0] > INT16_MAX || area[1] > INT16_MAX || area[2] > UINT16_MAX || area[3] > UINT16_MAX) {
    return std::nullopt;
  }
  const auto x = static_cast<std::int32_t>(area[0]);
  const auto y = static_cast<std::int32_t>(area[1]);
  return X11Rect{x, y, x + static_cast<std::int32_t>(area[2]), y + static_cast<std::int32_t>(area[3])};
}

}  // namespace nuobobo::platform
