// The updater's cost. Reading a latest-release body with many assets, and a
// whole download through BackgroundUpdateService from a loopback HTTPS
// server on its own thread, reporting the throughput and the longest gap
// between the GUI thread's 20 ms frame ticks while the download runs.
#include <algorithm>
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "app/background_update_service.h"
#include "app/update_client.h"
#include "app/updater.h"
#include "core/json_file.h"
#include "unit/app/loopback_https_server.h"

namespace {

using nuobobo::app::BackgroundUpdateService;
using nuobobo::app::UpdateClient;
using nuobobo::app::UpdateEndpoints;
using nuobobo::core::UpdateInfo;
using nuobobo::testing::CannedResponse;
using nuobobo::testing::LoopbackHttpsServer;

// Builds a latest-release body in which exactly one asset carries the installer's name and the
// rest are numbered zips. With 0 assets the loop never runs and the list stays empty, so no
// installer is in it.
std::string release_body(int assets) {
  // 64 hex digits, the length of a SHA-256 digest in hex; every asset repeats the same one.
  const std::string hex = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  std::string body = R"({"tag_name": "v0.3.0", "html_url": "https://github.com/o/r/releases/tag/v0.3.0",
    "body": ")" + std::string(4000, 'x') + R"(", "assets": [)";
  for (int i = 0; i < assets; ++i) {
    // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) about
    // a temporary string built with operator+ from a literal.
    std::string name = "Tidepool-Pal-Setup-v0.3.0.exe";
    // Integer division puts the installer in the middle: index 2 of 4 assets, index 20 of 40.
    if (i != assets / 2) {
      name = "extra-";
      name.append(std::to_string(i)).append(".zip");
    }
    // The comma goes before every asset but the first, since JSON allows none after the last.
    if (i != 0) {
      body.append(",");
    }
    body.append(R"({"name": ")").append(name);
    body.append(R"(", "size": 48213456, "content_type": "application/octet-stream", "digest": "sha256:)");
    body.append(hex).append(R"(", "browser_download_url": "https://github.com/o/r/releases/download/v0.3.0/)");
    body.append(name).append(R"("})");
  }
  return body + "]}";
}

// Decoding and checking one latest-release body.
void BM_ReadRelease(benchmark::State& state) {
  // Built once outside the loop, so only the decoding and checking are timed.
  const std::string body = release_body(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The parse result is dereferenced without a check, so release_body must keep producing valid
    // JSON.
    auto info = nuobobo::app::parse_release(*nuobobo::core::parse_json(body), u"0.2.0");
    benchmark::DoNotOptimize(info);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_ReadRelease)->Arg(4)->Arg(40);

// One download of range(0) MiB, verified and renamed, as the pet runs it.
void BM_ServiceDownload(benchmark::State& state) {
  // For the registered argument 32 this is 32 * 1024 * 1024 = 33554432 bytes.
  const QByteArray bytes(state.range(0) * 1024 * 1024, 'i');
  QThread server_thread;
  // Created without a parent because Qt refuses to move a QObject that has one to another thread.
  // The finished connection below takes over its deletion.
  auto* server = new LoopbackHttpsServer(QHostAddress(QStringLiteral("127.0.0.1")));
  // The route is set before the server's thread starts, so nothing is serving while it is added.
  server->route("/Tidepool-Pal-Setup-v0.3.0.exe", CannedResponse::bytes(bytes));
  server->moveToThread(&server_thread);
  QObject::connect(&server_thread, &QThread::finished, server, &QObject::deleteLater);
  server_thread.start();

  QTemporaryDir dir;
  // Both origins point at the loopback server, and its certificate is passed as an extra CA so
  // that the HTTPS connection can be verified.
  BackgroundUpdateService service(UpdateClient(
      QStringLiteral("0.2.0"), dir.path().toStdString(), QStringLiteral("o/r"), 10.0,
      UpdateEndpoints{.api_origin = server->origin(),
                      .download_origin = server->origin(),
                      .asset_origins = {},
                      .extra_ca_certificates = {nuobobo::testing::loopback_certificate()}},
      10.0));
  // Digest and size are computed from the very bytes the server hands out, so an intact download
  // matches both.
  const UpdateInfo info{
      .version = QStringLiteral("0.3.0"),
      .tag_name = QStringLiteral("v0.3.0"),
      .page_url = {},
      .download_url = server->origin() + QStringLiteral("/Tidepool-Pal-Setup-v0.3.0.exe"),
      .installer_name = QStringLiteral("Tidepool-Pal-Setup-v0.3.0.exe"),
      .sha256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()),
      .size = bytes.size(),
  };

  double worst_gap_ms = 0.0;
  bool ok = true;
  for (auto _ : state) {
    // Loop and timer live for one iteration. The connections on the long-lived service use the
    // loop as receiver or context, so they vanish with it and do not pile up over the iterations.
    QEventLoop loop;
    QElapsedTimer since_tick;
    QTimer frame;
    frame.setInterval(20);
    QObject::connect(&frame, &QTimer::timeout, &loop, [&] {
      // Nanoseconds / 1e6 gives milliseconds: an undisturbed tick reads about 20, and one held up
      // by 50 ms of work on this thread about 50 or more.
      worst_gap_ms = std::max(worst_gap_ms, static_cast<double>(since_tick.nsecsElapsed()) / 1e6);
      since_tick.restart();
    });
    QObject::connect(&service, &nuobobo::gui::UpdateService::downloaded, &loop, &QEventLoop::quit);
    // A failure must end the loop too, or exec() would never return.
    QObject::connect(&service, &nuobobo::gui::UpdateService::download_failed, &loop, [&] {
      ok = false;
      loop.quit();
    });
    // Started before the frame timer so that the first tick has a valid start to measure from.
    since_tick.start();
    frame.start();
    service.download_async(info);
    loop.exec();
  }
  // The thread must have ended before its QThread goes out of scope; Qt aborts when a running one
  // is destroyed.
  server_thread.quit();
  server_thread.wait();
  if (!ok) {
    state.SkipWithError("download failed");
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
  state.counters["worst_frame_gap_ms"] = worst_gap_ms;
}
// Wall time is used because the GUI thread mostly waits here, and its CPU time would make the
// throughput look too high.
BENCHMARK(BM_ServiceDownload)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The application object comes first: the event loop, timers and networking of the download need
// one.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
