/*
 * Turns an image's alpha channel into a short list of rectangles, and supplies the input seam that
 * declines every request. Each row is reduced to runs of painted pixels, and consecutive rows with
 * identical runs are merged into one band. A band becomes rectangles only once a differing row or
 * the image's end closes it.
 */
#include "platform/window_input.h"

#include <algorithm>
#include <cstring>

namespace nuobobo::platform {
namespace {

class NeutralWindowInput final : public WindowInput {
 public:
  bool can_click_through() const override { return false; }
  bool set_click_through(WindowHandle, bool) override { return false; }
  bool set_input_region(WindowHandle, std::span<const ScreenRect>) override { return false; }
  std::optional<bool> left_button_down() const override { return std::nullopt; }
};

struct Run final {
  int left = 0;
  int right = 0;  // exclusive
  bool operator==(const Run&) const = default;
};

// The runs of painted pixels in one row: first each pixel's verdict in one
// tight pass, then the edges between them found with memchr.
void painted_runs(std::span<const std::uint32_t> row, std::uint32_t min_alpha, std::vector<unsigned char>& painted,
                  std::vector<Run>& runs) {
  runs.clear();
  const std::size_t width = row.size();
  painted.resize(width);
  for (std::size_t x = 0; x < width; ++x) {
    painted[x] = (row[x] >> 24) >= min_alpha ? 1 : 0;
  }
  const unsigned char* begin = painted.data();
  const unsigned char* end = begin + width;
  const unsigned char* at = begin;
  while (at < end) {
    const auto* start = static_cast<const unsigned char*>(std::memchr(at, 1, static_cast<std::size_t>(end - at)));
    if (start == nullptr) {
      break;
    }
    const auto* stop = static_cast<const unsigned char*>(std::memchr(start, 0, static_cast<std::size_t>(end - start)));
    if (stop == nullptr) {
      // No unpainted pixel follows, so the run reaches the row's end.
      stop = end;
    }
    runs.push_back(Run{static_cast<int>(start - begin), static_cast<int>(stop - begin)});
    at = stop;
  }
}

}  // namespace

std::shared_ptr<WindowInput> neutral_window_input() {
  // The object holds no state, so all callers can share one.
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
  // At least 1, so fully transparent pixels are never painted, even for a min_alpha of 0.
  const auto threshold = static_cast<std::uint32_t>(std::clamp(min_alpha, 1, 255));
  std::vector<unsigned char> painted;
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
    painted_runs(pixels.subspan(static_cast<std::size_t>(y) * row_width, row_width), threshold, painted, row);
    // Rows .##. , .##. and #..# give one rectangle from (1,0) to (3,2), then two for row 2. Band
    // starts empty, so blank rows at the top open nothing, and a blank band closes without adding
    // rectangles.
    if (row != band) {
      close_band(y);
      // Row now holds the old band's runs; painted_runs clears them before refilling.
      band.swap(row);
      band_top = y;
    }
  }
  // The last band has no differing row after it to close it.
  close_band(height);
  return rects;
}

}  // namespace nuobobo::platform
