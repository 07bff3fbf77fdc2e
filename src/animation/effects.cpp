/*
 * Computes the pose of a sprite from an effect name and the elapsed time alone. pose_for finds the
 * row for the name, clamps the time, computes the shared breathing wave and lets the row's
 * function change a fresh pose. Nothing is kept between calls, so the same input gives the same
 * pose and frames may be skipped or repeated freely.
 */
#include "animation/effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace nuobobo::animation {

namespace {

using std::numbers::pi;

// One row per effect kind: t is the clamped elapsed time, b the shared
// breathing wave sin(2.35 t). Each row starts from the neutral pose.
struct Row final {
  std::string_view kind;
  // Writes only the fields its effect changes; the others keep the defaults of EffectPose.
  void (*apply)(EffectPose& pose, double t, double b);
};

// The two scales move in opposite directions: at b = 1 the width is 0.994 and the height 1.012.
// One cycle lasts about 2.7 s.
void breath(EffectPose& p, double, double b) {
  p.scale_x = 1.0 - 0.006 * b;
  p.scale_y = 1.0 + 0.012 * b;
}

void micro_idle(EffectPose& p, double, double b) {
  p.offset_y = 0.35 * b;
  p.scale_x = 1.0 - 0.002 * b;
  p.scale_y = 1.0 + 0.004 * b;
  p.shadow_opacity = 0.2;
}

void think(EffectPose& p, double t, double b) {
  const double s = std::sin(2.2 * t);
  // Swings around -1.5, between -2.6 and -0.4, so the pose is already shifted at time zero.
  p.offset_y = -1.5 + 1.1 * b;
  p.rotation_degrees = 1.8 * s;
  p.scale_y = 1.0 + 0.009 * b;
  p.decoration = "thought";
}

void walk_placeholder(EffectPose& p, double t, double) {
  const double w = std::sin(12.0 * t);
  // The absolute value doubles the rate: offset and shadow peak twice, about every 0.26 s, during
  // one full swing of the rotation.
  const double a = std::abs(w);
  p.offset_y = -3.5 * a;
  p.rotation_degrees = 0.7 * w;
  p.scale_x = 1.0 + 0.006 * w;
  p.scale_y = 1.0 - 0.012 * a;
  p.shadow_scale = 1.0 - 0.14 * a;
  p.shadow_opacity = 0.18;
}

void walk_frames(EffectPose& p, double t, double) {
  // Peaks 4.16 times a second, or every 0.24 s, which matches two walking frames of 120 ms.
  const double a = std::abs(std::sin(2.0 * pi * 2.08 * t));
  p.offset_y = -0.75 * a;
  p.shadow_scale = 1.0 - 0.05 * a;
  p.shadow_opacity = 0.2;
}

void walk_start(EffectPose& p, double t, double) {
  // Capping q makes this a single pulse: it peaks at 0.13 s, returns to zero at 0.26 s and stays
  // there.
  const double q = std::min(1.0, t / 0.26);
  const double a = std::sin(pi * q);
  p.offset_y = 1.2 * a;
  p.scale_x = 1.0 + 0.018 * a;
  p.scale_y = 1.0 - 0.025 * a;
  p.shadow_scale = 1.0 + 0.05 * a;
  p.shadow_opacity = 0.2;
}

void walk_stop(EffectPose& p, double t, double) {
  // The cosine starts at 1, so the squash is strongest at once and then rings out; after 0.25 s
  // the envelope is down to about 0.05.
  const double s = std::exp(-12.0 * t) * std::cos(24.0 * t);
  p.offset_y = 0.8 * std::abs(s);
  p.scale_x = 1.0 + 0.012 * s;
  p.scale_y = 1.0 - 0.018 * s;
  p.shadow_scale = 1.0 + 0.04 * s;
  p.shadow_opacity = 0.2;
}

void bounce(EffectPose& p, double t, double) {
  // Cutting off the negative half gives a hop of about 0.47 s followed by an equal rest.
  const double w = std::max(0.0, std::sin(2.15 * pi * t));
  p.offset_y = -10.0 * w;
  p.scale_x = 1.0 + 0.018 * w;
  p.scale_y = 1.0 - 0.024 * w;
  p.shadow_scale = 1.0 - 0.23 * w;
  p.decoration = "sparkle";
}

void head_pat(EffectPose& p, double t, double) {
  // The sine starts at zero, so the motion builds from the neutral offset and scale before the
  // decay takes over.
  const double s = std::exp(-4.8 * t) * std::sin(9.0 * t);
  p.offset_y = 0.8 * std::abs(s);
  p.scale_x = 1.0 + 0.003 * s;
  p.scale_y = 1.0 - 0.005 * s;
  p.shadow_opacity = 0.2;
}

void talk(EffectPose& p, double t, double) {
  const double w = std::sin(7.6 * t);
  p.offset_y = -1.8 * std::abs(w);
  p.rotation_degrees = 0.7 * w;
  p.decoration = "voice";
}

void angry(EffectPose& p, double t, double) {
  const double w = std::sin(20.0 * t);
  p.offset_x = 2.5 * w;
  p.rotation_degrees = 1.1 * w;
  p.decoration = "anger";
}

void recoil(EffectPose& p, double t, double) {
  // Starts at full strength and only fades: offset_x goes from -10 at time zero to about -1.35
  // after 0.25 s.
  const double i = std::exp(-8.0 * t);
  p.offset_x = -10.0 * i;
  p.scale_x = 1.0 - 0.035 * i;
  p.rotation_degrees = -3.0 * i;
}

void poke_frames(EffectPose& p, double t, double) {
  const double i = std::exp(-7.0 * t);
  p.offset_x = -2.0 * i;
  p.rotation_degrees = -0.8 * i;
  p.shadow_opacity = 0.2;
}

void tail_react(EffectPose& p, double t, double) {
  // Kept signed, so the offset swings to both sides while it decays.
  const double s = std::exp(-5.5 * t) * std::sin(13.0 * t);
  p.offset_x = 0.8 * s;
  p.rotation_degrees = 0.7 * s;
  p.shadow_opacity = 0.2;
}

void eat(EffectPose& p, double t, double) {
  const double w = std::max(0.0, std::sin(11.0 * t));
  p.offset_y = -2.8 * w;
  p.scale_x = 1.0 + 0.012 * w;
  p.scale_y = 1.0 - 0.015 * w;
  p.decoration = "crumb";
}

void sweep(EffectPose& p, double t, double) {
  const double w = std::sin(4.2 * t);
  p.offset_x = 2.5 * w;
  p.rotation_degrees = 2.4 * w;
  p.decoration = "sweep";
}

void sleep(EffectPose& p, double, double b) {
  p.offset_y = 1.6 * b;
  p.scale_x = 1.0 - 0.008 * b;
  p.scale_y = 1.0 + 0.013 * b;
  p.decoration = "sleep";
}

void sleep_enter(EffectPose& p, double t, double) {
  // Rises evenly for 1.05 s and then holds its end value, whereas sleep_wake runs down to zero
  // offset.
  const double q = std::min(1.0, t / 1.05);
  p.offset_y = q;
  p.shadow_scale = 1.0 + 0.04 * q;
}

void sleep_wake(EffectPose& p, double t, double) {
  const double q = std::min(1.0, t / 0.9);
  p.offset_y = 0.8 * (1.0 - q);
  p.shadow_opacity = 0.2;
}

// The underscore is needed because float is a keyword; the table lists the effect as "float".
void float_(EffectPose& p, double t, double) {
  const double w = std::sin(5.8 * t);
  p.offset_y = 2.4 * w;
  p.rotation_degrees = 2.2 * w;
  p.shadow_opacity = 0.0;
}

void fall(EffectPose& p, double t, double) {
  // The tilt grows evenly, 5 degrees at 0.21 s, and holds at 10 from 0.42 s on.
  const double q = std::min(1.0, t / 0.42);
  p.rotation_degrees = 10.0 * q;
  p.scale_x = 1.0 + 0.012 * q;
  p.scale_y = 1.0 - 0.018 * q;
  p.shadow_opacity = 0.0;
}

void landing(EffectPose& p, double t, double) {
  // Only the compressing half of the damped cosine.
  const double c = std::max(0.0, std::exp(-8.0 * t) * std::cos(19.0 * t));
  p.offset_y = 2.0 * c;
  p.scale_x = 1.0 + 0.055 * c;
  p.scale_y = 1.0 - 0.075 * c;
  p.shadow_scale = 1.0 + 0.16 * c;
  p.shadow_opacity = 0.25;
}

void dizzy(EffectPose& p, double t, double) {
  const double w = std::sin(10.0 * t);
  p.offset_x = 1.5 * w;
  p.rotation_degrees = 2.8 * w;
  p.decoration = "dizzy";
}

// The count must match the rows: a shorter list would leave an empty name with a null function,
// which an empty kind would select and call. Names must be unique, as the first match wins.
constexpr std::array<Row, 23> ROWS = {{
    {"breath", breath},
    {"micro_idle", micro_idle},
    {"think", think},
    {"walk_placeholder", walk_placeholder},
    {"walk_frames", walk_frames},
    {"walk_start", walk_start},
    {"walk_stop", walk_stop},
    {"bounce", bounce},
    {"head_pat", head_pat},
    {"talk", talk},
    {"angry", angry},
    {"recoil", recoil},
    {"poke_frames", poke_frames},
    {"tail_react", tail_react},
    {"eat", eat},
    {"sweep", sweep},
    {"sleep", sleep},
    {"sleep_enter", sleep_enter},
    {"sleep_wake", sleep_wake},
    {"float", float_},
    {"fall", fall},
    {"landing", landing},
    {"dizzy", dizzy},
}};

}  // namespace

EffectPose pose_for(std::string_view kind, double elapsed_seconds) {
  EffectPose pose;
  const auto row =
      std::find_if(ROWS.begin(), ROWS.end(), [kind](const Row& r) { return r.kind == kind; });
  // An unknown kind is no error and yields the untouched default pose.
  if (row == ROWS.end()) {
    return pose;
  }
  // NaN fails the comparison and is treated like a negative time as well.
  const double t = elapsed_seconds > 0.0 ? elapsed_seconds : 0.0;
  row->apply(pose, t, std::sin(2.35 * t));
  return pose;
}

}  // namespace nuobobo::animation
