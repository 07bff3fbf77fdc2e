// The X11 seams over Qt's own xcb connection.
#include <cmath>

#include <QGuiApplication>
#include <QScreen>

#include "platform/x11.h"

namespace nuobobo::platform {

std::vector<ScreenScale> application_screen_scales() {
  std::vector<ScreenScale> scales;
  if (qGuiApp == nullptr) {
    return scales;
  }
  const auto screens = QGuiApplication::screens();
  for (const QScreen* screen : screens) {
    const QRect logical = screen->geometry();
    const double factor = screen->devicePixelRatio();
    const auto width = static_cast<std::int32_t>(std::nearbyint(logical.width() * factor));
    const auto height = static_cast<std::int32_t>(std::nearbyint(logical.height() * factor));
    scales.push_back(ScreenScale{
        ScreenRect{logical.left(), logical.top(), logical.left() + width, logical.top() + height},
        factor});
  }
  return scales;
}
std::optional<Platform> x11_platform() {
  // One connection for all: the input shapes of the program's windows must
  // follow Qt's own requests about them, and the readers need no second
  // socket to the server.
  std::shared_ptr<const X11Connection> connection = X11Connection::of_application();
  if (connection == nullptr || !connection->healthy()) {
    return std::nullopt;
  }
  return Platform{.desktop = x11_desktop_api(connection),
                  .window_rects = x11_window_rect_reader(connection, application_screen_scales),
                  .window_input = x11_window_input(connection)};
}

}  // namespace nuobobo::platform
