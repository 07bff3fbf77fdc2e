#pragma once

#include <filesystem>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "awareness/app_categorizer.h"
#include "core/json_file.h"

namespace nuobobo::behavior {

// Names the kind of application in front ("coding", "video", ...) from its
// executable name and window title, by the application rules file. Names,
// keywords and titles compare trimmed and fully case-folded.
class AppClassifier final : public awareness::AppCategorizer {
 public:
  // A title rule: a title containing any of the keywords gets the category.
  struct TitleRule final {
    QString category;
    QStringList keywords;  // normalised, in file order
    bool operator==(const TitleRule&) const = default;
  };

  // No rules: everything is "unknown" but titles ending in ".pdf".
  AppClassifier() = default;
  // Loads the rules file once. A missing or malformed file gives no rules.
  explicit AppClassifier(const std::filesystem::path& rules_file);
  // The rules of an already parsed file; anything but an object gives none.
  static AppClassifier from_json(const core::Json& rules);

  QString classify(const QString& process_name, const QString& window_title = {}) const override;

  const QHash<QString, QString>& executables() const { return executables_; }
  const std::vector<TitleRule>& title_rules() const { return title_rules_; }

 private:
  QHash<QString, QString> executables_;  // normalised executable name -> category
  std::vector<TitleRule> title_rules_;   // tried in file order
};

}  // namespace nuobobo::behavior
