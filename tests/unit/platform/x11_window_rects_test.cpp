// Window frames of real X clients, as the pet's surfaces see them.
#include <xcb/xcb.h>

#include <array>
#include <functional>
#include <memory>

#include <QRasterWindow>

#include <gtest/gtest.h>

#include "platform/x11.h"
#include "unit/platform/x11_display.h"

namespace nuobobo::platform {
namespace {

using testing::XClient;
using testing::wait_until;

// The client's area and the frame extents, read here with plain requests.
struct ClientGeometry {
  // Edges in root coordinates, without the frame that the window manager draws around them.
  ScreenRect client;
  std::array<std::uint32_t, 4> extents{};  // left, right, top, bottom
};

// Gives the tests a second source for the expected frame, independent of the reader they check.
// Returns no value if the window is gone or its frame extents are not exactly four numbers.
std::optional<ClientGeometry> client_geometry(const X11Connection& x, xcb_window_t window) {
  xcb_connection_t* c = x.get();
  const auto geometry = xcb_reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  // Once a window manager has put the window inside a frame, the position in its geometry reply is
  // relative to that frame. Translating the window's own 0,0 to the root gives the place on the
  // screen.
  const auto origin =
      xcb_reply(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, x.root(), 0, 0), nullptr));
  const auto extents = x.ask_property(window, X11Atom::NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 4)
                           .take()
                           .value_or(X11Property{})
                           .values32();
  // The size check also protects the copy into the four-element array below.
  if (geometry == nullptr || origin == nullptr || extents.size() != 4) {
    return std::nullopt;
  }
  ClientGeometry result;
  // The right and bottom edges lie just past the last pixel: a window at 200 with width 420 has
  // its right edge at 620.
  result.client = ScreenRect{origin->dst_x, origin->dst_y, origin->dst_x + geometry->width,
                             origin->dst_y + geometry->height};
  std::copy(extents.begin(), extents.end(), result.extents.begin());
  return result;
}

// Holds the connection and one reader made from it, with application_screen_scales as its source
// of screen scales. The expected values in the tests are plain X pixels.
class X11WindowRects : public ::testing::Test {
 protected:
  void SetUp() override {
    x_ = testing::application_connection();
    ASSERT_NE(x_, nullptr);
    reader_ = x11_window_rect_reader(x_, application_screen_scales);
    ASSERT_NE(reader_, nullptr);
  }

  std::shared_ptr<X11Connection> x_;
  std::shared_ptr<WindowRectReader> reader_;
};

TEST_F(X11WindowRects, FrameIsTheClientAreaWithTheWindowManagersFrame) {
  const auto client = XClient::test_window(x_, {QStringLiteral("--geometry"), QStringLiteral("420x260+200+150")});
  ASSERT_NE(client->window(), 0u);
  const auto geometry = client_geometry(*x_, client->window());
  ASSERT_TRUE(geometry.has_value());
  // openbox draws a title bar: the frame reaches above the client area.
  EXPECT_GT(geometry->extents[2], 0u);
  // Left and top extents are subtracted, right and bottom added; the extents come in the order
  // left, right, top, bottom. With sides of 1 and a title bar of 20, a client area starting at
  // 200,150 would give a frame starting at 199,130.
  const ScreenRect expected{
      geometry->client.left - static_cast<int>(geometry->extents[0]),
      geometry->client.top - static_cast<int>(geometry->extents[2]),
      geometry->client.right + static_cast<int>(geometry->extents[1]),
      geometry->client.bottom + static_cast<int>(geometry->extents[3])};
  // Makes sure the requested size was kept, so that the comparison below is made on the window
  // this test meant.
  EXPECT_EQ(geometry->client.right - geometry->client.left, 420);
  // Compares with an optional, so an absent window fails here with a readable message instead of
  // an invalid access.
  EXPECT_EQ(reader_->read(client->window()), expected);
}

TEST_F(X11WindowRects, FrameFollowsAMovedXterm) {
  XClient xterm(x_, QStringLiteral("xterm"),
                {QStringLiteral("-title"), QStringLiteral("xterm surface"), QStringLiteral("-geometry"),
                 QStringLiteral("80x24+100+200")});
  ASSERT_TRUE(xterm.wait_for_title(QStringLiteral("xterm surface")));
  // The title can appear before the window has its final frame, so the test waits until the reader
  // accepts the window. The dereference on the next line depends on it.
  ASSERT_TRUE(wait_until([&] { return reader_->read(xterm.window()).has_value(); }));
  const ScreenRect before = *reader_->read(xterm.window());
  ASSERT_TRUE(testing::xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"),
                                testing::hex_id(xterm.window()), QStringLiteral("400"), QStringLiteral("300")}));
  // Waits for any change of the left edge, since the exact new value depends on the frame's width.
  ASSERT_TRUE(wait_until([&] {
    const auto now = reader_->read(xterm.window());
    return now.has_value() && now->left != before.left;
  }));
  const ScreenRect after = *reader_->read(xterm.window());
  // A move must shift the edges together; a change in width or height would mean that old and new
  // coordinates were mixed.
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
  // xdotool moves the client window; its frame sits around it.
  const auto geometry = client_geometry(*x_, xterm.window());
  // The expected position is measured afresh instead of assuming 400,300, because where the frame
  // ends up depends on its extents.
  ASSERT_TRUE(geometry.has_value());
  EXPECT_EQ(after.left, geometry->client.left - static_cast<int>(geometry->extents[0]));
  EXPECT_EQ(after.top, geometry->client.top - static_cast<int>(geometry->extents[2]));
}

TEST_F(X11WindowRects, WindowsThatAreNotThereForThePetReadAbsent) {
  struct Case {
    const char* name;
    // Puts the given window into the state under test and tells whether the command itself worked.
    std::function<bool(xcb_window_t)> make_absent;
  };
  const std::array cases = {
      Case{"minimised",
           [](xcb_window_t w) { return testing::xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), testing::hex_id(w)}); }},
      Case{"on another desktop",
           [](xcb_window_t w) {
             // Desktops are counted from 0, so 1 is the second one.
             return testing::xdotool({QStringLiteral("set_desktop_for_window"), testing::hex_id(w), QStringLiteral("1")});
           }},
      Case{"unmapped",
           [](xcb_window_t w) { return testing::xdotool({QStringLiteral("windowunmap"), QStringLiteral("--sync"), testing::hex_id(w)}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new window, so a state left by one case cannot make the next pass.
    const auto client = XClient::test_window(x_, {QStringLiteral("--geometry"), QStringLiteral("400x300+300+200")});
    ASSERT_NE(client->window(), 0u);
    // The window must be readable first; otherwise the absence checked below would prove nothing
    // about the step in between.
    ASSERT_TRUE(wait_until([&] { return reader_->read(client->window()).has_value(); }));
    ASSERT_TRUE(c.make_absent(client->window()));
    // The new state reaches the reader through the window manager, hence the polling instead of a
    // single read.
    EXPECT_TRUE(wait_until([&] { return !reader_->read(client->window()).has_value(); }));
  }
}

TEST_F(X11WindowRects, ClosedWindowReadsAbsentAtOnce) {
  auto client = XClient::test_window(x_, {QStringLiteral("--geometry"), QStringLiteral("400x300+300+200")});
  ASSERT_NE(client->window(), 0u);
  // The id is copied while the window exists, since the read after the close needs it.
  const xcb_window_t window = client->window();
  ASSERT_TRUE(reader_->read(window).has_value());
  ASSERT_TRUE(client->close());
  // Read without waiting: a rectangle remembered from the earlier successful read would be
  // returned here and fail the test.
  EXPECT_EQ(reader_->read(window), std::nullopt);
}

TEST_F(X11WindowRects, OwnWindowsTheRootAndUnknownIdsReadAbsent) {
  QRasterWindow own;
  own.setTitle(QStringLiteral("own window"));
  own.setGeometry(300, 300, 400, 300);
  own.show();
  const auto id = static_cast<xcb_window_t>(own.winId());
  // Waits until the window manager treats the program's own window as a client. Before that it
  // would read absent for the wrong reason.
  ASSERT_TRUE(wait_until([&] { return testing::is_client(*x_, id); }));
  EXPECT_EQ(reader_->read(id), std::nullopt);
  EXPECT_EQ(reader_->read(x_->root()), std::nullopt);
  EXPECT_EQ(reader_->read(0), std::nullopt);
  EXPECT_EQ(reader_->read(0x7FFFFFFF), std::nullopt);
  // The handle type is wider than a 32-bit X id. This value has only bit 40 set, so cutting it
  // down would turn it into 0; it has to be refused, not shortened to another window's id.
  EXPECT_EQ(reader_->read(WindowHandle{1} << 40), std::nullopt);
}

TEST_F(X11WindowRects, ForegroundIsTheActiveWindow) {
  const auto client = XClient::test_window(x_, {QStringLiteral("--geometry"), QStringLiteral("400x300+300+200")});
  ASSERT_NE(client->window(), 0u);
  // Activation is asked for again in each round, and the reader's own answer ends the wait, so
  // this checks foreground_handle and not just the request.
  EXPECT_TRUE(wait_until([&] {
    testing::xdotool({QStringLiteral("windowactivate"), testing::hex_id(client->window())});
    return reader_->foreground_handle() == client->window();
  }));
}

}  // namespace
}  // namespace nuobobo::platform
