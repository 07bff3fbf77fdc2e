#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include <QPointer>

#include "app/update_client.h"
#include "app/updater.h"
#include "gui/update_service.h"

namespace nuobobo::app {

class UpdateJob;

// Runs the client's check and download on background threads, one QThread
// per job ("nuobobo-update-check", "nuobobo-update-download"; never the
// global thread pool), at most one check and one download at a time. Results
// come back as this object's signals on its own thread. Whatever a job
// throws becomes a failure signal with the sentence of that step, so no
// updater failure reaches the fatal handler.
class BackgroundUpdateService final : public gui::UpdateService {
  Q_OBJECT

 public:
  explicit BackgroundUpdateService(UpdateClient client, QObject* parent = nullptr);
  // Calls shutdown().
  ~BackgroundUpdateService() override;

  bool check_async(bool manual) override;
  bool download_async(const UpdateInfo& info) override;
  bool can_install() const override;
  void launch_installer(const std::filesystem::path& installer) override;

  // For quitting: aborts the requests in flight, waits at most `limit` in
  // all for the job threads to end, and deletes the partial file of a
  // running download. Afterwards nothing starts and no signal is emitted. A
  // thread still running after the limit is left to end on its own.
  void shutdown(std::chrono::milliseconds limit = UPDATE_SHUTDOWN_WAIT);

  bool checking() const { return check_busy_->load(); }
  bool downloading() const { return download_busy_->load(); }
  const UpdateClient& client() const { return client_; }

 private:
  UpdateClient client_;
  // Set here, cleared by the job thread when it ends.
  std::shared_ptr<std::atomic_bool> check_busy_;
  std::shared_ptr<std::atomic_bool> download_busy_;
  QPointer<UpdateJob> check_job_;
  QPointer<UpdateJob> download_job_;
  std::optional<UpdateInfo> downloading_;
  bool stopped_ = false;
};

}  // namespace nuobobo::app
