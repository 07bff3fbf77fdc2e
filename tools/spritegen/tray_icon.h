#pragma once

#include <QImage>

namespace nuobobo::spritegen {

// 糯波波's smiling head for the tray, `size` pixels square.
QImage render_tray_icon(int size);

}  // namespace nuobobo::spritegen
