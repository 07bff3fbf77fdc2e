#pragma once

// The release feed: what a latest-release answer must hold before the pet
// downloads anything, the version rules, and the hand-over to the installer.
// Network work lives in update_client.h, background running in
// background_update_service.h.

#include <array>
#include <chrono>
#include <compare>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include "core/json_file.h"
#include "core/update_info.h"

namespace nuobobo::app {

// The release repository, owner "/" name: the build setting
// NUOBOBO_RELEASE_REPOSITORY.
extern const QStringView GITHUB_REPOSITORY;
// Where the GitHub REST API answers.
inline constexpr QStringView RELEASE_API_ORIGIN = u"https://api.github.com";
// Installer addresses in the feed must begin with this origin and "/".
inline constexpr QStringView TRUSTED_DOWNLOAD_ORIGIN = u"https://github.com";
// The only origins a release download may be redirected to.
inline constexpr std::array<QStringView, 2> RELEASE_ASSET_ORIGINS = {
    u"https://release-assets.githubusercontent.com", u"https://objects.githubusercontent.com"};
inline constexpr QStringView GITHUB_API_VERSION = u"2026-03-10";
inline constexpr QStringView USER_AGENT_PREFIX = u"NuoBoBo-Desktop-Pet/";
// Installer names: prefix, three runs of ASCII digits joined by ".", suffix.
inline constexpr QStringView INSTALLER_NAME_PREFIX = u"Tidepool-Pal-Setup-v";
inline constexpr QStringView INSTALLER_NAME_SUFFIX = u".exe";
inline constexpr QStringView PARTIAL_SUFFIX = u".part";
inline constexpr double CHECK_TIMEOUT_SECONDS = 12.0;
// Per blocking network operation of a download.
inline constexpr double DOWNLOAD_TIMEOUT_SECONDS = 30.0;
inline constexpr qint64 DOWNLOAD_CHUNK_BYTES = 262144;
// How long quitting waits for running update threads.
inline constexpr std::chrono::milliseconds UPDATE_SHUTDOWN_WAIT{3000};

// The updater's user-facing sentences, UTF-8.
namespace update_text {
inline constexpr char UNRECOGNISED_RELEASE[] = "GitHub 返回了无法识别的更新信息。";
inline constexpr char BAD_VERSION[] = "发布版本号格式不正确。";
inline constexpr char NO_ASSETS[] = "新版本没有可下载的安装包。";
inline constexpr char NO_UNIQUE_INSTALLER[] = "新版本缺少唯一、可验证的 Windows 安装包。";
inline constexpr char NO_DIGEST[] = "安装包缺少 GitHub 提供的 SHA-256 摘要，已停止更新。";
inline constexpr char BAD_DIGEST[] = "安装包的 SHA-256 摘要无效。";
inline constexpr char UNTRUSTED_URL[] = "安装包下载地址不受信任。";
inline constexpr char CANNOT_CONNECT[] = "暂时无法连接 GitHub 检查更新。";
inline constexpr char DOWNLOAD_FAILED[] = "下载安装包失败，请稍后重试。";
inline constexpr char DIGEST_MISMATCH[] = "下载完成，但安装包校验失败，文件已丢弃。";
inline constexpr char BAD_INSTALLER[] = "更新安装包不存在或文件名无效。";
}  // namespace update_text

// "检查更新失败（HTTP " + status + "）。"
QString http_failure_text(int status);

// The updater's failure: what() is a complete Chinese sentence in UTF-8.
class UpdateError final : public std::runtime_error {
 public:
  explicit UpdateError(const char* utf8_message) : std::runtime_error(utf8_message) {}
  explicit UpdateError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromUtf8(what()); }
};

using core::UpdateInfo;

// A version: three numbers as plain decimal digit strings (no leading zeros,
// "0" for zero), of any length. Ordered as number triples, first number
// first, without converting to a machine integer.
struct Version final {
  std::array<QString, 3> numbers;

  bool operator==(const Version&) const = default;
  std::strong_ordering operator<=>(const Version& other) const;
  QString text() const;  // the numbers joined by "."
};

// Surrounding white space removed, the rest must be an optional lowercase
// "v" and three runs of the ASCII digits 0-9 joined by ".". Throws
// std::invalid_argument("invalid semantic version: " + text) otherwise.
Version version_tuple(QStringView text);

// The version an installer file name carries, or nullopt when the whole name
// is not "Tidepool-Pal-Setup-v<d>.<d>.<d>.exe" (ASCII digits, case-sensitive).
std::optional<Version> installer_name_version(QStringView name);

// True when `url` begins with `origin` + "/" and, parsed strictly, is https on
// exactly the origin's host and port with no user information.
bool is_trusted_download_url(QStringView url, QStringView origin);

// Reads a decoded latest-release object. nullopt when the release is not
// newer than `installed_version`; throws UpdateError with the sentence of the
// first check that fails.
std::optional<UpdateInfo> parse_release(const core::Json& release, QStringView installed_version,
                                        QStringView trusted_origin = TRUSTED_DOWNLOAD_ORIGIN);

// The installer that launch_installer would start: `path` made absolute with
// links resolved. Throws UpdateError(BAD_INSTALLER) unless it is an existing
// regular file whose name matches the installer pattern.
std::filesystem::path installer_to_launch(const std::filesystem::path& path);

// True where launch_installer can start an installer (Windows).
bool can_launch_installer();

// Starts the installer as an independent process, not waited for and given
// none of the pet's handles, with "/SILENT /SP- /NORESTART
// /CLOSEAPPLICATIONS /RESTARTAPPLICATIONS". Throws UpdateError: off Windows
// with gui::INSTALL_WINDOWS_ONLY_TEXT, BAD_INSTALLER for a path installer_to_launch refuses, or a
// sentence naming the system's failure.
void launch_installer(const std::filesystem::path& installer);

}  // namespace nuobobo::app
