#pragma once

#include <limits>
#include <map>

#include <QString>

namespace nuobobo::behavior {

// Two in-memory cooldowns for context reactions: one for any reaction, one per
// context key ("<EVENT>:<category>"). Times are monotonic seconds.
class Cooldown final {
 public:
  Cooldown(double global_seconds, double context_seconds);

  // False while less than global_seconds have passed since the last reaction
  // of any kind; otherwise true exactly when at least context_seconds have
  // passed since the last reaction with this key (always for a new key).
  bool can_fire(const QString& context_key, double now) const;
  void record(const QString& context_key, double now);

  double global_seconds() const { return global_seconds_; }
  double context_seconds() const { return context_seconds_; }

 private:
  double global_seconds_;
  double context_seconds_;
  double last_any_ = -std::numeric_limits<double>::infinity();
  std::map<QString, double> last_by_key_;
};

}  // namespace nuobobo::behavior
