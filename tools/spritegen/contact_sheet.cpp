#include "contact_sheet.h"

#include <algorithm>
#include <vector>

#include <QFont>
#include <QPainter>
#include <QString>

#include "frame_renderer.h"

namespace nuobobo::spritegen {

QImage render_contact_sheet(const std::vector<AssetArt>& assets, int height) {
  constexpr int PAD = 10;
  constexpr int LABEL = 22;
  const FrameRenderer renderer;
  std::vector<std::vector<QImage>> rows;
  int width = PAD;
  for (const AssetArt& a : assets) {
    rows.push_back(renderer.render_asset(a, height));
    int row_width = PAD;
    for (const QImage& frame : rows.back()) {
      row_width += frame.width() + PAD;
    }
    width = std::max(width, row_width);
  }
  const int cell = height + PAD;
  QImage sheet(width, PAD + static_cast<int>(assets.size()) * (cell + LABEL), QImage::Format_ARGB32);
  sheet.fill(QColor(128, 128, 128));
  QPainter p(&sheet);
  p.setRenderHint(QPainter::Antialiasing, true);
  QFont font = p.font();
  font.setPixelSize(15);
  font.setBold(true);
  p.setFont(font);
  int y = PAD;
  for (std::size_t r = 0; r < assets.size(); ++r) {
    p.setPen(QColor(240, 248, 252));
    p.drawText(QPointF(PAD, y + 15), QString::fromStdString(assets[r].id));
    y += LABEL;
    int x = PAD;
    for (const QImage& frame : rows[r]) {
      // The frame's own box, its centre line and the ground line a standing
      // pose rests on.
      p.fillRect(QRect(x, y, frame.width(), height), QColor(120, 120, 120));
      p.setPen(QPen(QColor(100, 100, 100), 1));
      const int ground = y + static_cast<int>(height * 0.985);
      p.drawLine(x, ground, x + frame.width() - 1, ground);
      p.drawLine(x + frame.width() / 2, y, x + frame.width() / 2, y + height - 1);
      p.drawImage(x, y, frame);
      x += frame.width() + PAD;
    }
    y += cell;
  }
  return sheet;
}

}  // namespace nuobobo::spritegen
