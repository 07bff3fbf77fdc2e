#pragma once

#include <QImage>

#include "character.h"
#include "pose.h"

namespace nuobobo::spritegen {

// Renders one pose into a square frame `height` pixels high, transparent
// around the character, with a white die-cut sticker edge.
class FrameRenderer final {
 public:
  QImage render(const Pose& pose, int height) const;

  // The sticker edge around whatever is drawn in `art` (premultiplied ARGB).
  static QImage with_sticker_edge(const QImage& art, double edge_px);

 private:
  CharacterPainter character_;
};

}  // namespace nuobobo::spritegen
