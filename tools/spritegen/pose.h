#pragma once

namespace nuobobo::spritegen {

// Which way the body is drawn.
enum class View { FRONT, BACK, SIDE };

enum class Eyes {
  OPEN,     // big dark eyes with highlights; `blink` closes them
  HAPPY,    // closed upward arcs, ^ ^
  CONTENT,  // closed relaxed arcs, as when being petted or asleep
  WIDE,     // startled: white eyes with small pupils
  SQUINT,   // > <
  SPIRAL,   // dizzy swirls
};

enum class Mouth {
  SMILE,  // small cat-like "w" under the nose
  OPEN,   // talking; `mouth_open` sets how far
  GRIN,   // wide open happy smile
  OH,     // small round surprised mouth
  FROWN,  // sulky arc
  MUNCH,  // chewing, cheeks full
  WOBBLE, // wavy, queasy
};

enum class Prop { NONE, FISH, BROOM };

// Everything that varies between frames. Lengths are in frame units: the frame
// is 100 units high and 100 units wide, the ground line is at y = 98.5.
struct Pose {
  View view = View::FRONT;
  bool facing_right = false;  // side view only; drawn facing left otherwise

  // Whole-body transform about the bottom centre.
  double scale_x = 1.0;
  double scale_y = 1.0;
  double tilt = 0.0;     // degrees, clockwise
  double lift = 0.0;     // units above the ground
  double shift_x = 0.0;  // units to the right
  double lie = 0.0;      // 0 sitting up .. 1 lying down (front view)
  double stretch_top = 0.0;  // 0 .. 1 head pulled up as when held by the scruff
  double step = 0.0;     // side view: waddle phase in turns (0..1)

  // Face.
  double head_turn = 0.0;  // -1 .. 1, moves the face sideways on the head
  double head_tilt = 0.0;  // degrees, tilts the face about its centre
  double look_x = 0.0;     // -1 .. 1
  double look_y = 0.0;     // -1 .. 1 (positive down)
  double blink = 0.0;      // 0 open .. 1 shut (Eyes::OPEN only)
  Eyes eyes = Eyes::OPEN;
  Mouth mouth = Mouth::SMILE;
  double mouth_open = 0.0;  // 0 .. 1
  double blush = 0.55;      // 0 .. 1
  double brows = 0.0;       // > 0 cross, < 0 worried, 0 none
  double cheek_puff = 0.0;  // 0 .. 1
  double spiral_phase = 0.0;
  double sweat = 0.0;       // 0 .. 1

  // Limbs. Flipper angles are degrees from hanging straight down, positive
  // turning away from the body; the tail angle is degrees of lift.
  double flipper_left = 28.0;
  double flipper_right = 28.0;
  double flipper_left_reach = 1.0;
  double flipper_right_reach = 1.0;
  double flipper_right_raise = 0.0;  // moves the right shoulder up, in units
  double flipper_left_raise = 0.0;
  double tail = 0.0;
  double tail_spread = 1.0;

  // Held things.
  Prop prop = Prop::NONE;
  double prop_angle = 0.0;  // broom swing in degrees
  double fish_bites = 0.0;  // 0 whole .. 1 mostly eaten
};

}  // namespace nuobobo::spritegen
