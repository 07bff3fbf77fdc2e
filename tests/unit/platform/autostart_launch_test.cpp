// The XDG autostart entry as a desktop reads it: GLib's launcher (`gio
// launch`, what GNOME's and Xfce's session managers use) starts the entry, and
// the program it runs writes down the arguments and the folder it got. The
// program and its folder have names with spaces, quotes, '$', '%',
// backslashes, backticks and Chinese.

#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "platform/autostart.h"
#include "support/temp_dir.h"

namespace nuobobo::platform {
namespace {

namespace fs = std::filesystem;

// A shell script that writes its $0, its arguments and its working folder,
// each ended by a NUL, into `record` (complete when the file appears).
void write_recorder(const fs::path& script, const fs::path& record) {
  std::string quoted_record = "'";
  for (const char c : record.string()) {
    quoted_record += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  quoted_record += "'";
  testing::write_text(script, "#!/bin/sh\n"
                              "{ printf '%s\\0' \"$0\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; "
                              "printf '%s\\0' \"$(pwd)\"; } > " + quoted_record + ".part && mv " +
                                  quoted_record + ".part " + quoted_record + "\n");
  fs::permissions(script, fs::perms::owner_all);
}

std::vector<std::string> split_nul(const std::string& text) {
  std::vector<std::string> parts;
  std::string current;
  for (const char c : text) {
    if (c == '\0') {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  return parts;
}

bool wait_for_file(const fs::path& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string utf8(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

TEST(AutostartLaunch, TheDesktopRunsExactlyTheProgramWithItsArguments) {
  const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
  ASSERT_FALSE(gio.isEmpty()) << "gio (Debian package libglib2.0-bin) is needed; scripts/bootstrap installs it";

  const std::array<const char*, 4> folder_names{
      "My Pet's \"home\" $HOME 100% back\\slash `id` 糯波波",
      "plain",
      "a;b&c|d (e) *?#~<> x=1",
      "50%=half",
  };
  for (const char* folder_name : folder_names) {
    SCOPED_TRACE(folder_name);
    const testing::TempDir dir;
    const fs::path folder = dir / folder_name;
    const fs::path program = folder / "糯波波 run$1 %u.sh";
    const fs::path record = dir / "record";
    write_recorder(program, record);

    const LaunchCommand command{
        .program = program,
        .arguments = {u"--flag", u"two words", u"%f", u"$HOME", u"back\\slash", u"say \"hi\"", u"it's", u"糯"},
        .working_directory = folder};
    const std::shared_ptr<Autostart> autostart = xdg_autostart(dir / "autostart", "糯波波桌宠");
    autostart->enable(command);

    QProcess launch;
    launch.start(gio, {QStringLiteral("launch"), QString::fromStdString(autostart->entry_path().string())});
    ASSERT_TRUE(launch.waitForFinished(20000));
    ASSERT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().toStdString();
    ASSERT_TRUE(wait_for_file(record)) << "the launched program wrote nothing";

    std::vector<std::string> expected{program.string()};
    for (const std::u16string& argument : command.arguments) {
      expected.push_back(utf8(argument));
    }
    expected.push_back(folder.string());
    EXPECT_EQ(split_nul(testing::read_text(record)), expected);
  }
}

}  // namespace
}  // namespace nuobobo::platform
