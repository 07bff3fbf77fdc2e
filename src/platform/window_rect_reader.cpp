/*
 * Turns a DPI into a scale factor: 144 gives 1.5, 72 gives 1.0.
 */
#include "platform/window_rect_reader.h"

#include <algorithm>

namespace nuobobo::platform {

double scale_for_dpi(unsigned dpi) {
  return dpi == 0 ? 1.0 : std::max(1.0, static_cast<double>(dpi) / 96.0);
}

}  // namespace nuobobo::platform
