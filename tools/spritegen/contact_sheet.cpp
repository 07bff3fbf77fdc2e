/*
 * Lays the drawings out as a labelled grid, one row per asset, with the sheet size fixed before
 * painting starts. Each cell is rendered at the requested height through the same renderer as the
 * exported frames. Drawings appear once each in stored order; an asset's playback order is
 * ignored.
 */
#include "contact_sheet.h"

#include <algorithm>

#include <QFont>
#include <QPainter>
#include <QString>

#include "frame_renderer.h"

namespace nuobobo::spritegen {

QImage render_contact_sheet(const std::vector<AssetArt>& assets, int height) {
  constexpr int PAD = 10;
  constexpr int LABEL = 22;
  // Starting at 1 keeps room for a cell even when no asset has drawings. At height 238, three
  // columns give 10 + 3 * 248 = 754 pixels.
  std::size_t columns = 1;
  for (const AssetArt& a : assets) {
    columns = std::max(columns, a.drawings.size());
  }
  const int cell = height + PAD;
  const int width = PAD + static_cast<int>(columns) * cell;
  const int rows = static_cast<int>(assets.size());
  QImage sheet(width, PAD + rows * (cell + LABEL), QImage::Format_ARGB32);
  sheet.fill(QColor(128, 128, 128));
  QPainter p(&sheet);
  p.setRenderHint(QPainter::Antialiasing, true);
  QFont font = p.font();
  font.setPixelSize(15);
  font.setBold(true);
  p.setFont(font);
  const FrameRenderer renderer;
  int y = PAD;
  for (const AssetArt& a : assets) {
    p.setPen(QColor(240, 248, 252));
    p.drawText(QPointF(PAD, y + 15), QString::fromStdString(a.id));
    y += LABEL;
    int x = PAD;
    for (const Pose& pose : a.drawings) {
      p.fillRect(QRect(x, y, height, height), QColor(120, 120, 120));
      // Ground line where a standing pose rests.
      p.setPen(QPen(QColor(100, 100, 100), 1));
      // Drawn before the sprite so that opaque art covers it.
      const int ground = y + static_cast<int>(height * 0.985);
      p.drawLine(x, ground, x + height - 1, ground);
      p.drawImage(x, y, renderer.render(pose, height));
      x += cell;
    }
    y += cell;
  }
  return sheet;
}

}  // namespace nuobobo::spritegen
