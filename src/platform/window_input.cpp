#include "platform/window_input.h"

#include <algorithm>

namespace nuobobo::platform {
namespace {

class NeutralWindowInput final : public WindowInput {
 public:
  bool can_click_through() const override { return false; }
  bool set_click_through(WindowHandle, bool) override { return false; }
  bool set_input_region(WindowHandle, std::span<const ScreenRect>) override { return false; }
};

struct Run final {
  int left = 0;
  int right = 0;  // exclusive
  bool operator==(const Run&) const = default;
};

int alpha(std::uint32_t pixel) {
  return static_cast<int>(pixel >> 24);
}

// The runs of painted pixels in one row.
void painted_runs(std::span<const std::uint32_t> row, int min_alpha, std::vector<Run>& runs) {
  runs.clear();
  const int width = static_cast<int>(row.size());
  int x = 0;
  while (x < width) {
    while (x < width && alpha(row[static_cast<std::size_t>(x)]) < min_alpha) {
      ++x;
    }
    const int start = x;
    while (x < width && alpha(row[static_cast<std::size_t>(x)]) >= min_alpha) {
      ++x;
    }
    if (x > start) {
      runs.push_back(Run{start, x});
    }
  }
}

}  // namespace

std::shared_ptr<WindowInput> neutral_window_input() {
  static const auto instance = std::make_shared<NeutralWindowInput>();
  return instance;
}

std::vector<ScreenRect> painted_rects(std::span<const std::uint32_t> pixels, int width, int height,
                                      int min_alpha) {
  std::vector<ScreenRect> rects;
  if (width <= 0 || height <= 0 ||
      pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return rects;
  }
  const int threshold = std::clamp(min_alpha, 1, 255);
  std::vector<Run> band;
  std::vector<Run> row;
  int band_top = 0;
  const auto close_band = [&](int bottom) {
    for (const Run& run : band) {
      rects.push_back(ScreenRect{run.left, band_top, run.right, bottom});
    }
  };
  const auto row_width = static_cast<std::size_t>(width);
  for (int y = 0; y < height; ++y) {
    painted_runs(pixels.subspan(static_cast<std::size_t>(y) * row_width, row_width), threshold, row);
    if (row != band) {
      close_band(y);
      band.swap(row);
      band_top = y;
    }
  }
  close_band(height);
  return rects;
}

}  // namespace nuobobo::platform
