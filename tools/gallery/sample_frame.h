#pragma once

#include <QColor>
#include <QPixmap>

namespace nuobobo::tools {

// A stand-in sprite frame: the round pet drawn with vector shapes on a
// transparent background, `height` pixels tall. `tint` colours the body.
QPixmap sample_frame(int height, const QColor& tint = QColor(236, 246, 255));

}  // namespace nuobobo::tools
