#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QString>

#include "core/update_info.h"
#include "gui/update_service.h"

namespace nuobobo::testing {

// An update service whose checks and downloads run until the test ends them.
// Like the background service it refuses a second check or download while one
// runs, and clears its busy flag before it reports.
class FakeUpdateService final : public gui::UpdateService {
 public:
  bool check_async(bool manual) override {
    if (checking) {
      return false;
    }
    checking = true;
    checks.push_back(manual);
    return true;
  }

  bool download_async(const core::UpdateInfo& info) override {
    if (downloading) {
      return false;
    }
    downloading = true;
    downloads.push_back(info);
    return true;
  }

  bool can_install() const override { return installable; }

  void launch_installer(const std::filesystem::path& installer) override {
    launches.push_back(installer);
    if (launch_error) {
      throw std::runtime_error(*launch_error);
    }
  }

  // Ends the running check or download with its result and delivers the
  // queued signal.
  void finish_check(const std::optional<core::UpdateInfo>& info) {
    checking = false;
    emit checked(info, checks.back());
    deliver();
  }
  void fail_check(const QString& message) {
    checking = false;
    emit check_failed(message, checks.back());
    deliver();
  }
  void finish_download(const std::filesystem::path& installer) {
    downloading = false;
    emit downloaded(downloads.back(), installer);
    deliver();
  }
  void fail_download(const QString& message) {
    downloading = false;
    emit download_failed(message);
    deliver();
  }

  static void deliver() { QCoreApplication::sendPostedEvents(); }

  bool installable = true;                  // where an installer can be started
  std::optional<std::string> launch_error;  // what launch_installer throws, UTF-8
  bool checking = false;
  bool downloading = false;
  std::vector<bool> checks;  // the manual flag of every started check
  std::vector<core::UpdateInfo> downloads;
  std::vector<std::filesystem::path> launches;
};

}  // namespace nuobobo::testing
