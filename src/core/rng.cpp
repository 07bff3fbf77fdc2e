#include "core/rng.h"

#include <algorithm>
#include <cmath>

namespace nuobobo::core {

Rng::Rng() : engine_(std::random_device{}()) {}

Rng::Rng(std::uint64_t seed) : engine_(seed) {}

double Rng::random() {
  // 53 random bits give every double in [0, 1) with a uniform step.
  return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

double Rng::uniform(double a, double b) {
  return a + (b - a) * random();
}

bool Rng::coin() {
  return random() < 0.5;
}

std::size_t Rng::index(std::size_t n) {
  const auto i = static_cast<std::size_t>(std::floor(random() * static_cast<double>(n)));
  return std::min(i, n - 1);
}

}  // namespace nuobobo::core
