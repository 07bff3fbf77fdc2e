// The background service: one job of each kind at a time, results as queued
// signals on the service's thread, and a quit that stops running jobs.
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "app/background_update_service.h"
#include "app/update_client.h"
#include "unit/app/loopback_https_server.h"
#include "support/temp_dir.h"

namespace nuobobo::app {
namespace {

using nuobobo::testing::CannedResponse;
using nuobobo::testing::LoopbackHttpsServer;
using nuobobo::testing::TempDir;

const QByteArray LATEST_PATH = "/repos/nuobobo/test-feed/releases/latest";
const QByteArray INSTALLER_PATH = "/download/Tidepool-Pal-Setup-v0.3.0.exe";
// An upper limit only; the waits return as soon as their signal or condition arrives.
constexpr int WAIT_MS = 10000;

class UpdateServiceTest : public ::testing::Test {
 protected:
  UpdateServiceTest()
      : service_(UpdateClient(QStringLiteral("0.2.0"), dir_.path() / "updates",
                              QStringLiteral("nuobobo/test-feed"), 10.0,
                              UpdateEndpoints{
                                  .api_origin = server_.origin(),
                                  .download_origin = server_.origin(),
                                  .asset_origins = {},
                                  .extra_ca_certificates = {testing::loopback_certificate()},
                              },
                              10.0)) {}

  // The record matches the given bytes in digest and size, so a download of the same bytes from
  // server_ passes verification.
  UpdateInfo info(const QByteArray& bytes) const {
    return UpdateInfo{
        .version = QStringLiteral("0.3.0"),
        .tag_name = QStringLiteral("v0.3.0"),
        .page_url = {},
        .download_url = server_.origin() + QString::fromLatin1(INSTALLER_PATH),
        .installer_name = QStringLiteral("Tidepool-Pal-Setup-v0.3.0.exe"),
        .sha256 = QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()),
        .size = bytes.size(),
    };
  }

  std::filesystem::path partial() const {
    return dir_.path() / "updates" / "Tidepool-Pal-Setup-v0.3.0.exe.part";
  }

  // The order matters. service_ is built last because its client needs the directory path and the
  // server's origin, and it is destroyed first, while both still exist.
  TempDir dir_;
  LoopbackHttpsServer server_;
  BackgroundUpdateService service_;
};

TEST_F(UpdateServiceTest, SecondCheckWhileOneRunsIsRefused) {
  server_.route(LATEST_PATH, CannedResponse::json(R"({"tag_name": "v0.2.0"})"));
  QSignalSpy checked(&service_, &gui::UpdateService::checked);
  QThread* delivered_on = nullptr;
  QObject receiver;
  QObject::connect(&service_, &gui::UpdateService::checked, &receiver,
                   [&] { delivered_on = QThread::currentThread(); });

  ASSERT_TRUE(service_.check_async(true));
  // The server answers on this thread, so the first check cannot end yet.
  EXPECT_TRUE(service_.checking());
  // The refused call passes false while the running one was started with true, so the flag checked
  // below shows which call the result belongs to.
  EXPECT_FALSE(service_.check_async(false));

  // Waiting runs the event loop, which lets the server answer and the queued signal be delivered.
  ASSERT_TRUE(checked.wait(WAIT_MS));
  ASSERT_EQ(checked.size(), 1);
  // Argument 0 is the update found, empty here because v0.2.0 is the client's own version;
  // argument 1 is the flag given to check_async.
  EXPECT_EQ(checked[0][0].value<std::optional<UpdateInfo>>(), std::nullopt);
  EXPECT_TRUE(checked[0][1].toBool());
  EXPECT_EQ(delivered_on, QCoreApplication::instance()->thread());
  EXPECT_FALSE(service_.checking());
  EXPECT_EQ(server_.requests().size(), 1);

  // Once the result has been delivered the service accepts a check again, and this time false
  // comes back as the flag.
  EXPECT_TRUE(service_.check_async(false));
  ASSERT_TRUE(checked.wait(WAIT_MS));
  EXPECT_FALSE(checked[1][1].toBool());
}

TEST_F(UpdateServiceTest, CheckFailureCarriesTheSentenceAndTheManualFlag) {
  server_.route(LATEST_PATH, CannedResponse::json("{}", 403));
  QSignalSpy failed(&service_, &gui::UpdateService::check_failed);

  // A failed check hands back the flag too, as the second argument after the sentence.
  ASSERT_TRUE(service_.check_async(false));
  ASSERT_TRUE(failed.wait(WAIT_MS));

  EXPECT_EQ(failed[0][0].toString(), QString::fromUtf8("检查更新失败（HTTP 403）。"));
  EXPECT_FALSE(failed[0][1].toBool());
}

TEST_F(UpdateServiceTest, DownloadReportsTheVerifiedInstaller) {
  const QByteArray bytes(300000, 'i');
  server_.route(INSTALLER_PATH, CannedResponse::bytes(bytes));
  QSignalSpy downloaded(&service_, &gui::UpdateService::downloaded);

  ASSERT_TRUE(service_.download_async(info(bytes)));
  // Refused because the first download is still running: its server lives on this thread and has
  // had no chance to answer.
  EXPECT_FALSE(service_.download_async(info(bytes)));
  // A check runs beside a download.
  EXPECT_TRUE(service_.check_async(false));
  ASSERT_TRUE(downloaded.wait(WAIT_MS));

  // The signal carries the whole record back, so the receiver can tell which release the installer
  // path belongs to.
  EXPECT_EQ(downloaded[0][0].value<UpdateInfo>(), info(bytes));
  const auto installer = downloaded[0][1].value<std::filesystem::path>();
  EXPECT_EQ(installer, dir_.path() / "updates" / "Tidepool-Pal-Setup-v0.3.0.exe");
  EXPECT_EQ(testing::read_text(installer), bytes.toStdString());
  EXPECT_FALSE(service_.downloading());
}

TEST_F(UpdateServiceTest, FailureOutsideTheNetworkIsReportedNotFatal) {
  // A file in place of the updates directory makes the download fail on disk before any transfer.
  // The error must come back as a signal and not escape from the job.
  testing::write_text(dir_.path() / "updates", "a file where the directory belongs");
  QSignalSpy failed(&service_, &gui::UpdateService::download_failed);

  ASSERT_TRUE(service_.download_async(info("bytes")));
  ASSERT_TRUE(failed.wait(WAIT_MS));

  EXPECT_EQ(failed[0][0].toString(), QString::fromUtf8("下载安装包失败，请稍后重试。"));
  // Accepted again, so a failed job does not leave the service marked as downloading. The same
  // failure is then reported a second time.
  EXPECT_TRUE(service_.download_async(info("bytes")));
  EXPECT_TRUE(failed.wait(WAIT_MS));
}

TEST_F(UpdateServiceTest, ShutdownStopsARunningDownloadAndDeletesThePartialFile) {
  CannedResponse hang = CannedResponse::bytes(QByteArray(600000, 'i'));
  hang.end = CannedResponse::End::HANG;
  // Half of the 600000 bytes, and more than one chunk of 262144. The connection then stays open,
  // so the download can neither finish nor fail at once.
  hang.sent_bytes = 300000;
  server_.route(INSTALLER_PATH, hang);
  CannedResponse silent;
  // The check gets no answer at all, so both kinds of job are still running when shutdown is
  // called.
  silent.end = CannedResponse::End::SILENT;
  server_.route(LATEST_PATH, silent);
  QSignalSpy downloaded(&service_, &gui::UpdateService::downloaded);
  QSignalSpy download_failed(&service_, &gui::UpdateService::download_failed);
  QSignalSpy check_failed(&service_, &gui::UpdateService::check_failed);

  ASSERT_TRUE(service_.download_async(info(QByteArray(600000, 'i'))));
  ASSERT_TRUE(service_.check_async(false));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        std::error_code ignored;
        return server_.requests().size() == 2 &&
               std::filesystem::file_size(partial(), ignored) >= 262144;
      },
      WAIT_MS));

  // No events are processed between this call and the checks below. By the time shutdown returns,
  // both jobs must have ended and the partial file must be gone.
  service_.shutdown();

  EXPECT_FALSE(service_.checking());
  EXPECT_FALSE(service_.downloading());
  EXPECT_FALSE(std::filesystem::exists(partial()));
  // After shutdown new work is refused, although no check is running.
  EXPECT_FALSE(service_.check_async(true));
  // Gives any signal still queued the chance to arrive before the spies are counted; a stopped job
  // must report neither success nor failure.
  QCoreApplication::processEvents();
  EXPECT_EQ(downloaded.size() + download_failed.size() + check_failed.size(), 0);
}

}  // namespace
}  // namespace nuobobo::app
