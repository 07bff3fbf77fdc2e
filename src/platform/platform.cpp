/*
 * Chooses the set of desktop seams the program runs with. The build settles which branch exists,
 * and on X11 builds a run-time check can still end in the neutral set. Autostart is filled in
 * separately at the end, from environment variables, so it does not depend on which desktop seams
 * were obtained.
 */
#include "platform/platform.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#ifdef NUOBOBO_X11
#include "platform/x11.h"
#endif

namespace nuobobo::platform {
namespace {

#ifdef _WIN32
std::optional<std::filesystem::path> environment_path(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  // A variable set to nothing counts as unset, so callers never get an empty path from here.
  if (value == nullptr || *value == L'\0') {
    return std::nullopt;
  }
  return std::filesystem::path(value);
}

std::shared_ptr<Autostart> system_autostart() {
  const std::filesystem::path home = environment_path(L"USERPROFILE").value_or(std::filesystem::path());
  return win32_autostart(windows_startup_folder(environment_path(L"APPDATA"), home));
}
#else
std::optional<std::string> environment_text(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

std::shared_ptr<Autostart> system_autostart() {
  const std::optional<std::filesystem::path> dir =
      xdg_autostart_dir(environment_text("XDG_CONFIG_HOME"), environment_text("HOME"));
  return dir ? xdg_autostart(*dir, "糯波波桌宠") : neutral_autostart();
}
#endif

}  // namespace

Platform neutral_platform() {
  return Platform{.desktop = neutral_desktop_api(),
                  .window_rects = neutral_window_rect_reader(),
                  .window_input = neutral_window_input(),
                  .autostart = neutral_autostart()};
}

Platform system_platform() {
#ifdef _WIN32
  Platform platform{.desktop = win32_desktop_api(),
                    .window_rects = win32_window_rect_reader(),
                    .window_input = win32_window_input(),
                    .autostart = neutral_autostart()};
#elif defined(NUOBOBO_X11)
  Platform platform = x11_platform().value_or(neutral_platform());
#else
  Platform platform = neutral_platform();
#endif
  // Replaces the neutral autostart from the branches above; it must come after them, since each
  // one builds the whole struct.
  platform.autostart = system_autostart();
  return platform;
}

}  // namespace nuobobo::platform
