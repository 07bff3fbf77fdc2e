#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pose.h"

namespace nuobobo::spritegen {

// The heights every asset is drawn at: the window's three display heights.
inline constexpr int FRAME_HEIGHTS[] = {187, 238, 306};

// One piece of artwork: its distinct drawings and the order the manifest
// lists them in (a drawing may be shown more than once in a cycle).
struct AssetArt {
  std::string id;
  std::vector<Pose> drawings;
  std::vector<int> order;  // indices into drawings; empty means each once, in turn
};

struct Segment {
  std::string asset;
  int duration_ms = 0;
  std::string effect;
};

struct ActionEntry {
  std::string action;  // value string of the pose
  std::string asset;
  bool loop = false;
  std::optional<int> duration_ms;
  int priority = 0;
  bool interruptible = true;
  std::string return_state = "IDLE";
  std::string anchor = "ground";
  double anchor_x = 0.5;
  double anchor_y = 0.985;
  std::string effect;
  std::optional<Segment> enter;
  std::optional<Segment> exit;
};

std::vector<AssetArt> all_assets();
std::vector<ActionEntry> all_actions();

}  // namespace nuobobo::spritegen
