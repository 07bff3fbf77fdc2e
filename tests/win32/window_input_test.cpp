#include <windows.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/window_input.h"
#include "support/test_window.h"

namespace nuobobo::win32_test {
namespace {

LONG_PTR ex_style(const TestWindow& window) { return GetWindowLongPtrW(window.hwnd(), GWL_EXSTYLE); }

// On: layered and transparent; off: still layered, no longer transparent.
// Every other extended style stays as it was.
TEST(Win32WindowInput, ClickThroughTogglesOnlyTheTransparentStyle) {
  const std::array<DWORD, 3> starting{0, WS_EX_LAYERED, WS_EX_TOOLWINDOW | WS_EX_TOPMOST};
  const std::shared_ptr<platform::WindowInput> input = platform::win32_window_input();
  ASSERT_TRUE(input->can_click_through());
  for (const DWORD start : starting) {
    SCOPED_TRACE(start);
    TestWindow window({.title = u"pet", .ex_style = start});
    const LONG_PTR before = ex_style(window);

    ASSERT_TRUE(input->set_click_through(window.handle(), true));
    EXPECT_EQ(ex_style(window), before | WS_EX_LAYERED | WS_EX_TRANSPARENT);
    ASSERT_TRUE(input->set_click_through(window.handle(), false));
    EXPECT_EQ(ex_style(window), (before | WS_EX_LAYERED) & ~static_cast<LONG_PTR>(WS_EX_TRANSPARENT));
    ASSERT_TRUE(input->set_click_through(window.handle(), true));
    EXPECT_EQ(ex_style(window) & WS_EX_TRANSPARENT, WS_EX_TRANSPARENT);
  }
}

TEST(Win32WindowInput, AWindowThatIsGoneIsAFailure) {
  const std::shared_ptr<platform::WindowInput> input = platform::win32_window_input();
  for (const std::uintptr_t handle : {std::uintptr_t{0}, destroyed_window_handle()}) {
    try {
      input->set_click_through(handle, true);
      FAIL() << "no failure for " << handle;
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "找不到要设置的窗口。");
    }
  }
  // The painted pixels of a layered window take the clicks; no region is set.
  TestWindow window({.title = u"pet"});
  const std::array<platform::ScreenRect, 1> region{{{0, 0, 10, 10}}};
  EXPECT_FALSE(input->set_input_region(window.handle(), region));
  // Nobody presses a button here.
  EXPECT_EQ(input->left_button_down(), std::optional<bool>(false));
}

}  // namespace
}  // namespace nuobobo::win32_test
