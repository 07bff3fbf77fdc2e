#include "catalogue.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nuobobo::spritegen {
namespace {

constexpr double TAU = 2.0 * std::numbers::pi;

double wave(int i, int n, double turns = 1.0, double offset = 0.0) {
  return std::sin(TAU * (turns * i / n + offset));
}

// A raised-cosine bump of phase `s` (in turns, wrapping) centred on `centre`
// and `half_width` wide on each side: 1 at the centre, 0 outside.
double bump(double s, double centre, double half_width) {
  double d = s - centre;
  d -= std::round(d);
  if (std::abs(d) >= half_width) {
    return 0.0;
  }
  return 0.5 + 0.5 * std::cos(std::numbers::pi * d / half_width);
}

// Squash (< 1) or stretch (> 1) that keeps the volume: the width follows.
void squash(Pose& p, double height) {
  p.scale_y = height;
  p.scale_x = 1.0 / std::sqrt(height);
}

// A value that follows a list of keys (phase, value) around a loop, easing
// between them.
double keyed(double s, std::initializer_list<std::pair<double, double>> keys) {
  s -= std::floor(s);
  const auto* first = keys.begin();
  const auto* last = keys.end() - 1;
  if (s <= first->first) {
    return first->second;
  }
  for (const auto* k = first; k != last; ++k) {
    const auto* next = k + 1;
    if (s <= next->first) {
      const double t = (s - k->first) / (next->first - k->first);
      const double e = t * t * (3.0 - 2.0 * t);
      return k->second + (next->second - k->second) * e;
    }
  }
  return last->second;
}

AssetArt idle_front() {
  // Breathing is the renderer's; the drawings only let the tail fan and the
  // flippers drift and the gaze wander a little.
  AssetArt a{"idle_front", {}, {}};
  constexpr int N = 12;
  for (int i = 0; i < N; ++i) {
    Pose p;
    p.tail_wag = 5.0 * wave(i, N);
    p.tail = 3.0 * wave(i, N, 1.0, 0.2);
    p.flipper_left = 30.0 + 3.0 * wave(i, N, 1.0, 0.3);
    p.flipper_right = 30.0 - 3.0 * wave(i, N, 1.0, 0.3);
    p.look_x = 0.12 * wave(i, N, 1.0, 0.5);
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt idle_back() {
  AssetArt a{"idle_back", {}, {}};
  constexpr int N = 8;
  for (int i = 0; i < N; ++i) {
    Pose p;
    p.view = View::BACK;
    p.tilt = 1.2 * wave(i, N);
    p.tail_wag = 9.0 * wave(i, N, 1.0, -0.15);
    p.tail = 4.0 * wave(i, N, 2.0);
    p.flipper_left = 30.0 + 5.0 * wave(i, N, 1.0, -0.08);
    p.flipper_right = 30.0 - 5.0 * wave(i, N, 1.0, -0.08);
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt idle_think() {
  // Looks up, brings a flipper to the chin, ponders with small taps and a
  // slow sway of the head, the tail fan ticking along.
  AssetArt a{"idle_think", {}, {}};
  constexpr int N = 12;
  const double rise[N] = {0.0, 0.45, 0.8, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  const double tap[N] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0};
  for (int i = 0; i < N; ++i) {
    Pose p;
    const double r = rise[i];
    const double sway = i >= 3 ? std::sin(TAU * (i - 3) / 9.0) : 0.0;
    p.look_x = 0.55 * r + 0.2 * sway;
    p.look_y = -0.9 * r;
    p.head_tilt = 5.0 * r + 2.5 * sway;
    p.head_turn = 0.12 * r;
    p.flipper_right = 30.0 + (-150.0 - 30.0) * r + tap[i] * 8.0;
    p.flipper_right_reach = 1.0 + 0.3 * r;
    p.flipper_right_raise = 4.0 * r;
    p.flipper_left = 30.0 + 6.0 * r;
    p.tail = 4.0 * r;
    p.tail_wag = 4.0 * sway;
    squash(p, 1.0 + 0.01 * r - 0.008 * tap[i]);
    p.blush = 0.5;
    p.mouth = r > 0.7 ? Mouth::OH : Mouth::SMILE;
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
    squash(p, 1.0 - 0.008 * b);  // the cheeks lift a hair as the eyes close
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt glance() {
  // The eyes lead, the head follows and overshoots a little, the body and the
  // tail fan lag behind.
  AssetArt a{"glance", {}, {0, 1, 2, 3, 3, 3, 1, 0, 4, 5, 6, 6, 6, 4, 0}};
  struct Key {
    double look, turn, tilt, wag;
  };
  const Key keys[] = {
      {0.0, 0.0, 0.0, 0.0},     {-0.8, -0.2, 0.4, 1.0},  {-1.0, -0.52, -1.4, 5.0}, {-1.0, -0.45, -0.9, 7.0},
      {0.8, 0.2, -0.4, -1.0}, {1.0, 0.52, 1.4, -5.0}, {1.0, 0.45, 0.9, -7.0},
  };
  for (const Key& k : keys) {
    Pose p;
    p.look_x = k.look;
    p.head_turn = k.turn;
    p.head_tilt = -2.5 * k.look;
    p.tilt = k.tilt;
    p.tail_wag = k.wag;
    p.flipper_left = 30.0 - 3.0 * k.turn;
    p.flipper_right = 30.0 + 3.0 * k.turn;
    a.drawings.push_back(p);
  }
  return a;
}

// One moment of the seal's humping scoot, `s` in turns (0..1): from the
// landed reach, the rear gathers in under an arched back while the flippers
// hold the ground, the chest lifts and reaches forward, and lands.
Pose scoot(bool right, double s) {
  Pose p;
  p.view = View::SIDE;
  p.facing_right = right;
  p.hump = bump(s, 0.3, 0.3);
  p.chest_lift = 9.0 * bump(s, 0.56, 0.22);
  p.stretch = -0.13 * bump(s, 0.3, 0.3) + 0.09 * bump(s, 0.8, 0.24);
  p.stretch_pivot = std::clamp((s - 0.25) / 0.3, 0.0, 1.0);
  p.head_pitch = 9.0 * bump(s, 0.5, 0.24) - 5.0 * bump(s, 0.9, 0.12);
  p.near_flipper = keyed(s, {{0.0, 22.0}, {0.42, -20.0}, {0.64, 40.0}, {0.82, 26.0}, {1.0, 22.0}});
  p.far_flipper = keyed(s - 0.06, {{0.0, 22.0}, {0.42, -20.0}, {0.64, 40.0}, {0.82, 26.0}, {1.0, 22.0}}) + 4.0;
  p.tail = 8.0 + 20.0 * bump(s, 0.42, 0.3) - 6.0 * bump(s, 0.88, 0.14);
  p.tail_spread = 1.0 + 0.12 * bump(s, 0.42, 0.3);
  squash(p, 1.0 - 0.035 * bump(s, 0.86, 0.1) + 0.012 * bump(s, 0.55, 0.15));
  p.blush = 0.6;
  return p;
}

AssetArt walk_cycle(bool right) {
  AssetArt a{right ? "walk_side_right" : "walk_side_left", {}, {}};
  constexpr int N = 10;
  for (int i = 0; i < N; ++i) {
    a.drawings.push_back(scoot(right, static_cast<double>(i) / N));
  }
  return a;
}

AssetArt walk_start(bool right) {
  // Anticipation: settles back and gathers, then the first lift and reach,
  // ending just before the walk's first drawing.
  AssetArt a{right ? "walk_start_right" : "walk_start_left", {}, {}};
  Pose crouch = scoot(right, 0.0);
  crouch.stretch = -0.05;
  crouch.stretch_pivot = 0.0;
  crouch.hump = 0.45;
  crouch.head_pitch = -3.0;
  crouch.tail = 18.0;
  crouch.near_flipper = 8.0;
  crouch.far_flipper = 10.0;
  squash(crouch, 0.965);
  a.drawings.push_back(crouch);
  a.drawings.push_back(scoot(right, 0.34));
  a.drawings.push_back(scoot(right, 0.58));
  a.drawings.push_back(scoot(right, 0.82));
  return a;
}

AssetArt walk_stop(bool right) {
  // The last reach lands, the body runs on a little, springs back and
  // settles; the tail fan follows through.
  AssetArt a{right ? "walk_stop_right" : "walk_stop_left", {}, {}};
  const double stretch[] = {0.06, 0.02, -0.03, 0.0, 0.0};
  const double height[] = {0.955, 0.985, 1.015, 0.995, 1.0};
  const double tail[] = {4.0, 24.0, 16.0, 6.0, 8.0};
  const double pitch[] = {-4.0, 2.0, 3.0, 0.5, 0.0};
  for (int i = 0; i < 5; ++i) {
    Pose p = scoot(right, 0.0);
    p.hump = 0.0;
    p.chest_lift = 0.0;
    p.stretch = stretch[i];
    p.stretch_pivot = 1.0;
    p.head_pitch = pitch[i];
    p.tail = tail[i];
    p.near_flipper = 22.0 - 6.0 * i;
    p.far_flipper = 24.0 - 5.0 * i;
    squash(p, height[i]);
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt happy() {
  // In step with the renderer's bounce (a hop every 0.93 s, 75 ms a drawing):
  // stretch on take-off, round at the top, squash on landing, a crouch to
  // wind up the second hop. Flippers and the tail fan follow a beat behind.
  AssetArt a{"happy", {}, {}};
  struct Key {
    double height, left, right, tail, wag;
  };
  const Key keys[] = {
      {1.07, 118, 108, -8, 0},   {1.05, 148, 140, -4, 4},   {1.02, 160, 156, 10, 8},  {1.0, 152, 160, 24, 6},
      {1.02, 136, 146, 30, 0},   {1.035, 120, 130, 28, -6}, {0.9, 96, 104, 36, -8},   {0.955, 80, 86, 22, -4},
      {1.02, 90, 84, 6, 3},      {1.0, 100, 94, 10, 6},     {0.955, 76, 70, 15, 3},   {0.925, 62, 60, 20, 0},
      {1.07, 126, 120, -6, -4},  {1.05, 152, 146, 2, -8},   {1.02, 160, 160, 14, -6}, {1.0, 150, 156, 24, -2},
  };
  for (const Key& k : keys) {
    Pose p;
    p.eyes = Eyes::HAPPY;
    p.mouth = Mouth::GRIN;
    p.mouth_open = 0.8;
    p.blush = 0.95;
    p.flipper_left = k.left;
    p.flipper_right = k.right;
    squash(p, k.height);
    p.tail = k.tail;
    p.tail_wag = k.wag;
    p.tail_spread = 1.0 + 0.1 * (k.height - 1.0) * 10.0;
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt head_pat() {
  // Three pats: the crown gives under each, springs back, the head tilts into
  // the touch; flippers flap and the tail fan wags a beat later.
  AssetArt a{"head_pat", {}, {}};
  constexpr int N = 14;
  const double press[N] = {0.2, 0.9, 0.55, 0.1, 0.0, 0.95, 0.5, 0.05, 0.0, 0.9, 0.5, 0.1, 0.0, 0.0};
  const double lean[N] = {0, 2, 3, 3.5, 3, -1, -3, -3.5, -3, 1, 2, 1.5, 0.8, 0.0};
  for (int i = 0; i < N; ++i) {
    Pose p;
    p.eyes = Eyes::CONTENT;
    p.blush = 1.0;
    p.head_squash = press[i];
    squash(p, 1.0 - 0.04 * press[i] + (press[i] < 0.15 && i > 0 ? 0.012 : 0.0));
    p.head_tilt = lean[i];
    p.tilt = lean[i] * 0.3;
    const double flap = std::sin(TAU * (i - 1) / 4.0);
    p.flipper_left = 42.0 + 14.0 * flap;
    p.flipper_right = 42.0 + 14.0 * std::sin(TAU * (i - 2) / 4.0);
    p.tail = 12.0 + 6.0 * std::sin(TAU * (i - 2) / 4.0);
    p.tail_wag = 8.0 * std::sin(TAU * (i - 2) / 8.0);
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt talk() {
  // Mouth shapes in a lively order, one flipper then the other gesturing, the
  // head tilting with the phrases and the body rising a little on open vowels.
  AssetArt a{"talk", {}, {1, 2, 4, 3, 0, 5, 2, 3, 1, 0, 4, 1, 5, 2, 3, 0}};
  struct Key {
    double open, right, left, tilt, height, wag;
  };
  const Key keys[] = {
      {0.05, 30, 30, 0.0, 1.0, 0},    {0.45, 46, 34, 1.5, 1.008, 3},  {0.9, 70, 38, 2.5, 1.02, 6},
      {0.25, 36, 52, -1.0, 0.996, -2}, {0.7, 40, 66, -2.5, 1.014, -5}, {0.55, 58, 46, 3.5, 1.01, 4},
  };
  for (const Key& k : keys) {
    Pose p;
    p.mouth = Mouth::OPEN;
    p.mouth_open = k.open;
    p.flipper_right = k.right;
    p.flipper_left = k.left;
    p.head_tilt = k.tilt;
    squash(p, k.height);
    p.tail_wag = k.wag;
    p.blush = 0.65;
    p.look_x = 0.1;
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt angry() {
  // Draws a breath, puffs up round with full cheeks, stamps and slaps the
  // tail fan, then lets the air out in a sulk.
  AssetArt a{"angry", {}, {}};
  constexpr int N = 14;
  const double puff[N] = {0.15, 0.6, 1.0, 0.95, 1.0, 0.92, 1.0, 0.94, 1.0, 0.92, 0.85, 0.55, 0.28, 0.12};
  for (int i = 0; i < N; ++i) {
    Pose p;
    p.brows = 1.0;
    p.puff = puff[i];
    p.cheek_puff = std::min(1.0, puff[i] * 1.1);
    p.mouth = Mouth::FROWN;
    p.blush = 0.85;
    const bool stamp = i >= 2 && i <= 9;
    const double beat = stamp ? (i % 2 == 0 ? 1.0 : -1.0) : 0.0;
    p.flipper_left = 52.0 + 18.0 * beat;
    p.flipper_right = 52.0 - 18.0 * beat;
    p.tail = -4.0 + 10.0 * std::abs(beat);
    p.tail_wag = -14.0 * beat;
    const double h = i == 0 ? 1.03 : 1.0 - 0.02 * puff[i] + (stamp ? 0.01 * beat : 0.0);
    squash(p, h);
    p.scale_x *= 1.0 + 0.03 * puff[i];
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt poke_react() {
  // The poke dents the body, it springs back like jelly and settles while the
  // flippers flail and drop a beat later.
  AssetArt a{"poke_react", {}, {}};
  constexpr int N = 10;
  const Eyes eyes[N] = {Eyes::SQUINT, Eyes::WIDE, Eyes::WIDE, Eyes::WIDE, Eyes::OPEN,
                        Eyes::OPEN,   Eyes::OPEN, Eyes::OPEN, Eyes::OPEN, Eyes::OPEN};
  const double height[N] = {1.06, 0.94, 1.035, 0.98, 1.012, 0.995, 1.0, 1.0, 1.0, 1.0};
  const double tilt[N] = {-4.0, -3.0, -2.0, -1.2, -0.6, -0.2, 0.0, 0.0, 0.0, 0.0};
  const double arms[N] = {50.0, 82.0, 70.0, 56.0, 46.0, 40.0, 36.0, 33.0, 31.0, 30.0};
  const double sweat[N] = {1.0, 1.0, 0.9, 0.75, 0.6, 0.45, 0.3, 0.2, 0.1, 0.0};
  for (int i = 0; i < N; ++i) {
    Pose p;
    p.eyes = eyes[i];
    p.mouth = i <= 5 ? Mouth::OH : Mouth::SMILE;
    p.mouth_open = 0.5;
    p.tilt = tilt[i];
    p.flipper_left = arms[i];
    p.flipper_right = arms[i] - (i <= 2 ? 8.0 : 0.0);
    p.sweat = sweat[i];
    squash(p, height[i]);
    p.tail = i <= 3 ? 18.0 - 4.0 * i : 4.0;
    p.tail_wag = i <= 4 ? 10.0 * std::cos(i * 1.6) : 0.0;
    p.look_x = i >= 4 ? 0.6 : 0.0;
    p.brows = i <= 3 ? -0.6 : -0.6 * (N - 1 - i) / (N - 5);
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt tail_react() {
  // A startled hop, a look back at the tail, and the tail fan flicking hard
  // and then less and less.
  AssetArt a{"tail_react", {}, {}};
  constexpr int N = 12;
  const double turn[N] = {0.1, 0.45, 0.7, 0.75, 0.72, 0.7, 0.66, 0.6, 0.5, 0.36, 0.2, 0.08};
  const double lift[N] = {44, 38, 30, 40, 26, 34, 22, 28, 16, 18, 10, 6};
  const double wag[N] = {0, 24, -24, 22, -20, 17, -14, 11, -8, 5, -2, 0};
  const double height[N] = {1.06, 1.02, 0.98, 1.01, 0.99, 1.005, 0.995, 1.0, 1.0, 1.0, 1.0, 1.0};
  for (int i = 0; i < N; ++i) {
    Pose p;
    p.eyes = i == 0 ? Eyes::WIDE : Eyes::OPEN;
    p.head_turn = turn[i];
    p.head_tilt = 7.0 * turn[i];
    p.look_x = 1.0;
    p.look_y = 0.7;
    p.tail = lift[i];
    p.tail_wag = wag[i];
    p.tail_spread = 1.0 + 0.15 * (lift[i] / 44.0);
    p.mouth = i <= 2 ? Mouth::OH : Mouth::SMILE;
    p.mouth_open = 0.3;
    p.blush = 0.8 + 0.2 * (i > 4);
    p.tilt = 2.0 * turn[i] + 0.8 * wag[i] / 24.0;
    p.flipper_left = 30.0 + 20.0 * (i <= 2) ;
    p.flipper_right = 30.0 + 30.0 * (i <= 1);
    squash(p, height[i]);
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt eating() {
  // Bite, chew, chew, with the cheeks going round and the head bobbing in
  // time; the fish gets smaller bite by bite.
  AssetArt a{"eating", {}, {}};
  struct Step {
    Eyes eyes;
    Mouth mouth;
    double open;
    double puff;
    double bites;
    double bob;
  };
  const Step steps[] = {
      {Eyes::OPEN, Mouth::OH, 0.6, 0.0, 0.0, 0.0},       {Eyes::OPEN, Mouth::OH, 0.9, 0.0, 0.0, 1.0},
      {Eyes::HAPPY, Mouth::MUNCH, 0.1, 0.5, 0.2, -0.6},  {Eyes::HAPPY, Mouth::MUNCH, 0.7, 0.35, 0.2, 0.4},
      {Eyes::HAPPY, Mouth::MUNCH, 0.1, 0.6, 0.2, -0.5},  {Eyes::HAPPY, Mouth::MUNCH, 0.6, 0.3, 0.2, 0.3},
      {Eyes::OPEN, Mouth::OH, 0.9, 0.1, 0.2, 1.0},       {Eyes::HAPPY, Mouth::MUNCH, 0.1, 0.55, 0.45, -0.6},
      {Eyes::HAPPY, Mouth::MUNCH, 0.7, 0.35, 0.45, 0.4}, {Eyes::HAPPY, Mouth::MUNCH, 0.1, 0.6, 0.45, -0.5},
      {Eyes::HAPPY, Mouth::MUNCH, 0.6, 0.3, 0.45, 0.3},  {Eyes::OPEN, Mouth::OH, 0.9, 0.1, 0.45, 1.0},
      {Eyes::HAPPY, Mouth::MUNCH, 0.1, 0.6, 0.7, -0.6},  {Eyes::HAPPY, Mouth::MUNCH, 0.7, 0.4, 0.7, 0.4},
      {Eyes::HAPPY, Mouth::MUNCH, 0.1, 0.55, 0.7, -0.5}, {Eyes::HAPPY, Mouth::SMILE, 0.0, 0.3, 0.7, 0.0},
  };
  int i = 0;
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
    p.face_drop = 0.8 * std::max(0.0, s.bob);
    squash(p, 1.0 - 0.02 * std::max(0.0, s.bob) + 0.01 * std::max(0.0, -s.bob));
    p.flipper_left = -128.0;
    p.flipper_right = -128.0;
    p.flipper_left_reach = 0.92;
    p.flipper_right_reach = 0.92;
    p.tail = 10.0 + 6.0 * std::sin(TAU * i / 8.0);
    p.tail_wag = 7.0 * std::sin(TAU * (i - 1) / 8.0);
    a.drawings.push_back(p);
    ++i;
  }
  return a;
}

AssetArt sweeping() {
  // A broom as tall as the body, pushed to and fro along the floor with both
  // flippers, the eyes following the bristles; dust puffs up where each
  // stroke turns. One stroke there and back per eight drawings, close to the
  // renderer's sweep sway (1.5 s).
  AssetArt a{"sweeping", {}, {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7}};
  constexpr int N = 8;
  for (int i = 0; i < N; ++i) {
    Pose p;
    const double c = std::cos(TAU * i / N);
    p.prop = Prop::BROOM;
    p.broom_x = 29.0 - 11.0 * c;  // 18 at the left end, 40 at the right
    // Dust kicks up at the ends of the stroke and drifts for a drawing or two.
    const int since_turn = i % 4;
    p.dust = since_turn == 0 ? 1.0 : (since_turn == 1 ? 0.75 : (since_turn == 2 ? 0.35 : 0.0));
    p.dust_phase = since_turn / 3.0;
    p.dust_side = i < 4 ? -1.0 : 1.0;  // kicked out where the stroke turned
    p.look_x = std::clamp((p.broom_x - 50.0) / 26.0, -1.0, 0.0);
    p.look_y = 1.0;
    p.blink = 0.3;
    p.face_drop = 1.4;
    p.head_tilt = -5.0 + 2.5 * c;
    p.head_turn = -0.15 - 0.08 * c;
    p.tilt = -1.6 * std::sin(TAU * i / N);
    squash(p, 1.0 - 0.012 * std::abs(std::sin(TAU * i / N)));
    p.blush = 0.7;
    p.tail_wag = 7.0 * std::sin(TAU * (i - 1) / N);
    p.tail = 5.0 * std::cos(TAU * (i - 1) / N);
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
  // A big yawn with a stretch, then it sinks, flops down with a squash and
  // settles into the sleeping pose.
  AssetArt a{"sleep_enter", {}, {}};
  struct Key {
    double lie, height, arms, yawn;
    Eyes eyes;
    double blink;
  };
  const Key keys[] = {
      {0.0, 1.02, 70, 0.4, Eyes::OPEN, 0.5},   {0.0, 1.05, 140, 1.0, Eyes::CONTENT, 0.0},
      {0.0, 1.0, 60, 0.35, Eyes::OPEN, 0.65},  {0.15, 0.97, 34, -1, Eyes::CONTENT, 0.0},
      {0.45, 0.99, 30, -1, Eyes::CONTENT, 0.0}, {0.8, 1.0, 28, -1, Eyes::CONTENT, 0.0},
      {1.0, 0.94, 28, -1, Eyes::CONTENT, 0.0},  {1.0, 1.0, 28, -1, Eyes::CONTENT, 0.0},
  };
  for (const Key& k : keys) {
    Pose p = asleep(0.0);
    p.lie = k.lie;
    p.eyes = k.eyes;
    p.blink = k.blink;
    p.mouth = k.yawn >= 0.0 ? Mouth::YAWN : Mouth::SMILE;
    p.mouth_open = std::max(0.0, k.yawn);
    p.flipper_left = k.arms;
    p.flipper_right = k.arms;
    p.scale_y = k.height;
    p.scale_x = 1.0 / std::sqrt(k.height);
    p.tail = k.height < 0.96 ? 10.0 : 0.0;
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt sleep_wake() {
  // Stirs, sits up, a long stretch with a yawn, blinks awake.
  AssetArt a{"sleep_wake", {}, {}};
  struct Key {
    double lie, height, arms, yawn;
    Eyes eyes;
    double blink;
  };
  const Key keys[] = {
      {1.0, 1.02, 28, -1, Eyes::CONTENT, 0.0},  {0.75, 1.0, 28, -1, Eyes::CONTENT, 0.0},
      {0.4, 0.99, 34, -1, Eyes::OPEN, 0.75},    {0.1, 1.0, 60, 0.4, Eyes::OPEN, 0.7},
      {0.0, 1.06, 150, 0.9, Eyes::CONTENT, 0.0}, {0.0, 0.97, 86, 0.35, Eyes::OPEN, 0.55},
      {0.0, 1.01, 42, -1, Eyes::OPEN, 0.25},    {0.0, 1.0, 30, -1, Eyes::OPEN, 0.0},
  };
  for (const Key& k : keys) {
    Pose p = asleep(0.0);
    p.lie = k.lie;
    p.eyes = k.eyes;
    p.blink = k.blink;
    p.mouth = k.yawn >= 0.0 ? Mouth::YAWN : Mouth::SMILE;
    p.mouth_open = std::max(0.0, k.yawn);
    p.flipper_left = k.arms;
    p.flipper_right = k.arms;
    p.scale_y = k.height;
    p.scale_x = 1.0 / std::sqrt(k.height);
    p.blush = 0.6;
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt dragging() {
  // Held by the scruff, the body swings like a pendulum; the flippers and the
  // tail fan trail the swing.
  AssetArt a{"dragging", {}, {}};
  constexpr int N = 8;
  for (int i = 0; i < N; ++i) {
    Pose p;
    const double s = wave(i, N);
    p.stretch_top = 1.0;
    p.scale_x = 0.87;
    p.scale_y = 0.92;
    p.lift = 4.0;
    p.tilt = 3.0 * s;
    p.flipper_left = 8.0 + 12.0 * wave(i, N, 1.0, -0.12);
    p.flipper_right = 8.0 - 12.0 * wave(i, N, 1.0, -0.12);
    p.tail = -14.0 + 6.0 * wave(i, N, 1.0, -0.2);
    p.tail_wag = -10.0 * wave(i, N, 1.0, -0.2);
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
  // Stretched by the fall, flippers flailing out of step, the tail fan
  // fluttering.
  AssetArt a{"falling", {}, {}};
  constexpr int N = 6;
  for (int i = 0; i < N; ++i) {
    Pose p;
    p.eyes = Eyes::WIDE;
    p.mouth = Mouth::OH;
    p.mouth_open = 0.9;
    p.brows = -0.8;
    p.flipper_left = 152.0 + 12.0 * wave(i, N);
    p.flipper_right = 152.0 + 12.0 * wave(i, N, 1.0, 0.33);
    p.tail = 36.0 + 8.0 * wave(i, N, 2.0);
    p.tail_wag = 10.0 * wave(i, N, 1.0, 0.15);
    p.sweat = 1.0;
    p.scale_x = 0.93;
    p.scale_y = 0.98;
    p.lift = 2.0;
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt landing() {
  // A hard squash, a rebound stretch, a smaller squash, settling; the
  // flippers come down late and the tail fan bounces after the body.
  AssetArt a{"landing", {}, {}};
  constexpr int N = 10;
  const double height[N] = {0.8, 0.87, 1.06, 1.035, 0.955, 0.98, 1.015, 1.0, 0.997, 1.0};
  const double arms[N] = {92, 84, 64, 46, 34, 38, 32, 30, 30, 30};
  const double tail[N] = {30, 24, 42, 22, 6, 12, 6, 4, 2, 0};
  const Eyes eyes[N] = {Eyes::SQUINT, Eyes::SQUINT, Eyes::WIDE, Eyes::WIDE, Eyes::OPEN,
                        Eyes::OPEN,   Eyes::OPEN,   Eyes::OPEN, Eyes::OPEN, Eyes::OPEN};
  for (int i = 0; i < N; ++i) {
    Pose p;
    p.scale_y = height[i];
    p.scale_x = std::min(1.11, 1.0 / std::sqrt(height[i]) + (height[i] < 0.9 ? 0.02 : 0.0));
    p.eyes = eyes[i];
    p.blink = i == 6 ? 0.5 : 0.0;
    p.mouth = i <= 3 ? Mouth::OH : Mouth::SMILE;
    p.mouth_open = 0.4;
    p.flipper_left = arms[i];
    p.flipper_right = arms[i];
    p.tail = tail[i];
    p.tail_spread = 1.0 - (1.0 - height[i]) * 0.4;
    p.sweat = i >= 2 && i <= 4 ? 0.7 : 0.0;
    a.drawings.push_back(p);
  }
  return a;
}

AssetArt dizzy() {
  // A wobble round and round like a top about to fall over: tilt and squash
  // a quarter turn apart, the head lagging, swirling eyes turning.
  AssetArt a{"dizzy", {}, {}};
  constexpr int N = 16;
  for (int i = 0; i < N; ++i) {
    Pose p;
    p.eyes = Eyes::SPIRAL;
    p.spiral_phase = -2.0 * TAU * i / N;
    p.mouth = Mouth::WOBBLE;
    p.tilt = 4.5 * wave(i, N, 2.0);
    squash(p, 1.0 + 0.03 * wave(i, N, 2.0, 0.25));
    p.head_tilt = 7.0 * wave(i, N, 2.0, -0.12);
    p.head_turn = 0.15 * wave(i, N, 2.0, -0.12);
    p.flipper_left = 22.0 + 10.0 * wave(i, N, 2.0, -0.2);
    p.flipper_right = 22.0 - 10.0 * wave(i, N, 2.0, -0.2);
    p.blush = 0.35;
    p.tail = -8.0;
    p.tail_wag = 10.0 * wave(i, N, 2.0, -0.3);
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
  idle.duration_ms = 2880;  // the pace of the loop: one sway of the idle drawings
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
