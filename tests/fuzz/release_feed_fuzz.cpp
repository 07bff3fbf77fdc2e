// The release-feed reader on arbitrary response bodies: a body that decodes
// either yields no update, a record that passes every check again, or an
// UpdateError with one of the feed's sentences; nothing else escapes. The
// same bytes as a version text read as a version that round-trips, or fail
// with std::invalid_argument.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include <QString>

#include "app/updater.h"
#include "core/json_file.h"
#include "core/text.h"
#include "fuzz_files.h"

using nuobobo::fuzz::check;
namespace app = nuobobo::app;

namespace {

constexpr std::array FEED_SENTENCES = {
    app::update_text::UNRECOGNISED_RELEASE, app::update_text::BAD_VERSION,
    app::update_text::NO_ASSETS,            app::update_text::NO_UNIQUE_INSTALLER,
    app::update_text::NO_DIGEST,            app::update_text::BAD_DIGEST,
    app::update_text::UNTRUSTED_URL,
};

bool is_feed_sentence(const char* text) {
  for (const char* sentence : FEED_SENTENCES) {
    if (std::strcmp(text, sentence) == 0) {
      return true;
    }
  }
  return false;
}

void check_release(const nuobobo::core::Json& release, const QString& installed) {
  try {
    const auto info = app::parse_release(release, installed);
    if (!info) {
      return;
    }
    const auto version = app::version_tuple(info->version);
    check(version.text() == info->version);
    check(version > app::version_tuple(installed));
    check(app::version_tuple(info->tag_name) == version);
    check(app::installer_name_version(info->installer_name) == version);
    check(app::is_trusted_download_url(info->download_url, app::TRUSTED_DOWNLOAD_ORIGIN));
    check(info->sha256.size() == 64);
    for (const QChar c : info->sha256) {
      check((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'));
    }
    check(info->size >= 0);
  } catch (const app::UpdateError& error) {
    check(is_feed_sentence(error.what()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = nuobobo::fuzz::as_text(data, size);

  if (const auto release = nuobobo::core::parse_json(bytes)) {
    check_release(*release, QStringLiteral("0.2.0"));
    check_release(*release, QStringLiteral("v99999999999999999999.0.0"));
  }

  const QString text = nuobobo::core::from_utf8(bytes);
  try {
    const auto version = app::version_tuple(text);
    check(app::version_tuple(version.text()) == version);
    check((version <=> version) == 0);
  } catch (const std::invalid_argument&) {
    // Not a version.
  }
  return 0;
}
