// The update flow of the pet window: the automatic check after start, the
// tray's update entry, the results of the update service, and the hand-over
// to the installer.

#include <exception>
#include <utility>

#include <QAction>
#include <QLoggingCategory>

#include "dialogue/local_rules.h"
#include "gui/message_boxes.h"
#include "gui/tray.h"
#include "gui/update_service.h"
#include "gui/window.h"
#include "settings/config.h"

namespace nuobobo::gui {

Q_LOGGING_CATEGORY(lcWindowUpdates, "nuobobo.window.updates")

const QString PetWindow::UPDATE_CHECK_TITLE = QStringLiteral("检查更新");
const QString PetWindow::AUTO_UPDATE_TITLE = QStringLiteral("自动更新");
const QString PetWindow::INSTALL_READY_TITLE = QStringLiteral("糯波波更新已准备好");

void PetWindow::_connect_update_service() {
  if (!update_service_) {
    return;
  }
  UpdateService* const service = update_service_.get();
  // Queued delivery runs each handler from the event loop, after the call that emitted the signal
  // has returned. So _check_updates() sets CHECKING before a result handler can replace it, even
  // if the service answers at once.
  connect(service, &UpdateService::checked, this, &PetWindow::_on_update_checked, Qt::QueuedConnection);
  connect(service, &UpdateService::check_failed, this, &PetWindow::_on_update_check_failed,
          Qt::QueuedConnection);
  connect(service, &UpdateService::downloaded, this, &PetWindow::_on_update_downloaded, Qt::QueuedConnection);
  connect(service, &UpdateService::download_failed, this, &PetWindow::_on_update_download_failed,
          Qt::QueuedConnection);
}

// Goes ahead only for a packaged program with updates enabled and a check due. Passing false keeps
// the result handlers quiet: no box for an up-to-date version or a failed check.
void PetWindow::_auto_check_updates() {
  if (!packaged_ || !settings_.updates_enabled()) {
    return;
  }
  if (!update_check_due(wall_clock_(), settings_.last_checked_at())) {
    return;
  }
  _check_updates(false);
}

void PetWindow::_check_updates(bool manual) {
  // A check the service does not accept leaves the tray entry as it was.
  if (!update_service_ || !update_service_->check_async(manual)) {
    return;
  }
  _set_update_entry({.stage = UpdateEntry::Stage::CHECKING, .version = {}});
}

// One tray entry serves the whole flow, so the furthest stage is tested first: a finished download
// is offered for installing, a known version is downloaded, and otherwise a manual check starts.
// After a failed download _available_update is still set, so the next click tries the download
// again.
void PetWindow::_handle_update_action() {
  if (installer_started_) {
    return;
  }
  if (_downloaded_update && _available_update) {
    _offer_install_update(*_available_update, *_downloaded_update);
    return;
  }
  if (_available_update) {
    if (update_service_ && !update_service_->can_install()) {
      message_boxes_->information(this, AUTO_UPDATE_TITLE, QString::fromUtf8(INSTALL_WINDOWS_ONLY_TEXT));
      return;
    }
    _start_update_download();
    return;
  }
  _check_updates(true);
}

void PetWindow::_start_update_download() {
  if (!update_service_ || !_available_update || !update_service_->download_async(*_available_update)) {
    return;
  }
  _set_update_entry({.stage = UpdateEntry::Stage::DOWNLOADING, .version = _available_update->version});
}

void PetWindow::_on_update_checked(const std::optional<core::UpdateInfo>& info, bool manual) {
  // Only a completed check counts for the automatic one.
  try {
    // Written before the result is looked at, so finding nothing new counts too. If saving the
    // time fails, the result is still handled. A failed check goes to the other handler, which
    // leaves the time unchanged.
    config_.set_nested("updates", "last_checked_at", wall_clock_());
  } catch (const std::exception& error) {
    qCWarning(lcWindowUpdates, "The time of the update check was not saved: %s", error.what());
  }

  if (!info) {
    _set_update_entry({});
    if (manual) {
      message_boxes_->information(this, UPDATE_CHECK_TITLE,
                                  QStringLiteral("当前已是最新版 v") + installed_version_ + QStringLiteral("。"));
    }
    return;
  }

  _available_update = info;
  _set_update_entry({.stage = UpdateEntry::Stage::FOUND, .version = info->version});

  const bool can_install = update_service_ && update_service_->can_install();
  // When the dialogue has no line to give, fixed text takes its place, and it promises to prepare
  // the update only where it can be installed.
  std::optional<QString> line = dialogue_->pick_routine(QStringLiteral("update_available"), _personality());
  if (!line) {
    line = can_install
               ? QStringLiteral("发现新版本 v") + info->version + QStringLiteral("，我可以自己准备更新。")
               : QStringLiteral("发现新版本 v") + info->version + QStringLiteral("。");
  }
  say(line);

  // Where the installer cannot be started, nothing is downloaded.
  if (can_install) {
    _start_update_download();
  }
}

void PetWindow::_on_update_check_failed(const QString& message, bool manual) {
  _set_update_entry({});
  if (manual) {
    message_boxes_->warning(this, UPDATE_CHECK_TITLE, message);
  }
}

void PetWindow::_on_update_downloaded(const core::UpdateInfo& info, const std::filesystem::path& installer) {
  if (info.version.isEmpty() || installer.empty()) {
    return;
  }
  // Both values are kept before the question is asked, so after a refusal the tray entry can offer
  // the same installer again without another download.
  _available_update = info;
  _downloaded_update = installer;
  _set_update_entry({.stage = UpdateEntry::Stage::DOWNLOADED, .version = info.version});
  _offer_install_update(info, installer);
}

void PetWindow::_on_update_download_failed(const QString& message) {
  if (_available_update) {
    _set_update_entry({.stage = UpdateEntry::Stage::DOWNLOAD_FAILED, .version = _available_update->version});
  } else {
    _set_update_entry({});
  }
  message_boxes_->warning(this, AUTO_UPDATE_TITLE, message);
}

void PetWindow::_offer_install_update(const core::UpdateInfo& info, const std::filesystem::path& installer) {
  if (installer_started_ || !update_service_) {
    return;
  }
  if (!update_service_->can_install()) {
    message_boxes_->information(this, AUTO_UPDATE_TITLE, QString::fromUtf8(INSTALL_WINDOWS_ONLY_TEXT));
    return;
  }
  const QString text = QStringLiteral("v") + info.version + QStringLiteral(" 已下载并通过 SHA-256 校验。\n\n") +
                       QStringLiteral("现在安装并重新启动糯波波吗？");
  if (!message_boxes_->question(this, INSTALL_READY_TITLE, text)) {
    return;
  }
  try {
    // The snapshot is saved before the installer starts. An exception from either call leaves
    // installer_started_ false, so the tray entry can offer the installation again.
    save_snapshot();
    update_service_->launch_installer(installer);
  } catch (const std::exception& error) {
    message_boxes_->warning(this, AUTO_UPDATE_TITLE,
                            QStringLiteral("无法启动安装程序：") + QString::fromUtf8(error.what()));
    return;
  }
  // The installer runs; the pet leaves it the field.
  installer_started_ = true;
  // Until this delayed quit, installer_started_ keeps the tray entry from launching the installer
  // a second time.
  single_shot_(INSTALL_QUIT_DELAY_MS, [this] { quit_app(); });
}

// The entry is kept even when there is no tray to show it. Passing {} resets it to the default, as
// after a failed check.
void PetWindow::_set_update_entry(UpdateEntry entry) {
  update_entry_ = std::move(entry);
  if (tray_ != nullptr) {
    tray_->update_action()->setText(update_entry_.text());
  }
}

}  // namespace nuobobo::gui
