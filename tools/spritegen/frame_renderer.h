#pragma once

#include <vector>

#include <QImage>

#include "catalogue.h"
#include "character.h"
#include "pose.h"

namespace nuobobo::spritegen {

// Renders poses into frames `height` pixels high, transparent around the
// character, with a white die-cut sticker edge. A single pose fills a square
// frame; an asset's frames are cut narrower, by the same whole columns on both
// sides, so the drawing's centre line (x = 50 units, the anchor x of 0.5) stays
// in the middle and the pixels stay exactly as drawn.
class FrameRenderer final {
 public:
  // Clear space kept beside everything an asset's drawings show, as a share of
  // the frame height (less where the square frame itself has less).
  static constexpr double SIDE_MARGIN = 0.03;

  QImage render(const Pose& pose, int height) const;

  // Every drawing of `art`, all in one width: the square frame less the
  // columns that are clear in every drawing beyond SIDE_MARGIN on the emptier
  // side.
  std::vector<QImage> render_asset(const AssetArt& art, int height) const;

  // The sticker edge around whatever is drawn in `art` (premultiplied ARGB).
  static QImage with_sticker_edge(const QImage& art, double edge_px);

 private:
  CharacterPainter character_;
};

}  // namespace nuobobo::spritegen
