// Reads an action manifest from arbitrary bytes: parsing, the action table,
// the artwork and size choice of every clip, and a state machine over the
// table. Malformed data must end in the documented failures only.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "animation/asset_registry.h"
#include "animation/state_machine.h"
#include "core/json_file.h"

using nuobobo::animation::ActionSpecs;
using nuobobo::animation::ActionStateMachine;
using nuobobo::core::Json;

namespace {

constexpr std::string_view DIRECTIONS[] = {"left", "right", "up", "down"};
constexpr int HEIGHTS[] = {187, 238, 306};

// Catches inside the loop, so a refusal at height 187 still lets 238 and 306 be tried. Exceptions
// of other types pass up to the entry point.
void choose(const Json& assets, const std::string& asset_id) {
  for (const int height : HEIGHTS) {
    try {
      (void)nuobobo::animation::choose_frame_size(assets, asset_id, height);
    } catch (const std::runtime_error&) {
    }
  }
}

void exercise(const Json& manifest) {
  const ActionSpecs specs = nuobobo::animation::read_action_specs(manifest, "fuzz");
  // Static, so that the reference below can bind to an empty object without copying the manifest's
  // own "assets" value, which may be of any JSON type.
  static const Json no_assets = Json::object();
  const auto it = manifest.find("assets");
  const Json& assets = it == manifest.end() ? no_assets : *it;
  for (const auto& [action, spec] : specs) {
    for (const std::string_view direction : DIRECTIONS) {
      choose(assets, nuobobo::animation::body_asset_for(spec, direction));
      if (spec.enter) {
        choose(assets, nuobobo::animation::segment_asset_for(spec.enter->asset_id, direction));
      }
      if (spec.exit) {
        choose(assets, nuobobo::animation::segment_asset_for(spec.exit->asset_id, direction));
      }
    }
  }
  ActionStateMachine machine(specs);
  // Requests advance by 0.5 while each update looks 1e6 ahead, so the machine also sees time run
  // backwards: request at 0.0, update at 1000000.5, next request at 0.5.
  double now = 0.0;
  for (const auto& [action, spec] : specs) {
    machine.request(action, now, "fuzz");
    machine.queue_after_current(spec.return_state);
    now += 0.5;
    // The current action may be missing from a table read from arbitrary bytes; the update is then
    // skipped.
    if (machine.specs().contains(machine.current())) {
      (void)machine.update(now + 1e6);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<Json> manifest = nuobobo::core::parse_json(bytes);
  if (!manifest) {
    return 0;
  }
  // These three types are the accepted ways to reject a manifest. Anything else leaves the
  // function uncaught and ends the run as a finding.
  try {
    exercise(*manifest);
  } catch (const std::runtime_error&) {
  } catch (const std::invalid_argument&) {
  } catch (const std::out_of_range&) {
  }
  return 0;
}
