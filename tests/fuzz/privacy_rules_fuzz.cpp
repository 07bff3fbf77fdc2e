// The privacy rules loader on arbitrary file bytes: whatever
// "privacy_rules.json" holds, loading never fails, the file and the parsed
// object give the same rules, every loaded name and keyword makes its
// application private, and a window with neither a name nor a title never is.
#include <cstddef>
#include <cstdint>

#include "awareness/privacy.h"
#include "core/json_file.h"
#include "core/text.h"
#include "fuzz_files.h"

using nuobobo::awareness::PrivacyPolicy;
using nuobobo::core::Json;
using nuobobo::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto path = nuobobo::fuzz::scratch_dir() / "privacy_rules.json";
  const std::string_view bytes = nuobobo::fuzz::as_text(data, size);
  nuobobo::fuzz::write_file(path, bytes);

  const PrivacyPolicy policy(path);
  const auto parsed = nuobobo::core::parse_json(bytes);
  const PrivacyPolicy from_object = PrivacyPolicy::from_json(parsed.value_or(Json::object()));
  check(policy.process_names() == from_object.process_names());
  check(policy.title_keywords() == from_object.title_keywords());

  for (const QString& name : policy.process_names()) {
    if (!name.isEmpty()) {
      check(policy.is_private(name, QString()));
      check(policy.is_private(QStringLiteral("  ") + name + QStringLiteral("\t"), QString()));
    }
  }
  for (const QString& keyword : policy.title_keywords()) {
    check(policy.is_private(QString(), QStringLiteral("[") + keyword + QStringLiteral("]")));
  }
  check(!policy.is_private(QString(), QString()));
  check(!policy.is_private(QStringLiteral(" "), QStringLiteral(" \t ")));

  // The file's text as a process name, a title and a custom name.
  const QString text = nuobobo::core::from_utf8(bytes);
  (void)policy.is_private(text, text);
  if (!nuobobo::core::comparison_key(text).isEmpty()) {
    check(PrivacyPolicy().is_private(text, QString(), QStringList{text}));
  }
  if (parsed) {
    (void)policy.is_private(text, text, *parsed);
  }
  return 0;
}
