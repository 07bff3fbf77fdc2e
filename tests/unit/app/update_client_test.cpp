// The update client against loopback HTTPS servers with a throwaway
// certificate: statuses, time-outs, redirects hop by hop, and downloads that
// are kept only when their SHA-256 matches.
#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QHostAddress>

#include "app/update_client.h"
#include "app/updater.h"
#include "unit/app/loopback_https_server.h"
#include "support/temp_dir.h"

namespace nuobobo::app {
namespace {

using nuobobo::testing::CannedResponse;
using nuobobo::testing::LoopbackHttpsServer;
using nuobobo::testing::TempDir;

const QByteArray LATEST_PATH = "/repos/nuobobo/test-feed/releases/latest";
const QByteArray INSTALLER_PATH =
    "/nuobobo/test-feed/releases/download/v0.3.0/Tidepool-Pal-Setup-v0.3.0.exe";
const QString INSTALLER_NAME = QStringLiteral("Tidepool-Pal-Setup-v0.3.0.exe");

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

QByteArray installer_bytes() {
  // More than one 256 KiB chunk, not a multiple of it.
  QByteArray bytes;
  // Every line carries its own number, so a lost, repeated or swapped chunk changes the digest.
  // The loop stops at the first line that reaches 700000, which makes the result slightly longer
  // than that; info() therefore takes the size from the bytes.
  for (int i = 0; bytes.size() < 700000; ++i) {
    bytes += "installer block " + QByteArray::number(i) + '\n';
  }
  return bytes;
}

QString sha256_of(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The two-argument arg() fills both places in one pass, so a percent sequence inside the URL is
// not taken for a placeholder. The size stays 700000 whatever the caller serves, which does no
// harm here because the tests using this record only run the check.
QByteArray release_json(const QString& download_url, const QString& sha256) {
  return QStringLiteral(R"({"tag_name": "v0.3.0", "html_url": "https://example.invalid/r",
    "assets": [{"name": "Tidepool-Pal-Setup-v0.3.0.exe", "size": 700000,
                "digest": "sha256:%1", "browser_download_url": "%2"}]})")
      .arg(sha256, download_url)
      .toUtf8();
}

// The API and the download origin on 127.0.0.1, an allowed asset host on
// 127.0.0.2 and a foreign host on 127.0.0.3, all with the test certificate.
class UpdateClientTest : public ::testing::Test {
 protected:
  UpdateClientTest()
      : feed_(QHostAddress(QStringLiteral("127.0.0.1"))),
        assets_(QHostAddress(QStringLiteral("127.0.0.2"))),
        foreign_(QHostAddress(QStringLiteral("127.0.0.3"))) {}

  // Builds a new client on each call, so no client state passes from one step of a test to the
  // next. feed_ serves as both API and download origin, assets_ is the one extra host a download
  // may be redirected to, and foreign_ is left out on purpose. With the last argument false the
  // client gets no extra CA, so the servers' certificate cannot be verified.
  UpdateClient client(double check_timeout = 10.0, double download_timeout = 10.0,
                      bool trust_test_certificate = true) const {
    UpdateEndpoints endpoints{
        .api_origin = feed_.origin(),
        .download_origin = feed_.origin(),
        .asset_origins = {assets_.origin()},
        .extra_ca_certificates = {},
    };
    if (trust_test_certificate) {
      endpoints.extra_ca_certificates = {testing::loopback_certificate()};
    }
    return UpdateClient(QStringLiteral("0.2.0"), dir_.path() / "updates",
                        QStringLiteral("nuobobo/test-feed"), check_timeout, endpoints,
                        download_timeout);
  }

  // Describes exactly the bytes given, with matching digest and size and a URL on the download
  // origin. A test then spoils one thing, either in the record or in what the server sends, and
  // knows what caused the failure.
  UpdateInfo info(const QByteArray& bytes) const {
    return UpdateInfo{
        .version = QStringLiteral("0.3.0"),
        .tag_name = QStringLiteral("v0.3.0"),
        .page_url = {},
        .download_url = feed_.origin() + QString::fromLatin1(INSTALLER_PATH),
        .installer_name = INSTALLER_NAME,
        .sha256 = sha256_of(bytes),
        .size = bytes.size(),
    };
  }

  std::filesystem::path target() const { return dir_.path() / "updates" / INSTALLER_NAME.toStdString(); }
  // The name a download is written under before it is verified: the installer name with .part
  // added, in the same directory as the target.
  std::filesystem::path partial() const {
    return dir_.path() / "updates" / (INSTALLER_NAME.toStdString() + ".part");
  }

  // Turns the outcome into a string that can be compared. Only UpdateError is caught, so an
  // exception of another type escapes and fails the test, and a check that succeeds yields a text
  // that equals none of the expected sentences.
  static QString check_failure(const UpdateClient& c) {
    try {
      c.check_latest();
    } catch (const UpdateError& error) {
      return error.message();
    }
    return QStringLiteral("(no failure)");
  }

  static QString download_failure(const UpdateClient& c, const UpdateInfo& i) {
    try {
      c.download(i);
    } catch (const UpdateError& error) {
      return error.message();
    }
    return QStringLiteral("(no failure)");
  }

  TempDir dir_;
  LoopbackHttpsServer feed_;
  LoopbackHttpsServer assets_;
  LoopbackHttpsServer foreign_;
};

TEST_F(UpdateClientTest, ReadsTheLatestReleaseWithItsHeaders) {
  const QString url = feed_.origin() + QString::fromLatin1(INSTALLER_PATH);
  // The digest of "x" only fills the field; no installer is fetched in this test.
  feed_.route(LATEST_PATH, CannedResponse::json(release_json(url, sha256_of("x"))));

  const auto found = client().check_latest();

  ASSERT_TRUE(found);
  // The tag is v0.3.0, and the version is reported without the leading v.
  EXPECT_EQ(found->version, QStringLiteral("0.3.0"));
  EXPECT_EQ(found->download_url, url);
  ASSERT_EQ(feed_.requests().size(), 1);
  const auto& request = feed_.requests().front();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.path, LATEST_PATH);
  // Header names are looked up in lower case.
  EXPECT_EQ(request.headers.at("accept"), "application/vnd.github+json");
  EXPECT_EQ(request.headers.at("user-agent"), "NuoBoBo-Desktop-Pet/0.2.0");
  EXPECT_EQ(request.headers.at("x-github-api-version"), "2026-03-10");
}

TEST_F(UpdateClientTest, AnswersEachStatusAsItsStepSays) {
  struct Case {
    CannedResponse response;
    std::optional<const char*> failure;  // nullopt: no update and no failure
  };
  // The status decides first: 404 counts as no update, while 403 and 500 put their code in the
  // sentence. For the entries without a status the body decides. Text that does not parse,
  // including {} behind a byte order mark, gives the connection sentence, whereas valid JSON of
  // the wrong shape gives its own. The tag v0.2.0 equals the client's own version, so it is no
  // update.
  const std::array cases = {
      Case{CannedResponse::json("{\"message\": \"Not Found\"}", 404), std::nullopt},
      Case{CannedResponse::json("{\"message\": \"rate limited\"}", 403), "检查更新失败（HTTP 403）。"},
      Case{CannedResponse::json("{}", 500), "检查更新失败（HTTP 500）。"},
      Case{CannedResponse::json("<html>not json</html>"), "暂时无法连接 GitHub 检查更新。"},
      Case{CannedResponse::json("\xEF\xBB\xBF{}"), "暂时无法连接 GitHub 检查更新。"},
      Case{CannedResponse::json("[]"), "GitHub 返回了无法识别的更新信息。"},
      Case{CannedResponse::json(R"({"tag_name": "nightly"})"), "发布版本号格式不正确。"},
      Case{CannedResponse::json(R"({"tag_name": "v0.2.0"})"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.response.status);
    // Routing the same path again replaces the answer of the previous case.
    feed_.route(LATEST_PATH, c.response);
    if (c.failure) {
      EXPECT_EQ(check_failure(client()), q(*c.failure));
    } else {
      EXPECT_EQ(client().check_latest(), std::nullopt);
    }
  }
}

TEST_F(UpdateClientTest, SilentServerTimesOut) {
  CannedResponse silent;
  silent.end = CannedResponse::End::SILENT;
  feed_.route(LATEST_PATH, silent);

  // Only the check time-out is shortened, to 0.2 seconds; the download time-out keeps its default.
  EXPECT_EQ(check_failure(client(0.2)), q("暂时无法连接 GitHub 检查更新。"));
  // The request did arrive, so the failure came from waiting for the answer and not from
  // connecting. A count of one also shows that the check is not retried.
  EXPECT_EQ(feed_.requests().size(), 1);
}

TEST_F(UpdateClientTest, InterruptedAnswerIsAConnectionFailure) {
  CannedResponse cut = CannedResponse::json(release_json(QStringLiteral("x"), QStringLiteral("y")));
  cut.end = CannedResponse::End::CUT;
  // Twenty bytes are far less than the whole JSON record, so the connection ends in the middle of
  // the answer.
  cut.sent_bytes = 20;
  feed_.route(LATEST_PATH, cut);

  EXPECT_EQ(check_failure(client()), q("暂时无法连接 GitHub 检查更新。"));
}

TEST_F(UpdateClientTest, UntrustedCertificateIsNeverAccepted) {
  // With a trusted certificate this answer would mean no update, so the failure below can only
  // come from the certificate.
  feed_.route(LATEST_PATH, CannedResponse::json(R"({"tag_name": "v0.2.0"})"));

  EXPECT_EQ(check_failure(client(10.0, 10.0, false)), q("暂时无法连接 GitHub 检查更新。"));
  // No request was recorded: the handshake failed before any HTTP was sent.
  EXPECT_TRUE(feed_.requests().empty());
}

TEST_F(UpdateClientTest, ReleaseRequestStaysOnItsOrigin) {
  // A redirect within the same origin is followed, which makes two requests: the first path and
  // /moved.
  feed_.route(LATEST_PATH, CannedResponse::redirect(feed_.origin() + QStringLiteral("/moved")));
  feed_.route("/moved", CannedResponse::json(R"({"tag_name": "v0.2.0"})"));
  EXPECT_EQ(client().check_latest(), std::nullopt);
  EXPECT_EQ(feed_.requests().size(), 2);

  // assets_ is an allowed host for downloads only. The release check must refuse it, even though a
  // good answer waits there.
  feed_.route(LATEST_PATH, CannedResponse::redirect(assets_.origin() + QStringLiteral("/moved")));
  assets_.route("/moved", CannedResponse::json(R"({"tag_name": "v0.2.0"})"));
  EXPECT_EQ(check_failure(client()), q("暂时无法连接 GitHub 检查更新。"));
  // Counting connections is stricter than counting requests: it shows that the redirect was
  // refused before the other host was contacted at all.
  EXPECT_EQ(assets_.connections(), 0);
}

TEST_F(UpdateClientTest, DownloadsThroughAnAllowedAssetHost) {
  const QByteArray bytes = installer_bytes();
  feed_.route(INSTALLER_PATH, CannedResponse::redirect(assets_.origin() + QStringLiteral("/asset/1")));
  assets_.route("/asset/1", CannedResponse::bytes(bytes));

  const auto installer = client().download(info(bytes));

  EXPECT_EQ(installer, target());
  EXPECT_EQ(testing::read_text(installer), bytes.toStdString());
  // Once the digest matches, the file is found under its final name only.
  EXPECT_FALSE(std::filesystem::exists(partial()));
  ASSERT_EQ(assets_.requests().size(), 1);
  const auto& headers = assets_.requests().front().headers;
  EXPECT_EQ(headers.at("user-agent"), "NuoBoBo-Desktop-Pet/0.2.0");
  // The API version header belongs to the release request and is not sent to the asset host.
  EXPECT_FALSE(headers.contains("x-github-api-version"));
}

TEST_F(UpdateClientTest, DownloadRefusesRedirectsOffTheAllowList) {
  const QByteArray bytes = installer_bytes();
  // Both hosts would serve the right bytes, so a redirect followed by mistake over HTTPS could end
  // in a successful download and be noticed.
  assets_.route("/asset/1", CannedResponse::bytes(bytes));
  foreign_.route("/asset/1", CannedResponse::bytes(bytes));
  const std::array refused = {
      // Plain HTTP to the allowed host.
      QStringLiteral("http://127.0.0.2:%1/asset/1").arg(assets_.origin().section(u':', 2)),
      // HTTPS to a host not on the list.
      foreign_.origin() + QStringLiteral("/asset/1"),
      // The allowed host with user information.
      QStringLiteral("https://user@") + assets_.origin().mid(8) + QStringLiteral("/asset/1"),
  };
  for (const QString& location : refused) {
    SCOPED_TRACE(location.toStdString());
    feed_.route(INSTALLER_PATH, CannedResponse::redirect(location));
    EXPECT_EQ(download_failure(client(), info(bytes)), q("安装包下载地址不受信任。"));
    EXPECT_FALSE(std::filesystem::exists(target()));
    EXPECT_FALSE(std::filesystem::exists(partial()));
  }
  // Checked after the loop, so the zero covers all three locations.
  EXPECT_EQ(assets_.connections(), 0);
  EXPECT_EQ(foreign_.connections(), 0);
}

TEST_F(UpdateClientTest, DigestMismatchKeepsTheOlderInstaller) {
  const QByteArray bytes = installer_bytes();
  testing::write_text(target(), "the installer of an earlier run");
  // The body is eight bytes longer than the record says, and the failure is still reported with
  // the checksum sentence.
  feed_.route(INSTALLER_PATH, CannedResponse::bytes(bytes + "tampered"));

  EXPECT_EQ(download_failure(client(), info(bytes)), q("下载完成，但安装包校验失败，文件已丢弃。"));

  EXPECT_FALSE(std::filesystem::exists(partial()));
  // The older installer survives because the target is not replaced until the new bytes have
  // passed the check.
  EXPECT_EQ(testing::read_text(target()), "the installer of an earlier run");
}

TEST_F(UpdateClientTest, FailedTransfersLeaveNothing) {
  const QByteArray bytes = installer_bytes();
  CannedResponse cut = CannedResponse::bytes(bytes);
  cut.end = CannedResponse::End::CUT;
  // More than one 256 KiB chunk (262144 bytes) but less than the whole body, so the transfer
  // breaks off after real data has arrived.
  cut.sent_bytes = 300000;
  // A copy of cut, so it also stops after 300000 bytes; only the ending differs.
  CannedResponse hang = cut;
  hang.end = CannedResponse::End::HANG;
  const std::array responses = {cut, hang, CannedResponse::json("{}", 404),
                                CannedResponse::json("{}", 503)};
  for (const auto& response : responses) {
    SCOPED_TRACE(response.status);
    feed_.route(INSTALLER_PATH, response);
    // The 0.3 second download time-out is what ends the hanging case. All four failures share one
    // sentence, unlike the check, which names the status.
    EXPECT_EQ(download_failure(client(10.0, 0.3), info(bytes)), q("下载安装包失败，请稍后重试。"));
    EXPECT_FALSE(std::filesystem::exists(partial()));
    EXPECT_FALSE(std::filesystem::exists(target()));
  }
}

TEST_F(UpdateClientTest, DownloadChecksTheRecordBeforeAnyRequest) {
  // No route is set up here, since both records must be refused before any connection is made.
  const QByteArray bytes = installer_bytes();
  UpdateInfo foreign = info(bytes);
  foreign.download_url = foreign_.origin() + QString::fromLatin1(INSTALLER_PATH);
  EXPECT_EQ(download_failure(client(), foreign), q("安装包下载地址不受信任。"));

  UpdateInfo escaping = info(bytes);
  // Joined to the updates directory, this name would resolve to a file beside that directory
  // instead of inside it.
  escaping.installer_name = QStringLiteral("../Tidepool-Pal-Setup-v0.3.0.exe");
  EXPECT_EQ(download_failure(client(), escaping), q("下载安装包失败，请稍后重试。"));

  // Neither count can be negative, so a sum of zero means that both are zero.
  EXPECT_EQ(foreign_.connections() + feed_.connections(), 0);
}

TEST_F(UpdateClientTest, UpdatesDirectoryThatCannotBeMadeIsADownloadFailure) {
  // A plain file already has the directory's name, so the directory cannot be created.
  testing::write_text(dir_.path() / "updates", "a file where the directory belongs");
  const QByteArray bytes = installer_bytes();
  feed_.route(INSTALLER_PATH, CannedResponse::bytes(bytes));

  EXPECT_EQ(download_failure(client(), info(bytes)), q("下载安装包失败，请稍后重试。"));
  // The directory is prepared before the network is used, so the server sees no connection
  // although the installer is ready to be served.
  EXPECT_EQ(feed_.connections(), 0);
}

TEST_F(UpdateClientTest, DownloadReplacesAnOlderFileOfTheSameName) {
  const QByteArray bytes = installer_bytes();
  testing::write_text(target(), "old");
  // The leftover must be overwritten and not appended to: with these bytes in front, the digest
  // would not match.
  testing::write_text(partial(), "left over by a quit");
  feed_.route(INSTALLER_PATH, CannedResponse::bytes(bytes));

  EXPECT_EQ(client().download(info(bytes)), target());
  EXPECT_EQ(testing::read_text(target()), bytes.toStdString());
  EXPECT_FALSE(std::filesystem::exists(partial()));
}

}  // namespace
}  // namespace nuobobo::app
