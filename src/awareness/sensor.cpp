/*
 * Combines the window, idle and full-screen probes with the privacy rules and the classifier into
 * one snapshot. A capture stops early when there is no usable window or its process is ignored,
 * before anything is classified. Privacy and category are both decided from the raw title, and
 * only then is the title kept or dropped. The three probes share one desktop interface, and each
 * checks its availability for itself.
 */
#include "awareness/sensor.h"

#include <algorithm>

#include <QCoreApplication>

#include "core/clock.h"

namespace nuobobo::awareness {
namespace {

// Adds this program's process id at the front unless the caller already listed it, so the pet's
// own windows never become a context.
std::vector<qint64> with_own_process(std::vector<qint64> pids) {
  const qint64 own = QCoreApplication::applicationPid();
  if (std::find(pids.begin(), pids.end(), own) == pids.end()) {
    pids.insert(pids.begin(), own);
  }
  return pids;
}

}  // namespace

ContextSensor::ContextSensor(std::shared_ptr<const AppCategorizer> classifier, PrivacyPolicy privacy,
                             std::shared_ptr<const platform::DesktopApi> desktop,
                             std::vector<qint64> ignored_pids, WallClock wall_clock)
    : classifier_(std::move(classifier)),
      privacy_(std::move(privacy)),
      ignored_pids_(with_own_process(std::move(ignored_pids))),
      window_reader_(desktop),
      idle_detector_(desktop),
      fullscreen_detector_(desktop, FullscreenDetector::DEFAULT_TOLERANCE),
      wall_clock_(wall_clock ? std::move(wall_clock) : WallClock(core::wall_seconds)) {}

std::optional<ContextSnapshot> ContextSensor::capture(bool read_window_title, bool idle_detection,
                                                      const QStringList& custom_process_names) const {
  const auto window = window_reader_.read();
  if (!window) {
    return std::nullopt;
  }
  // An unknown process id is 0, so such a window passes unless the caller listed 0.
  if (std::find(ignored_pids_.begin(), ignored_pids_.end(), window->pid) != ignored_pids_.end()) {
    return std::nullopt;
  }
  // Judged on the raw title even when titles are not to be read, so a keyword can still mark the
  // snapshot private.
  const bool is_private = privacy_.is_private(window->process_name, window->title, custom_process_names);
  // The category may look at the raw title even when it is not kept.
  QString category = classifier_ != nullptr ? classifier_->classify(window->process_name, window->title)
                                            : QStringLiteral("unknown");
  // Both conditions are needed: the setting must allow titles and the context must not be private.
  const bool keep_title = read_window_title && !is_private;
  return ContextSnapshot{
      .timestamp = wall_clock_(),
      .process_name = window->process_name,
      .window_title = keep_title ? window->title : QString(),
      .pid = window->pid,
      .idle_seconds = idle_detection ? idle_detector_.seconds() : 0.0,
      .is_fullscreen = fullscreen_detector_.is_fullscreen(window->handle),
      .category = std::move(category),
      .window_handle = window->handle,
      .is_private = is_private,
  };
}

std::optional<ContextSnapshot> ContextSensor::capture(bool read_window_title, bool idle_detection,
                                                      const core::Json& custom_process_names) const {
  return capture(read_window_title, idle_detection, json_strings(custom_process_names));
}

}  // namespace nuobobo::awareness
