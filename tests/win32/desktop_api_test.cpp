// The Windows desktop calls under the probes, on real windows and processes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/desktop_api.h"
#include "platform/platform.h"
#include "support/case_name.h"
#include "support/processes.h"
#include "support/test_window.h"

namespace nuobobo::win32_test {
namespace {

using platform::DesktopApi;

// Creates the adapter on first use and keeps it for the rest of the run, so the returned reference
// stays valid across tests.
const DesktopApi& desktop() {
  static const auto api = platform::win32_desktop_api();
  return *api;
}

// Reads a title into a buffer of size units, terminator included, so size must be at least 1. The
// buffer starts out full of 0xFFFF, so a zero after the copied units can only have been written by
// the call.
std::u16string read_title(platform::WindowHandle window, int size) {
  std::vector<char16_t> buffer(static_cast<std::size_t>(size), u'\xFFFF');
  const int copied = desktop().window_text(window, buffer.data(), size);
  EXPECT_EQ(buffer[static_cast<std::size_t>(copied)], u'\0') << "zero after the copied units";
  return std::u16string(buffer.data(), static_cast<std::size_t>(copied));
}

TEST(Win32Platform, TheSystemPlatformIsTheWindowsOne) {
  const platform::Platform system = platform::system_platform();
  EXPECT_TRUE(system.desktop->available());
  TestWindow window(WindowOptions{.title = u"front"});
  window.activate();
  EXPECT_EQ(system.desktop->foreground_window(), window.handle());
  // Two separate parts of the platform report the foreground window, and they have to agree on the
  // same handle value.
  EXPECT_EQ(system.window_rects->foreground_handle(), window.handle());
}

struct TitleCase {
  const char* name;
  std::u16string title;
};

class WindowTitles : public ::testing::TestWithParam<TitleCase> {};

// The adapter hands the title over exactly, blanks and all (the probe trims
// it), with its length in UTF-16 units.
TEST_P(WindowTitles, ComeThroughWholeInUtf16) {
  const std::u16string& title = GetParam().title;
  TestWindow window(WindowOptions{.title = title});
  // The length leaves out the terminator, hence the + 1 below. A character outside the basic plane
  // counts twice: the title with U+1F431 has seven characters but a length of 8.
  const int length = desktop().window_text_length(window.handle());
  EXPECT_EQ(length, static_cast<int>(title.size()));
  EXPECT_EQ(read_title(window.handle(), length + 1), title);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, WindowTitles,
    ::testing::Values(TitleCase{"empty", u""}, TitleCase{"padded", u"  \t 记事本 - 笔记.txt  "},
                      TitleCase{"cjk", u"糯波波的桌面 — 微信"},
                      TitleCase{"outside_the_basic_plane", u"猫 \U0001F431 の部屋"},
                      TitleCase{"long", std::u16string(3000, u'長')}),
    CaseName{});

TEST(WindowTitles, LongerThanTheBufferAreCutAndZeroTerminated) {
  const std::u16string title = u"糯波波 and a title far longer than the buffer";
  TestWindow window(WindowOptions{.title = title});
  // The terminator takes one unit of the buffer: size 8 leaves room for 7 units of text, and size
  // 1 for none.
  EXPECT_EQ(read_title(window.handle(), 8), title.substr(0, 7));
  EXPECT_EQ(read_title(window.handle(), 1), u"");
}

TEST(WindowTitles, OfADestroyedWindowAreEmpty) {
  const platform::WindowHandle gone = destroyed_window_handle();
  EXPECT_EQ(desktop().window_text_length(gone), 0);
  // Even for a window that is gone, the call has to write the terminator, because read_title
  // checks for a zero at index 0.
  EXPECT_EQ(read_title(gone, 16), u"");
}

TEST(WindowProcess, IsThisProcessForItsOwnWindow) {
  TestWindow window(WindowOptions{.title = u"mine"});
  EXPECT_EQ(desktop().window_process_id(window.handle()), GetCurrentProcessId());
  EXPECT_EQ(desktop().window_process_id(destroyed_window_handle()), 0u);
}

TEST(ExecutableName, OfThisProcessIsItsFileName) {
  EXPECT_EQ(desktop().executable_name(GetCurrentProcessId()), u"nuobobo_win32_test.exe");
}

// Holds a function instead of a number, so the process id is obtained when the test runs and not
// while the test cases are being registered.
struct MissingProcessCase {
  const char* name;
  std::uint32_t (*pid)();
};

class ExecutableNameMissing : public ::testing::TestWithParam<MissingProcessCase> {};

TEST_P(ExecutableNameMissing, IsAbsent) {
  // A missing process gives no value at all, which callers can tell apart from an empty name.
  EXPECT_EQ(desktop().executable_name(GetParam().pid()), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Processes, ExecutableNameMissing,
    ::testing::Values(MissingProcessCase{"ended_child", ended_process_id},
                      MissingProcessCase{"unknown_pid", [] { return std::uint32_t{0x7FFFFFF0}; }},
                      MissingProcessCase{"pid_0", [] { return std::uint32_t{0}; }}),
    CaseName{});

struct DesktopClassCase {
  const char* name;
  const wchar_t* class_name;
  bool desktop;
};

class DesktopWindows : public ::testing::TestWithParam<DesktopClassCase> {};

// Explorer draws the desktop's icons and wallpaper in windows of these classes.
TEST_P(DesktopWindows, AreKnownByTheirClass) {
  // The window belongs to this test process, so the class name has to be enough for the answer,
  // whoever owns the window.
  TestWindow window(WindowOptions{.title = u"", .class_name = GetParam().class_name});
  EXPECT_EQ(desktop().is_desktop_window(window.handle()), GetParam().desktop);
}

// "WorkerWindow" begins with "WorkerW", so a comparison by prefix would wrongly accept it; the
// whole class name has to match.
INSTANTIATE_TEST_SUITE_P(Classes, DesktopWindows,
                         ::testing::Values(DesktopClassCase{"progman", L"Progman", true},
                                           DesktopClassCase{"workerw", L"WorkerW", true},
                                           DesktopClassCase{"longer_name", L"WorkerWindow", false},
                                           DesktopClassCase{"application", L"Notepad", false}),
                         CaseName{});

TEST(DesktopWindows, TheSystemsDesktopAndShellWindowsAreTheDesktop) {
  EXPECT_TRUE(desktop().is_desktop_window(reinterpret_cast<platform::WindowHandle>(GetDesktopWindow())));
  // GetShellWindow returns null in a session where no shell is running, and the check is then
  // skipped.
  if (const HWND shell = GetShellWindow(); shell != nullptr) {
    EXPECT_TRUE(desktop().is_desktop_window(reinterpret_cast<platform::WindowHandle>(shell)));
  }
  EXPECT_FALSE(desktop().is_desktop_window(0));
}

TEST(WindowStyle, IsTheWindowLongAtMinus16) {
  TestWindow framed(WindowOptions{.title = u"framed", .style = WS_OVERLAPPEDWINDOW});
  TestWindow bare(WindowOptions{.title = u"bare", .style = WS_POPUP});
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the masked value is compared
  // with the whole mask; a nonzero test would accept a plain border.
  EXPECT_EQ(desktop().window_long(framed.handle(), GWL_STYLE) & WS_CAPTION, WS_CAPTION);
  EXPECT_EQ(desktop().window_long(bare.handle(), GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME), 0);
  EXPECT_EQ(desktop().window_long(destroyed_window_handle(), GWL_STYLE), 0);
}

TEST(WindowRect, IsTheOuterRectangleInScreenPixels) {
  TestWindow window(WindowOptions{.title = u"placed", .rect = RECT{33, 44, 555, 366}});
  // The last two numbers are the right and bottom edges, not a size: this window is 522 wide and
  // 322 high, frame included.
  EXPECT_EQ(desktop().window_rect(window.handle()), (platform::ScreenRect{33, 44, 555, 366}));
  EXPECT_EQ(desktop().window_rect(destroyed_window_handle()), std::nullopt);
}

TEST(Monitor, OfAWindowIsTheDesktopsMonitor) {
  TestWindow window(WindowOptions{.title = u"on screen"});
  // With this flag Windows names the nearest monitor even for a window that touches none, so a
  // zero here means the call itself failed.
  const std::uintptr_t monitor = desktop().monitor_from_window(window.handle(), MONITOR_DEFAULTTONEAREST);
  ASSERT_NE(monitor, 0u);
  const auto info = desktop().monitor_info(monitor);
  ASSERT_TRUE(info.has_value());
  const RECT expected = primary_monitor_rect();
  EXPECT_EQ(info->monitor, (platform::ScreenRect{expected.left, expected.top, expected.right, expected.bottom}));
  // The work area leaves out the taskbar, so it may be smaller than the monitor but must not reach
  // past it.
  EXPECT_GE(info->work.left, info->monitor.left);
  EXPECT_LE(info->work.bottom, info->monitor.bottom);
  EXPECT_EQ(desktop().monitor_info(0), std::nullopt);
}

}  // namespace
}  // namespace nuobobo::win32_test
