/*
 * Gates reactions by a shared time and a time per key, which record() sets together; can_fire()
 * only reads them.
 */
#include "behavior/cooldown.h"

namespace nuobobo::behavior {

Cooldown::Cooldown(double global_seconds, double context_seconds)
    : global_seconds_(global_seconds), context_seconds_(context_seconds) {}

bool Cooldown::can_fire(const QString& context_key, double now) const {
  // The initial minus infinity lets the first reaction through.
  if (now - last_any_ < global_seconds_) {
    return false;
  }
  const auto it = last_by_key_.find(context_key);
  if (it == last_by_key_.end()) {
    return true;
  }
  return now - it->second >= context_seconds_;
}

void Cooldown::record(const QString& context_key, double now) {
  last_any_ = now;
  last_by_key_[context_key] = now;
}

}  // namespace nuobobo::behavior
