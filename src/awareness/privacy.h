#pragma once

#include <filesystem>

#include <QSet>
#include <QString>
#include <QStringList>

#include "core/json_file.h"

namespace nuobobo::awareness {

// Decides which applications are private: by whole executable name, then by
// keywords contained in the window title. Names and keywords compare trimmed
// and fully case-folded.
class PrivacyPolicy final {
 public:
  // No rules: only custom names make anything private.
  PrivacyPolicy() = default;
  // Loads the rules file once. A missing or malformed file gives no rules.
  explicit PrivacyPolicy(const std::filesystem::path& rules_file);
  // The rules of an already parsed file; anything but an object gives none.
  static PrivacyPolicy from_json(const core::Json& rules);

  bool is_private(const QString& process_name, const QString& window_title,
                  const QStringList& custom_process_names = {}) const;
  // The same, with the custom names as stored in the settings: elements
  // that are not strings are skipped, and a value that is not a list is none.
  bool is_private(const QString& process_name, const QString& window_title,
                  const core::Json& custom_process_names) const;

  const QSet<QString>& process_names() const { return process_names_; }
  const QStringList& title_keywords() const { return title_keywords_; }

 private:
  QSet<QString> process_names_;
  QStringList title_keywords_;  // in file order
};

// The strings of a JSON list; nothing for anything else.
QStringList json_strings(const core::Json& list);

}  // namespace nuobobo::awareness
