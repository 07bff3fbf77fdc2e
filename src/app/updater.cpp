/*
 * Decides whether a decoded release answer describes an installer worth downloading, and whether a
 * file on disk may be started as one. parse_release() drives most of it: it compares versions
 * first, then looks for the single matching asset, then checks its digest and address, and stops
 * at the first failure. Versions from tags and from file names pass through the same digit reader,
 * so both are normalised alike and can be compared directly. Nothing here keeps state or uses the
 * network. The last function applies the same file name rule to a path on disk.
 */
#include "app/updater.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

#include <QUrl>

#include "core/text.h"

#ifndef NUOBOBO_RELEASE_REPOSITORY
#error "NUOBOBO_RELEASE_REPOSITORY names the release repository (a CMake cache value)"
#endif

namespace nuobobo::app {

// The u"" prefix gives the adjacent macro literal UTF-16 encoding, so the macro must expand to a
// string literal.
const QStringView GITHUB_REPOSITORY = u"" NUOBOBO_RELEASE_REPOSITORY;

namespace {

using core::Json;

// QChar::isDigit() would also accept digits of other scripts, which would break the text
// comparison of versions.
bool is_ascii_digit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

char16_t ascii_lower(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'A' && u <= u'Z') ? static_cast<char16_t>(u - u'A' + u'a') : u;
}

bool is_lower_hex(QChar c) {
  return is_ascii_digit(c) || (c.unicode() >= u'a' && c.unicode() <= u'f');
}

// "d+.d+.d+" over the whole text, ASCII digits only; leading zeros dropped.
std::optional<Version> read_numbers(QStringView text) {
  Version version;
  qsizetype pos = 0;
  for (int part = 0; part < 3; ++part) {
    if (part > 0) {
      if (pos >= text.size() || text[pos] != u'.') {
        return std::nullopt;
      }
      ++pos;
    }
    const qsizetype start = pos;
    while (pos < text.size() && is_ascii_digit(text[pos])) {
      ++pos;
    }
    // An empty run is refused, as in "1..3".
    if (pos == start) {
      return std::nullopt;
    }
    // Stops one digit before the end of the run, so "000" becomes "0" and not an empty string.
    qsizetype first = start;
    while (first + 1 < pos && text[first] == u'0') {
      ++first;
    }
    version.numbers[static_cast<std::size_t>(part)] = text.sliced(first, pos - first).toString();
  }
  // Text after the third number fails the whole read, so "1.2.3-beta" is not taken for "1.2.3".
  if (pos != text.size()) {
    return std::nullopt;
  }
  return version;
}

// A member as text: strings as they are, anything else (absent, null, a
// number, a list) as empty.
QString text_member(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) {
    return {};
  }
  return core::from_utf8(it->get_ref<const std::string&>());
}

// The asset's "size": absent, null or negative read as 0; a real is cut to
// its whole part; anything that is not a number, or a number beyond 64 bits,
// is not a release this program understands.
qint64 size_member(const Json& asset) {
  const auto it = asset.find("size");
  if (it == asset.end() || it->is_null()) {
    return 0;
  }
  constexpr auto max_size = std::numeric_limits<qint64>::max();
  // Tested before is_number_integer(), which is also true for unsigned values. Reading those as
  // signed would turn a huge size into a negative one and then into 0.
  if (it->is_number_unsigned()) {
    const auto value = it->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(max_size)) {
      throw UpdateError(update_text::UNRECOGNISED_RELEASE);
    }
    return static_cast<qint64>(value);
  }
  if (it->is_number_integer()) {
    return std::max<qint64>(it->get<std::int64_t>(), 0);
  }
  if (it->is_number_float()) {
    const double value = it->get<double>();
    if (value < 1.0) {
      return 0;
    }
    // The constant is 2 to the 63rd, the first double above the qint64 range, where the cast would
    // be undefined. The negated form also rejects NaN, for which both comparisons are false.
    if (!(value < 9223372036854775808.0)) {
      throw UpdateError(update_text::UNRECOGNISED_RELEASE);
    }
    return static_cast<qint64>(value);
  }
  throw UpdateError(update_text::UNRECOGNISED_RELEASE);
}

// "sha256:" in any ASCII letter case.
bool has_sha256_prefix(QStringView digest) {
  constexpr QStringView prefix = u"sha256:";
  if (digest.size() < prefix.size()) {
    return false;
  }
  for (qsizetype i = 0; i < prefix.size(); ++i) {
    if (ascii_lower(digest[i]) != prefix[i].unicode()) {
      return false;
    }
  }
  return true;
}

// The part after the first ":", trimmed and in lower case, when it is 64
// hexadecimal digits.
std::optional<QString> digest_value(QStringView digest) {
  // The caller has already matched "sha256:", so the colon exists. White space after it is
  // dropped, and a second colon would fail the hexadecimal test below.
  const QStringView value = digest.sliced(digest.indexOf(u':') + 1).trimmed();
  if (value.size() != 64) {
    return std::nullopt;
  }
  // The contents are undefined until written. The loop fills the 64 positions before the string is
  // returned, and the early exit discards it.
  QString lower(64, Qt::Uninitialized);
  for (qsizetype i = 0; i < 64; ++i) {
    const QChar c(ascii_lower(value[i]));
    if (!is_lower_hex(c)) {
      return std::nullopt;
    }
    lower[i] = c;
  }
  return lower;
}

}  // namespace

QString http_failure_text(int status) {
  return QString::fromUtf8("检查更新失败（HTTP ") + QString::number(status) +
         QString::fromUtf8("）。");
}

std::strong_ordering Version::operator<=>(const Version& other) const {
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const QString& a = numbers[i];
    const QString& b = other.numbers[i];
    // Without leading zeros the longer number is the larger: "10" beats "9" by length, though it
    // would sort lower as text. Numbers set by hand must keep to that form.
    if (a.size() != b.size()) {
      return a.size() <=> b.size();
    }
    // Same length, ASCII digits only: text order is number order.
    const int order = QString::compare(a, b, Qt::CaseSensitive);
    if (order != 0) {
      return order <=> 0;
    }
  }
  return std::strong_ordering::equal;
}

QString Version::text() const {
  return numbers[0] + u'.' + numbers[1] + u'.' + numbers[2];
}

// For " v1.4.0 " the numbers are read from "1.4.0". Only one lowercase "v" is dropped, so "V1.4.0"
// and "vv1.4.0" throw.
Version version_tuple(QStringView text) {
  QStringView rest = text.trimmed();
  if (rest.startsWith(u'v')) {
    rest = rest.sliced(1);
  }
  if (auto version = read_numbers(rest)) {
    return *std::move(version);
  }
  throw std::invalid_argument("invalid semantic version: " + text.toString().toStdString());
}

std::optional<Version> installer_name_version(QStringView name) {
  // The length test makes sure prefix and suffix do not overlap and leave at least one character
  // between them. "Tidepool-Pal-Setup-v1.4.0.exe" has 29 characters; taking off 20 and 4 leaves
  // "1.4.0".
  if (name.size() <= INSTALLER_NAME_PREFIX.size() + INSTALLER_NAME_SUFFIX.size() ||
      !name.startsWith(INSTALLER_NAME_PREFIX) || !name.endsWith(INSTALLER_NAME_SUFFIX)) {
    return std::nullopt;
  }
  return read_numbers(name.sliced(INSTALLER_NAME_PREFIX.size(),
                                  name.size() - INSTALLER_NAME_PREFIX.size() -
                                      INSTALLER_NAME_SUFFIX.size()));
}

bool is_trusted_download_url(QStringView url, QStringView origin) {
  // The "/" right after the origin is essential: a host that merely starts with the trusted one,
  // such as the origin followed by ".example", passes startsWith() but has "." at that position.
  if (origin.isEmpty() || url.size() <= origin.size() || !url.startsWith(origin) ||
      url[origin.size()] != u'/') {
    return false;
  }
  const QUrl trusted(origin.toString(), QUrl::StrictMode);
  // The text match alone does not show how the address will be read, so the parsed scheme, host
  // and port are compared as well. An origin that is not https fails too, even when the text
  // matches.
  const QUrl parsed(url.toString(), QUrl::StrictMode);
  if (!trusted.isValid() || !parsed.isValid()) {
    return false;
  }
  const auto https = QStringLiteral("https");
  return trusted.scheme() == https && parsed.scheme() == https && !parsed.host().isEmpty() &&
         parsed.host() == trusted.host() && parsed.port(-1) == trusted.port(-1) &&
         parsed.userInfo().isEmpty() && trusted.userInfo().isEmpty();
}

std::optional<UpdateInfo> parse_release(const Json& release, QStringView installed_version,
                                        QStringView trusted_origin) {
  using namespace update_text;
  if (!release.is_object()) {
    throw UpdateError(UNRECOGNISED_RELEASE);
  }
  const QString tag = text_member(release, "tag_name");
  Version tag_version;
  Version installed;
  // An unreadable installed version ends in the same error as an unreadable tag, since no order
  // can be given for either.
  try {
    tag_version = version_tuple(tag);
    installed = version_tuple(installed_version);
  } catch (const std::invalid_argument&) {
    throw UpdateError(BAD_VERSION);
  }
  // Comes before the asset checks, so an older or equal release yields nullopt even when its
  // assets are missing or malformed.
  if (tag_version <= installed) {
    return std::nullopt;
  }

  const auto assets = release.find("assets");
  if (assets == release.end() || !assets->is_array()) {
    throw UpdateError(NO_ASSETS);
  }
  // Points into the caller's release object, which outlives this use; nothing is copied but the
  // name.
  const Json* candidate = nullptr;
  QString name;
  int candidates = 0;
  for (const Json& asset : *assets) {
    if (!asset.is_object()) {
      continue;
    }
    QString asset_name = text_member(asset, "name");
    const auto named = installer_name_version(asset_name);
    // Compares parsed versions, not text, so tag "v1.2.0" also matches a file named with "1.02.0".
    // Installers of another version and unrelated files are passed over.
    if (named && *named == tag_version) {
      ++candidates;
      candidate = &asset;
      name = std::move(asset_name);
    }
  }
  // The loop keeps counting after a match so that two matching assets are refused here instead of
  // one being picked by its position.
  if (candidates != 1) {
    throw UpdateError(NO_UNIQUE_INSTALLER);
  }

  const QString digest = text_member(*candidate, "digest");
  if (!has_sha256_prefix(digest)) {
    throw UpdateError(NO_DIGEST);
  }
  auto sha256 = digest_value(digest);
  if (!sha256) {
    throw UpdateError(BAD_DIGEST);
  }

  QString url = text_member(*candidate, "browser_download_url");
  if (!is_trusted_download_url(url, trusted_origin)) {
    throw UpdateError(UNTRUSTED_URL);
  }

  // version is the normalised form while tag_name keeps the tag as sent: "v1.04.0" gives "1.4.0".
  // size_member() can still throw here, making the size the last check of the release.
  return UpdateInfo{
      .version = tag_version.text(),
      .tag_name = tag,
      .page_url = text_member(release, "html_url"),
      .download_url = std::move(url),
      .installer_name = std::move(name),
      .sha256 = *std::move(sha256),
      .size = size_member(*candidate),
  };
}

// The name is tested on the resolved path, so a link with a fitting name that points to some other
// file is refused, and the caller gets the real file's path.
std::filesystem::path installer_to_launch(const std::filesystem::path& path) {
  try {
    std::error_code error;
    const auto resolved = std::filesystem::canonical(path, error);
    // error is looked at twice: first for canonical(), whose result is unusable if it failed, then
    // for is_regular_file(), which reports through the same variable.
    if (!error && std::filesystem::is_regular_file(resolved, error) && !error &&
        installer_name_version(QString::fromStdU16String(resolved.filename().u16string()))) {
      return resolved;
    }
  } catch (const std::exception&) {
    // A name that does not convert is not an installer name.
  }
  throw UpdateError(update_text::BAD_INSTALLER);
}

}  // namespace nuobobo::app
