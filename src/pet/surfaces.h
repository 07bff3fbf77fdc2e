#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include <QString>

#include "pet/desktop.h"
#include "pet/physics.h"
#include "platform/window_rect_reader.h"

namespace nuobobo::pet {

// One observed window: its visible frame in logical pixels (right and bottom
// exclusive) and the monotonic time of the reading.
struct SurfaceRect {
  platform::WindowHandle handle = 0;
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;
  double observed_at = 0.0;

  double width() const;
  double height() const;
  // "window:" followed by the handle in decimal.
  QString surface_id() const;

  bool operator==(const SurfaceRect&) const = default;
};

// Where the pet must stand on its moved surface, or (lost) that the surface
// is gone; then x is the pet's current x, y is 0 and neither is meant for use.
struct AttachmentUpdate {
  double x = 0.0;
  double y = 0.0;
  bool lost = false;

  bool operator==(const AttachmentUpdate&) const = default;
};

// The window tops the pet can land on, walk along and ride: the most recently
// observed foreground window (the candidate) and the window the pet stands on
// (the attached one). Only rectangles are read, through a platform::WindowRectReader.
class DesktopSurfaceTracker final {
 public:
  static constexpr double MIN_SURFACE_WIDTH = 180.0;
  static constexpr double MIN_SURFACE_HEIGHT = 120.0;
  static constexpr double CANDIDATE_MAX_AGE_SECONDS = 30.0;
  static constexpr double PLATFORM_INSET = 8.0;
  static constexpr double ATTACHMENT_REFRESH_SECONDS = 0.08;

  // A null reader sees no windows.
  explicit DesktopSurfaceTracker(std::shared_ptr<platform::WindowRectReader> reader,
                                 bool enabled = true);

  bool enabled() const { return enabled_; }
  bool attached() const;

  // True exactly when this turned the tracker off while the pet was attached
  // (the caller then drops the pet).
  bool set_enabled(bool enabled);

  // Tells the program's own windows apart; they are never observed, whoever
  // asks. Without it no window counts as the program's own.
  using OwnWindowTest = std::function<bool(platform::WindowHandle)>;
  void set_own_window_test(OwnWindowTest is_own);

  bool observe_window(platform::WindowHandle handle, double now);
  bool observe_foreground(std::span<const platform::WindowHandle> ignored, double now);

  // Re-reads the candidate window (when it is not the attached one), at most
  // every 80 ms unless `at_once`: a window that no longer reads loses its
  // rectangle, so its top is not offered as a platform; one that moved
  // offers its new top. The time of its observation as the foreground stays.
  void refresh_candidate(double now, bool at_once = false);

  std::vector<PhysicsPlatform> physics_platforms(double work_area_top, double pet_height,
                                                 double now) const;

  bool attach(const std::optional<QString>& surface_id, double pet_x, double pet_width);
  void detach();
  std::optional<AttachmentUpdate> follow_attachment(double now, double pet_x, double pet_width,
                                                    double pet_height);
  // The moment from which follow_attachment reads the attached window again
  // (every ATTACHMENT_REFRESH_SECONDS); absent when not attached.
  std::optional<double> next_attachment_refresh() const;
  void record_pet_position(double pet_x, double pet_width);
  std::optional<HorizontalBounds> movement_bounds(double pet_width) const;

  // The handle named by a surface id of the form "window:<decimal>".
  static std::optional<platform::WindowHandle> _handle_from_id(const std::optional<QString>& surface_id);
  static HorizontalBounds _movement_bounds_for(const SurfaceRect& surface, double pet_width);

 private:
  std::optional<SurfaceRect> _read_surface(platform::WindowHandle handle, double now);
  const SurfaceRect* _stored(std::optional<platform::WindowHandle> handle) const;
  void _forget_stale(double now);

  std::shared_ptr<platform::WindowRectReader> reader_;
  bool enabled_;
  std::unordered_map<platform::WindowHandle, SurfaceRect> _surfaces;
  std::optional<platform::WindowHandle> _candidate_handle;
  std::optional<platform::WindowHandle> _attached_handle;
  double _relative_center = 0.5;
  double _next_attachment_refresh = 0.0;
  double _next_candidate_refresh = 0.0;
  OwnWindowTest is_own_;
};

}  // namespace nuobobo::pet
