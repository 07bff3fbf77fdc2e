// The window-rectangle reader on systems other than Windows: it never sees
// another window, so the pet only ever lands on the floor.
#include "pet/win32_window_rect_reader.h"

namespace nuobobo::pet {

struct Win32WindowRectReader::Api {};

Win32WindowRectReader::Win32WindowRectReader() = default;

Win32WindowRectReader::~Win32WindowRectReader() = default;

std::optional<WindowRect> Win32WindowRectReader::read(WindowHandle /*handle*/) {
  return std::nullopt;
}

WindowHandle Win32WindowRectReader::foreground_handle() {
  return 0;
}

}  // namespace nuobobo::pet
