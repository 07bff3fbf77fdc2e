// A small X client for the X11 tests: one top-level window with the title,
// process id, host, geometry, state and type the test asks for.
//   nuobobo_x11_test_window [--title TEXT] [--legacy-title TEXT] [--no-pid]
//       [--machine NAME] [--geometry WxH+X+Y] [--fullscreen] [--undecorated]
//       [--desktop] [--clicks]
// Prints "ready 0x<id>" once the window is mapped and, with --clicks,
// "press <x> <y>" (root coordinates) for every button press on it. Ends when
// its standard input closes.
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The defaults describe a plain framed window. parse overwrites only what the command line names,
// and main turns the result into window properties.
struct Options {
  std::string title = "nuobobo test window";
  bool legacy_title = false;  // WM_NAME only, Latin-1
  // When false, _NET_WM_PID is left out altogether rather than set to 0.
  bool pid = true;
  // Empty means that main fills in this machine's own host name.
  std::string machine;
  int width = 400;
  int height = 300;
  int x = 100;
  int y = 100;
  bool fullscreen = false;
  bool undecorated = false;
  bool desktop = false;
  bool clicks = false;
};

// Asks the server for the atom and waits for the answer, so each call costs a round trip. The 0
// lets the server create a name it does not know yet. A failed request gives XCB_ATOM_NONE.
xcb_atom_t intern(xcb_connection_t* c, const char* name) {
  const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  // xcb replies are allocated with malloc and belong to the caller; free accepts the null of a
  // failed request.
  std::free(reply);
  return atom;
}

// The count is in units of the format, not in bytes: one atom at format 32 is count 1, a title at
// format 8 is its byte length. The request is only queued here and reaches the server with a later
// flush or round trip.
void set_property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                  std::uint8_t format, std::uint32_t count, const void* data) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, format, count, data);
}

// UTF-8 to Latin-1 for the code points below 256; others become '?'.
std::string to_latin1(const std::string& utf8) {
  std::string out;
  // The loop has no step of its own: each branch moves i past the bytes it used, by at least one,
  // so the loop ends on malformed input too.
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      i += 1;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      // Joins the five low bits of the first byte with the six of the second. For é, C3 A9, that
      // is 3 shifted left by 6, or 0xC0, with 0x29 added: 0xE9, its Latin-1 byte.
      const unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      // Two-byte sequences reach beyond Latin-1: C4 80 gives 256, the first code that becomes '?'.
      out += code < 256 ? static_cast<char>(code) : '?';
      i += 2;
    } else {
      // Three- and four-byte characters, stray continuation bytes and a first byte cut off at the
      // end of the text come here. The loop below skips the continuation bytes that follow, so 糯,
      // E7 B3 AF, yields a single '?' and not three.
      out += '?';
      i += 1;
      while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) {
        ++i;
      }
    }
  }
  return out;
}

// Returns false for an unknown option, a missing value or a malformed geometry. Options read
// before the bad one have already been stored by then, so the result is usable only after true.
// When an option is repeated, the last one wins.
bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument and moves i onto it, so the loop does not read the value as an
    // option. At the end of the list it gives nullptr and leaves i alone.
    const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--title" || arg == "--legacy-title") {
      const char* text = value();
      if (text == nullptr) return false;
      options.title = text;
      options.legacy_title = arg == "--legacy-title";
    } else if (arg == "--no-pid") {
      options.pid = false;
    } else if (arg == "--machine") {
      const char* text = value();
      if (text == nullptr) return false;
      options.machine = text;
    } else if (arg == "--geometry") {
      const char* text = value();
      // All four numbers are required: "400x300" alone matches two and is refused.
      if (text == nullptr ||
          std::sscanf(text, "%dx%d+%d+%d", &options.width, &options.height, &options.x, &options.y) != 4) {
        return false;
      }
    } else if (arg == "--fullscreen") {
      options.fullscreen = true;
    } else if (arg == "--undecorated") {
      options.undecorated = true;
    } else if (arg == "--desktop") {
      options.desktop = true;
    } else if (arg == "--clicks") {
      options.clicks = true;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

// Sets every property first, maps the window, then reports events until standard input closes or
// the connection breaks. Exit codes: 2 for bad arguments, 1 without a display, 0 otherwise.
int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr, "nuobobo_x11_test_window: bad arguments\n");
    return 2;
  }
  int screen_number = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
  // xcb_connect returns a connection object even when it fails, so the error has to be asked for
  // instead of comparing with null.
  if (xcb_connection_has_error(c) != 0) {
    std::fprintf(stderr, "nuobobo_x11_test_window: no display\n");
    return 1;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  // Steps to the screen that the display name selected; the iterator starts at screen 0.
  for (int i = 0; i < screen_number; ++i) xcb_screen_next(&screens);
  const xcb_screen_t* screen = screens.data;

  const xcb_window_t window = xcb_generate_id(c);
  std::uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  if (options.clicks) events |= XCB_EVENT_MASK_BUTTON_PRESS;
  // The values must stand in the order of their mask bits: the background pixel comes before the
  // event mask.
  const std::array<std::uint32_t, 2> values = {0x3366aa, events};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<std::int16_t>(options.x),
                    static_cast<std::int16_t>(options.y), static_cast<std::uint16_t>(options.width),
                    static_cast<std::uint16_t>(options.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values.data());

  // With --legacy-title there is no _NET_WM_NAME, which forces a reader to use WM_NAME.
  if (options.legacy_title) {
    const std::string latin1 = to_latin1(options.title);
    set_property(c, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(latin1.size()),
                 latin1.data());
  } else {
    set_property(c, window, intern(c, "_NET_WM_NAME"), intern(c, "UTF8_STRING"), 8,
                 static_cast<std::uint32_t>(options.title.size()), options.title.data());
    const std::string latin1 = to_latin1(options.title);
    set_property(c, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(latin1.size()),
                 latin1.data());
  }
  const char wm_class[] = "nuobobo_x11_test_window\0NuoboboTest";
  // WM_CLASS is two strings, each ended by a zero byte. sizeof counts both zeros: 23 + 1 + 11 + 1
  // = 36 bytes, where strlen would stop after the first name.
  set_property(c, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof(wm_class), wm_class);
  if (options.pid) {
    const auto pid = static_cast<std::uint32_t>(getpid());
    set_property(c, window, intern(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
  }
  std::string machine = options.machine;
  if (machine.empty()) {
    // The array starts zeroed and its last byte is held back from gethostname, so the name stays
    // terminated even if it is cut.
    std::array<char, 256> host{};
    gethostname(host.data(), host.size() - 1);
    machine = host.data();
  }
  set_property(c, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
               static_cast<std::uint32_t>(machine.size()), machine.data());
  // WM_NORMAL_HINTS: the position and size are the user's, so the window
  // manager keeps them.
  std::array<std::uint32_t, 18> hints{};
  hints[0] = 1 | 2;  // USPosition | USSize
  hints[1] = static_cast<std::uint32_t>(options.x);
  hints[2] = static_cast<std::uint32_t>(options.y);
  hints[3] = static_cast<std::uint32_t>(options.width);
  hints[4] = static_cast<std::uint32_t>(options.height);
  // All 18 words are sent although five are filled: the flags in the first word say which ones
  // count, so the zeros are not taken as wishes.
  set_property(c, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, hints.size(), hints.data());
  // The state is written before the window is mapped, because that is when a window manager reads
  // it. On a mapped window the change would have to be requested by a message instead.
  if (options.fullscreen) {
    const xcb_atom_t state = intern(c, "_NET_WM_STATE_FULLSCREEN");
    set_property(c, window, intern(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &state);
  }
  if (options.desktop) {
    const xcb_atom_t type = intern(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
    set_property(c, window, intern(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &type);
  }
  if (options.undecorated) {
    const std::array<std::uint32_t, 5> motif = {2, 0, 0, 0, 0};  // decorations: none
    // This property uses its own atom as its type as well, hence the atom passed twice.
    const xcb_atom_t atom = intern(c, "_MOTIF_WM_HINTS");
    set_property(c, window, atom, atom, 32, motif.size(), motif.data());
  }
  xcb_map_window(c, window);
  // xcb keeps requests in a buffer; without the flush the map request could stay there while poll
  // below waits for an answer to it.
  xcb_flush(c);

  // Slot 0 is the X connection, slot 1 is standard input, through which the test ends this
  // program.
  std::array<pollfd, 2> fds = {pollfd{xcb_get_file_descriptor(c), POLLIN, 0}, pollfd{0, POLLIN, 0}};
  bool ready = false;
  while (true) {
    // Takes out every waiting event before poll. xcb may already have read events from the socket
    // into its own queue, and poll would not wake for those.
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
      // Drops the top bit, which marks events another client sent: 0x93 and 0x13 both count as
      // 0x13, MapNotify.
      const std::uint8_t type = event->response_type & 0x7F;
      // A window that is minimised and restored is mapped again; the flag keeps the ready line to
      // one.
      if (type == XCB_MAP_NOTIFY && !ready) {
        ready = true;
        std::printf("ready 0x%x\n", window);
        // Output to a pipe is held back in a full buffer by default, so without the flush the
        // waiting test would not see the line.
        std::fflush(stdout);
      } else if (type == XCB_BUTTON_PRESS) {
        const auto* press = reinterpret_cast<xcb_button_press_event_t*>(event);
        std::printf("press %d %d\n", press->root_x, press->root_y);
        std::fflush(stdout);
      }
      std::free(event);
    }
    // On a broken connection the socket stays ready and no event comes out of it, so without this
    // check the loop would spin.
    if (xcb_connection_has_error(c) != 0) break;
    // An interrupted poll leaves nothing to look at in revents, so the round starts again.
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    // A closed pipe may be reported as a hang-up without readable data, so both flags lead to the
    // read. What arrives is thrown away; only end of input or an error ends the loop.
    if ((fds[1].revents & (POLLIN | POLLHUP)) != 0) {
      std::array<char, 256> buffer{};
      if (read(0, buffer.data(), buffer.size()) <= 0) break;
    }
  }
  xcb_disconnect(c);
  return 0;
}
