// Feeds arbitrary bytes through the life-state reader: parse, build, drift,
// write and read back. Any meter outside [0, 1], a negative counter or a
// round trip that changes the state is a fault.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/json_file.h"
#include "pet/state.h"

namespace {

bool in_range(const nuobobo::pet::PetState& s) {
  for (double meter : {s.mood, s.energy, s.boredom, s.affinity, s.annoyance, s.dizziness}) {
    if (!(meter >= 0.0 && meter <= 1.0)) {
      return false;
    }
  }
  for (auto counter : {s.total_feedings, s.total_head_pats, s.total_pokes, s.total_drags, s.sessions}) {
    if (counter < 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto parsed = nuobobo::core::parse_json(bytes);
  if (!parsed) {
    return 0;
  }
  auto state = nuobobo::pet::PetState::from_mapping(*parsed);
  if (!in_range(state)) {
    __builtin_trap();
  }
  if (std::isfinite(state.last_saved_at)) {
    const auto again = nuobobo::core::parse_json(nuobobo::core::dump_json(state.to_mapping()));
    if (!again || !(nuobobo::pet::PetState::from_mapping(*again) == state)) {
      __builtin_trap();
    }
  }
  // Drift by the stored time, as a load far in the future would.
  state.advance(std::fabs(state.last_saved_at), state.last_session_date);
  state.tap(state.mood * 10.0);
  state.finish_activity(state.last_session_date);
  if (!in_range(state)) {
    __builtin_trap();
  }
  return 0;
}
