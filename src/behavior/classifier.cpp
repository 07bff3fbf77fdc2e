/*
 * Sorts the foreground application into a category using rules loaded once from JSON. from_json()
 * normalises executable names and title keywords with the same comparison key that classify()
 * applies to its input, so the two sides must keep using the same function. classify() looks up
 * the executable first, then lets the title override the result unless the category is sticky.
 */
#include "behavior/classifier.h"

#include "awareness/privacy.h"
#include "core/text.h"

namespace nuobobo::behavior {
namespace {

// Categories whose executables keep them whatever the title says.
bool is_sticky(const QString& category) {
  return category == u"chat" || category == u"game" || category == u"coding";
}

// The file name of an executable given with or without a path.
QString base_name(const QString& executable) {
  QString name = executable;
  // Unifies the separators first. With no separator lastIndexOf() gives -1, so mid(0) returns the
  // whole name.
  name.replace(u'/', u'\\');
  return name.mid(name.lastIndexOf(u'\\') + 1);
}

}  // namespace

AppClassifier::AppClassifier(const std::filesystem::path& rules_file)
    : AppClassifier(from_json(core::read_json_file(rules_file).value_or(core::Json::object()))) {}

AppClassifier AppClassifier::from_json(const core::Json& rules) {
  AppClassifier classifier;
  if (!rules.is_object()) {
    return classifier;
  }
  if (const auto categories = rules.find("categories");
      categories != rules.end() && categories->is_object()) {
    for (const auto& [category, names] : categories->items()) {
      const QString category_name = core::from_utf8(category);
      for (const QString& name : awareness::json_strings(names)) {
        const QString key = core::comparison_key(name);
        // An empty entry would claim every window whose executable is unknown.
        if (!key.isEmpty()) {
          classifier.executables_.insert(key, category_name);  // a later listing wins
        }
      }
    }
  }
  if (const auto title_rules = rules.find("title_rules");
      title_rules != rules.end() && title_rules->is_object()) {
    for (const auto& [category, keywords] : title_rules->items()) {
      // Drops only this rule; the later ones still load.
      if (!keywords.is_array()) {
        continue;
      }
      TitleRule rule{.category = core::from_utf8(category), .keywords = {}};
      for (const QString& keyword : awareness::json_strings(keywords)) {
        rule.keywords.append(core::comparison_key(keyword));
      }
      classifier.title_rules_.push_back(std::move(rule));
    }
  }
  return classifier;
}

QString AppClassifier::classify(const QString& process_name, const QString& window_title) const {
  const QString name = core::comparison_key(base_name(process_name));
  const QString title = core::comparison_key(window_title);
  const QString base = executables_.value(name, QStringLiteral("unknown"));
  // For example, a "coding" executable stays "coding" even when its title contains a keyword of
  // another category.
  if (is_sticky(base)) {
    return base;
  }
  for (const TitleRule& rule : title_rules_) {
    for (const QString& keyword : rule.keywords) {
      // The loader keeps empty keywords, and contains() is true for an empty string, so one would
      // otherwise match every title.
      if (!keyword.isEmpty() && title.contains(keyword)) {
        return rule.category;
      }
    }
  }
  // The title is already case-folded, so "Report.PDF" matches too.
  if (title.endsWith(u".pdf")) {
    return QStringLiteral("document");
  }
  return base;
}

}  // namespace nuobobo::behavior
