/*
 * Picks a dialogue line from JSON files while avoiding recent repeats. The public pick functions
 * only translate an event, situation or affinity into a file name and a key; _pick_named then
 * loads the file through the cache, chooses the personality's list, filters it and draws one line.
 * The history of recent lines is shared between categories, so a line drawn for one is also
 * avoided in the others. The answer is nullopt when no usable line exists.
 */
#include "dialogue/local_rules.h"

#include <algorithm>
#include <vector>

#include "core/text.h"
#include "dialogue/personality.h"

namespace nuobobo::dialogue {

namespace {

bool is_valid_line(const core::Json& value) {
  if (!value.is_string()) {
    return false;
  }
  const auto& text = value.get_ref<const std::string&>();
  // White space alone does not count as a line, though a picked line keeps its own surrounding
  // spaces.
  return !core::from_utf8(text).trimmed().isEmpty();
}

// The personality's array, or "standard" when that one is missing, not an
// array or empty. An array of only invalid lines does not fall back.
const core::Json* line_array(const core::Json& entry, const QString& personality) {
  const auto usable = [&](const std::string& id) -> const core::Json* {
    const auto it = entry.find(id);
    if (it == entry.end() || !it->is_array() || it->empty()) {
      return nullptr;
    }
    return &*it;
  };
  if (const auto* own = usable(core::to_utf8(personality))) {
    return own;
  }
  return usable("standard");
}

}  // namespace

// A generator passed in is not owned and must outlive this object; without one, the object creates
// its own. Members are initialized in declaration order, so the class must declare own_rng_ before
// rng_, which reads it.
DialogueManager::DialogueManager(std::filesystem::path dialogue_dir, core::Rng* rng)
    : dialogue_dir_(std::move(dialogue_dir)),
      own_rng_(rng ? nullptr : std::make_unique<core::Rng>()),
      rng_(rng ? rng : own_rng_.get()) {}

const core::Json& DialogueManager::file_content(const QString& file) {
  auto it = cache_.find(file);
  if (it == cache_.end()) {
    const auto path = dialogue_dir_ / (core::to_utf8(file) + ".json");
    // A missing or invalid file is cached as an empty object too, so it is not read again on each
    // pick, and later changes on disk go unseen while the entry stays.
    it = cache_.emplace(file, core::read_json_object(path)).first;
  }
  return it->second;
}

std::optional<QString> DialogueManager::_pick_named(const QString& file, const QString& key,
                                                    const QString& personality) {
  const core::Json& content = file_content(file);
  const auto entry = content.find(core::to_utf8(key));
  if (entry == content.end() || !entry->is_object()) {
    return std::nullopt;
  }
  const core::Json* lines = line_array(*entry, normalize_personality(personality));
  if (lines == nullptr) {
    return std::nullopt;
  }
  std::vector<QString> valid;
  for (const auto& element : *lines) {
    if (is_valid_line(element)) {
      valid.push_back(core::from_utf8(element.get_ref<const std::string&>()));
    }
  }
  if (valid.empty()) {
    return std::nullopt;
  }
  std::vector<QString> fresh;
  for (const auto& line : valid) {
    // Compares the text itself, so the same wording under another key or personality counts as
    // recent.
    if (std::find(recent_.begin(), recent_.end(), line) == recent_.end()) {
      fresh.push_back(line);
    }
  }
  // When all valid lines are recent, only the last pick is barred: with A and B recent and B last,
  // A remains. With a single valid line nothing remains, and the pool below falls back to it, so
  // it repeats.
  if (fresh.empty() && !recent_.empty()) {
    for (const auto& line : valid) {
      if (line != recent_.back()) {
        fresh.push_back(line);
      }
    }
  }
  const std::vector<QString>& pool = fresh.empty() ? valid : fresh;
  // The pool has at least one line, because an empty valid list has already returned; index()
  // needs a size above 0.
  QString picked = pool[rng_->index(pool.size())];
  recent_.push_back(picked);
  // Drops the oldest picks first, which makes those lines eligible again.
  while (recent_.size() > RECENT_LIMIT) {
    recent_.pop_front();
  }
  return picked;
}

// Gives the name of the file to load. Unknown categories end at "daily", so an unexpected value is
// never used as a file name.
QString DialogueManager::_category_file(const QString& category) {
  if (category == u"coding" || category == u"github" || category == u"video" ||
      category == u"document") {
    return category;
  }
  if (category == u"paper") {
    return QStringLiteral("document");
  }
  return QStringLiteral("daily");
}

std::optional<QString> DialogueManager::pick_for_event(behavior::EventType type, const QString& category,
                                                       const QString& personality) {
  // Only APP_STAY looks at the category. Events without a case give nullopt and leave the history
  // of recent lines untouched.
  switch (type) {
    case behavior::EventType::USER_IDLE:
      return _pick_named(QStringLiteral("idle"), QStringLiteral("idle"), personality);
    case behavior::EventType::USER_RETURN:
      return _pick_named(QStringLiteral("idle"), QStringLiteral("return"), personality);
    case behavior::EventType::LATE_NIGHT:
      return _pick_named(QStringLiteral("late_night"), QStringLiteral("lines"), personality);
    case behavior::EventType::APP_STAY:
      return _pick_named(_category_file(category), QStringLiteral("lines"), personality);
    default:
      return std::nullopt;
  }
}

std::optional<QString> DialogueManager::pick_interaction(const QString& kind, const QString& personality) {
  // The kind serves directly as the key, so one the file does not have gives nullopt.
  return _pick_named(QStringLiteral("interaction"), kind, personality);
}

std::optional<QString> DialogueManager::pick_daily(const QString& personality) {
  return _pick_named(QStringLiteral("daily"), QStringLiteral("lines"), personality);
}

std::optional<QString> DialogueManager::pick_inner_voice(const QString& personality) {
  return _pick_named(QStringLiteral("inner_voice"), QStringLiteral("lines"), personality);
}

std::optional<QString> DialogueManager::pick_state(const QString& condition, const QString& personality) {
  return _pick_named(QStringLiteral("state"), condition, personality);
}

std::optional<QString> DialogueManager::pick_routine(const QString& situation, const QString& personality) {
  return _pick_named(QStringLiteral("routine"), situation, personality);
}

QString DialogueManager::relationship_tier(double affinity) {
  if (affinity >= 0.76) {
    return QStringLiteral("close");
  }
  if (affinity >= 0.56) {
    return QStringLiteral("familiar");
  }
  return QStringLiteral("new");
}

std::optional<QString> DialogueManager::pick_relationship(double affinity, const QString& personality) {
  return _pick_named(QStringLiteral("relationship"), relationship_tier(affinity), personality);
}

std::optional<QString> DialogueManager::pick_relationship(const core::Json& affinity,
                                                          const QString& personality) {
  // Null, text or any other non-number counts as 0.0 and so lands in the "new" tier. Passing a
  // double on selects the other overload, so this one does not call itself.
  const double value = affinity.is_number() ? affinity.get<double>() : 0.0;
  return pick_relationship(value, personality);
}

}  // namespace nuobobo::dialogue
