#pragma once

#include <QPainter>

#include "pose.h"

namespace nuobobo::spritegen {

// Draws 糯波波 in one pose. The painter must already map the 100 x 100 unit
// frame onto the target image; everything is vector paths and gradients.
class CharacterPainter final {
 public:
  void draw(QPainter& painter, const Pose& pose) const;

 private:
  void draw_front(QPainter& painter, const Pose& pose) const;
  void draw_back(QPainter& painter, const Pose& pose) const;
  void draw_side(QPainter& painter, const Pose& pose) const;
};

}  // namespace nuobobo::spritegen
