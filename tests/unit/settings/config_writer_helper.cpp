// Test helper: saves the settings in a tight loop until it is killed.
// Usage: config_writer_helper <config.json>
// Save n stores x = n, y = -n and updates/last_checked_at = n + 0.5, so every
// saved file is distinguishable and internally consistent. It continues from
// the number it finds in the file and prints "ready" after its first save.
#include <cstdio>
#include <cstdint>

#include "settings/config.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: config_writer_helper <config.json>\n", stderr);
    return 64;
  }
  nuobobo::settings::ConfigManager store(argv[1]);
  const auto x = store.get("x");
  std::int64_t n = x.is_number_integer() ? x.get<std::int64_t>() : 0;
  for (bool first = true;; first = false) {
    ++n;
    store.set("x", n, false);
    store.set("y", -n, false);
    store.set_nested("updates", "last_checked_at", static_cast<double>(n) + 0.5, false);
    store.set("mode", n % 2 == 0 ? "still" : "follow");
    if (first) {
      std::puts("ready");
      std::fflush(stdout);
    }
  }
}
