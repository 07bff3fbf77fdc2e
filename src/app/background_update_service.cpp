/*
 * Runs the update client's check and download on worker threads and turns each outcome into a
 * signal of the service on the service's own thread. A request is refused while its busy flag is
 * set or after shutdown; otherwise a job gets its own copy of the client, and its result travels
 * as a queued signal to a lambda that passes it on unless the service has stopped. The busy flags
 * are shared with the job threads, whereas stopped_, the job pointers and downloading_ are plain
 * members used only on the service's thread.
 */
#include "app/background_update_service.h"

#include <functional>
#include <system_error>
#include <utility>

#include <QDeadlineTimer>
#include <QThread>

namespace nuobobo::app {

// One check or one download on its own thread. The thread object lives on
// the service's thread; run() emits its signals from the job thread, so they
// reach the service queued. Its busy flag is cleared before the result is
// emitted, and in any case when run() ends.
class UpdateJob final : public QThread {
  Q_OBJECT

 public:
  using Work = std::function<void(UpdateJob&)>;

  UpdateJob(const QString& name, std::shared_ptr<std::atomic_bool> busy, Work work)
      : busy_(std::move(busy)), work_(std::move(work)) {
    setObjectName(name);
  }

  Cancellation& cancellation() { return cancel_; }
  void release_busy() { busy_->store(false); }

  // Called from the service's thread while run() may be busy: the client sees the cancellation
  // object it was handed, and the job's lambda looks at it again before emitting anything.
  void stop() {
    cancel_.cancel();
    requestInterruption();
  }

 signals:
  void check_done(std::optional<nuobobo::app::UpdateInfo> info, bool manual);
  void check_error(QString message, bool manual);
  void download_done(nuobobo::app::UpdateInfo info, std::filesystem::path installer);
  void download_error(QString message);

 protected:
  void run() override {
    try {
      work_(*this);
    } catch (...) {
      // Nothing is left to report it with.
    }
    release_busy();
  }

 private:
  // Shared ownership, because a job that outlives the shutdown wait still writes this flag after
  // the service is gone.
  std::shared_ptr<std::atomic_bool> busy_;
  Work work_;
  Cancellation cancel_;
};

BackgroundUpdateService::BackgroundUpdateService(UpdateClient client, QObject* parent)
    : gui::UpdateService(parent),
      client_(std::move(client)),
      check_busy_(std::make_shared<std::atomic_bool>(false)),
      download_busy_(std::make_shared<std::atomic_bool>(false)) {}

BackgroundUpdateService::~BackgroundUpdateService() { shutdown(); }

bool BackgroundUpdateService::check_async(bool manual) {
  if (stopped_ || check_busy_->load()) {
    return false;
  }
  // The job gets no parent, so destroying the service does not destroy a thread that is still
  // running. The lambda copies the client for the same reason and never touches `this`.
  auto* job = new UpdateJob(
      QStringLiteral("nuobobo-update-check"), check_busy_,
      [client = client_, manual](UpdateJob& self) {
        std::optional<UpdateInfo> info;
        std::optional<QString> failure;
        try {
          info = client.check_latest(&self.cancellation());
        } catch (const UpdateError& error) {
          failure = error.message();
        } catch (...) {
          failure = QString::fromUtf8(update_text::CANNOT_CONNECT);
        }
        // Cleared ahead of the emit so that a receiver reacting to the result can start the next
        // check at once instead of being refused.
        self.release_busy();
        if (self.cancellation().cancelled()) {
          return;
        }
        if (failure) {
          emit self.check_error(*failure, manual);
        } else {
          emit self.check_done(info, manual);
        }
      });
  connect(job, &UpdateJob::check_done, this,
          [this](const std::optional<UpdateInfo>& info, bool was_manual) {
            // A result may already be queued when shutdown() runs; this test drops it.
            if (!stopped_) {
              emit checked(info, was_manual);
            }
          },
          Qt::QueuedConnection);
  connect(job, &UpdateJob::check_error, this,
          [this](const QString& message, bool was_manual) {
            if (!stopped_) {
              emit check_failed(message, was_manual);
            }
          },
          Qt::QueuedConnection);
  connect(job, &QThread::finished, job, &QObject::deleteLater);
  // Set before start(): a quick job could otherwise clear the flag first, and setting it
  // afterwards would refuse every later check.
  check_busy_->store(true);
  check_job_ = job;
  job->start();
  return true;
}

bool BackgroundUpdateService::download_async(const UpdateInfo& info) {
  if (stopped_ || download_busy_->load()) {
    return false;
  }
  auto* job = new UpdateJob(
      QStringLiteral("nuobobo-update-download"), download_busy_,
      [client = client_, info](UpdateJob& self) {
        std::filesystem::path installer;
        std::optional<QString> failure;
        try {
          installer = client.download(info, &self.cancellation());
        } catch (const UpdateError& error) {
          failure = error.message();
        } catch (...) {
          failure = QString::fromUtf8(update_text::DOWNLOAD_FAILED);
          std::error_code ignored;
          // Only failures other than UpdateError delete the partial file here; the error_code
          // overload keeps a failed removal from throwing out of the handler.
          std::filesystem::remove(client.partial_path(info), ignored);
        }
        self.release_busy();
        if (self.cancellation().cancelled()) {
          return;
        }
        if (failure) {
          emit self.download_error(*failure);
        } else {
          emit self.download_done(info, installer);
        }
      });
  connect(job, &UpdateJob::download_done, this,
          [this](const UpdateInfo& done, const std::filesystem::path& installer) {
            if (!stopped_) {
              emit downloaded(done, installer);
            }
          },
          Qt::QueuedConnection);
  connect(job, &UpdateJob::download_error, this,
          [this](const QString& message) {
            if (!stopped_) {
              emit download_failed(message);
            }
          },
          Qt::QueuedConnection);
  connect(job, &QThread::finished, job, &QObject::deleteLater);
  download_busy_->store(true);
  download_job_ = job;
  // Remembered so that shutdown() can work out which partial file to delete.
  downloading_ = info;
  job->start();
  return true;
}

bool BackgroundUpdateService::can_install() const { return can_launch_installer(); }

void BackgroundUpdateService::launch_installer(const std::filesystem::path& installer) {
  nuobobo::app::launch_installer(installer);
}

void BackgroundUpdateService::shutdown(std::chrono::milliseconds limit) {
  stopped_ = true;
  const QPointer<UpdateJob> jobs[] = {check_job_, download_job_};
  for (const auto& job : jobs) {
    if (job) {
      // Cuts the result signals only; the finished-to-deleteLater connection has the job itself as
      // receiver and stays.
      disconnect(job, nullptr, this, nullptr);
      job->stop();
    }
  }
  // One deadline for both waits: with a limit of 1000 ms, a check that takes 700 ms to end leaves
  // the download 300 ms. Both jobs were told to stop beforehand, so they wind down in parallel.
  const QDeadlineTimer deadline(limit);
  for (const auto& job : jobs) {
    if (job) {
      job->wait(deadline);
    }
  }
  // Comes after the wait, when the download has normally let go of the file. The value also
  // remains set after a finished download; removing a file that does not exist is no error.
  if (downloading_) {
    std::error_code ignored;
    std::filesystem::remove(client_.partial_path(*downloading_), ignored);
    downloading_.reset();
  }
}

}  // namespace nuobobo::app

#include "background_update_service.moc"
