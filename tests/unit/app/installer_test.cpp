// Handing over to the installer: only an existing regular file with an
// installer's name is ever started, and off Windows nothing is started.
#include <filesystem>

#include <gtest/gtest.h>

#include "app/updater.h"
#include "support/temp_dir.h"

namespace nuobobo::app {
namespace {

using nuobobo::testing::TempDir;

QString refusal(const std::filesystem::path& path) {
  try {
    installer_to_launch(path);
  } catch (const UpdateError& error) {
    return error.message();
  }
  return QStringLiteral("(accepted)");
}

TEST(InstallerToLaunch, AcceptsOnlyAnExistingInstallerFile) {
  TempDir dir;
  const auto installer = dir / "Tidepool-Pal-Setup-v0.3.0.exe";
  testing::write_text(installer, "MZ");
  testing::write_text(dir / "notes.exe", "MZ");
  std::filesystem::create_directories(dir / "Tidepool-Pal-Setup-v0.4.0.exe");
  std::filesystem::create_directories(dir / "sub");
  std::filesystem::create_symlink(dir / "notes.exe", dir / "Tidepool-Pal-Setup-v0.5.0.exe");
  std::filesystem::create_symlink(installer, dir / "link.exe");

  // Relative paths are made absolute, links resolved.
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  EXPECT_EQ(installer_to_launch("Tidepool-Pal-Setup-v0.3.0.exe"), installer);
  std::filesystem::current_path(here);
  EXPECT_EQ(installer_to_launch(dir / "sub" / ".." / "link.exe"), installer);

  const QString bad = QString::fromUtf8("更新安装包不存在或文件名无效。");
  EXPECT_EQ(refusal(dir / "Tidepool-Pal-Setup-v0.9.0.exe"), bad);  // missing
  EXPECT_EQ(refusal(dir / "notes.exe"), bad);                       // wrong name
  EXPECT_EQ(refusal(dir / "Tidepool-Pal-Setup-v0.4.0.exe"), bad);  // a directory
  EXPECT_EQ(refusal(dir / "Tidepool-Pal-Setup-v0.5.0.exe"), bad);  // links to another name
  EXPECT_EQ(refusal(""), bad);
}

#ifndef _WIN32
TEST(LaunchInstaller, RefusesOffWindows) {
  TempDir dir;
  const auto installer = dir / "Tidepool-Pal-Setup-v0.3.0.exe";
  testing::write_text(installer, "MZ");

  EXPECT_FALSE(can_launch_installer());
  try {
    launch_installer(installer);
    ADD_FAILURE() << "started";
  } catch (const UpdateError& error) {
    EXPECT_EQ(error.message(), QString::fromUtf8("自动安装目前仅支持 Windows。"));
  }
}
#endif

}  // namespace
}  // namespace nuobobo::app
