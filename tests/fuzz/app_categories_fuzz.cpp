// The application rules loader on arbitrary file bytes: whatever
// "app_categories.json" holds, loading never fails, the file and the parsed
// object give the same rules, and every loaded executable classifies under
// its category, with or without a path in front.
#include <cstddef>
#include <cstdint>

#include "behavior/classifier.h"
#include "core/json_file.h"
#include "core/text.h"
#include "fuzz_files.h"

using nuobobo::behavior::AppClassifier;
using nuobobo::core::Json;
using nuobobo::fuzz::check;

namespace {

bool is_sticky(const QString& category) {
  return category == u"chat" || category == u"game" || category == u"coding";
}

bool names_a_title_rule(const AppClassifier& classifier, const QString& category) {
  for (const auto& rule : classifier.title_rules()) {
    if (rule.category == category) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto path = nuobobo::fuzz::scratch_dir() / "app_categories.json";
  const std::string_view bytes = nuobobo::fuzz::as_text(data, size);
  nuobobo::fuzz::write_file(path, bytes);

  const AppClassifier classifier(path);
  const auto parsed = nuobobo::core::parse_json(bytes);
  const AppClassifier from_object = AppClassifier::from_json(parsed.value_or(Json::object()));
  check(classifier.executables() == from_object.executables());
  check(classifier.title_rules() == from_object.title_rules());

  for (auto it = classifier.executables().cbegin(); it != classifier.executables().cend(); ++it) {
    const QString& name = it.key();
    const QString& category = it.value();
    check(!name.isEmpty());
    if (name.contains(u'/') || name.contains(u'\\')) {
      continue;  // a listed path never matches: only file names are looked up
    }
    // Without a title only the executable counts; a path in front changes nothing.
    check(classifier.classify(name) == category);
    check(classifier.classify(QStringLiteral(" C:\\Program Files/") + name) == category);
    if (is_sticky(category)) {
      check(classifier.classify(name, nuobobo::core::from_utf8(bytes)) == category);
    }
  }

  // Any title: the answer is a title rule's category, "document" or "unknown"
  // for an executable the rules do not list.
  const QString outsider = QStringLiteral("nuobobo-fuzz-outsider.exe");
  if (!classifier.executables().contains(outsider)) {
    const QString answer = classifier.classify(outsider, nuobobo::core::from_utf8(bytes));
    check(answer == u"unknown" || answer == u"document" || names_a_title_rule(classifier, answer));
    if (classifier.title_rules().empty()) {
      check(classifier.classify(outsider, QStringLiteral("Report.PDF")) == u"document");
      check(classifier.classify(outsider, QStringLiteral("Report.txt")) == u"unknown");
    }
  }
  return 0;
}
