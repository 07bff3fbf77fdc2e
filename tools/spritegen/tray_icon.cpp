#include "tray_icon.h"

#include <algorithm>

#include <QPainter>

#include "character.h"
#include "frame_renderer.h"

namespace nuobobo::spritegen {

QImage render_tray_icon(int size) {
  // Small icons are drawn large and reduced, which keeps the outline crisp.
  const int scale = size < 64 ? 4 : 1;
  const int big = size * scale;
  QImage art(big, big, QImage::Format_ARGB32_Premultiplied);
  art.fill(Qt::transparent);
  {
    QPainter p(&art);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Crop to the head and shoulders: units 17..83 across, 1..67 down.
    p.scale(big / 66.0, big / 66.0);
    p.translate(-17.0, -1.6);
    Pose pose;
    pose.blush = 0.8;
    pose.flipper_left = 40.0;
    pose.flipper_right = 40.0;
    CharacterPainter().draw(p, pose);
  }
  const double edge = std::max(1.4, big * 0.03);
  QImage out = FrameRenderer::with_sticker_edge(art, edge);
  if (scale != 1) {
    out = out.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  return out.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace nuobobo::spritegen
