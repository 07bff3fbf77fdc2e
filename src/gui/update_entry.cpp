#include "gui/update_entry.h"

#include "gui/update_service.h"

namespace nuobobo::gui {

QString UpdateEntry::text() const {
  switch (stage) {
    case Stage::IDLE:
      break;
    case Stage::CHECKING:
      return QStringLiteral("正在检查更新…");
    case Stage::FOUND:
      return QStringLiteral("下载更新 v") + version;
    case Stage::DOWNLOADING:
      return QStringLiteral("正在下载 v") + version + QStringLiteral("…");
    case Stage::DOWNLOADED:
      return QStringLiteral("安装更新 v") + version;
    case Stage::DOWNLOAD_FAILED:
      return QStringLiteral("重试下载 v") + version;
  }
  return QStringLiteral("检查更新");
}

bool update_check_due(double now, double last_checked_at) {
  // Written as "not recent", so that a time that is no number is due too.
  const bool recent = last_checked_at <= now && now - last_checked_at < CHECK_INTERVAL_SECONDS;
  return !recent;
}

}  // namespace nuobobo::gui
