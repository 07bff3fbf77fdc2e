/*
 * Checks how the painted pixels of an image become rectangles for a window's input region, and
 * that the neutral window input refuses every change. The helpers build a transparent image and
 * pass its pixels to painted_rects as one flat array; the tests compare the rectangles exactly or
 * probe single points. Right and bottom edges are exclusive throughout.
 */
#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "platform/window_input.h"

namespace nuobobo::platform {
namespace {

QImage transparent(int width, int height, QImage::Format format = QImage::Format_ARGB32_Premultiplied) {
  QImage image(width, height, format);
  // A new QImage holds uninitialised memory, so without the fill stray alpha values could count as
  // paint.
  image.fill(Qt::transparent);
  return image;
}

std::vector<ScreenRect> painted(const QImage& image, int min_alpha = 1) {
  // This view needs a format of 32 bits per pixel: its rows have no padding, so width times height
  // words cover the image exactly.
  const std::span<const std::uint32_t> pixels(reinterpret_cast<const std::uint32_t*>(image.constBits()),
                                              static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
  return painted_rects(pixels, image.width(), image.height(), min_alpha);
}

bool contains(const std::vector<ScreenRect>& rects, int x, int y) {
  return std::any_of(rects.begin(), rects.end(),
                     [&](const ScreenRect& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; });
}

TEST(PaintedRects, CoverExactlyThePixelsWithEnoughAlphaInBands) {
  struct Case {
    const char* name;
    QImage image;
    int min_alpha;
    std::vector<ScreenRect> expected;
  };
  // Rows 0 and 1 share the run from x = 2 to 5 and give {2, 0, 6, 2}. Rows 4 and 5 repeat it but
  // form a band of their own, since only neighbouring rows are joined.
  QImage shape = transparent(8, 6);
  // Two rows with one run, two with two runs, then the first shape again.
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool first = (y < 2 || y >= 4) && x >= 2 && x < 6;
      const bool second = y >= 2 && y < 4 && (x < 3 || x >= 5);
      if (first || second) {
        shape.setPixelColor(x, y, QColor(10, 20, 30, 255));
      }
    }
  }
  // The alphas are 3, 4, 255 and 0. Threshold 4 drops the first pixel, and a threshold of -5 must
  // not let in the last one, which is fully transparent.
  QImage faint = transparent(4, 1, QImage::Format_ARGB32);
  faint.setPixelColor(0, 0, QColor(0, 0, 0, 3));
  faint.setPixelColor(1, 0, QColor(0, 0, 0, 4));
  faint.setPixelColor(2, 0, QColor(0, 0, 0, 255));
  QImage opaque(5, 3, QImage::Format_ARGB32);
  opaque.fill(Qt::red);
  const std::array cases = {
      Case{"nothing painted", transparent(10, 10), 1, {}},
      Case{"runs and bands", shape, 1,
           {{2, 0, 6, 2}, {0, 2, 3, 4}, {5, 2, 8, 4}, {2, 4, 6, 6}}},
      Case{"faint pixels below the threshold", faint, 4, {{1, 0, 3, 1}}},
      Case{"any paint at the lowest threshold", faint, 1, {{0, 0, 3, 1}}},
      Case{"a threshold below 1 counts as 1", faint, -5, {{0, 0, 3, 1}}},
      Case{"all painted", opaque, 1, {{0, 0, 5, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(painted(c.image, c.min_alpha), c.expected);
  }
}

TEST(PaintedRects, TooFewPixelsOrNoSizeGiveNothing) {
  // Five pixels are one short of 3 x 2, so the size is refused before anything is read past the
  // end; as 5 x 1 the same pixels fit.
  const std::vector<std::uint32_t> pixels(5, 0xFF000000u);
  EXPECT_TRUE(painted_rects(pixels, 3, 2).empty());
  EXPECT_TRUE(painted_rects(pixels, 0, 5).empty());
  EXPECT_TRUE(painted_rects(pixels, 5, 0).empty());
  EXPECT_EQ(painted_rects(pixels, 5, 1), (std::vector<ScreenRect>{{0, 0, 5, 1}}));
}

TEST(PaintedRects, AnAntialiasedDiscKeepsItsCornersOut) {
  QImage image = transparent(100, 100);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  painter.drawEllipse(QPoint(50, 50), 40, 40);
  painter.end();
  const auto rects = painted(image);
  EXPECT_TRUE(contains(rects, 50, 50));
  EXPECT_TRUE(contains(rects, 50, 11));
  EXPECT_FALSE(contains(rects, 5, 5));
  // This point is about 42 pixels from the centre, outside the radius of 40 but inside the disc's
  // bounding box, so one box around the disc would fail here.
  EXPECT_FALSE(contains(rects, 20, 20));
  EXPECT_FALSE(contains(rects, 50, 5));
  // Bands of one run each; rows of the same width share one band.
  EXPECT_LE(rects.size(), 82u);
}

TEST(NeutralWindowInput, ChangesNothing) {
  const auto input = neutral_window_input();
  EXPECT_FALSE(input->can_click_through());
  EXPECT_FALSE(input->set_click_through(0x1234, true));
  const std::array rects = {ScreenRect{0, 0, 10, 10}};
  EXPECT_FALSE(input->set_input_region(0x1234, rects));
  // No value means the button's state is unknown, which differs from a button known to be up.
  EXPECT_FALSE(input->left_button_down().has_value());
}

}  // namespace
}  // namespace nuobobo::platform
