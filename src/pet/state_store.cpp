#include "pet/state_store.h"

#include <algorithm>
#include <utility>

#include "core/clock.h"

namespace nuobobo::pet {

PetStateStore::PetStateStore(std::filesystem::path path, std::function<double()> wall_clock)
    : path_(std::move(path)), wall_clock_(wall_clock ? std::move(wall_clock) : core::wall_seconds) {}

PetState PetStateStore::load() const {
  core::Json mapping = core::read_json_object(path_);
  if (mapping.empty()) {
    mapping = core::read_json_object(core::sibling(path_, ".bak"));
  }
  if (mapping.empty()) {
    return PetState{};
  }
  PetState state = PetState::from_mapping(mapping);
  if (state.last_saved_at != 0.0) {
    // A clock that went backwards (a save "in the future") drifts nothing.
    state.advance(std::max(0.0, wall_clock_() - state.last_saved_at));
  }
  return state;
}

void PetStateStore::save(PetState& state) const {
  state.last_saved_at = wall_clock_();
  core::write_json_atomic(path_, state.to_mapping(), {.backup = true});
}

}  // namespace nuobobo::pet
