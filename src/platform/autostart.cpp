/*
 * Builds the text and paths that login startup needs without touching the disk, and supplies an
 * Autostart that offers nothing. For a desktop entry, desktop_entry_text calls desktop_exec_value,
 * which converts each argument to UTF-8, checks it, quotes it for Exec and applies the string
 * escapes last. That order matters because a reader undoes the layers in reverse. Unusable text
 * throws before anything is returned, so a caller never receives half an entry. The only lasting
 * state is the shared neutral instance.
 */
#include "platform/autostart.h"

#include <stdexcept>

namespace nuobobo::platform {
namespace {

class NeutralAutostart final : public Autostart {
 public:
  bool available() const override { return false; }
  std::filesystem::path entry_path() const override { return {}; }
  void enable(const LaunchCommand&) override { throw std::runtime_error("这个系统上没有开机自启的办法。"); }
  bool disable() override { return false; }
};

// Strict conversion: an unpaired surrogate throws instead of being replaced, so a changed argument
// can't slip into the entry.
std::string utf8_of(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Each surrogate carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      // The extra increment below skips the low half, which is already used.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      throw std::runtime_error("启动参数里有无效的字符。");
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // Three bytes hold 4 + 6 + 6 bits: U+20AC becomes E2 82 AC.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t c = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // C0 and C1 could only begin overlong forms and F5 upwards would pass U+10FFFF, so those leads
    // fall through to the rejection, as does a stray continuation byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      c = lead & 0x07;
    } else {
      return false;
    }
    // The last continuation byte sits at i + extra, so this keeps the reads below in bounds: E2 82
    // at the end of the text gives 0 + 2 >= 2 and is rejected.
    if (i + static_cast<std::size_t>(extra) >= text.size()) {
      return false;
    }
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) {
        return false;
      }
      c = (c << 6) | (next & 0x3F);
    }
    // The lead byte can't settle these cases: E0 80 80 decodes to 0, which is overlong, and ED A0
    // 80 to the surrogate D800.
    if ((extra == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF))) {
      return false;
    }
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

// Text a desktop entry can hold: UTF-8 without control characters other
// than tab, line feed and carriage return (which have escapes).
void require_entry_text(std::string_view text) {
  if (!valid_utf8(text)) {
    throw std::runtime_error("程序路径或参数不是有效的 UTF-8 文字，无法写进开机自启项。");
  }
  for (const char c : text) {
    // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and count
    // as control characters.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F) {
      throw std::runtime_error("程序路径或参数里有控制字符，无法写进开机自启项。");
    }
  }
}

// The string escapes of the desktop entry format, applied last when writing
// (a reader undoes them first).
std::string entry_string(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c; break;
    }
  }
  // Readers drop blanks after the equals sign, so a leading space survives only as \s.
  if (!out.empty() && out.front() == ' ') {
    out.replace(0, 1, "\\s");
  }
  return out;
}

// One argument of the Exec key before the string escapes: quoted when it
// holds a reserved character (or is empty), with '%' doubled.
std::string exec_argument(std::string_view argument) {
  constexpr std::string_view RESERVED = " \t\n\r\"'\\><~|&;$*?#()`";
  // The characters escaped below are all in RESERVED, so an argument holding one is always quoted.
  // The percent sign is not: it is doubled with or without quotes, as a single one starts a field
  // code. For example, 50% $x becomes "50%% \$x".
  const bool quote = argument.empty() || argument.find_first_of(RESERVED) != std::string_view::npos;
  std::string out;
  if (quote) {
    out += '"';
  }
  for (const char c : argument) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) {
      out += '\\';
    }
    if (c == '%') {
      out += '%';
    }
    out += c;
  }
  if (quote) {
    out += '"';
  }
  return out;
}

// u8string() yields char8_t, so the bytes are copied into a plain string. On Linux a path may hold
// any bytes, which is why callers check the result with require_entry_text.
std::string path_utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

// The instance has no state, so all callers can share the one made on the first call.
std::shared_ptr<Autostart> neutral_autostart() {
  static const auto instance = std::make_shared<NeutralAutostart>();
  return instance;
}

std::filesystem::path windows_startup_folder(const std::optional<std::filesystem::path>& appdata,
                                             const std::filesystem::path& home) {
  // An empty appdata counts as absent; otherwise the result would be a relative path.
  std::filesystem::path roaming = appdata && !appdata->empty() ? *appdata : home / "AppData" / "Roaming";
  return roaming / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "Startup";
}

std::u16string windows_command_line(std::span<const std::u16string> arguments) {
  std::u16string line;
  for (const std::u16string& argument : arguments) {
    // An empty first argument is written as "", so a non-empty line reliably means that something
    // came before and a space is due.
    if (!line.empty()) {
      line += u' ';
    }
    if (!argument.empty() && argument.find_first_of(u" \t\n\v\"") == std::u16string::npos) {
      line += argument;
      continue;
    }
    // Backslashes are literal except before a quote (and before the closing
    // quote), where each one must be doubled.
    line += u'"';
    std::size_t backslashes = 0;
    for (const char16_t c : argument) {
      if (c == u'\\') {
        ++backslashes;
        continue;
      }
      if (c == u'"') {
        // The run is doubled and one more backslash escapes the quote itself: a\"b, with one
        // backslash, is written with three before the quote.
        line.append(backslashes * 2 + 1, u'\\');
      } else {
        line.append(backslashes, u'\\');
      }
      backslashes = 0;
      line += c;
    }
    line.append(backslashes * 2, u'\\');
    line += u'"';
  }
  return line;
}

std::optional<std::filesystem::path> xdg_autostart_dir(const std::optional<std::string>& config_home,
                                                       const std::optional<std::string>& home) {
  // Relative paths in the XDG variables are invalid and ignored.
  if (config_home && !config_home->empty() && config_home->front() == '/') {
    return std::filesystem::path(*config_home) / "autostart";
  }
  if (home && !home->empty()) {
    return std::filesystem::path(*home) / ".config" / "autostart";
  }
  return std::nullopt;
}

std::string desktop_exec_value(const std::filesystem::path& program, std::span<const std::u16string> arguments) {
  const std::string program_text = path_utf8(program);
  if (program_text.empty()) {
    throw std::runtime_error("找不到程序本身的路径。");
  }
  require_entry_text(program_text);
  std::string exec;
  if (program_text.find('%') != std::string::npos) {
    // GLib looks the program up before it turns "%%" back into "%", so it
    // would never find this one: a shell finds it instead, given the path as
    // an argument.
    exec = "/bin/sh -c " + exec_argument("exec \"$0\" \"$@\"") + " ";
  }
  exec += exec_argument(program_text);
  for (const std::u16string& argument : arguments) {
    const std::string text = utf8_of(argument);
    require_entry_text(text);
    exec += ' ';
    exec += exec_argument(text);
  }
  // Escaping runs once over the finished line, so the backslashes added by quoting are doubled
  // too: \$ is stored as \\$.
  return entry_string(exec);
}

std::string desktop_entry_text(const LaunchCommand& command, std::string_view name) {
  require_entry_text(name);
  std::string text = "[Desktop Entry]\nType=Application\nVersion=1.5\nName=" + entry_string(name) + "\n";
  text += "Exec=" + desktop_exec_value(command.program, command.arguments) + "\n";
  // An empty working directory leaves the Path key out rather than writing it with no value.
  if (!command.working_directory.empty()) {
    const std::string directory = path_utf8(command.working_directory);
    require_entry_text(directory);
    text += "Path=" + entry_string(directory) + "\n";
  }
  text += "Terminal=false\nX-GNOME-Autostart-enabled=true\n";
  return text;
}

}  // namespace nuobobo::platform
