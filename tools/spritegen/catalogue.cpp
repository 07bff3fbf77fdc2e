#include "catalogue.h"

#include <cmath>
#include <numbers>

namespace nuobobo::spritegen {
namespace {

constexpr double TAU = 2.0 * std::numbers::pi;

double wave(int i, int n, double turns = 1.0, double offset = 0.0) {
  return std::sin(TAU * (turns * i / n + offset));
}

AssetArt idle_front() {
  AssetArt a{"idle_front", {}, {}};
  constexpr int N = 8;
  for (int i = 0; i < N; ++i) {
    Pose p;
    p.tail = 5.0 * wave(i, N);
    p.flipper_left = 28.0 + 3.0 * wave(i, N, 1.0, 0.25);
    p.flipper_right = 28.0 - 3.0 * wave(i, N, 1.0, 0.25);
    p.look_x = 0.12 * wave(i, N, 1.0, 0.5);
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt idle_back() {
  AssetArt a{"idle_back", {}, {}};
  constexpr int N = 6;
  for (int i = 0; i < N; ++i) {
    Pose p;
    p.view = View::BACK;
    p.tilt = 1.4 * wave(i, N);
    p.tail = 9.0 * wave(i, N, 1.0, 0.25);
    p.flipper_left = 28.0 + 5.0 * wave(i, N);
    p.flipper_right = 28.0 - 5.0 * wave(i, N);
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt idle_think() {
  // Looks up, brings a flipper to the chin, and ponders with small taps.
  AssetArt a{"idle_think", {}, {}};
  const double rise[] = {0.0, 0.5, 0.85, 1.0, 1.0, 1.0, 1.0, 1.0};
  const double tap[] = {0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 1.0, 0.0};
  for (int i = 0; i < 8; ++i) {
    Pose p;
    const double r = rise[i];
    p.look_x = 0.55 * r + (i >= 5 ? 0.15 : 0.0);
    p.look_y = -0.9 * r;
    p.head_tilt = 5.0 * r;
    p.head_turn = 0.12 * r;
    p.flipper_right = 28.0 + (-150.0 - 28.0) * r + tap[i] * 6.0;
    p.flipper_right_reach = 1.0 + 0.38 * r;
    p.flipper_right_raise = 4.0 * r;
    p.tail = 4.0 * r;
    p.blush = 0.5;
    p.mouth = r > 0.8 ? Mouth::OH : Mouth::SMILE;
    p.mouth_open = 0.0;
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt blink() {
  AssetArt a{"blink", {}, {0, 1, 2, 2, 1, 0}};
  for (const double b : {0.0, 0.55, 1.0}) {
    Pose p;
    p.blink = b;
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt glance() {
  AssetArt a{"glance", {}, {0, 1, 2, 2, 2, 1, 0, 3, 4, 4, 4, 3, 0}};
  for (const double x : {0.0, -0.5, -1.0, 0.5, 1.0}) {
    Pose p;
    p.look_x = x;
    p.head_turn = 0.45 * x;
    p.head_tilt = -2.0 * x;
    p.tail = 4.0 * x;
    a.drawings.push_back(p);
  }
  return a;
}

Pose side_pose(bool right, double step) {
  Pose p;
  p.view = View::SIDE;
  p.facing_right = right;
  p.step = step;
  return p;
}

AssetArt walk_cycle(bool right) {
  AssetArt a{right ? "walk_side_right" : "walk_side_left", {}, {}};
  constexpr int N = 8;
  for (int i = 0; i < N; ++i) {
    const double s = static_cast<double>(i) / N;
    Pose p = side_pose(right, s);
    // Two hops per cycle, leaning into each.
    const double hop = 0.5 - 0.5 * std::cos(2.0 * TAU * s);
    p.lift = 2.2 * hop;
    p.tilt = (right ? 1.0 : -1.0) * (-2.6 * std::sin(TAU * s));
    p.scale_y = 1.0 - 0.022 * (1.0 - hop);
    p.scale_x = 1.0 + 0.012 * (1.0 - hop);
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt walk_start(bool right) {
  AssetArt a{right ? "walk_start_right" : "walk_start_left", {}, {}};
  // Gathers itself, leans into the first step and ends on the walk's first drawing.
  const double lean[] = {2.0, -1.2, 0.0};
  const double squat[] = {0.962, 0.99, 0.978};
  for (int i = 0; i < 3; ++i) {
    Pose p = side_pose(right, 0.0);
    p.tilt = (right ? -1.0 : 1.0) * lean[i];
    p.scale_y = squat[i];
    p.scale_x = i == 2 ? 1.012 : 2.0 - squat[i];
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt walk_stop(bool right) {
  AssetArt a{right ? "walk_stop_right" : "walk_stop_left", {}, {}};
  const double lean[] = {3.0, 1.2, 0.0};
  const double squat[] = {0.97, 0.99, 1.0};
  for (int i = 0; i < 3; ++i) {
    Pose p = side_pose(right, 0.0);
    p.tilt = (right ? -1.0 : 1.0) * lean[i];
    p.scale_y = squat[i];
    p.scale_x = 2.0 - squat[i];
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt happy() {
  AssetArt a{"happy", {}, {}};
  const double left[] = {70, 130, 150, 128, 150, 128, 140, 80};
  const double right[] = {70, 122, 150, 135, 150, 135, 145, 80};
  const double squash[] = {0.97, 1.02, 1.03, 1.0, 1.03, 1.0, 1.02, 0.99};
  for (int i = 0; i < 8; ++i) {
    Pose p;
    p.eyes = Eyes::HAPPY;
    p.mouth = Mouth::GRIN;
    p.mouth_open = 0.8;
    p.blush = 0.95;
    p.flipper_left = left[i];
    p.flipper_right = right[i];
    p.scale_y = squash[i];
    p.scale_x = 2.0 - squash[i];
    p.tail = 20.0 + 10.0 * wave(i, 8, 2.0);
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt head_pat() {
  AssetArt a{"head_pat", {}, {}};
  const double press[] = {0.965, 0.972, 0.965, 0.972, 0.97, 0.988};
  const double tilt[] = {0.0, 3.5, 0.5, -3.5, -0.5, 0.0};
  for (int i = 0; i < 6; ++i) {
    Pose p;
    p.eyes = Eyes::CONTENT;
    p.blush = 1.0;
    p.scale_y = press[i];
    p.scale_x = 1.0 + (1.0 - press[i]) * 0.6;
    p.head_tilt = tilt[i];
    p.flipper_left = 20.0;
    p.flipper_right = 20.0;
    p.tail = 12.0 + 6.0 * wave(i, 6);
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt talk() {
  AssetArt a{"talk", {}, {1, 2, 1, 3, 0, 1, 2, 3, 1, 0, 2, 1, 3, 2, 1, 0}};
  const double open[] = {0.05, 0.45, 0.9, 0.25};
  const double gesture[] = {28.0, 40.0, 62.0, 34.0};
  for (int i = 0; i < 4; ++i) {
    Pose p;
    p.mouth = Mouth::OPEN;
    p.mouth_open = open[i];
    p.flipper_right = gesture[i];
    p.blush = 0.65;
    p.look_x = 0.1;
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt angry() {
  AssetArt a{"angry", {}, {}};
  for (int i = 0; i < 6; ++i) {
    Pose p;
    p.brows = 1.0;
    p.cheek_puff = 0.85 + 0.15 * wave(i, 6, 2.0);
    p.mouth = Mouth::FROWN;
    p.blush = 0.85;
    p.flipper_left = 48.0 + 6.0 * wave(i, 6, 2.0);
    p.flipper_right = 48.0 - 6.0 * wave(i, 6, 2.0);
    p.tail = -6.0 + 12.0 * std::abs(wave(i, 6, 1.0));
    p.scale_y = 0.985 + 0.01 * wave(i, 6, 2.0, 0.25);
    p.scale_x = 1.01;
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt poke_react() {
  AssetArt a{"poke_react", {}, {}};
  const Eyes eyes[] = {Eyes::WIDE, Eyes::SQUINT, Eyes::WIDE, Eyes::OPEN, Eyes::OPEN, Eyes::OPEN};
  const Mouth mouth[] = {Mouth::OH, Mouth::OH, Mouth::OH, Mouth::OH, Mouth::SMILE, Mouth::SMILE};
  const double tilt[] = {-2.5, -4.0, -2.5, -1.2, -0.4, 0.0};
  const double arms[] = {75.0, 62.0, 52.0, 40.0, 32.0, 28.0};
  const double sweat[] = {1.0, 1.0, 0.85, 0.6, 0.3, 0.0};
  const double stretch[] = {1.035, 0.97, 1.015, 1.0, 1.0, 1.0};
  for (int i = 0; i < 6; ++i) {
    Pose p;
    p.eyes = eyes[i];
    p.mouth = mouth[i];
    p.mouth_open = 0.5;
    p.tilt = tilt[i];
    p.flipper_left = arms[i];
    p.flipper_right = arms[i];
    p.sweat = sweat[i];
    p.scale_y = stretch[i];
    p.scale_x = 2.0 - stretch[i];
    p.look_x = i >= 3 ? 0.6 : 0.0;
    p.brows = i <= 2 ? -0.6 : -0.3 * (5 - i) / 2.0;
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt tail_react() {
  AssetArt a{"tail_react", {}, {}};
  const double turn[] = {0.2, 0.55, 0.7, 0.7, 0.5, 0.2};
  const double tail[] = {18.0, 42.0, 52.0, 40.0, 24.0, 8.0};
  const Eyes eyes[] = {Eyes::WIDE, Eyes::OPEN, Eyes::OPEN, Eyes::OPEN, Eyes::OPEN, Eyes::OPEN};
  for (int i = 0; i < 6; ++i) {
    Pose p;
    p.eyes = eyes[i];
    p.head_turn = turn[i];
    p.head_tilt = 6.0 * turn[i];
    p.look_x = 1.0;
    p.look_y = 0.7;
    p.tail = tail[i];
    p.tail_spread = 1.0 + 0.15 * (tail[i] / 52.0);
    p.mouth = i <= 1 ? Mouth::OH : Mouth::SMILE;
    p.mouth_open = 0.3;
    p.blush = 0.8;
    p.tilt = 1.5 * turn[i];
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt eating() {
  AssetArt a{"eating", {}, {}};
  struct Step {
    Eyes eyes;
    Mouth mouth;
    double open;
    double puff;
    double bites;
  };
  const Step steps[] = {
      {Eyes::OPEN, Mouth::OH, 0.6, 0.0, 0.0},    {Eyes::HAPPY, Mouth::MUNCH, 0.8, 0.3, 0.2},
      {Eyes::HAPPY, Mouth::MUNCH, 0.1, 0.6, 0.2}, {Eyes::HAPPY, Mouth::MUNCH, 0.7, 0.4, 0.2},
      {Eyes::OPEN, Mouth::OH, 0.6, 0.2, 0.2},     {Eyes::HAPPY, Mouth::MUNCH, 0.8, 0.3, 0.45},
      {Eyes::HAPPY, Mouth::MUNCH, 0.1, 0.6, 0.45}, {Eyes::HAPPY, Mouth::MUNCH, 0.7, 0.4, 0.65},
  };
  for (const Step& s : steps) {
    Pose p;
    p.eyes = s.eyes;
    p.look_y = 0.8;
    p.mouth = s.mouth;
    p.mouth_open = s.open;
    p.cheek_puff = s.puff;
    p.blush = 0.9;
    p.prop = Prop::FISH;
    p.fish_bites = s.bites;
    p.flipper_left = -128.0;
    p.flipper_right = -128.0;
    p.flipper_left_reach = 0.95;
    p.flipper_right_reach = 0.95;
    p.tail = 10.0 + 6.0 * std::abs(s.open - 0.4);
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt sweeping() {
  AssetArt a{"sweeping", {}, {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7}};
  constexpr int N = 8;
  for (int i = 0; i < N; ++i) {
    Pose p;
    const double s = wave(i, N);
    p.prop = Prop::BROOM;
    p.prop_angle = 16.0 * s + 6.0;
    p.flipper_right = 8.0 + 10.0 * s;
    p.flipper_right_reach = 0.95;
    p.flipper_left = 36.0 - 6.0 * s;
    p.tilt = 1.6 * s;
    p.look_x = 0.5 + 0.3 * s;
    p.look_y = 0.9;
    p.head_tilt = 3.0;
    p.blush = 0.7;
    p.tail = 6.0 * wave(i, N, 1.0, 0.25);
    a.drawings.push_back(p);
  }
  return a;
}

Pose asleep(double breath) {
  Pose p;
  p.lie = 1.0;
  p.eyes = Eyes::CONTENT;
  p.blush = 0.7;
  p.scale_y = 1.0 + 0.016 * breath;
  p.scale_x = 1.0 - 0.006 * breath;
  p.tail = 3.0 * breath;
  return p;
}

AssetArt sleeping() {
  // One breath per cycle, in step with the renderer's sleep motion.
  AssetArt a{"sleeping", {}, {}};
  constexpr int N = 8;
  for (int i = 0; i < N; ++i) {
    a.drawings.push_back(asleep(wave(i, N)));
  }
  return a;
}

AssetArt sleep_enter() {
  AssetArt a{"sleep_enter", {}, {}};
  const double lie[] = {0.0, 0.12, 0.42, 0.75, 1.0};
  for (int i = 0; i < 5; ++i) {
    Pose p = asleep(0.0);
    p.lie = lie[i];
    p.eyes = i <= 1 ? Eyes::OPEN : Eyes::CONTENT;
    p.blink = i == 0 ? 0.45 : 0.65;
    p.mouth = i == 1 ? Mouth::OPEN : Mouth::SMILE;
    p.mouth_open = 0.95;
    p.flipper_left = i == 1 ? 60.0 : 28.0;
    p.flipper_right = i == 1 ? 60.0 : 28.0;
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt sleep_wake() {
  AssetArt a{"sleep_wake", {}, {}};
  const double lie[] = {1.0, 0.72, 0.35, 0.08, 0.0};
  for (int i = 0; i < 5; ++i) {
    Pose p = asleep(0.0);
    p.lie = lie[i];
    p.eyes = i <= 1 ? Eyes::CONTENT : Eyes::OPEN;
    p.blink = i == 2 ? 0.6 : (i == 3 ? 0.2 : 0.0);
    p.mouth = i == 2 ? Mouth::OPEN : Mouth::SMILE;
    p.mouth_open = 0.9;
    const double stretch = i == 2 ? 150.0 : (i == 3 ? 80.0 : 28.0);
    p.flipper_left = stretch;
    p.flipper_right = stretch;
    p.blush = 0.6;
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt dragging() {
  AssetArt a{"dragging", {}, {}};
  constexpr int N = 6;
  for (int i = 0; i < N; ++i) {
    Pose p;
    const double s = wave(i, N);
    p.stretch_top = 1.0;
    p.scale_x = 0.88;
    p.scale_y = 0.9;
    p.lift = 4.0;
    p.tilt = 1.6 * s;
    p.flipper_left = 6.0 + 8.0 * s;
    p.flipper_right = 6.0 - 8.0 * s;
    p.tail = -40.0 + 8.0 * wave(i, N, 1.0, 0.25);
    p.look_y = -0.5;
    p.mouth = Mouth::OH;
    p.mouth_open = 0.1;
    p.brows = -0.5;
    p.sweat = 0.7;
    p.blush = 0.7;
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt falling() {
  AssetArt a{"falling", {}, {}};
  constexpr int N = 4;
  const double left[] = {150.0, 162.0, 146.0, 160.0};
  const double right[] = {160.0, 146.0, 162.0, 148.0};
  for (int i = 0; i < N; ++i) {
    Pose p;
    p.eyes = Eyes::WIDE;
    p.mouth = Mouth::OH;
    p.mouth_open = 0.9;
    p.brows = -0.8;
    p.flipper_left = left[i];
    p.flipper_right = right[i];
    p.tail = 38.0 + 8.0 * wave(i, N);
    p.sweat = 1.0;
    p.scale_x = 0.95;
    p.scale_y = 0.96;
    p.lift = 2.0;
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt landing() {
  AssetArt a{"landing", {}, {}};
  const double sx[] = {1.1, 1.06, 0.97, 1.01, 1.0};
  const double sy[] = {0.84, 0.91, 1.04, 0.99, 1.0};
  const Eyes eyes[] = {Eyes::SQUINT, Eyes::SQUINT, Eyes::WIDE, Eyes::OPEN, Eyes::OPEN};
  const double arms[] = {82.0, 70.0, 45.0, 32.0, 28.0};
  for (int i = 0; i < 5; ++i) {
    Pose p;
    p.scale_x = sx[i];
    p.scale_y = sy[i];
    p.eyes = eyes[i];
    p.mouth = i <= 2 ? Mouth::OH : Mouth::SMILE;
    p.mouth_open = 0.4;
    p.flipper_left = arms[i];
    p.flipper_right = arms[i];
    p.tail = i <= 1 ? 14.0 : 4.0;
    p.sweat = i == 2 ? 0.7 : 0.0;
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt dizzy() {
  AssetArt a{"dizzy", {}, {}};
  constexpr int N = 8;
  for (int i = 0; i < N; ++i) {
    Pose p;
    p.eyes = Eyes::SPIRAL;
    p.spiral_phase = -TAU * i / N;
    p.mouth = Mouth::WOBBLE;
    p.head_tilt = 5.0 * wave(i, N);
    p.tilt = 2.0 * wave(i, N, 1.0, 0.15);
    p.flipper_left = 18.0 + 6.0 * wave(i, N);
    p.flipper_right = 18.0 - 6.0 * wave(i, N);
    p.blush = 0.35;
    p.tail = -10.0;
    a.drawings.push_back(p);
  }
  return a;
}

}  // namespace

std::vector<AssetArt> all_assets() {
  return {
      idle_front(),       idle_back(),         idle_think(),       blink(),
      glance(),           walk_cycle(false),   walk_cycle(true),   walk_start(false),
      walk_start(true),   walk_stop(false),    walk_stop(true),    happy(),
      head_pat(),         talk(),              angry(),            poke_react(),
      tail_react(),       eating(),            sweeping(),         sleep_enter(),
      sleeping(),         sleep_wake(),        dragging(),         falling(),
      landing(),          dizzy(),
  };
}

std::vector<ActionEntry> all_actions() {
  auto entry = [](std::string action, std::string asset, std::string effect) {
    ActionEntry e;
    e.action = std::move(action);
    e.asset = std::move(asset);
    e.effect = std::move(effect);
    return e;
  };
  std::vector<ActionEntry> out;

  ActionEntry idle = entry("IDLE", "idle_front", "breath");
  idle.loop = true;
  idle.duration_ms = 2880;  // sets the pace of the loop: 360 ms a drawing
  out.push_back(idle);

  ActionEntry blink_e = entry("BLINK", "blink", "micro_idle");
  blink_e.duration_ms = 420;
  blink_e.priority = 1;
  out.push_back(blink_e);

  ActionEntry glance_e = entry("GLANCE", "glance", "micro_idle");
  glance_e.duration_ms = 2080;
  glance_e.priority = 1;
  out.push_back(glance_e);

  ActionEntry thinking = entry("THINKING", "idle_think", "think");
  thinking.duration_ms = 4000;
  thinking.priority = 2;
  out.push_back(thinking);

  ActionEntry walking = entry("WALKING", "walk_side_left", "walk_frames");
  walking.loop = true;
  walking.priority = 3;
  walking.enter = Segment{"walk_start_left", 260, "walk_start"};
  walking.exit = Segment{"walk_stop_left", 300, "walk_stop"};
  out.push_back(walking);

  ActionEntry happy_e = entry("HAPPY", "happy", "bounce");
  happy_e.duration_ms = 1200;
  happy_e.priority = 4;
  out.push_back(happy_e);

  ActionEntry pat = entry("HEAD_PAT", "head_pat", "head_pat");
  pat.duration_ms = 1400;
  pat.priority = 5;
  out.push_back(pat);

  ActionEntry talking = entry("TALKING", "talk", "talk");
  talking.duration_ms = 3000;
  talking.priority = 4;
  out.push_back(talking);

  ActionEntry angry_e = entry("ANGRY", "angry", "angry");
  angry_e.duration_ms = 1400;
  angry_e.priority = 6;
  out.push_back(angry_e);

  ActionEntry poke = entry("POKE_REACT", "poke_react", "recoil");
  poke.duration_ms = 900;
  poke.priority = 5;
  out.push_back(poke);

  ActionEntry tail = entry("TAIL_REACT", "tail_react", "tail_react");
  tail.duration_ms = 1200;
  tail.priority = 5;
  out.push_back(tail);

  ActionEntry eat = entry("EATING", "eating", "eat");
  eat.duration_ms = 2400;
  eat.priority = 5;
  out.push_back(eat);

  ActionEntry sweep = entry("SWEEPING", "sweeping", "sweep");
  sweep.duration_ms = 3200;
  sweep.priority = 3;
  out.push_back(sweep);

  ActionEntry sleep = entry("SLEEPING", "sleeping", "sleep");
  sleep.loop = true;
  sleep.duration_ms = 2672;  // one breath per loop, in step with the sleep motion
  sleep.priority = 3;
  sleep.enter = Segment{"sleep_enter", 1050, "sleep_enter"};
  sleep.exit = Segment{"sleep_wake", 900, "sleep_wake"};
  out.push_back(sleep);

  ActionEntry drag = entry("DRAGGING", "dragging", "float");
  drag.loop = true;
  drag.priority = 9;
  drag.interruptible = false;
  drag.anchor = "drag";
  drag.anchor_y = 0.5;
  out.push_back(drag);

  ActionEntry fall = entry("FALLING", "falling", "fall");
  fall.loop = true;
  fall.priority = 9;
  fall.interruptible = false;
  fall.anchor = "drag";
  fall.anchor_y = 0.5;
  out.push_back(fall);

  ActionEntry land = entry("LANDING", "landing", "landing");
  land.duration_ms = 700;
  land.priority = 8;
  land.interruptible = false;
  out.push_back(land);

  ActionEntry dizzy_e = entry("DIZZY", "dizzy", "dizzy");
  dizzy_e.duration_ms = 2000;
  dizzy_e.priority = 7;
  dizzy_e.interruptible = false;
  out.push_back(dizzy_e);

  return out;
}

}  // namespace nuobobo::spritegen
