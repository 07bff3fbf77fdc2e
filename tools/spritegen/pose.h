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
  YAWN,   // tall round yawn; `mouth_open` sets how far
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
  double head_squash = 0.0;  // 0 .. 1 crown pressed down and the head widened (a pat)
  double puff = 0.0;         // 0 .. 1 the whole body inflates (an angry huff)

  // Side view: the seal's humping scoot. The body is measured from the snout
  // (0) to the tail (1).
  double hump = 0.0;           // 0 flat .. 1 back arched up, belly lifted off the ground
  double stretch = 0.0;        // length change along the body, about -0.1 .. 0.1
  double stretch_pivot = 0.5;  // 0 the snout stays put .. 1 the tail stays put
  double chest_lift = 0.0;     // units the chest and head rise off the ground
  double head_pitch = 0.0;     // degrees, side view: positive lifts the snout
  double near_flipper = 0.0;   // side view flipper angles, degrees from straight down,
  double far_flipper = 0.0;    // positive reaching forward (towards the snout)

  // Face.
  double head_turn = 0.0;  // -1 .. 1, moves the face sideways on the head
  double head_tilt = 0.0;  // degrees, tilts the face about its centre
  double look_x = 0.0;     // -1 .. 1
  double look_y = 0.0;     // -1 .. 1 (positive down)
  double face_drop = 0.0;  // units the face moves down the head (looking at the floor)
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
  // turning away from the body; the tail angle is degrees of lift. With the
  // broom the front flippers hold its handle instead.
  double flipper_left = 28.0;
  double flipper_right = 28.0;
  double flipper_left_reach = 1.0;
  double flipper_right_reach = 1.0;
  double flipper_right_raise = 0.0;  // moves the right shoulder up, in units
  double flipper_left_raise = 0.0;
  double tail = 0.0;
  double tail_spread = 1.0;
  double tail_wag = 0.0;  // degrees the tail fan turns about its root (front and back views)

  // Held things.
  Prop prop = Prop::NONE;
  double fish_bites = 0.0;  // 0 whole .. 1 mostly eaten
  double broom_x = 30.0;    // where the broom's bristles touch the floor, in units
  double dust = 0.0;        // 0 .. 1 dust puffs kicked up by the broom
  double dust_phase = 0.0;  // 0 .. 1 how far the puffs have drifted
  double dust_side = -1.0;  // the side they drift to: -1 left, 1 right
};

}  // namespace nuobobo::spritegen
