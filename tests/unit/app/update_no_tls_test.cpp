// A Qt whose TLS backend cannot make connections: the updater sends nothing,
// neither over TLS nor as plain HTTP, and reports the step's sentence. The
// backend is chosen once per process, so this program has its own main.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QSslSocket>
#include <QTcpServer>

#include "app/update_client.h"
#include "support/temp_dir.h"

namespace nuobobo::app {
namespace {

TEST(UpdateWithoutTls, NothingIsSent) {
  ASSERT_FALSE(QSslSocket::supportsSsl());
  QTcpServer listener;
  ASSERT_TRUE(listener.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
  const QString origin = QStringLiteral("https://127.0.0.1:") + QString::number(listener.serverPort());
  testing::TempDir dir;
  const UpdateClient client(QStringLiteral("0.2.0"), dir.path(), QStringLiteral("o/r"), 5.0,
                            UpdateEndpoints{.api_origin = origin,
                                            .download_origin = origin,
                                            .asset_origins = {},
                                            .extra_ca_certificates = {}},
                            5.0);

  try {
    client.check_latest();
    ADD_FAILURE() << "check succeeded";
  } catch (const UpdateError& error) {
    EXPECT_EQ(error.message(), QString::fromUtf8("暂时无法连接 GitHub 检查更新。"));
  }
  const UpdateInfo info{
      .version = QStringLiteral("0.3.0"),
      .tag_name = QStringLiteral("v0.3.0"),
      .page_url = {},
      .download_url = origin + QStringLiteral("/Tidepool-Pal-Setup-v0.3.0.exe"),
      .installer_name = QStringLiteral("Tidepool-Pal-Setup-v0.3.0.exe"),
      .sha256 = QString(64, u'0'),
      .size = 0,
  };
  try {
    client.download(info);
    ADD_FAILURE() << "download succeeded";
  } catch (const UpdateError& error) {
    EXPECT_EQ(error.message(), QString::fromUtf8("下载安装包失败，请稍后重试。"));
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(listener.hasPendingConnections());
}

}  // namespace
}  // namespace nuobobo::app

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  // The certificate-only backend reads certificates but makes no connections.
  if (!QSslSocket::setActiveBackend(QStringLiteral("cert-only"))) {
    return 1;
  }
  return RUN_ALL_TESTS();
}
