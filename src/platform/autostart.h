#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nuobobo::platform {

// What starting with the system runs: a program with its arguments, started
// in a working directory.
struct LaunchCommand final {
  std::filesystem::path program;
  std::vector<std::u16string> arguments;
  std::filesystem::path working_directory;

  bool operator==(const LaunchCommand&) const = default;
};

// Starting the program when the user logs in: a shortcut in the Windows
// Startup folder, an XDG autostart entry on Linux desktops. Failures throw
// std::runtime_error whose what() is a Chinese sentence in UTF-8. Each call's
// comment gives the neutral answer, which is what a system without the
// facility gives.
class Autostart {
 public:
  Autostart() = default;
  Autostart(const Autostart&) = delete;
  Autostart& operator=(const Autostart&) = delete;
  virtual ~Autostart() = default;

  // Whether this system starts programs this way. Neutral: false.
  virtual bool available() const = 0;
  // The file that makes the program start (it may not exist). Neutral: empty.
  virtual std::filesystem::path entry_path() const = 0;
  // Writes the entry for `command`, replacing an older one. The folder it
  // goes into is the system's; a missing Startup folder on Windows fails.
  // Neutral: throws.
  virtual void enable(const LaunchCommand& command) = 0;
  // Deletes the entry; true when there was one to delete. Neutral: false.
  virtual bool disable() = 0;
};

// Starting with the system is not offered.
std::shared_ptr<Autostart> neutral_autostart();

// ---- Windows: a shortcut in the user's Startup folder --------------------

inline constexpr std::u16string_view WINDOWS_SHORTCUT_NAME = u"糯波波桌宠.lnk";

// The Startup folder: APPDATA (or, without it, "AppData\Roaming" in the home
// directory) joined with "Microsoft\Windows\Start Menu\Programs\Startup".
std::filesystem::path windows_startup_folder(const std::optional<std::filesystem::path>& appdata,
                                             const std::filesystem::path& home);

// One Windows command line that CommandLineToArgvW and the C runtime split
// back into exactly `arguments`.
std::u16string windows_command_line(std::span<const std::u16string> arguments);

#ifdef _WIN32
// The shortcut "糯波波桌宠.lnk" in `startup_folder`, made with the shell's
// IShellLinkW; the folder is never created.
std::shared_ptr<Autostart> win32_autostart(std::filesystem::path startup_folder);
#endif

// ---- Linux desktops: an XDG autostart entry ------------------------------

inline constexpr std::string_view XDG_ENTRY_NAME = "nuobobo.desktop";

// The autostart folder: "autostart" in XDG_CONFIG_HOME when that is an
// absolute path, else in "~/.config". Absent without either.
std::optional<std::filesystem::path> xdg_autostart_dir(const std::optional<std::string>& config_home,
                                                       const std::optional<std::string>& home);

// The value of a desktop entry's Exec key that a desktop splits back into the
// program and exactly `arguments`: each argument that needs it quoted, '"',
// '`', '$' and '\' escaped inside quotes, '%' doubled, then the string
// escapes of the entry format. A program whose path holds '%' is started
// through "/bin/sh -c 'exec \"$0\" \"$@\"'", since GLib's launcher looks for
// the program before it undoes the doubling. Throws std::runtime_error for text a desktop
// entry cannot hold (invalid UTF-8, control characters other than tab, line
// feed and carriage return).
std::string desktop_exec_value(const std::filesystem::path& program, std::span<const std::u16string> arguments);

// The whole autostart entry for `command`, titled `name` (UTF-8).
std::string desktop_entry_text(const LaunchCommand& command, std::string_view name);

#ifndef _WIN32
// The entry "nuobobo.desktop" in `autostart_dir`, written atomically; the
// folder is created when missing, as desktops expect.
std::shared_ptr<Autostart> xdg_autostart(std::filesystem::path autostart_dir, std::string name);
#endif

}  // namespace nuobobo::platform
