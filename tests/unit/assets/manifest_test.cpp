#include <algorithm>
#include <array>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "shipped_manifest.h"

using nlohmann::ordered_json;
using nuobobo::testing::body_assets;
using nuobobo::testing::entries_by_pose;
using nuobobo::testing::pose_names;
using nuobobo::testing::segment_assets;
using nuobobo::testing::shipped_manifest;

namespace {

const std::set<std::string> EFFECTS = {
    "breath", "micro_idle", "think",   "walk_placeholder", "walk_frames", "walk_start",
    "walk_stop", "bounce",  "head_pat", "talk",           "angry",       "recoil",
    "poke_frames", "tail_react", "eat", "sweep",          "sleep",       "sleep_enter",
    "sleep_wake", "float",  "fall",    "landing",          "dizzy",
};

bool is_pose(const ordered_json& v) {
  if (!v.is_string()) {
    return false;
  }
  const auto& names = pose_names();
  return std::find(names.begin(), names.end(), v.get<std::string>()) != names.end();
}

// An unforced request for `to` while in `from` wins when it outranks an
// uninterruptible action, or at least ties an interruptible one.
bool unforced_wins(const std::string& from, const std::string& to) {
  const auto entries = entries_by_pose();
  const ordered_json& a = entries.at(from);
  const ordered_json& b = entries.at(to);
  const int pa = a.value("priority", 0);
  const int pb = b.value("priority", 0);
  return a.value("interruptible", true) ? pb >= pa : pb > pa;
}

TEST(ShippedManifest, DescribesEveryPoseWithValidFields) {
  const auto entries = entries_by_pose();
  const ordered_json& assets = shipped_manifest().at("assets");
  for (const auto& [name, entry] : shipped_manifest().at("actions").items()) {
    ASSERT_TRUE(entry.is_object()) << name;
    EXPECT_TRUE(is_pose(entry.contains("id") ? entry.at("id") : ordered_json(name))) << name;
  }
  for (const std::string& pose : pose_names()) {
    SCOPED_TRACE(pose);
    ASSERT_TRUE(entries.contains(pose));
    const ordered_json& e = entries.at(pose);
    ASSERT_TRUE(e.contains("asset") && e.at("asset").is_string());
    EXPECT_TRUE(assets.contains(e.at("asset").get<std::string>()));
    EXPECT_TRUE(e.at("loop").is_boolean());
    EXPECT_TRUE(e.at("priority").is_number_integer());
    EXPECT_TRUE(e.at("interruptible").is_boolean());
    EXPECT_TRUE(is_pose(e.at("return_state")));
    if (e.contains("duration_ms")) {
      EXPECT_TRUE(e.at("duration_ms").is_number_integer());
      EXPECT_GT(e.at("duration_ms").get<int>(), 0);
    }
    EXPECT_TRUE(e.at("loop").get<bool>() || e.contains("duration_ms")) << "would never end";
    const std::string kind = e.at("anchor").at("type").get<std::string>();
    EXPECT_TRUE(kind == "ground" || kind == "drag" || kind == "seat" || kind == "sleep") << kind;
    const double ax = e.at("anchor").at("x").get<double>();
    const double ay = e.at("anchor").at("y").get<double>();
    EXPECT_TRUE(ax >= 0.0 && ax <= 1.0 && ay >= 0.0 && ay <= 1.0);
    EXPECT_TRUE(EFFECTS.contains(e.at("procedural_motion").at("type").get<std::string>()));
    if (e.contains("transition")) {
      for (const auto& [key, seg] : e.at("transition").items()) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(key == "enter" || key == "exit");
        EXPECT_FALSE(seg.at("asset").get<std::string>().empty());
        EXPECT_TRUE(seg.at("duration_ms").is_number_integer());
        EXPECT_GT(seg.at("duration_ms").get<int>(), 0);
        EXPECT_TRUE(EFFECTS.contains(seg.at("effect").get<std::string>()));
      }
    }
  }
}

TEST(ShippedManifest, EveryAssetAPoseCanShowIsDrawnAtAllThreeHeights) {
  const ordered_json& assets = shipped_manifest().at("assets");
  std::set<std::string> needed = {"idle_front", "idle_back", "idle_think", "walk_side_right"};
  for (const auto& [pose, entry] : entries_by_pose()) {
    needed.merge(body_assets(pose, entry));
    needed.merge(segment_assets(entry));
  }
  for (const std::string& id : needed) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(assets.contains(id));
    const ordered_json& frames = assets.at(id).at("frames");
    for (const char* height : {"187", "238", "306"}) {
      ASSERT_TRUE(frames.contains(height)) << height;
      EXPECT_GE(frames.at(height).size(), 1u);
      EXPECT_LE(frames.at(height).size(), 16u);
    }
  }
}

struct Contest {
  const char* current;
  const char* request;
  bool wins;
};

// What the rest of the pet relies on when it asks for a pose without forcing it.
constexpr std::array<Contest, 22> CONTESTS = {{
    {"IDLE", "WALKING", true},         // a wander starts from rest
    {"THINKING", "WALKING", true},     // and from a pondering pause
    {"IDLE", "BLINK", true},           {"IDLE", "GLANCE", true},
    {"WALKING", "BLINK", false},       // micro-motions never stop a walk
    {"WALKING", "TALKING", true},      {"SLEEPING", "TALKING", true},
    {"THINKING", "SLEEPING", true},    // the nap follows its pondering cue
    {"SLEEPING", "HAPPY", true},       // and ends in a happy stretch
    {"SWEEPING", "HAPPY", true},       {"IDLE", "SWEEPING", true},
    {"TALKING", "HEAD_PAT", true},     {"SWEEPING", "POKE_REACT", true},
    {"SLEEPING", "TAIL_REACT", true},  {"HAPPY", "EATING", true},
    {"POKE_REACT", "ANGRY", true},     // the third poke in a row
    {"ANGRY", "POKE_REACT", false},    {"HEAD_PAT", "BLINK", false},
    {"DIZZY", "HEAD_PAT", false},      {"LANDING", "TALKING", false},
    {"DRAGGING", "ANGRY", false},      {"FALLING", "HAPPY", false},
}};

TEST(ShippedManifest, PrioritiesLetTheRightPosesThrough) {
  for (const Contest& c : CONTESTS) {
    EXPECT_EQ(unforced_wins(c.current, c.request), c.wins) << c.request << " during " << c.current;
  }
}

TEST(ShippedManifest, TimingsFitTheirCallers) {
  const auto e = entries_by_pose();
  auto duration = [&](const char* pose) { return e.at(pose).value("duration_ms", 0); };
  auto loops = [&](const char* pose) { return e.at(pose).value("loop", false); };
  // Micro-motions are short and come back to rest.
  for (const char* pose : {"BLINK", "GLANCE"}) {
    EXPECT_FALSE(loops(pose)) << pose;
    EXPECT_LE(duration(pose), 2500) << pose;
  }
  // Talking lasts about as long as a speech bubble.
  EXPECT_FALSE(loops("TALKING"));
  EXPECT_GE(duration("TALKING"), 2500);
  EXPECT_LE(duration("TALKING"), 3600);
  // A nap cue lasts up to 58 s: sleep must not end on its own before that.
  EXPECT_TRUE(loops("SLEEPING") || duration("SLEEPING") > 58000);
  // Held and thrown poses last until the window moves on; a landing ends by
  // itself so that a queued dizzy spell can follow it.
  EXPECT_TRUE(loops("DRAGGING"));
  EXPECT_TRUE(loops("FALLING"));
  EXPECT_FALSE(loops("LANDING"));
  EXPECT_GT(duration("LANDING"), 0);
  // The withdraw activity walks off 1.5 s after turning angry; walking only
  // starts once the angry pose is over.
  EXPECT_LE(duration("ANGRY"), 1500);
  for (const auto& [pose, entry] : e) {
    if (!entry.value("loop", false)) {
      EXPECT_EQ(entry.at("return_state"), "IDLE") << pose;
    }
  }
  // Grabbed and falling poses hang in the middle of the window.
  EXPECT_EQ(e.at("DRAGGING").at("anchor").at("type"), "drag");
  EXPECT_EQ(e.at("FALLING").at("anchor").at("type"), "drag");
}

}  // namespace
