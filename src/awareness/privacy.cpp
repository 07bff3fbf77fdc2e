/*
 * Matches applications against privacy rules that are normalised once at load and then only
 * compared. Names and keywords from the rules pass through core::comparison_key, as do the inputs
 * of each check, so both sides have the same form. A whole-name match decides first, and the title
 * keywords are tried only if that fails. The JSON overload turns its list into strings and hands
 * over to the string list overload.
 */
#include "awareness/privacy.h"

#include "core/text.h"

namespace nuobobo::awareness {

QStringList json_strings(const core::Json& list) {
  QStringList strings;
  if (!list.is_array()) {
    return strings;
  }
  for (const auto& element : list) {
    if (element.is_string()) {
      strings.append(core::from_utf8(element.get_ref<const std::string&>()));
    }
  }
  return strings;
}

PrivacyPolicy::PrivacyPolicy(const std::filesystem::path& rules_file)
    : PrivacyPolicy(from_json(core::read_json_file(rules_file).value_or(core::Json::object()))) {}

PrivacyPolicy PrivacyPolicy::from_json(const core::Json& rules) {
  PrivacyPolicy policy;
  if (!rules.is_object()) {
    return policy;
  }
  // Each key is optional and read independently, so a bad value under one leaves the other's rules
  // in force.
  if (const auto names = rules.find("process_names"); names != rules.end()) {
    for (const QString& name : json_strings(*names)) {
      policy.process_names_.insert(core::comparison_key(name));
    }
  }
  if (const auto keywords = rules.find("title_keywords"); keywords != rules.end()) {
    for (const QString& keyword : json_strings(*keywords)) {
      policy.title_keywords_.append(core::comparison_key(keyword));
    }
  }
  return policy;
}

bool PrivacyPolicy::is_private(const QString& process_name, const QString& window_title,
                               const QStringList& custom_process_names) const {
  const QString name = core::comparison_key(process_name);
  // An unreadable process name skips both name lists; otherwise a blank custom entry would match
  // every such application.
  if (!name.isEmpty()) {
    if (process_names_.contains(name)) {
      return true;
    }
    // Custom names arrive raw with each call, so they are normalised here rather than at load.
    for (const QString& custom : custom_process_names) {
      if (core::comparison_key(custom) == name) {
        return true;
      }
    }
  }
  const QString title = core::comparison_key(window_title);
  // A blank title matches no keyword, not even an empty one.
  if (title.isEmpty()) {
    return false;
  }
  for (const QString& keyword : title_keywords_) {
    // An empty keyword is contained in every title.
    if (title.contains(keyword)) {
      return true;
    }
  }
  return false;
}

bool PrivacyPolicy::is_private(const QString& process_name, const QString& window_title,
                               const core::Json& custom_process_names) const {
  return is_private(process_name, window_title, json_strings(custom_process_names));
}

}  // namespace nuobobo::awareness
