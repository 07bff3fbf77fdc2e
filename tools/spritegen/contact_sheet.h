#pragma once

#include <vector>

#include <QImage>

#include "catalogue.h"

namespace nuobobo::spritegen {

// Every drawing of every asset at `height`, one asset per row, on mid grey.
QImage render_contact_sheet(const std::vector<AssetArt>& assets, int height);

}  // namespace nuobobo::spritegen
