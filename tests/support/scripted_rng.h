#pragma once

#include <deque>
#include <initializer_list>
#include <utility>

#include "core/rng.h"

namespace nuobobo::testing {

// Hands out the scripted draws in order, then `fallback` forever. `draws`
// counts every call so a test can check how many numbers were taken.
class ScriptedRng final : public core::Rng {
 public:
  explicit ScriptedRng(double fallback = 0.5) : Rng(1), fallback_(fallback) {}
  explicit ScriptedRng(std::deque<double> values, double fallback = 0.5)
      : Rng(1), queue_(std::move(values)), fallback_(fallback) {}

  void push(std::initializer_list<double> values) { queue_.insert(queue_.end(), values); }
  bool drained() const { return queue_.empty(); }
  int draws() const { return draws_; }

  double random() override {
    ++draws_;
    if (queue_.empty()) {
      return fallback_;
    }
    const double value = queue_.front();
    queue_.pop_front();
    return value;
  }

 private:
  std::deque<double> queue_;
  double fallback_;
  int draws_ = 0;
};

}  // namespace nuobobo::testing
