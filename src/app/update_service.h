#pragma once

#include <filesystem>
#include <optional>

#include <QObject>
#include <QString>

#include "app/updater.h"

namespace nuobobo::app {

// What the pet window asks of the updater. It takes one by reference: the
// program hands it a BackgroundUpdateService, tests a fake. Signals arrive on
// the thread the service lives in; connect them with Qt::QueuedConnection.
class UpdateService : public QObject {
  Q_OBJECT

 public:
  explicit UpdateService(QObject* parent = nullptr) : QObject(parent) {}
  ~UpdateService() override = default;

  UpdateService(const UpdateService&) = delete;
  UpdateService& operator=(const UpdateService&) = delete;

  // Starts a check; false (and nothing happens) while one is running.
  virtual bool check_async(bool manual) = 0;
  // Starts downloading `info`; false while a download is running.
  virtual bool download_async(const UpdateInfo& info) = 0;
  // Whether a downloaded installer can be started on this system. Where it
  // cannot, the window only reports a newer version and downloads nothing.
  virtual bool can_install() const = 0;
  // Starts the downloaded installer; throws UpdateError.
  virtual void launch_installer(const std::filesystem::path& installer) = 0;

 signals:
  // A completed check: the newer release, or nullopt when there is none.
  void checked(std::optional<nuobobo::app::UpdateInfo> info, bool manual);
  void check_failed(QString message, bool manual);
  // The verified installer of `info`.
  void downloaded(nuobobo::app::UpdateInfo info, std::filesystem::path installer);
  void download_failed(QString message);
};

}  // namespace nuobobo::app
