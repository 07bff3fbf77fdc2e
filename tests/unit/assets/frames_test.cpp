/*
 * Checks the shipped sprite images against the manifest that lists them and against the window
 * geometry they are shown in. The manifest supplies frame paths by asset and size, and the poses
 * supply each asset's anchor kind and whether it loops. Small pixel helpers then measure the
 * loaded images: visible rows, clear edge columns and the mean difference between two frames. The
 * last test works without the manifest's lists and maps pixels of one front frame into window
 * fractions.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include "shipped_manifest.h"

using nlohmann::ordered_json;
using nuobobo::testing::body_assets;
using nuobobo::testing::entries_by_pose;
using nuobobo::testing::project_root;
using nuobobo::testing::segment_assets;
using nuobobo::testing::shipped_manifest;

namespace {

QImage load_frame(const std::string& relative) {
  const auto path = project_root() / relative;
  // The fixed format lets the helpers read each scan line as an array of QRgb. An image that
  // failed to load stays null, which callers test for.
  return QImage(QString::fromStdString(path.string())).convertToFormat(QImage::Format_ARGB32);
}

// Rows (top, bottom) that hold any visible pixel, or (-1, -1).
std::pair<int, int> opaque_rows(const QImage& img) {
  int top = -1;
  int bottom = -1;
  for (int y = 0; y < img.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    // Alpha of 24 or less counts as empty, so a faint edge or shadow does not move the result. The
    // first matching row fixes top, while bottom moves on with each later match.
    if (std::any_of(row, row + img.width(), [](QRgb p) { return qAlpha(p) > 24; })) {
      top = top < 0 ? y : top;
      bottom = y;
    }
  }
  return {top, bottom};
}

// Stricter than opaque_rows: a single pixel with any alpha at all makes the column count as used.
bool column_clear(const QImage& img, int x) {
  for (int y = 0; y < img.height(); ++y) {
    if (qAlpha(img.pixel(x, y)) > 0) {
      return false;
    }
  }
  return true;
}

// Mean absolute difference over all channels, 0..255.
double difference(const QImage& a, const QImage& b) {
  // Both images must be non-empty and of the same size, because the rows of b are read with the
  // bounds of a. If one channel of four differs by 40 in every pixel, the result is 10.
  double sum = 0.0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      sum += std::abs(qAlpha(ra[x]) - qAlpha(rb[x])) + std::abs(qRed(ra[x]) - qRed(rb[x])) +
             std::abs(qGreen(ra[x]) - qGreen(rb[x])) + std::abs(qBlue(ra[x]) - qBlue(rb[x]));
    }
  }
  return sum / (4.0 * a.width() * a.height());
}

// Assets and the anchor kind of the poses that show them.
std::map<std::string, std::string> anchor_kind_by_asset() {
  std::map<std::string, std::string> out;
  for (const auto& [pose, entry] : entries_by_pose()) {
    const std::string kind = entry.at("anchor").at("type").get<std::string>();
    std::set<std::string> ids = body_assets(pose, entry);
    ids.merge(segment_assets(entry));
    for (const std::string& id : ids) {
      // emplace keeps the first entry, so an asset shared by several poses has the anchor kind of
      // the first pose visited.
      out.emplace(id, kind);
    }
  }
  return out;
}

TEST(ShippedFrames, EveryFrameIsItsSizesHeightWithRoomAround) {
  const ordered_json& assets = shipped_manifest().at("assets");
  const auto kinds = anchor_kind_by_asset();
  std::set<std::string> seen;
  for (const auto& [id, asset] : assets.items()) {
    // An asset that no pose uses is held to the ground rule.
    const std::string kind = kinds.contains(id) ? kinds.at(id) : "ground";
    for (const auto& [size, list] : asset.at("frames").items()) {
      // The key of each frame list is its height as text, such as "238".
      const int height = std::stoi(size);
      int width = -1;
      for (const auto& item : list) {
        const std::string path = item.get<std::string>();
        SCOPED_TRACE(path);
        // A file listed more than once, even under another asset, is loaded and measured only the
        // first time.
        if (!seen.insert(path).second) {
          continue;
        }
        const QImage img = load_frame(path);
        ASSERT_FALSE(img.isNull());
        // Read again from disk, because load_frame converts to a format that always has an alpha
        // channel and would hide a file without one.
        EXPECT_TRUE(QImage(QString::fromStdString((project_root() / path).string())).hasAlphaChannel());
        EXPECT_EQ(img.height(), height);
        width = width < 0 ? img.width() : width;
        EXPECT_EQ(img.width(), width) << "frames of one size share a width";
        // Nothing touches the top or the sides: the art is not clipped.
        const auto [top, bottom] = opaque_rows(img);
        ASSERT_GE(top, 0) << "empty frame";
        EXPECT_GT(top, 0);
        EXPECT_TRUE(column_clear(img, 0));
        EXPECT_TRUE(column_clear(img, img.width() - 1));
        if (kind == "ground") {
          // Standing on the floor line: the feet reach the last rows.
          EXPECT_GE(bottom, height - 1 - height * 3 / 100);
        } else {
          // Frames with any other anchor must keep their last row empty, so they are not cut off
          // below.
          EXPECT_LT(bottom, height - 1);
        }
      }
    }
  }
}

TEST(ShippedFrames, LoopsCloseWithoutAJump) {
  const ordered_json& assets = shipped_manifest().at("assets");
  for (const auto& [pose, entry] : entries_by_pose()) {
    if (!entry.value("loop", false)) {
      continue;
    }
    for (const std::string& id : body_assets(pose, entry)) {
      SCOPED_TRACE(pose + " / " + id);
      const auto& list = assets.at(id).at("frames").at("238");
      std::vector<QImage> frames;
      for (const auto& item : list) {
        frames.push_back(load_frame(item.get<std::string>()));
      }
      // With two frames the step back to the start equals the only step forward, so the comparison
      // would prove nothing.
      if (frames.size() < 3) {
        continue;
      }
      double largest_step = 0.0;
      for (std::size_t i = 1; i < frames.size(); ++i) {
        largest_step = std::max(largest_step, difference(frames[i - 1], frames[i]));
      }
      // The step from last to first may be slightly larger than the largest step inside the loop:
      // 2.0 there allows 2.55 here. The added 0.05 leaves room when the frames hardly differ.
      EXPECT_LE(difference(frames.back(), frames.front()), largest_step * 1.25 + 0.05);
    }
  }
}

}  // namespace

namespace {

// Where the window puts a ground-anchored frame of display height h, and the
// box its pointer regions are measured in (left 0, top 70, window width, h).
struct WindowLayout {
  int height;
  // The cast drops the fraction: for height 238, 14.756 becomes 14, so each side gets 20 and the
  // window is 278 wide.
  int window_width() const { return height + 2 * (static_cast<int>(height * 0.062) + 6); }
  // The height also stands for the frame's width, so the result holds for square frames. At 238
  // the frame starts at x = 20, and its top lies at 311 - 234.43 = 76.57.
  double frame_left() const { return (window_width() - height) / 2.0; }
  double frame_top() const { return (height + 73.0) - height * 0.985; }
  double box_x(int frame_x) const { return (frame_left() + frame_x) / window_width(); }
  double box_y(int frame_y) const { return (frame_top() + frame_y - 70.0) / height; }
};

TEST(ShippedFrames, FrontPoseLinesUpWithThePointerRegions) {
  for (const int h : {187, 238, 306}) {
    SCOPED_TRACE(h);
    const QImage img = load_frame("assets/sprites/idle_front/" + std::to_string(h) + "/00.png");
    ASSERT_FALSE(img.isNull());
    const WindowLayout w{h};
    // The darkest ink (eyes, nose) sits inside the face box.
    int left = img.width(), right = -1, top = img.height(), bottom = -1;
    for (int y = 0; y < img.height(); ++y) {
      for (int x = 0; x < img.width(); ++x) {
        const QRgb p = img.pixel(x, y);
        // Nearly opaque with very little red and little green; blue is not tested, so bluish
        // blacks count as ink too.
        if (qAlpha(p) > 200 && qRed(p) < 20 && qGreen(p) < 55) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    }
    // right is still -1 when no pixel matched, and the bounds below would then mean nothing.
    ASSERT_GE(right, 0) << "no eyes found";
    // At height 238 these limits allow ink in columns 56 to 182 and rows 42 to 95 of the frame.
    EXPECT_GE(w.box_x(left), 0.27);
    EXPECT_LE(w.box_x(right), 0.73);
    EXPECT_GE(w.box_y(top), 0.20);
    EXPECT_LE(w.box_y(bottom), 0.43);
    // The crown is near the top of the head band.
    EXPECT_LE(w.box_y(opaque_rows(img).first), 0.12);
  }
}

}  // namespace
