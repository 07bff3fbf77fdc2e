#pragma once

#include <QString>

namespace nuobobo::gui {

// The tray menu's update entry: how far the update flow has come, and the
// text the entry shows for it.
struct UpdateEntry final {
  enum class Stage {
    IDLE,             // nothing known, no update, or a failed check: "检查更新"
    CHECKING,         // a check is running
    FOUND,            // an update is known and no download runs
    DOWNLOADING,      // its download is running
    DOWNLOADED,       // its installer is downloaded and verified
    DOWNLOAD_FAILED,  // its download failed; choosing the entry retries
  };

  Stage stage = Stage::IDLE;
  QString version;  // the update's version; empty in IDLE and CHECKING

  // "检查更新", "正在检查更新…", "下载更新 v<version>", "正在下载 v<version>…",
  // "安装更新 v<version>" or "重试下载 v<version>".
  QString text() const;

  bool operator==(const UpdateEntry&) const = default;
};

// Whether the automatic check is due at the wall-clock time `now` after a
// last completed check at `last_checked_at` (both seconds since 1970): when
// at least CHECK_INTERVAL_SECONDS have passed, and also when the stored time
// lies ahead of `now` (the clock was set back, or the file was edited), so
// that such a value cannot put the checks off for good.
bool update_check_due(double now, double last_checked_at);

}  // namespace nuobobo::gui
