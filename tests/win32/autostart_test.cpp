/*
 * Creates real Startup shortcuts in temporary folders and reads them back through the shell's own
 * COM objects, so the result is judged by what Windows sees in the file. Further tests cover a
 * Startup folder that does not exist, the choice of that folder from its two possible bases, and
 * the quoting of arguments. The shortcut test compares the argument text with the output of
 * windows_command_line, and the last test shows that this output splits back correctly, so the two
 * belong together.
 */
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/autostart.h"
#include "support/temp_folder.h"
#include "support/test_window.h"

namespace nuobobo::win32_test {
namespace {

namespace fs = std::filesystem;

// What a shortcut file holds, read back through the shell.
struct Shortcut {
  // Stays empty when a step of the read fails, so a shortcut that can't be loaded fails the
  // comparison with the program path.
  std::wstring target;
  std::wstring arguments;
  std::wstring working_directory;
};

// Loads the file through IPersistFile on a shell link object and then queries that same object.
// Each step runs only if the one before it succeeded, and failures are not reported except as
// empty fields.
Shortcut read_shortcut(const fs::path& file) {
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  Shortcut shortcut;
  IShellLinkW* link = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link)))) {
    IPersistFile* persist = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
      if (SUCCEEDED(persist->Load(file.c_str(), STGM_READ))) {
        // One buffer serves all three queries, so each result is copied into its string before the
        // next call overwrites it.
        std::vector<wchar_t> buffer(4096);
        // The target as the shell resolves it, from the item list the
        // shortcut keeps.
        PIDLIST_ABSOLUTE items = nullptr;
        if (SUCCEEDED(link->GetIDList(&items)) && items != nullptr) {
          if (SHGetPathFromIDListW(items, buffer.data())) {
            shortcut.target = buffer.data();
          }
          // GetIDList hands over a list that the caller has to free with the COM allocator.
          CoTaskMemFree(items);
        }
        if (SUCCEEDED(link->GetArguments(buffer.data(), static_cast<int>(buffer.size())))) {
          shortcut.arguments = buffer.data();
        }
        if (SUCCEEDED(link->GetWorkingDirectory(buffer.data(), static_cast<int>(buffer.size())))) {
          shortcut.working_directory = buffer.data();
        }
      }
      persist->Release();
    }
    link->Release();
  }
  // S_FALSE, for a thread that already has COM, counts as success and needs its own
  // CoUninitialize; a failed call must not be balanced. Both interfaces are released by now, as
  // they must be before COM goes away.
  if (SUCCEEDED(init)) {
    CoUninitialize();
  }
  return shortcut;
}

// A Startup folder and a program whose names hold the quotes that end a
// single-quoted PowerShell string (' and U+2018 to U+201B), spaces and
// Chinese: the shortcut lands at exactly that path and names exactly that
// program, its arguments and its folder.
TEST(Win32Autostart, ShortcutAtTheExactPathWithTheExactTarget) {
  struct Case {
    const wchar_t* folder;   // the Startup folder, in a temporary folder
    const wchar_t* program;  // the program, made there as well
    std::vector<std::u16string> arguments;
  };
  // Beyond the quotes, the names hold text that PowerShell or the shell could expand or run, such
  // as $(calc), $env:windir and %APPDATA%. All of it has to arrive as literal characters.
  const std::array cases{
      Case{L"O'Brien\u2019s \u7cef startup", L"Program Files\\O'Brien\u2019s\\nuobobo.exe", {}},
      Case{L"a\u2018b\u201ac\u201bd", L"Pets\\a\u2018b\u201ac\u201bd';calc;'\\nuobobo.exe",
           {u"two words", u"say \"hi\"", u"C:\\dir\\"}},
      Case{L"$(calc) `calc`", L"$env:windir\\nuobobo.exe", {u"%APPDATA%"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(utf16(c.folder)));
    const TempFolder temp;
    const fs::path folder = temp.path() / c.folder;
    fs::create_directories(folder);
    const fs::path program = temp.path() / c.program;
    fs::create_directories(program.parent_path());
    // Makes an empty file, so the shortcut points at a program that exists.
    CloseHandle(CreateFileW(program.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    const platform::LaunchCommand command{
        .program = program, .arguments = c.arguments, .working_directory = program.parent_path()};
    const std::shared_ptr<platform::Autostart> autostart = platform::win32_autostart(folder);
    ASSERT_TRUE(autostart->available());
    ASSERT_EQ(autostart->entry_path(), folder / L"\u7cef\u6ce2\u6ce2\u684c\u5ba0.lnk");

    ASSERT_NO_THROW(autostart->enable(command));
    ASSERT_TRUE(fs::is_regular_file(autostart->entry_path()));
    EXPECT_EQ(fs::directory_iterator(folder)->path(), autostart->entry_path()) << "one file, at that path";
    const Shortcut shortcut = read_shortcut(autostart->entry_path());
    EXPECT_EQ(shortcut.target, program.wstring());
    EXPECT_EQ(shortcut.arguments, wide(platform::windows_command_line(c.arguments)));
    EXPECT_EQ(shortcut.working_directory, command.working_directory.wstring());

    EXPECT_TRUE(autostart->disable());
    EXPECT_FALSE(fs::exists(autostart->entry_path()));
    // A second disable finds nothing to remove and says so with false.
    EXPECT_FALSE(autostart->disable());
  }
}

TEST(Win32Autostart, AMissingStartupFolderIsNotMadeAndFails) {
  const TempFolder temp;
  const fs::path folder = temp.path() / L"missing" / L"Startup";
  const std::shared_ptr<platform::Autostart> autostart = platform::win32_autostart(folder);
  try {
    autostart->enable({.program = L"C:\\nuobobo.exe", .arguments = {}, .working_directory = L"C:\\"});
    FAIL() << "the shortcut was saved";
  } catch (const std::runtime_error& error) {
    // rfind with position 0 matches only at the start, so this tests the prefix and leaves the
    // error number after 0x open.
    EXPECT_EQ(std::string(error.what()).rfind("无法把快捷方式保存到启动文件夹（错误 0x", 0), 0u) << error.what();
  }
  EXPECT_FALSE(fs::exists(folder));
}

TEST(Win32Autostart, StartupFolderFromAppDataOrTheHomeDirectory) {
  // A given application data folder wins and the home directory is ignored; without one the path
  // is built from home through AppData\Roaming.
  EXPECT_EQ(platform::windows_startup_folder(fs::path(L"D:\\Roam"), L"C:\\Users\\u"),
            fs::path(L"D:\\Roam\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"));
  EXPECT_EQ(platform::windows_startup_folder(std::nullopt, L"C:\\Users\\u"),
            fs::path(L"C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"));
}

// The shortcut's argument text splits back into exactly its arguments.
TEST(Win32Autostart, CommandLineSplitsBackIntoItsArguments) {
  const std::vector<std::u16string> arguments{u"plain", u"", u"two words", u"say \"hi\"", u"C:\\dir\\",
                                              u"C:\\my dir\\", u"a\\\\\"b", u"\u2019\u7cef"};
  // CommandLineToArgvW takes the first item as the program name, under different quoting rules, so
  // a name goes in front. The eight arguments then give a count of nine, and argument i is found
  // at i + 1.
  const std::wstring line = L"nuobobo.exe " + wide(platform::windows_command_line(arguments));
  int count = 0;
  LPWSTR* split = CommandLineToArgvW(line.c_str(), &count);
  ASSERT_NE(split, nullptr);
  ASSERT_EQ(count, static_cast<int>(arguments.size()) + 1);
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    EXPECT_EQ(utf16(split[i + 1]), arguments[i]) << i;
  }
  // The array and its strings are one block, freed by a single call.
  LocalFree(split);
}

}  // namespace
}  // namespace nuobobo::win32_test
