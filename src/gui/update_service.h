#pragma once

#include <filesystem>
#include <optional>

#include <QObject>
#include <QString>

#include "core/update_info.h"

namespace nuobobo::gui {

// The window's update flow: the first automatic check after the window is
// built, the least age of the last completed check for an automatic one,
// and the pause between starting the installer and quitting.
inline constexpr int FIRST_AUTO_CHECK_MS = 10000;
inline constexpr double CHECK_INTERVAL_SECONDS = 86400.0;
inline constexpr int INSTALL_QUIT_DELAY_MS = 500;
// What the user is told where can_install() is false.
inline constexpr char INSTALL_WINDOWS_ONLY_TEXT[] = "自动安装目前仅支持 Windows。";

// What the pet window asks of the updater; it takes one by reference. The
// program passes the background service of app/, tests a fake. Failures are
// complete Chinese sentences meant for the user. Signals are emitted on the
// thread the service lives in; connect them with Qt::QueuedConnection.
class UpdateService : public QObject {
  Q_OBJECT

 public:
  explicit UpdateService(QObject* parent = nullptr) : QObject(parent) {}
  ~UpdateService() override = default;

  UpdateService(const UpdateService&) = delete;
  UpdateService& operator=(const UpdateService&) = delete;

  // Starts a check and answers true; false, and nothing happens, while a
  // check is running. Ends in checked or check_failed with `manual`.
  virtual bool check_async(bool manual) = 0;
  // Starts downloading the installer of `info` and answers true; false while
  // a download is running. Ends in downloaded or download_failed.
  virtual bool download_async(const core::UpdateInfo& info) = 0;
  // Whether a downloaded installer can be started here (Windows). Where it
  // cannot, the window reports a newer version, downloads nothing and shows
  // INSTALL_WINDOWS_ONLY_TEXT when the user chooses the entry.
  virtual bool can_install() const = 0;
  // Starts the installer and returns; the pet should quit soon after.
  // Throws a std::runtime_error whose what() is the sentence (UTF-8).
  virtual void launch_installer(const std::filesystem::path& installer) = 0;

 signals:
  // A completed check: the newer release, or nullopt when there is none.
  void checked(std::optional<nuobobo::core::UpdateInfo> info, bool manual);
  void check_failed(QString message, bool manual);
  // The installer of `info`, downloaded and verified against its SHA-256.
  void downloaded(nuobobo::core::UpdateInfo info, std::filesystem::path installer);
  void download_failed(QString message);
};

}  // namespace nuobobo::gui
