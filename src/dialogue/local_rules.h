#pragma once

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include <QString>

#include "behavior/behavior_engine.h"
#include "behavior/events.h"
#include "core/json_file.h"
#include "core/rng.h"

namespace nuobobo::dialogue {

// Picks the pet's lines from the local line files ("<name>.json" in one
// directory). Each file is read at most once per run; a missing or broken file
// stays silent until the next start. Recently spoken lines (the last 12, shared
// by every file and key) are avoided while fresher ones exist.
class DialogueManager final : public behavior::EventLineSource {
 public:
  static constexpr std::size_t RECENT_LIMIT = 12;

  // Without a generator the manager makes its own.
  explicit DialogueManager(std::filesystem::path dialogue_dir, core::Rng* rng = nullptr);

  std::optional<QString> pick_for_event(behavior::EventType type, const QString& category,
                                        const QString& personality) override;
  std::optional<QString> pick_interaction(const QString& kind, const QString& personality);
  std::optional<QString> pick_daily(const QString& personality);
  std::optional<QString> pick_inner_voice(const QString& personality);
  std::optional<QString> pick_state(const QString& condition, const QString& personality);
  std::optional<QString> pick_routine(const QString& situation, const QString& personality);
  std::optional<QString> pick_relationship(double affinity, const QString& personality);
  // A value that is not a number counts as 0.0.
  std::optional<QString> pick_relationship(const core::Json& affinity, const QString& personality);

  // "close" at 0.76 or more, "familiar" at 0.56 or more, "new" below.
  static QString relationship_tier(double affinity);
  // The line file APP_STAY lines come from for a category.
  static QString _category_file(const QString& category);

  std::optional<QString> _pick_named(const QString& file, const QString& key, const QString& personality);

  const std::filesystem::path& dialogue_dir() const { return dialogue_dir_; }
  const std::deque<QString>& recent_lines() const { return recent_; }
  std::size_t cached_file_count() const { return cache_.size(); }

 private:
  const core::Json& file_content(const QString& file);

  std::filesystem::path dialogue_dir_;
  std::unique_ptr<core::Rng> own_rng_;
  core::Rng* rng_;
  std::map<QString, core::Json> cache_;
  std::deque<QString> recent_;
};

}  // namespace nuobobo::dialogue
