#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nuobobo::animation {

// The procedural pose of one moment, laid over a clip's authored frames.
// Offsets are in pixels (y grows downward); scale and rotation pivot about
// the frame's anchor point; rotation is clockwise on screen.
struct EffectPose final {
  double offset_x = 0.0;
  double offset_y = 0.0;
  double scale_x = 1.0;
  double scale_y = 1.0;
  double rotation_degrees = 0.0;
  double shadow_scale = 1.0;
  double shadow_opacity = 0.22;
  // "thought", "sparkle", "voice", "anger", "crumb", "sweep", "sleep", "dizzy".
  std::optional<std::string> decoration;

  bool operator==(const EffectPose&) const = default;
};

// The pose of effect `kind` after `elapsed_seconds` in the current clip.
// Unknown kinds give the neutral pose; negative times count as 0.
EffectPose pose_for(std::string_view kind, double elapsed_seconds);

}  // namespace nuobobo::animation
