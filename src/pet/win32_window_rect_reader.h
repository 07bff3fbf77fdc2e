#pragma once

#include <memory>
#include <optional>

#include "pet/window_rect_reader.h"

namespace nuobobo::pet {

// The Windows reader: visible frame through DWM (falling back to
// GetWindowRect), converted to logical pixels with the window's DPI. On other
// systems it is neutral: read() is always absent and the foreground is 0.
class Win32WindowRectReader final : public WindowRectReader {
 public:
  Win32WindowRectReader();
  ~Win32WindowRectReader() override;
  Win32WindowRectReader(const Win32WindowRectReader&) = delete;
  Win32WindowRectReader& operator=(const Win32WindowRectReader&) = delete;

  std::optional<WindowRect> read(WindowHandle handle) override;
  WindowHandle foreground_handle() override;

 private:
  struct Api;  // functions loaded at run time (Windows only)
  std::unique_ptr<Api> api_;
};

}  // namespace nuobobo::pet
