/*
 * Supplies a stateless reader whose answers are constants, so callers can hold a WindowRectReader
 * and use it without any window system behind it.
 */
#include "platform/window_rect_reader.h"

namespace nuobobo::platform {
namespace {

class NeutralWindowRectReader final : public WindowRectReader {
 public:
  std::optional<ScreenRect> read(WindowHandle /*handle*/) override { return std::nullopt; }
  WindowHandle foreground_handle() override { return 0; }
};

}  // namespace

std::shared_ptr<WindowRectReader> neutral_window_rect_reader() {
  return std::make_shared<NeutralWindowRectReader>();
}

}  // namespace nuobobo::platform
