// The release feed: version rules, installer names, trusted addresses and
// every check parse_release makes, in its order.
#include <array>
#include <compare>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/updater.h"

namespace nuobobo::app {
namespace {

using core::Json;

// The literals in this file are UTF-8, so the non-ASCII digits and the Chinese sentences reach the
// code as real characters and not as single bytes.
QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// --- version_tuple -------------------------------------------------------

struct VersionCase {
  const char* text;
  // Leading zeros are gone here, since this is compared with text() of the parsed version.
  const char* expected;  // joined numbers, nullptr when the text is not a version
};

// White space around the text is dropped, then one "v" may come before exactly three runs of ASCII
// digits. Leading zeros go, so "01.002.0000" reads as 1.2.0. The 30-digit run has to come back
// digit for digit, which rules out storing it in a 64-bit integer. Digits of other scripts are
// refused, although a Unicode-aware digit test would let them through.
constexpr std::array VERSION_CASES = {
    VersionCase{"0.2.0", "0.2.0"},
    VersionCase{"v0.2.0", "0.2.0"},
    VersionCase{"  v1.2.3\t\n", "1.2.3"},
    VersionCase{"01.002.0000", "1.2.0"},
    VersionCase{"v0.0.123456789012345678901234567890", "0.0.123456789012345678901234567890"},
    VersionCase{"V1.2.3", nullptr},  // only a lowercase "v"
    VersionCase{"vv1.2.3", nullptr},
    VersionCase{"1.2", nullptr},
    VersionCase{"1.2.3.4", nullptr},
    VersionCase{"1..3", nullptr},
    VersionCase{"0.3.0-beta", nullptr},
    VersionCase{"1.2.3 x", nullptr},
    VersionCase{"+1.2.3", nullptr},
    VersionCase{"", nullptr},
    VersionCase{"v", nullptr},
    VersionCase{"١.2.3", nullptr},   // Arabic-Indic digit one
    VersionCase{"1.２.3", nullptr},  // fullwidth digit two
};

TEST(VersionTuple, ReadsOnlyPlainAsciiVersions) {
  for (const auto& c : VERSION_CASES) {
    SCOPED_TRACE(c.text);
    if (c.expected != nullptr) {
      EXPECT_EQ(version_tuple(q(c.text)).text(), q(c.expected));
    } else {
      try {
        version_tuple(q(c.text));
        // Reached only when nothing was thrown. An exception of another type is not caught below
        // and fails the test as well.
        ADD_FAILURE() << "accepted";
      } catch (const std::invalid_argument& error) {
        // The message quotes the text as it was given, with its spaces and non-ASCII characters,
        // not a tidied form.
        EXPECT_EQ(std::string(error.what()), std::string("invalid semantic version: ") + c.text);
      }
    }
  }
}

// The expected value is what left <=> right yields, so "less" means the left version is older.
struct OrderCase {
  const char* left;
  const char* right;
  std::strong_ordering expected;
};

// As text, "0.10.0" would sort before "0.9.9", but as numbers 10 is greater than 9. The two long
// runs around 18446744073709551615 differ by one right where an unsigned 64-bit value would wrap
// to 0. The run of nines is less than the longer number after it, although '9' sorts after '1'.
// Leading zeros must not make a number look longer, as the padded 7 shows.
const std::array ORDER_CASES = {
    OrderCase{"0.10.0", "0.9.9", std::strong_ordering::greater},
    OrderCase{"0.2.0", "v0.2.0", std::strong_ordering::equal},
    OrderCase{"1.0.0", "01.00.000", std::strong_ordering::equal},
    OrderCase{"0.2.1", "0.3.0", std::strong_ordering::less},
    OrderCase{"1.0.0", "0.99.99", std::strong_ordering::greater},
    // Runs beyond 64 bits compare as numbers, with no overflow.
    OrderCase{"0.0.18446744073709551616", "0.0.18446744073709551615", std::strong_ordering::greater},
    OrderCase{"99999999999999999999999999.0.0", "100000000000000000000000000.0.0",
              std::strong_ordering::less},
    OrderCase{"0.0.000000000000000000000000007", "0.0.7", std::strong_ordering::equal},
};

TEST(VersionTuple, ComparesAsNumberTriples) {
  for (const auto& c : ORDER_CASES) {
    SCOPED_TRACE(std::string(c.left) + " vs " + c.right);
    // Both sides go through version_tuple first, so an optional "v" or extra zeros do not affect
    // the order.
    EXPECT_EQ(version_tuple(q(c.left)) <=> version_tuple(q(c.right)), c.expected);
  }
}

// --- installer names and addresses ----------------------------------------

TEST(InstallerName, MatchesTheWholeNameCaseSensitively) {
  struct Case {
    const char* name;
    // The version read from the name without leading zeros, or nullptr when the name must be
    // refused.
    const char* version;
  };
  // Letter case counts in the stem and in the extension. The ".part" and "x-" cases fail if the
  // pattern is only searched for and not matched against the whole name, and "../" shows that a
  // path is not taken for a name. "v00.3.010" gives 0.3.10, the same reduction as version_tuple
  // makes.
  const std::array cases = {
      Case{"Tidepool-Pal-Setup-v0.3.0.exe", "0.3.0"},
      Case{"Tidepool-Pal-Setup-v00.3.010.exe", "0.3.10"},
      Case{"tidepool-pal-setup-v0.3.0.exe", nullptr},
      Case{"Tidepool-Pal-Setup-v0.3.0.EXE", nullptr},
      Case{"Tidepool-Pal-Setup-0.3.0.exe", nullptr},
      Case{"Tidepool-Pal-Setup-v0.3.exe", nullptr},
      Case{"Tidepool-Pal-Setup-v0.3.0.exe.part", nullptr},
      Case{"x-Tidepool-Pal-Setup-v0.3.0.exe", nullptr},
      Case{"Tidepool-Pal-Setup-v0.٣.0.exe", nullptr},
      Case{"../Tidepool-Pal-Setup-v0.3.0.exe", nullptr},
      Case{"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto version = installer_name_version(q(c.name));
    // An ASSERT, because the check below only looks at the version when there is one. It also
    // catches a refused name that was expected to pass.
    ASSERT_EQ(version.has_value(), c.version != nullptr);
    if (version) {
      EXPECT_EQ(version->text(), q(c.version));
    }
  }
}

TEST(TrustedDownloadUrl, NeedsTheOriginAStrictHttpsParseAndNoUserInfo) {
  struct Case {
    const char* url;
    // The scheme, host and optional port that the address has to begin with, without a slash at
    // the end.
    const char* origin;
    bool trusted;
  };
  // The origin must be followed by a path. A bare origin fails, and so does a host that merely
  // starts with the same text, or one that hides the origin in the user info before "@". The port
  // has to agree exactly, and upper-case letters in the host are refused because the origin is
  // compared as written. A blank or a broken percent escape fails the strict parse although the
  // origin matches. The last two cases show that an http origin or an empty one accepts nothing.
  const std::array cases = {
      Case{"https://github.com/o/r/releases/download/v1.0.0/a.exe", "https://github.com", true},
      Case{"https://127.0.0.1:4443/a.exe", "https://127.0.0.1:4443", true},
      Case{"https://github.com", "https://github.com", false},
      Case{"https://github.com.evil.example/a.exe", "https://github.com", false},
      Case{"https://github.com@evil.example/a.exe", "https://github.com", false},
      Case{"https://user@github.com/a.exe", "https://github.com", false},
      Case{"https://github.com:8443/a.exe", "https://github.com", false},
      Case{"https://GITHUB.com/a.exe", "https://github.com", false},
      Case{"http://github.com/a.exe", "https://github.com", false},
      Case{"https://github.com/a b.exe", "https://github.com", false},
      Case{"https://github.com/%zz.exe", "https://github.com", false},
      Case{"https://127.0.0.1:4444/a.exe", "https://127.0.0.1:4443", false},
      // An origin that is not https is never trusted.
      Case{"http://github.com/a.exe", "http://github.com", false},
      Case{"https://github.com/a.exe", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(is_trusted_download_url(q(c.url), q(c.origin)), c.trusted);
  }
}

// --- parse_release --------------------------------------------------------

const char* const HEX = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
// The download address is the same for each asset made below, whatever its name. The name and the
// address are separate checks in parse_release.
const char* const URL_030 =
    "https://github.com/nuobobo/nuobobo-desktop-pet/releases/download/v0.3.0/"
    "Tidepool-Pal-Setup-v0.3.0.exe";

// Only the name can be chosen. Tests change the other members afterwards in the JSON, so each case
// shows just its difference from a valid asset.
Json installer_asset(const std::string& name = "Tidepool-Pal-Setup-v0.3.0.exe") {
  return Json{{"name", name},
              {"digest", std::string("sha256:") + HEX},
              {"browser_download_url", URL_030},
              {"size", 123456}};
}

// A release v0.3.0 with its installer, a checksum file and an unrelated asset.
Json release_030() {
  return Json{{"tag_name", "v0.3.0"},
              {"html_url", "https://github.com/nuobobo/nuobobo-desktop-pet/releases/tag/v0.3.0"},
              {"assets", Json::array({Json{{"name", "SHA256SUMS.txt"}}, installer_asset(),
                                      "not an object"})}};
}

// Index 1 is tied to the order of the assets in release_030, where the installer stands between
// the checksum file and an entry that is no object. Its neighbours make sure that entries which
// are not installers are skipped and do not raise an error.
Json& installer_of(Json& release) { return release["assets"][1]; }

// One change to a valid release and the result it must lead to. A case names either an error or a
// version. With neither, the release is readable but not newer than the installed version, and
// parse_release returns nothing. The table names its members, and C++ wants them in the order of
// this declaration, so moving a member here means reordering the cases.
struct ReleaseCase {
  const char* name;
  // Applied to a fresh release for each case, so edits do not add up.
  std::function<void(Json&)> edit;
  const char* installed = "0.2.0";
  const char* error = nullptr;    // the expected sentence
  const char* version = nullptr;  // the expected update; neither: no update
  // Left at nullptr, the digest of the unchanged asset is expected.
  const char* sha256 = nullptr;
  // The default equals the size in installer_asset. A negative, missing or null size becomes 0 and
  // the update still goes through, and 12.75 is cut to 12. Text, or a number beyond the signed
  // 64-bit range, makes the whole release unreadable.
  qint64 size = 123456;
};

// These sentences are compared in full, so a change of wording in the updater has to be made here
// as well. This one covers both the release's tag and the installed version.
const char* const BAD_VERSION = "发布版本号格式不正确。";
// For a member "assets" that is absent or no list. An empty list gets the next sentence instead.
const char* const NO_ASSETS = "新版本没有可下载的安装包。";
// Used when no installer bears the release's version and also when more than one does. "v0.3.0"
// and "v00.3.0" name the same version, so together they are ambiguous.
const char* const NO_UNIQUE = "新版本缺少唯一、可验证的 Windows 安装包。";
// The prefix is missing or names another algorithm. The next sentence is for a proper prefix
// followed by something other than 64 hexadecimal digits.
const char* const NO_DIGEST = "安装包缺少 GitHub 提供的 SHA-256 摘要，已停止更新。";
const char* const BAD_DIGEST = "安装包的 SHA-256 摘要无效。";
const char* const UNTRUSTED = "安装包下载地址不受信任。";
// The answer has the wrong overall shape, or its size cannot be read as a number in range.
const char* const UNRECOGNISED = "GitHub 返回了无法识别的更新信息。";

void set_url(Json& release, const std::string& url) {
  installer_of(release)["browser_download_url"] = url;
}

// The table is built on the first call and kept, so the reference stays valid. Its failing cases
// follow the order of the checks: tag, assets, a single installer, digest, address. Cases with two
// faults at once prove that order, because only the error of the earlier check may come out.
const std::vector<ReleaseCase>& release_cases() {
  static const std::vector<ReleaseCase> cases = {
      {.name = "newer release", .edit = [](Json&) {}, .version = "0.3.0"},
      {.name = "same version", .edit = [](Json&) {}, .installed = "0.3.0"},
      {.name = "older release", .edit = [](Json&) {}, .installed = "v1.0.0"},
      {.name = "same version written differently",
       .edit = [](Json& r) { r["tag_name"] = "v00.3.0"; },
       .installed = "0.3.0"},
      {.name = "0.10.0 is newer than 0.9.9",
       .edit =
           [](Json& r) {
             // The tag and the installer's name change together. With the name left at 0.3.0 no
             // asset would match the release, and the case would end in NO_UNIQUE.
             r["tag_name"] = "v0.10.0";
             installer_of(r)["name"] = "Tidepool-Pal-Setup-v0.10.0.exe";
           },
       .installed = "0.9.9",
       .version = "0.10.0"},
      {.name = "tag digits beyond 64 bits",
       .edit =
           [](Json& r) {
             // The tag has leading zeros in its last number and the name has none. They must be
             // matched as versions, not as text, and the long run must survive into the result.
             r["tag_name"] = "v0.3.000099999999999999999999999";
             installer_of(r)["name"] = "Tidepool-Pal-Setup-v0.3.99999999999999999999999.exe";
           },
       .version = "0.3.99999999999999999999999"},
      {.name = "not an object", .edit = [](Json& r) { r = Json::array({release_030()}); },
       .error = UNRECOGNISED},
      {.name = "pre-release tag", .edit = [](Json& r) { r["tag_name"] = "0.3.0-beta"; },
       .error = BAD_VERSION},
      {.name = "tag absent", .edit = [](Json& r) { r.erase("tag_name"); }, .error = BAD_VERSION},
      {.name = "tag null", .edit = [](Json& r) { r["tag_name"] = nullptr; }, .error = BAD_VERSION},
      {.name = "tag a number", .edit = [](Json& r) { r["tag_name"] = 3; }, .error = BAD_VERSION},
      {.name = "tag with non-ASCII digits", .edit = [](Json& r) { r["tag_name"] = "v٠.3.0"; },
       .error = BAD_VERSION},
      {.name = "installed version unreadable", .edit = [](Json&) {}, .installed = "dev",
       .error = BAD_VERSION},
      {.name = "tag checked before assets",
       .edit =
           [](Json& r) {
             // Two faults: an unreadable tag and no assets. The tag's error has to win.
             r["tag_name"] = "latest";
             r.erase("assets");
           },
       .error = BAD_VERSION},
      {.name = "assets absent", .edit = [](Json& r) { r.erase("assets"); }, .error = NO_ASSETS},
      {.name = "assets not a list", .edit = [](Json& r) { r["assets"] = Json::object(); },
       .error = NO_ASSETS},
      {.name = "no assets at all", .edit = [](Json& r) { r["assets"] = Json::array(); },
       .error = NO_UNIQUE},
      {.name = "two installers naming the version",
       .edit =
           [](Json& r) { r["assets"].push_back(installer_asset("Tidepool-Pal-Setup-v00.3.0.exe")); },
       .error = NO_UNIQUE},
      {.name = "only an older installer",
       .edit = [](Json& r) { installer_of(r)["name"] = "Tidepool-Pal-Setup-v0.2.9.exe"; },
       .error = NO_UNIQUE},
      {.name = "lower-case installer name",
       .edit = [](Json& r) { installer_of(r)["name"] = "tidepool-pal-setup-v0.3.0.exe"; },
       .error = NO_UNIQUE},
      {.name = "non-ASCII digits in the name",
       .edit = [](Json& r) { installer_of(r)["name"] = "Tidepool-Pal-Setup-v0.３.0.exe"; },
       .error = NO_UNIQUE},
      {.name = "name not text", .edit = [](Json& r) { installer_of(r)["name"] = 7; },
       .error = NO_UNIQUE},
      {.name = "digest prefix after white space",
       .edit =
           [](Json& r) {
             // The blank before the prefix is enough to refuse the digest, although the rest would
             // be accepted, as the next case shows.
             installer_of(r)["digest"] =
                 " SHA256: 0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF ";
           },
       .error = NO_DIGEST},
      {.name = "upper-case prefix and digits",
       .edit =
           [](Json& r) {
             // Here the prefix comes first. Its letter case does not matter, the white space
             // around the digits is dropped, and the digits are lowered, so the result equals HEX.
             installer_of(r)["digest"] =
                 "SHA256: 0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF\t";
           },
       .version = "0.3.0",
       .sha256 = HEX},
      {.name = "MD5 digest refused",
       .edit = [](Json& r) { installer_of(r)["digest"] = "md5:0123456789abcdef0123456789abcdef"; },
       .error = NO_DIGEST},
      {.name = "digest absent", .edit = [](Json& r) { installer_of(r).erase("digest"); },
       .error = NO_DIGEST},
      {.name = "digest prefix with a look-alike letter",
       .edit = [](Json& r) { installer_of(r)["digest"] = std::string("ſha256:") + HEX; },
       .error = NO_DIGEST},
      {.name = "63 hexadecimal digits",
       .edit = [](Json& r) { installer_of(r)["digest"] = std::string("sha256:") + (HEX + 1); },
       .error = BAD_DIGEST},
      {.name = "65 hexadecimal digits",
       .edit = [](Json& r) { installer_of(r)["digest"] = std::string("sha256:0") + HEX; },
       .error = BAD_DIGEST},
      {.name = "a digit that is not hexadecimal",
       .edit =
           [](Json& r) {
             // Replacing the last digit keeps the length at 64, so only the test for hexadecimal
             // characters can refuse this one.
             std::string digest = std::string("sha256:") + HEX;
             digest.back() = 'g';
             installer_of(r)["digest"] = digest;
           },
       .error = BAD_DIGEST},
      {.name = "digest checked before the address",
       .edit =
           [](Json& r) {
             // Both the digest and the address are bad, and the digest's error must come out.
             installer_of(r)["digest"] = "sha256:abc";
             set_url(r, "https://evil.example/a.exe");
           },
       .error = BAD_DIGEST},
      {.name = "foreign host",
       .edit = [](Json& r) { set_url(r, "https://evil.example/Tidepool-Pal-Setup-v0.3.0.exe"); },
       .error = UNTRUSTED},
      {.name = "look-alike host",
       .edit =
           [](Json& r) { set_url(r, "https://github.com.evil.example/Tidepool-Pal-Setup-v0.3.0.exe"); },
       .error = UNTRUSTED},
      {.name = "user info",
       .edit = [](Json& r) { set_url(r, "https://github.com@evil.example/x.exe"); },
       .error = UNTRUSTED},
      {.name = "odd port",
       .edit = [](Json& r) { set_url(r, "https://github.com:444/Tidepool-Pal-Setup-v0.3.0.exe"); },
       .error = UNTRUSTED},
      {.name = "plain http",
       .edit = [](Json& r) { set_url(r, "http://github.com/Tidepool-Pal-Setup-v0.3.0.exe"); },
       .error = UNTRUSTED},
      {.name = "address absent",
       .edit = [](Json& r) { installer_of(r).erase("browser_download_url"); },
       .error = UNTRUSTED},
      {.name = "negative size", .edit = [](Json& r) { installer_of(r)["size"] = -5; },
       .version = "0.3.0", .size = 0},
      {.name = "size absent", .edit = [](Json& r) { installer_of(r).erase("size"); },
       .version = "0.3.0", .size = 0},
      {.name = "size null", .edit = [](Json& r) { installer_of(r)["size"] = nullptr; },
       .version = "0.3.0", .size = 0},
      {.name = "size a real", .edit = [](Json& r) { installer_of(r)["size"] = 12.75; },
       .version = "0.3.0", .size = 12},
      {.name = "size text", .edit = [](Json& r) { installer_of(r)["size"] = "12"; },
       .error = UNRECOGNISED},
      {.name = "size beyond 64 bits",
       .edit = [](Json& r) { installer_of(r)["size"] = 18446744073709551615ULL; },
       .error = UNRECOGNISED},
  };
  return cases;
}

// Each case edits its own copy of a valid release and parses it. The result is compared when
// parse_release returns, and the sentence when it throws. Another type of exception is not caught
// here and fails the test.
TEST(ParseRelease, EveryCheckInItsOrder) {
  for (const auto& c : release_cases()) {
    SCOPED_TRACE(c.name);
    Json release = release_030();
    c.edit(release);
    try {
      const auto info = parse_release(release, q(c.installed));
      // The case expected an error but none came. An ASSERT leaves the test, so later cases do not
      // run after it. The trace above names the one that failed.
      ASSERT_EQ(c.error, nullptr) << "no failure";
      // Tells a missing update from an unexpected one before the optional is read.
      ASSERT_EQ(info.has_value(), c.version != nullptr);
      if (info) {
        EXPECT_EQ(info->version, q(c.version));
        EXPECT_EQ(info->sha256, q(c.sha256 != nullptr ? c.sha256 : HEX));
        EXPECT_EQ(info->size, c.size);
      }
    } catch (const UpdateError& error) {
      // Here an error came where an update, or none, was expected. The check also keeps q from
      // being given a null pointer.
      ASSERT_NE(c.error, nullptr) << error.what();
      EXPECT_EQ(error.message(), q(c.error));
    }
  }
}

TEST(ParseRelease, ReturnsTheWholeRecord) {
  Json release = release_030();
  // The blanks and the extra zero are kept in tag_name, while version comes out as 0.3.0. That
  // also has to match the installer's name, which has no extra zero.
  release["tag_name"] = " v0.03.0 ";
  const auto info = parse_release(release, u"0.2.0");
  ASSERT_TRUE(info);
  // Compares the complete record at once, so the page address, the tag and the installer's name,
  // which the table above does not check, are covered here.
  EXPECT_EQ(*info, (UpdateInfo{
                       .version = QStringLiteral("0.3.0"),
                       .tag_name = QStringLiteral(" v0.03.0 "),
                       .page_url = QStringLiteral(
                           "https://github.com/nuobobo/nuobobo-desktop-pet/releases/tag/v0.3.0"),
                       .download_url = q(URL_030),
                       .installer_name = QStringLiteral("Tidepool-Pal-Setup-v0.3.0.exe"),
                       .sha256 = q(HEX),
                       .size = 123456,
                   }));

  // The page address is optional: without it the update is still offered, with an empty page_url.
  release.erase("html_url");
  EXPECT_EQ(parse_release(release, u"0.2.0")->page_url, QString());
}

// The same release is accepted when its origin is passed as the third argument and refused when
// the argument is left out. The given origin takes the place of the default, which lets tests
// download from a loopback server.
TEST(ParseRelease, TrustsOnlyTheGivenOrigin) {
  Json release = release_030();
  set_url(release, "https://127.0.0.1:8443/o/r/Tidepool-Pal-Setup-v0.3.0.exe");
  EXPECT_EQ(parse_release(release, u"0.2.0", u"https://127.0.0.1:8443")->download_url,
            QStringLiteral("https://127.0.0.1:8443/o/r/Tidepool-Pal-Setup-v0.3.0.exe"));
  EXPECT_THROW(parse_release(release, u"0.2.0"), UpdateError);
}

TEST(UpdateText, HttpFailureNamesTheStatus) {
  // The status goes into the sentence as a plain number, so the user can tell a refusal such as
  // 403 from other failures.
  EXPECT_EQ(http_failure_text(403), q("检查更新失败（HTTP 403）。"));
}

}  // namespace
}  // namespace nuobobo::app
