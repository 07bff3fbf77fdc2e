/*
 * Reads the foreground window into one ActiveWindow value. The constructor keeps the desktop
 * interface only if it is available, so a single null test in read() covers both a missing and an
 * unusable desktop. read() takes the handle first, then asks for title and process id separately,
 * so the window may change or close between those calls. The private helpers use the interface
 * unchecked and rely on read() having tested it.
 */
#include "awareness/active_window.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "core/text.h"

namespace nuobobo::awareness {
namespace {

std::shared_ptr<const platform::DesktopApi> bound(std::shared_ptr<const platform::DesktopApi> desktop) {
  if (desktop == nullptr || !desktop->available()) {
    return nullptr;
  }
  return desktop;
}

}  // namespace

ActiveWindowReader::ActiveWindowReader(std::shared_ptr<const platform::DesktopApi> desktop)
    : desktop_(bound(std::move(desktop))) {}

std::optional<ActiveWindow> ActiveWindowReader::read() const {
  if (desktop_ == nullptr) {
    return std::nullopt;
  }
  const platform::WindowHandle window = desktop_->foreground_window();
  if (window == 0) {
    return std::nullopt;
  }
  const QString title = window_title(window);
  const std::uint32_t pid = desktop_->window_process_id(window);
  return ActiveWindow{
      .handle = window,
      .pid = static_cast<qint64>(pid),
      .title = core::trimmed(title),
      .process_name = executable_name(pid),
  };
}

QString ActiveWindowReader::window_title(platform::WindowHandle window) const {
  // The title may grow between the two calls; whatever does not fit the
  // buffer is cut. A failed call leaves the zeroed buffer, an empty title.
  const int length = desktop_->window_text_length(window);
  // The extra unit holds the terminator: length 5 gives a buffer of 6. Zero, negative or INT_MAX
  // lengths fall back to 1, since INT_MAX + 1 would overflow.
  const int size = length > 0 && length < std::numeric_limits<int>::max() ? length + 1 : 1;
  std::vector<char16_t> buffer(static_cast<std::size_t>(size), u'\0');
  desktop_->window_text(window, buffer.data(), size);
  const auto end = std::find(buffer.begin(), buffer.end(), u'\0');
  return QString::fromUtf16(buffer.data(), static_cast<qsizetype>(end - buffer.begin()));
}

QString ActiveWindowReader::executable_name(std::uint32_t pid) const {
  // Process id 0 means the owner could not be determined, so no name is looked up.
  if (pid == 0) {
    return {};
  }
  const std::optional<std::u16string> name = desktop_->executable_name(pid);
  return name ? QString::fromStdU16String(*name) : QString();
}

}  // namespace nuobobo::awareness
