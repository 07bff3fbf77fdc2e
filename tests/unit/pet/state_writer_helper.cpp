// Test helper: saves the life state in a tight loop until it is killed.
// Usage: state_writer_helper <pet_state.json>
// Save n holds total_feedings = n, total_head_pats = 2n, total_drags = 3n and
// last_session_date = "n", so every saved file is distinguishable and
// internally consistent. It continues from the number it finds in the file
// and prints "ready" after its first save.
#include <cstdint>
#include <cstdio>
#include <string>

#include <QString>

#include "pet/state_store.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: state_writer_helper <pet_state.json>\n", stderr);
    return 64;
  }
  const nuobobo::pet::PetStateStore store(argv[1]);
  nuobobo::pet::PetState state = store.load();
  std::int64_t n = state.total_feedings;
  for (bool first = true;; first = false) {
    ++n;
    state.total_feedings = n;
    state.total_head_pats = 2 * n;
    state.total_drags = 3 * n;
    state.last_session_date = QString::number(n);
    store.save(state);
    if (first) {
      std::puts("ready");
      std::fflush(stdout);
    }
  }
}
