#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "catalogue.h"

namespace nuobobo::spritegen {

// Path of one drawing, relative to the project root.
std::string frame_path(const std::string& asset_id, int height, int drawing);

// The action manifest for the given actions and artwork.
nlohmann::ordered_json build_manifest(const std::vector<ActionEntry>& actions,
                                      const std::vector<AssetArt>& assets);

}  // namespace nuobobo::spritegen
