#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace nuobobo::testing {

// The 18 pose names, in catalogue order.
const std::vector<std::string>& pose_names();

// The shipped assets/manifests/actions.json, read directly.
const nlohmann::ordered_json& shipped_manifest();
std::filesystem::path project_root();

// Action entries keyed by the pose they describe ("id", else the entry's
// name; a later entry for the same pose replaces an earlier one).
std::map<std::string, nlohmann::ordered_json> entries_by_pose();

// Every body asset a pose can show, over the four facing directions.
std::set<std::string> body_assets(const std::string& pose, const nlohmann::ordered_json& entry);

// Segment assets of an entry, with the right-facing variants of "_left" ids.
std::set<std::string> segment_assets(const nlohmann::ordered_json& entry);

}  // namespace nuobobo::testing
