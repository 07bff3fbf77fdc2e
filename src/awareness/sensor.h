#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QStringList>

#include "awareness/active_window.h"
#include "awareness/app_categorizer.h"
#include "awareness/context_snapshot.h"
#include "platform/desktop_api.h"
#include "awareness/fullscreen_detector.h"
#include "awareness/idle_detector.h"
#include "awareness/privacy.h"
#include "core/json_file.h"

namespace nuobobo::awareness {

// Turns one reading of the probes into one snapshot: the application in
// front, its category, privacy, idle time and full-screen state. Keeps nothing
// between captures; the raw title never leaves a capture.
class ContextSensor final {
 public:
  using WallClock = std::function<double()>;

  // The program's own process is always ignored, besides ignored_pids.
  // wall_clock defaults to the machine's own.
  ContextSensor(std::shared_ptr<const AppCategorizer> classifier, PrivacyPolicy privacy,
                std::shared_ptr<const platform::DesktopApi> desktop,
                std::vector<qint64> ignored_pids = {}, WallClock wall_clock = {});

  // nullopt when no window is in front or it belongs to an ignored process.
  std::optional<ContextSnapshot> capture(bool read_window_title, bool idle_detection,
                                         const QStringList& custom_process_names = {}) const;
  // The custom names as stored in the settings (a list; non-strings skipped).
  std::optional<ContextSnapshot> capture(bool read_window_title, bool idle_detection,
                                         const core::Json& custom_process_names) const;

  const PrivacyPolicy& privacy() const { return privacy_; }
  const std::vector<qint64>& ignored_pids() const { return ignored_pids_; }

 private:
  std::shared_ptr<const AppCategorizer> classifier_;
  PrivacyPolicy privacy_;
  std::vector<qint64> ignored_pids_;
  ActiveWindowReader window_reader_;
  IdleDetector idle_detector_;
  FullscreenDetector fullscreen_detector_;
  WallClock wall_clock_;
};

}  // namespace nuobobo::awareness
