#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

namespace nuobobo::core {

// One newer release of the program, as the updater found it in the release
// feed and the window offers it.
struct UpdateInfo final {
  QString version;         // "major.minor.patch", plain decimal
  QString tag_name;        // the release tag as the feed gave it
  QString page_url;        // the release's web page, empty if absent
  QString download_url;    // the installer's address
  QString installer_name;  // the installer's file name
  QString sha256;          // expected digest, 64 lowercase hexadecimal digits
  qint64 size = 0;         // published size in bytes, at least 0; informational

  bool operator==(const UpdateInfo&) const = default;
};

}  // namespace nuobobo::core

Q_DECLARE_METATYPE(nuobobo::core::UpdateInfo)
