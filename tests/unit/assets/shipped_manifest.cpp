/*
 * Loads the action manifest from the source tree and derives from it what the asset tests check.
 * The parsed document is cached and shared for the whole process, and the pose entries are copied
 * out of it. The asset helpers then work on one such entry at a time, adding the images that
 * depend on facing direction.
 */
#include "shipped_manifest.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace nuobobo::testing {

const std::vector<std::string>& pose_names() {
  static const std::vector<std::string> names = {
      "IDLE",    "BLINK",      "GLANCE",     "THINKING", "WALKING",  "HAPPY",
      "HEAD_PAT", "TALKING",   "ANGRY",      "POKE_REACT", "TAIL_REACT", "EATING",
      "SWEEPING", "SLEEPING",  "DRAGGING",   "FALLING",  "LANDING",  "DIZZY",
  };
  return names;
}

std::filesystem::path project_root() { return std::filesystem::path(NUOBOBO_SOURCE_DIR); }

const nlohmann::ordered_json& shipped_manifest() {
  // Parsing happens once, on the first call. If the lambda throws, the static stays uninitialised
  // and the next call tries again.
  static const nlohmann::ordered_json manifest = [] {
    std::ifstream file(project_root() / "assets" / "manifests" / "actions.json", std::ios::binary);
    if (!file) {
      throw std::runtime_error("actions.json is missing");
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The JSON parser skips a UTF-8 byte-order mark silently, so it has to be looked for in the
    // raw bytes.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      throw std::runtime_error("actions.json starts with a byte-order mark");
    }
    return nlohmann::ordered_json::parse(bytes);
  }();
  return manifest;
}

std::map<std::string, nlohmann::ordered_json> entries_by_pose() {
  std::map<std::string, nlohmann::ordered_json> out;
  // The ordered JSON type iterates in file order, which is what makes the later of two entries for
  // one pose win.
  for (const auto& [name, entry] : shipped_manifest().at("actions").items()) {
    if (!entry.is_object()) {
      continue;
    }
    const std::string pose = entry.contains("id") ? entry.at("id").get<std::string>() : name;
    out[pose] = entry;
  }
  return out;
}

std::set<std::string> body_assets(const std::string& pose, const nlohmann::ordered_json& entry) {
  // For these two poses the entry's own asset is not consulted.
  if (pose == "IDLE") {
    return {"idle_front", "idle_back"};
  }
  if (pose == "THINKING") {
    return {"idle_think", "idle_back"};
  }
  std::set<std::string> out = {entry.at("asset").get<std::string>()};
  if (pose == "WALKING") {
    out.insert({"idle_back", "idle_front", "walk_side_right"});
  }
  return out;
}

std::set<std::string> segment_assets(const nlohmann::ordered_json& entry) {
  std::set<std::string> out;
  if (!entry.contains("transition") || !entry.at("transition").is_object()) {
    return out;
  }
  for (const char* key : {"enter", "exit"}) {
    const auto& t = entry.at("transition");
    if (!t.contains(key)) {
      continue;
    }
    const std::string id = t.at(key).value("asset", std::string());
    out.insert(id);
    const std::string suffix = "_left";
    // With "turn_left", the five characters from index 4 match, so "turn_right" is added as well.
    // An id that is just "_left" is left alone.
    if (id.size() > suffix.size() && id.compare(id.size() - suffix.size(), suffix.size(), suffix) == 0) {
      out.insert(id.substr(0, id.size() - suffix.size()) + "_right");
    }
  }
  return out;
}

}  // namespace nuobobo::testing
