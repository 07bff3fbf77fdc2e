#include <gtest/gtest.h>

#include "pet/win32_window_rect_reader.h"
#include "support/case_name.h"
#include "support/test_window.h"

namespace nuobobo::win32_test {
namespace {

using pet::Win32WindowRectReader;
using pet::WindowRect;

constexpr RECT FRAME{120, 80, 520, 380};

TEST(WindowRectReader, ReadsAShownWindowsFrame) {
  TestWindow window(WindowSpec{.title = u"shown", .rect = FRAME});
  Win32WindowRectReader reader;
  EXPECT_EQ(reader.read(window.handle()), (WindowRect{120, 80, 520, 380}));
}

struct AbsentCase {
  const char* name;
  int show;
};

class WindowRectReaderAbsent : public ::testing::TestWithParam<AbsentCase> {};

TEST_P(WindowRectReaderAbsent, SeesNoFrame) {
  TestWindow window(WindowSpec{.title = u"not shown", .rect = FRAME, .show = GetParam().show});
  Win32WindowRectReader reader;
  EXPECT_EQ(reader.read(window.handle()), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowRectReaderAbsent,
                         ::testing::Values(AbsentCase{"hidden", SW_HIDE},
                                           AbsentCase{"minimised", SW_SHOWMINNOACTIVE}),
                         CaseName{});

TEST(WindowRectReader, SeesNoFrameOfADestroyedWindow) {
  Win32WindowRectReader reader;
  EXPECT_EQ(reader.read(destroyed_window_handle()), std::nullopt);
  EXPECT_EQ(reader.read(0), std::nullopt);
}

TEST(WindowRectReader, ForegroundIsTheActivatedWindow) {
  TestWindow window(WindowSpec{.title = u"front", .rect = FRAME});
  window.activate();
  Win32WindowRectReader reader;
  EXPECT_EQ(reader.foreground_handle(), window.handle());
}

}  // namespace
}  // namespace nuobobo::win32_test
