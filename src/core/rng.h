#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

namespace nuobobo::core {

// The program's one random source. Every draw goes through random(), so a test
// can subclass it and script the exact sequence of values the callers see.
class Rng {
 public:
  Rng();  // seeded from std::random_device
  explicit Rng(std::uint64_t seed);
  virtual ~Rng() = default;
  Rng(const Rng&) = delete;
  Rng& operator=(const Rng&) = delete;

  // A real in [0, 1).
  virtual double random();

  // A real between a and b: a + (b - a) * random().
  double uniform(double a, double b);

  // True with probability one half: random() < 0.5.
  bool coin();

  // An index in [0, n) from one draw: floor(random() * n); n must be > 0.
  std::size_t index(std::size_t n);

 private:
  std::mt19937_64 engine_;
};

}  // namespace nuobobo::core
