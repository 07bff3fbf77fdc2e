// Starting with the system, off Windows: the Exec value and the whole XDG
// autostart entry, the autostart folder from the environment, the entry
// written and deleted, and the Windows command line the shortcut carries.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/autostart.h"
#include "support/temp_dir.h"

namespace nuobobo::platform {
namespace {

namespace fs = std::filesystem;

// One backslash in a path comes out as four: quoting turns back\slash into back\\slash, and the
// string escape doubles both. Text with no special characters stays bare, and non-ASCII letters
// alone are no reason to quote.
TEST(DesktopExecValue, QuotesAndEscapesWhatADesktopWouldSplitOrExpand) {
  struct Case {
    const char* name;
    // In the percent case sh receives the path as $0 and passes further arguments on through "$@",
    // while exec puts the program in the shell's place. A '%' in an argument needs no shell: %u
    // just becomes %%u.
    const char* program;
    std::vector<std::u16string> arguments;
    // A line feed in the path must appear here as a backslash and an n, because a real one would
    // end the Exec line. That backslash is itself the string escape, so it is not doubled.
    const char* exec;
  };
  // Expected values as raw strings: exactly the text after "Exec=".
  const std::array cases{
      Case{"plain", "/usr/bin/nuobobo", {}, R"(/usr/bin/nuobobo)"},
      Case{"space", "/opt/My Pet/nuobobo", {}, R"("/opt/My Pet/nuobobo")"},
      Case{"single quote", "/home/o'brien/nuobobo", {}, R"("/home/o'brien/nuobobo")"},
      // Inside quotes '"', '`', '$' and '\' take a backslash; the entry's
      // string escape then doubles every backslash.
      Case{"double quote", "/opt/say \"hi\"/nuobobo", {}, R"("/opt/say \\"hi\\"/nuobobo")"},
      Case{"dollar", "/opt/$HOME/nuobobo", {}, R"("/opt/\\$HOME/nuobobo")"},
      Case{"backtick", "/opt/a`id`/nuobobo", {}, R"("/opt/a\\`id\\`/nuobobo")"},
      Case{"backslash", "/opt/back\\slash/nuobobo", {}, R"("/opt/back\\\\slash/nuobobo")"},
      // A path with '%' goes to a shell as an argument.
      Case{"percent", "/opt/100%/nuobobo", {}, R"(/bin/sh -c "exec \\"\\$0\\" \\"\\$@\\"" /opt/100%%/nuobobo)"},
      Case{"non-ASCII", "/opt/糯波波/nuobobo", {}, R"(/opt/糯波波/nuobobo)"},
      Case{"line feed", "/opt/a\nb/nuobobo", {}, R"("/opt/a\nb/nuobobo")"},
      Case{"arguments",
           "/usr/bin/nuobobo",
           {u"--flag", u"", u"two words", u"%u", u"$x", u"糯"},
           R"(/usr/bin/nuobobo --flag "" "two words" %%u "\\$x" 糯)"},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(desktop_exec_value(fs::path(c.program), c.arguments), c.exec);
  }
}

// The programs are an empty path, one with a control character, and two that are not UTF-8: 0xFF
// occurs in no UTF-8 text, and 0xC3 needs a continuation byte but meets '/'. Refusal is an
// exception, never a damaged Exec value.
TEST(DesktopExecValue, RefusesWhatAnEntryCannotHold) {
  const std::array<const char*, 4> programs{"", "/opt/\x01/nuobobo", "/opt/\xff/nuobobo", "/opt/\xc3/nuobobo"};
  for (const char* program : programs) {
    EXPECT_THROW(desktop_exec_value(fs::path(program), {}), std::runtime_error) << program;
  }
  // Half of a surrogate pair is no character and has no UTF-8 form, so an argument can be refused
  // even when the program is fine.
  const std::vector<std::u16string> lone_surrogate{std::u16string(1, char16_t{0xD800})};
  EXPECT_THROW(desktop_exec_value(fs::path("/usr/bin/nuobobo"), lone_surrogate), std::runtime_error);
}

// The text is compared whole, which fixes the order of the keys and the final line feed too. The
// same folder is quoted in Exec for its space but bare in Path, which is not split into words.
TEST(DesktopEntry, NamesTheProgramAndItsFolder) {
  const LaunchCommand command{.program = "/opt/My Pet/nuobobo", .arguments = {}, .working_directory = "/opt/My Pet"};
  EXPECT_EQ(desktop_entry_text(command, "糯波波桌宠"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Version=1.5\n"
            "Name=糯波波桌宠\n"
            "Exec=\"/opt/My Pet/nuobobo\"\n"
            "Path=/opt/My Pet\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n");
}

// An empty or relative config home counts as unset and falls back to .config under home. With
// neither usable there is no folder at all, rather than a path relative to the working folder.
TEST(XdgAutostartDir, ConfigHomeWhenAbsoluteElseHome) {
  struct Case {
    std::optional<std::string> config_home;
    std::optional<std::string> home;
    std::optional<fs::path> expected;
  };
  const std::array cases{
      Case{"/cfg", "/home/u", fs::path("/cfg/autostart")},
      Case{std::nullopt, "/home/u", fs::path("/home/u/.config/autostart")},
      Case{"", "/home/u", fs::path("/home/u/.config/autostart")},
      Case{"relative/cfg", "/home/u", fs::path("/home/u/.config/autostart")},
      Case{std::nullopt, std::nullopt, std::nullopt},
      Case{"", "", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(xdg_autostart_dir(c.config_home, c.home), c.expected)
        << c.config_home.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
}

// The steps build on each other: enable creates the missing folders and the entry, the first
// disable reports true because it deleted something, and the second reports false without
// throwing.
TEST(XdgAutostart, WritesTheEntryAndDeletesItAgain) {
  const testing::TempDir dir;
  const fs::path folder = dir / "config" / "autostart";  // missing: made on the way
  const std::shared_ptr<Autostart> autostart = xdg_autostart(folder, "糯波波桌宠");
  ASSERT_TRUE(autostart->available());
  EXPECT_EQ(autostart->entry_path(), folder / "nuobobo.desktop");

  const LaunchCommand command{.program = "/opt/a b/nuobobo", .arguments = {}, .working_directory = "/opt/a b"};
  autostart->enable(command);
  EXPECT_EQ(testing::read_text(folder / "nuobobo.desktop"), desktop_entry_text(command, "糯波波桌宠"));
  EXPECT_FALSE(fs::exists(folder / "nuobobo.desktop.tmp"));

  EXPECT_TRUE(autostart->disable());
  EXPECT_FALSE(fs::exists(folder / "nuobobo.desktop"));
  EXPECT_FALSE(autostart->disable());  // nothing left to delete
}

TEST(XdgAutostart, FailuresAreSentences) {
  const testing::TempDir dir;
  // A regular file named config makes it impossible to create the folder config/autostart, so
  // enable has to fail, whatever rights the test runs with.
  testing::write_text(dir / "config", "a file where the folder should be");
  const std::shared_ptr<Autostart> blocked = xdg_autostart(dir / "config" / "autostart", "糯波波桌宠");
  try {
    blocked->enable(LaunchCommand{.program = "/usr/bin/nuobobo", .arguments = {}, .working_directory = {}});
    FAIL() << "enable succeeded";
  } catch (const std::runtime_error& error) {
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the rest of the message free.
    EXPECT_EQ(std::string(error.what()).rfind("无法写入开机自启项 ", 0), 0u) << error.what();
  }

  // The entry's name is taken by a folder that is not empty, because std::filesystem::remove would
  // delete an empty one without an error.
  fs::create_directories(dir / "busy" / "nuobobo.desktop" / "inside");  // a folder cannot go as a file
  EXPECT_THROW(xdg_autostart(dir / "busy", "糯波波桌宠")->disable(), std::runtime_error);
}

// Without autostart, disable may still be called and reports that nothing was deleted, but enable
// throws, so callers need to ask available() first.
TEST(NeutralAutostart, OffersNothing) {
  const std::shared_ptr<Autostart> autostart = neutral_autostart();
  EXPECT_FALSE(autostart->available());
  EXPECT_FALSE(autostart->disable());
  EXPECT_THROW(autostart->enable(LaunchCommand{}), std::runtime_error);
}

// A backslash is special only in front of a quote. In "C:\my dir\" a single last backslash would
// escape the closing quote, hence the doubling. An empty argument must be written as "" or it
// would vanish from the line.
TEST(WindowsCommandLine, QuotesTheWayTheCRuntimeSplits) {
  struct Case {
    std::vector<std::u16string> arguments;
    std::u16string line;
  };
  const std::array cases{
      Case{{}, u""},
      Case{{u"--a", u"b"}, u"--a b"},
      Case{{u""}, u"\"\""},
      Case{{u"two words"}, u"\"two words\""},
      Case{{u"say \"hi\""}, u"\"say \\\"hi\\\"\""},
      Case{{u"C:\\dir\\"}, u"C:\\dir\\"},                 // no quoting needed: backslashes stay
      Case{{u"C:\\my dir\\"}, u"\"C:\\my dir\\\\\""},    // doubled before the closing quote
      Case{{u"a\\\"b"}, u"\"a\\\\\\\"b\""},              // a\"b: the backslash doubled, the quote escaped
      Case{{u"O\u2019Brien's"}, u"O\u2019Brien's"},      // quotes of PowerShell mean nothing here
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windows_command_line(c.arguments), c.line);
  }
}

}  // namespace
}  // namespace nuobobo::platform
