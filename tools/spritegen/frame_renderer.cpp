/*
 * Paints a pose at the target size, then builds its outline from the painted alpha. Flat-coloured
 * copies of the shape are stamped in circles around it, a translucent dark rim first, then a
 * slightly narrower white edge, and the untouched art last. The output keeps the input's size, so
 * an edge reaching past the frame is cut off.
 */
#include "frame_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPainter>

namespace nuobobo::spritegen {
namespace {

QImage silhouette(const QImage& art, QColor colour) {
  QImage out(art.size(), QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.drawImage(0, 0, art);
  // SourceIn keeps the alpha already in the image and replaces its colour, so soft borders stay
  // soft.
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(out.rect(), colour);
  return out;
}

void stamp_around(QPainter& p, const QImage& shape, double radius) {
  // Union of copies on two rings approximates a round dilation.
  constexpr int STEPS = 24;
  // The inner ring helps fill the gap that thin shapes would leave inside the outer one.
  for (const double r : {radius, radius * 0.55}) {
    for (int i = 0; i < STEPS; ++i) {
      const double a = 2.0 * std::numbers::pi * i / STEPS;
      p.drawImage(QPointF(std::cos(a) * r, std::sin(a) * r), shape);
    }
  }
}

}  // namespace

QImage FrameRenderer::with_sticker_edge(const QImage& art, double edge_px) {
  QImage out(art.size(), QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  stamp_around(p, silhouette(art, QColor(23, 71, 103, 70)), edge_px + 0.9);
  stamp_around(p, silhouette(art, QColor(255, 255, 255)), edge_px);
  p.drawImage(0, 0, art);
  p.end();
  return out;
}

QImage FrameRenderer::render(const Pose& pose, int height) const {
  QImage art(height, height, QImage::Format_ARGB32_Premultiplied);
  art.fill(Qt::transparent);
  {
    // The block ends this painter before the art is read below.
    QPainter p(&art);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(height / 100.0, height / 100.0);
    character_.draw(p, pose);
  }
  // The floor of 1.5 applies up to a height of 142; at 238 the edge is about 2.5 pixels.
  const double edge = std::max(1.5, height * 0.0105);
  return with_sticker_edge(art, edge).convertToFormat(QImage::Format_ARGB32);
}

}  // namespace nuobobo::spritegen
