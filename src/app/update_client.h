#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include "app/updater.h"

class QObject;

namespace nuobobo::app {

// Lets another thread stop a running check or download: cancel() aborts the
// request in flight, and a cancelled job stops at its next step. Thread-safe.
class Cancellation final {
 public:
  void cancel();
  bool cancelled() const;

  // While a request runs, `abort` is posted to `context`'s thread on cancel.
  // The client registers and clears it around each request.
  void watch(QObject* context, std::function<void()> abort);
  void unwatch();

 private:
  mutable std::mutex mutex_;
  bool cancelled_ = false;
  QObject* context_ = nullptr;
  std::function<void()> abort_;
};

// Where the release feed lives. Every origin is "https://host[:port]".
struct UpdateEndpoints final {
  QString api_origin = RELEASE_API_ORIGIN.toString();
  QString download_origin = TRUSTED_DOWNLOAD_ORIGIN.toString();
  // Origins a download may be redirected to, besides download_origin.
  QStringList asset_origins = {RELEASE_ASSET_ORIGINS[0].toString(),
                               RELEASE_ASSET_ORIGINS[1].toString()};
  // Trusted in addition to the system's certificate authorities.
  QList<QSslCertificate> extra_ca_certificates;
};

// The network side of the updater: reads the latest release, downloads and
// verifies its installer. Knows nothing of the GUI and holds only values
// fixed at construction, so a copy may run on any thread. Both operations
// block their thread (they run a local event loop) and fail only with
// UpdateError.
//
// Every request is HTTPS with the server certificate verified; without TLS
// support in Qt nothing is sent. Redirects of the release request must stay
// on api_origin; a download follows only HTTPS hops to download_origin or an
// asset origin.
class UpdateClient final {
 public:
  UpdateClient(QString installed_version, std::filesystem::path updates_dir,
               QString repository = GITHUB_REPOSITORY.toString(),
               double check_timeout_seconds = CHECK_TIMEOUT_SECONDS,
               UpdateEndpoints endpoints = {},
               double download_timeout_seconds = DOWNLOAD_TIMEOUT_SECONDS);

  // The newer release, or nullopt when there is none (also when the
  // repository has no release yet: HTTP 404).
  std::optional<UpdateInfo> check_latest(Cancellation* cancel = nullptr) const;

  // Downloads the installer into updates_dir through "<name>.part", hashing
  // it while it is written, and renames it over "<name>" only when its
  // SHA-256 matches. The partial file never outlives the call. Returns the
  // installer's path.
  std::filesystem::path download(const UpdateInfo& info, Cancellation* cancel = nullptr) const;

  // "<updates_dir>/<installer_name>.part"
  std::filesystem::path partial_path(const UpdateInfo& info) const;

  const QString& installed_version() const { return installed_version_; }
  const std::filesystem::path& updates_dir() const { return updates_dir_; }
  const QString& repository() const { return repository_; }
  const UpdateEndpoints& endpoints() const { return endpoints_; }

 private:
  QString installed_version_;
  std::filesystem::path updates_dir_;
  QString repository_;
  double check_timeout_seconds_;
  UpdateEndpoints endpoints_;
  double download_timeout_seconds_;
};

}  // namespace nuobobo::app
