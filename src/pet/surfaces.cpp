/*
 * Turns window rectangles into platforms for the physics and keeps the pet in place on the one it
 * stands on. Observing a window stores its rectangle and makes it the candidate; physics_platforms
 * offers it under an id, and attach takes that id back. From then on follow_attachment re-reads
 * the window and moves the pet with it, while record_pet_position notes where the pet has walked.
 * The methods share one map of rectangles, and every `now` has to come from the same clock.
 */
#include "pet/surfaces.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>


namespace nuobobo::pet {

double SurfaceRect::width() const {
  // A rectangle with its edges swapped counts as zero wide, which fails the minimum size instead
  // of giving a negative width.
  return std::max(0.0, right - left);
}

double SurfaceRect::height() const {
  return std::max(0.0, bottom - top);
}

QString SurfaceRect::surface_id() const {
  return QStringLiteral("window:") + QString::number(handle);
}

// Replacing a null reader here lets the other methods call reader_ without a check.
DesktopSurfaceTracker::DesktopSurfaceTracker(std::shared_ptr<platform::WindowRectReader> reader,
                                             bool enabled)
    : reader_(reader ? std::move(reader) : platform::neutral_window_rect_reader()),
      enabled_(enabled) {}

bool DesktopSurfaceTracker::attached() const {
  return enabled_ && _attached_handle.has_value();
}

bool DesktopSurfaceTracker::set_enabled(bool enabled) {
  // Must be read before enabled_ changes, because attached() is false as soon as the tracker is
  // off.
  const bool was_attached = attached();
  enabled_ = enabled;
  if (!enabled) {
    detach();
  }
  return was_attached && !enabled;
}

std::optional<SurfaceRect> DesktopSurfaceTracker::_read_surface(platform::WindowHandle handle, double now) {
  const std::optional<platform::ScreenRect> rect = reader_->read(handle);
  if (!rect) {
    return std::nullopt;
  }
  SurfaceRect surface{
      .handle = handle,
      .left = static_cast<double>(rect->left),
      .top = static_cast<double>(rect->top),
      .right = static_cast<double>(rect->right),
      .bottom = static_cast<double>(rect->bottom),
      .observed_at = now,
  };
  // Both limits are inclusive: 180 by 120 passes, 179 by 500 does not. Callers see a small window
  // exactly like an unreadable one.
  if (surface.width() < MIN_SURFACE_WIDTH || surface.height() < MIN_SURFACE_HEIGHT) {
    return std::nullopt;
  }
  return surface;
}

const SurfaceRect* DesktopSurfaceTracker::_stored(std::optional<platform::WindowHandle> handle) const {
  if (!handle) {
    return nullptr;
  }
  // The pointer refers into the map: it survives insertions but not the erasing of its entry.
  const auto it = _surfaces.find(*handle);
  return it == _surfaces.end() ? nullptr : &it->second;
}

void DesktopSurfaceTracker::_forget_stale(double now) {
  // Rectangles of windows that are neither the candidate nor the attached one
  // are never offered again; drop them once they are old so the map stays small
  // over a long session.
  std::erase_if(_surfaces, [&](const auto& entry) {
    const platform::WindowHandle handle = entry.first;
    // An empty optional differs from each handle, so without a candidate or attachment age alone
    // decides.
    return handle != _candidate_handle && handle != _attached_handle &&
           now - entry.second.observed_at > CANDIDATE_MAX_AGE_SECONDS;
  });
}

void DesktopSurfaceTracker::set_own_window_test(OwnWindowTest is_own) { is_own_ = std::move(is_own); }

bool DesktopSurfaceTracker::observe_window(platform::WindowHandle handle, double now) {
  if (!enabled_ || handle == 0 || (is_own_ && is_own_(handle))) {
    return false;
  }
  const std::optional<SurfaceRect> surface = _read_surface(handle, now);
  if (!surface) {
    // The window is gone, hidden, minimised or too small now: its old
    // rectangle must not catch a falling pet. The attached surface is left to
    // follow_attachment, which reports the loss.
    if (handle != _attached_handle) {
      _surfaces.erase(handle);
    }
    return false;
  }
  _surfaces.insert_or_assign(handle, *surface);
  // Set before the clean-up, which spares the new candidate and lets the previous one go once it
  // is over 30 seconds old.
  _candidate_handle = handle;
  _forget_stale(now);
  return true;
}

bool DesktopSurfaceTracker::observe_foreground(std::span<const platform::WindowHandle> ignored, double now) {
  const platform::WindowHandle handle = reader_->foreground_handle();
  if (handle == 0 || std::find(ignored.begin(), ignored.end(), handle) != ignored.end()) {
    return false;
  }
  return observe_window(handle, now);
}

void DesktopSurfaceTracker::refresh_candidate(double now, bool at_once) {
  // The attached window is skipped because follow_attachment already re-reads it on its own
  // schedule.
  if (!enabled_ || !_candidate_handle || _candidate_handle == _attached_handle) {
    return;
  }
  if (!at_once && now < _next_candidate_refresh) {
    return;
  }
  // Moved on before the reading, so a failed attempt also waits 80 ms.
  _next_candidate_refresh = now + ATTACHMENT_REFRESH_SECONDS;
  const platform::WindowHandle handle = *_candidate_handle;
  const auto stored = _surfaces.find(handle);
  if (stored == _surfaces.end()) {
    return;
  }
  const std::optional<SurfaceRect> surface = _read_surface(handle, now);
  if (!surface) {
    _surfaces.erase(stored);
    return;
  }
  SurfaceRect refreshed = *surface;
  // Keeping the old time lets the 30-second limit run from the observation. A window observed at
  // 100 is not offered after 130, however often it is refreshed; a new time here would keep it on
  // offer without end.
  refreshed.observed_at = stored->second.observed_at;
  stored->second = refreshed;
}

std::vector<PhysicsPlatform> DesktopSurfaceTracker::physics_platforms(double work_area_top,
                                                                      double pet_height,
                                                                      double now) const {
  std::vector<PhysicsPlatform> platforms;
  if (!enabled_) {
    return platforms;
  }
  std::array<std::optional<platform::WindowHandle>, 2> handles{_candidate_handle, _attached_handle};
  // When the pet stands on the candidate both slots name one window, and it would be offered
  // twice.
  if (handles[0] == handles[1]) {
    handles[1].reset();
  }
  for (const std::optional<platform::WindowHandle>& handle : handles) {
    const SurfaceRect* surface = _stored(handle);
    if (surface == nullptr) {
      continue;
    }
    const bool is_attached = handle == _attached_handle;
    // Age applies to the candidate alone: the surface under the pet stays on offer however old its
    // reading is.
    if (!is_attached && now - surface->observed_at > CANDIDATE_MAX_AGE_SECONDS) {
      continue;
    }
    if (surface->width() < MIN_SURFACE_WIDTH || surface->height() < MIN_SURFACE_HEIGHT) {
      continue;
    }
    // With a work area starting at 0 and a pet 120 high, a window top at 100 would put the pet's
    // head at -20, so it is skipped.
    if (surface->top - pet_height < work_area_top) {
      continue;  // no room to stand on it
    }
    // The inset shortens both ends: a window from 100 to 400 becomes a platform from 108 to 392.
    platforms.push_back(PhysicsPlatform{
        .left = surface->left + PLATFORM_INSET,
        .right = surface->right - PLATFORM_INSET,
        .top = surface->top,
        .surface_id = surface->surface_id(),
    });
  }
  return platforms;
}

// Reverses SurfaceRect::surface_id(). Signs, spaces and an empty number are refused, so other
// kinds of surface id give no handle.
std::optional<platform::WindowHandle> DesktopSurfaceTracker::_handle_from_id(
    const std::optional<QString>& surface_id) {
  static const QString prefix = QStringLiteral("window:");
  if (!surface_id || !surface_id->startsWith(prefix)) {
    return std::nullopt;
  }
  const QStringView digits = QStringView(*surface_id).mid(prefix.size());
  if (digits.isEmpty()) {
    return std::nullopt;
  }
  platform::WindowHandle value = 0;
  for (const QChar c : digits) {
    if (c < u'0' || c > u'9') {
      return std::nullopt;
    }
    const auto digit = static_cast<platform::WindowHandle>(c.unicode() - u'0');
    // Tests before multiplying, since an unsigned overflow would wrap silently to another handle.
    // If the largest value were 255, then 25 followed by 5 passes (250 / 10 = 25), while 25
    // followed by 6 fails (249 / 10 = 24).
    if (value > (std::numeric_limits<platform::WindowHandle>::max() - digit) / 10) {
      return std::nullopt;  // does not fit a handle
    }
    value = value * 10 + digit;
  }
  return value;
}

bool DesktopSurfaceTracker::attach(const std::optional<QString>& surface_id, double pet_x,
                                   double pet_width) {
  const std::optional<platform::WindowHandle> handle = _handle_from_id(surface_id);
  const SurfaceRect* surface = enabled_ ? _stored(handle) : nullptr;
  // A failed attach also ends any earlier attachment, so the pet is never left tied to its
  // previous window.
  if (surface == nullptr || surface->width() <= 0.0) {
    detach();
    return false;
  }
  // Stores the pet's centre as a fraction of the window's width, so it survives moves and resizes.
  // A pet at 300, 100 wide, on a window from 100 to 600 gives (350 - 100) / 500 = 0.5.
  _relative_center =
      std::clamp((pet_x + pet_width / 2.0 - surface->left) / surface->width(), 0.0, 1.0);
  _attached_handle = handle;
  // Makes the next follow_attachment read the window at once, whatever its `now` is.
  _next_attachment_refresh = -std::numeric_limits<double>::infinity();
  return true;
}

// The rectangle stays in the map, so a window the pet has left can still be offered while it is
// the candidate.
void DesktopSurfaceTracker::detach() {
  _attached_handle.reset();
  _relative_center = 0.5;
  _next_attachment_refresh = 0.0;
}

std::optional<double> DesktopSurfaceTracker::next_attachment_refresh() const {
  if (!attached()) {
    return std::nullopt;
  }
  return _next_attachment_refresh;
}

std::optional<AttachmentUpdate> DesktopSurfaceTracker::follow_attachment(double now, double pet_x,
                                                                         double pet_width,
                                                                         double pet_height) {
  if (!attached() || now < _next_attachment_refresh) {
    return std::nullopt;
  }
  _next_attachment_refresh = now + ATTACHMENT_REFRESH_SECONDS;
  // Copied because detach() clears _attached_handle before the map entry is erased.
  const platform::WindowHandle handle = *_attached_handle;
  const std::optional<SurfaceRect> surface = _read_surface(handle, now);
  if (!surface) {
    detach();
    _surfaces.erase(handle);
    return AttachmentUpdate{.x = pet_x, .y = 0.0, .lost = true};
  }
  _surfaces.insert_or_assign(handle, *surface);
  const HorizontalBounds bounds = _movement_bounds_for(*surface, pet_width);
  // Turns the fraction back into a position: at 0.5, a window that moved to 200..700 has its
  // centre at 450, so a pet 100 wide goes to x = 400.
  const double center = surface->left + surface->width() * _relative_center;
  const double x = std::clamp(center - pet_width / 2.0, bounds.lower, bounds.upper);
  return AttachmentUpdate{.x = x, .y = surface->top - pet_height, .lost = false};
}

// Needed after the pet walks along its window; otherwise the next follow_attachment would pull it
// back to the old fraction. It measures against the stored rectangle and reads nothing new.
void DesktopSurfaceTracker::record_pet_position(double pet_x, double pet_width) {
  if (!attached()) {
    return;
  }
  const SurfaceRect* surface = _stored(_attached_handle);
  if (surface == nullptr || surface->width() <= 0.0) {
    return;
  }
  _relative_center =
      std::clamp((pet_x + pet_width / 2.0 - surface->left) / surface->width(), 0.0, 1.0);
}

std::optional<HorizontalBounds> DesktopSurfaceTracker::movement_bounds(double pet_width) const {
  if (!attached()) {
    return std::nullopt;
  }
  const SurfaceRect* surface = _stored(_attached_handle);
  if (surface == nullptr) {
    return std::nullopt;
  }
  return _movement_bounds_for(*surface, pet_width);
}

HorizontalBounds DesktopSurfaceTracker::_movement_bounds_for(const SurfaceRect& surface,
                                                             double pet_width) {
  // The margin is 5.5% of the width, held between 18 and 38: 27.5 for a window 500 wide. It limits
  // the pet's centre, not its edges, so a pet 100 wide on 100..600 may range from 77.5 to 522.5
  // and overhang the sides.
  const double foot_margin = std::min(38.0, std::max(18.0, 0.055 * surface.width()));
  const double lower = surface.left + foot_margin - pet_width / 2.0;
  const double upper = surface.right - foot_margin - pet_width / 2.0;
  // Keeps upper from falling below lower, which std::clamp in follow_attachment requires.
  return HorizontalBounds{.lower = lower, .upper = std::max(lower, upper)};
}

}  // namespace nuobobo::pet
