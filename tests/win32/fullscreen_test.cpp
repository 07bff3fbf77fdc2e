// The full-screen probe over the Windows desktop calls, on real windows
// placed against the real monitor.
#include <gtest/gtest.h>

#include "awareness/fullscreen_detector.h"
#include "platform/desktop_api.h"
#include "support/case_name.h"
#include "support/test_window.h"

namespace nuobobo::win32_test {
namespace {

// An inset of half the monitor's width.
constexpr int HALF = 1 << 20;

// One row of the table: where a window is placed, how it is styled and shown, and the answer
// expected for it. Insets are relative to the monitor, so the rows hold for any resolution.
struct FullscreenCase {
  const char* name;
  DWORD style;
  // How far each edge lies inside the monitor's edge (negative: outside).
  int left, top, right, bottom;
  // Also decides whether the test checks the placement before asking the detector.
  int show;
  bool fullscreen;
};

class FullscreenWindows : public ::testing::TestWithParam<FullscreenCase> {};

TEST_P(FullscreenWindows, CoverTheMonitorOnlyWithoutFrameAndWithinTwoPixels) {
  const FullscreenCase& c = GetParam();
  const RECT monitor = primary_monitor_rect();
  // HALF is resolved only here, for the right edge, because the monitor's width is known only at
  // run time: 1920 pixels wide gives an inset of 960. In any other field HALF would count as a
  // plain pixel distance.
  const int right = c.right == HALF ? (monitor.right - monitor.left) / 2 : c.right;
  // Left and top insets are added, right and bottom ones subtracted, so a positive number always
  // moves an edge inwards. With -20 all round, the window sticks out 20 pixels on each side.
  const RECT placed{monitor.left + c.left, monitor.top + c.top, monitor.right - right,
                    monitor.bottom - c.bottom};
  TestWindow window(WindowOptions{.title = u"game", .style = c.style, .rect = placed, .show = c.show});
  // A maximised window gets its rectangle from the system, so only normally shown ones can be
  // compared with the request. A window placed elsewhere stops the test here, before it could give
  // a misleading answer about the detector.
  if (c.show == SW_SHOWNORMAL) {
    RECT actual{};
    GetWindowRect(window.hwnd(), &actual);
    ASSERT_TRUE(EqualRect(&actual, &placed))
        << "the desktop placed the window at " << actual.left << "," << actual.top << " "
        << actual.right << "," << actual.bottom;
  }
  const awareness::FullscreenDetector detector(platform::win32_desktop_api());
  EXPECT_EQ(detector.is_fullscreen(window.handle()), c.fullscreen);
}

// The two-pixel limit is pinned from both sides: 2 on all four edges still passes, while 3 on a
// single edge fails. The frame rows cover the whole monitor, so their style alone has to make the
// difference.
INSTANTIATE_TEST_SUITE_P(
    Windows, FullscreenWindows,
    ::testing::Values(
        FullscreenCase{"exact", WS_POPUP, 0, 0, 0, 0, SW_SHOWNORMAL, true},
        FullscreenCase{"two_px_inside", WS_POPUP, 2, 2, 2, 2, SW_SHOWNORMAL, true},
        FullscreenCase{"three_px_short", WS_POPUP, 0, 0, 3, 0, SW_SHOWNORMAL, false},
        FullscreenCase{"three_px_below_the_top", WS_POPUP, 0, 3, 0, 0, SW_SHOWNORMAL, false},
        FullscreenCase{"larger", WS_POPUP, -20, -20, -20, -20, SW_SHOWNORMAL, true},
        FullscreenCase{"with_frame", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, SW_SHOWNORMAL, false},
        FullscreenCase{"sizing_border_only", WS_POPUP | WS_THICKFRAME, 0, 0, 0, 0, SW_SHOWNORMAL, false},
        FullscreenCase{"maximised_with_caption", WS_OVERLAPPEDWINDOW, 100, 100, 100, 100,
                       SW_SHOWMAXIMIZED, false},
        FullscreenCase{"half_screen", WS_POPUP, 0, 0, HALF, 0, SW_SHOWNORMAL, false}),
    CaseName{});

TEST(FullscreenWindows, TheDesktopCoveringTheMonitorIsNotFullScreen) {
  // Style and rectangle match the "exact" row, which is full screen. WorkerW is a window class the
  // Windows shell uses for the desktop.
  TestWindow wallpaper(WindowOptions{.title = u"", .class_name = L"WorkerW", .style = WS_POPUP,
                                     .rect = primary_monitor_rect()});
  const awareness::FullscreenDetector detector(platform::win32_desktop_api());
  EXPECT_FALSE(detector.is_fullscreen(wallpaper.handle()));
}

TEST(FullscreenWindows, NoWindowIsNeverFullScreen) {
  const awareness::FullscreenDetector detector(platform::win32_desktop_api());
  EXPECT_FALSE(detector.is_fullscreen(0));
  EXPECT_FALSE(detector.is_fullscreen(destroyed_window_handle()));
}

}  // namespace
}  // namespace nuobobo::win32_test
