/*
 * Turns the action and asset tables into one JSON tree with two objects, actions and assets, each
 * keyed by id. Actions refer to assets by id only, and nothing here checks that the id exists.
 * Frame lists hold paths built by the same function that names the saved PNG files, so both sides
 * agree. Ordered JSON keeps keys in insertion order, which makes the output stable.
 */
#include "manifest.h"

#include <cstdio>

namespace nuobobo::spritegen {
namespace {

nlohmann::ordered_json segment_json(const Segment& s) {
  nlohmann::ordered_json j;
  j["asset"] = s.asset;
  j["duration_ms"] = s.duration_ms;
  if (!s.effect.empty()) {
    j["effect"] = s.effect;
  }
  return j;
}

}  // namespace

std::string frame_path(const std::string& asset_id, int height, int drawing) {
  char name[16];
  // Two digits are a minimum: 7 gives 07.png and 100 gives 100.png.
  std::snprintf(name, sizeof name, "%02d.png", drawing);
  return "assets/sprites/" + asset_id + "/" + std::to_string(height) + "/" + name;
}

nlohmann::ordered_json build_manifest(const std::vector<ActionEntry>& actions,
                                      const std::vector<AssetArt>& assets) {
  nlohmann::ordered_json root;
  nlohmann::ordered_json& acts = root["actions"] = nlohmann::ordered_json::object();
  for (const ActionEntry& a : actions) {
    nlohmann::ordered_json j;
    j["id"] = a.action;
    j["asset"] = a.asset;
    j["loop"] = a.loop;
    // Tests presence, not value, so a duration of 0 is still written.
    if (a.duration_ms) {
      j["duration_ms"] = *a.duration_ms;
    }
    j["priority"] = a.priority;
    j["interruptible"] = a.interruptible;
    j["return_state"] = a.return_state;
    j["anchor"] = {{"type", a.anchor}, {"x", a.anchor_x}, {"y", a.anchor_y}};
    j["procedural_motion"] = {{"type", a.effect}};
    j["quality"] = "final";
    j["requires_real_frames"] = false;
    if (a.enter || a.exit) {
      nlohmann::ordered_json t = nlohmann::ordered_json::object();
      if (a.enter) {
        t["enter"] = segment_json(*a.enter);
      }
      if (a.exit) {
        t["exit"] = segment_json(*a.exit);
      }
      j["transition"] = t;
    }
    // A repeated action id replaces the earlier entry.
    acts[a.action] = j;
  }
  // Adding this key can move the members of root, so the acts reference must not be used from here
  // on.
  nlohmann::ordered_json& arts = root["assets"] = nlohmann::ordered_json::object();
  for (const AssetArt& art : assets) {
    nlohmann::ordered_json frames = nlohmann::ordered_json::object();
    for (const int h : FRAME_HEIGHTS) {
      nlohmann::ordered_json list = nlohmann::ordered_json::array();
      if (art.order.empty()) {
        for (std::size_t i = 0; i < art.drawings.size(); ++i) {
          list.push_back(frame_path(art.id, h, static_cast<int>(i)));
        }
      } else {
        // Entries index the drawings and may repeat: 0, 1, 0 lists 00.png, 01.png, 00.png without
        // another file being needed.
        for (const int i : art.order) {
          list.push_back(frame_path(art.id, h, i));
        }
      }
      frames[std::to_string(h)] = list;
    }
    arts[art.id] = {{"frames", frames}};
  }
  return root;
}

}  // namespace nuobobo::spritegen
