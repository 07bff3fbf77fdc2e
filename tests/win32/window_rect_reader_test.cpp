// The window-rectangle reader on real windows: with the functions this
// system has, and with stand-ins for the DWM and DPI functions where Wine
// cannot show what Windows does (cloaked windows, drawn frames, scaled
// monitors).
#include <gtest/gtest.h>

#include "platform/window_rect_reader_win32.h"
#include "support/case_name.h"
#include "support/test_window.h"

namespace nuobobo::win32_test {
namespace {

using platform::ScreenRect;
using platform::Win32RectFunctions;

constexpr RECT FRAME{120, 90, 570, 390};
constexpr ScreenRect FRAME_RECT{120, 90, 570, 390};

std::shared_ptr<platform::WindowRectReader> system_reader() {
  return platform::win32_window_rect_reader(platform::system_rect_functions());
}

// In logical pixels of the monitor's real DPI: at 144 DPI (the desktop of
// scripts/test-win32) two thirds of the physical ones, at 96 the same.
TEST(WindowRectReader, ReadsAShownWindowsFrameInLogicalPixels) {
  TestWindow window(WindowOptions{.title = u"shown", .style = WS_OVERLAPPEDWINDOW, .rect = FRAME});
  const unsigned dpi = primary_monitor_dpi();
  ASSERT_EQ(dpi, expected_desktop_dpi());
  const ScreenRect expected = dpi == 144 ? ScreenRect{80, 60, 380, 260} : FRAME_RECT;
  EXPECT_EQ(system_reader()->read(window.handle()), expected);
}

struct AbsentCase {
  const char* name;
  int show;
};

class WindowRectReaderAbsent : public ::testing::TestWithParam<AbsentCase> {};

TEST_P(WindowRectReaderAbsent, SeesNoFrame) {
  TestWindow window(WindowOptions{.title = u"not shown", .rect = FRAME, .show = GetParam().show});
  EXPECT_EQ(system_reader()->read(window.handle()), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowRectReaderAbsent,
                         ::testing::Values(AbsentCase{"hidden", SW_HIDE},
                                           AbsentCase{"minimised", SW_SHOWMINNOACTIVE}),
                         CaseName{});

TEST(WindowRectReader, SeesNoFrameOfADestroyedWindowOrOfNone) {
  EXPECT_EQ(system_reader()->read(destroyed_window_handle()), std::nullopt);
  EXPECT_EQ(system_reader()->read(0), std::nullopt);
}

TEST(WindowRectReader, ForegroundIsTheActivatedWindow) {
  TestWindow window(WindowOptions{.title = u"front", .rect = FRAME});
  window.activate();
  EXPECT_EQ(system_reader()->foreground_handle(), window.handle());
}

// --- stand-ins for dwmapi and shcore -------------------------------------

// What the stand-in DWM answers: which window is cloaked, and the drawn frame
// (absent: DWM cannot tell).
struct DwmAnswers {
  HWND cloaked = nullptr;
  std::optional<RECT> frame;
};
DwmAnswers dwm;

HRESULT WINAPI fake_dwm_get_window_attribute(HWND hwnd, DWORD attribute, PVOID value, DWORD size) {
  if (attribute == 14 && size == sizeof(DWORD)) {  // DWMWA_CLOAKED
    *static_cast<DWORD*>(value) = hwnd == dwm.cloaked ? 2 /* DWM_CLOAKED_SHELL */ : 0;
    return S_OK;
  }
  if (attribute == 9 && size == sizeof(RECT) && dwm.frame) {  // DWMWA_EXTENDED_FRAME_BOUNDS
    *static_cast<RECT*>(value) = *dwm.frame;
    return S_OK;
  }
  return E_NOTIMPL;
}

// What the stand-in shcore answers, and the monitor it was asked about.
struct DpiAnswers {
  UINT dpi = 96;
  HRESULT result = S_OK;
  HMONITOR asked = nullptr;
};
DpiAnswers dpi;

HRESULT WINAPI fake_get_dpi_for_monitor(HMONITOR monitor, int type, UINT* x, UINT* y) {
  dpi.asked = monitor;
  if (type != 0) {  // only MDT_EFFECTIVE_DPI is ever right
    return E_INVALIDARG;
  }
  *x = dpi.dpi;
  *y = dpi.dpi;
  return dpi.result;
}

class WindowRectReaderStandIns : public ::testing::Test {
 protected:
  void SetUp() override {
    dwm = DwmAnswers{};
    dpi = DpiAnswers{};
  }
  std::shared_ptr<platform::WindowRectReader> reader(bool with_dpi = true) {
    Win32RectFunctions functions;
    functions.dwm_get_window_attribute = fake_dwm_get_window_attribute;
    if (with_dpi) {
      functions.get_dpi_for_monitor = fake_get_dpi_for_monitor;
    }
    return platform::win32_window_rect_reader(functions);
  }
};

TEST_F(WindowRectReaderStandIns, SkipsACloakedWindow) {
  TestWindow cloaked(WindowOptions{.title = u"other desktop", .rect = FRAME});
  TestWindow here(WindowOptions{.title = u"this desktop", .rect = FRAME});
  dwm.cloaked = cloaked.hwnd();
  EXPECT_EQ(reader()->read(cloaked.handle()), std::nullopt);
  EXPECT_EQ(reader()->read(here.handle()), FRAME_RECT);
}

TEST_F(WindowRectReaderStandIns, PrefersTheDrawnFrameToTheResizeBorders) {
  TestWindow window(WindowOptions{.title = u"framed", .style = WS_OVERLAPPEDWINDOW, .rect = FRAME});
  dwm.frame = RECT{127, 90, 563, 383};
  EXPECT_EQ(reader()->read(window.handle()), (ScreenRect{127, 90, 563, 383}));
  dwm.frame = RECT{300, 90, 300, 383};  // empty: the window's own rectangle counts
  EXPECT_EQ(reader()->read(window.handle()), FRAME_RECT);
}

TEST_F(WindowRectReaderStandIns, ScalesWithTheDpiOfTheMonitorTheFrameIsOn) {
  TestWindow window(WindowOptions{.title = u"scaled", .rect = RECT{300, 150, 900, 600}});
  dpi.dpi = 144;
  EXPECT_EQ(reader()->read(window.handle()), (ScreenRect{200, 100, 600, 400}));
  const RECT physical{300, 150, 900, 600};
  EXPECT_EQ(dpi.asked, MonitorFromRect(&physical, MONITOR_DEFAULTTONEAREST));
}

TEST_F(WindowRectReaderStandIns, KeepsPhysicalPixelsWithoutAMonitorDpi) {
  TestWindow window(WindowOptions{.title = u"unscaled", .rect = RECT{300, 150, 900, 600}});
  dpi = DpiAnswers{.dpi = 144, .result = E_FAIL};
  EXPECT_EQ(reader()->read(window.handle()), (ScreenRect{300, 150, 900, 600}));
  EXPECT_EQ(reader(/*with_dpi=*/false)->read(window.handle()), (ScreenRect{300, 150, 900, 600}));
}

}  // namespace
}  // namespace nuobobo::win32_test
