/*
 * Checks the window, fullscreen and idle probes against a scripted desktop, so no real window or
 * input is needed. A test fills a FakeDesktopApi, hands the shared pointer to a reader or detector
 * and compares the answer. Both sides hold the same object, so a change made to the fake later is
 * seen by a probe built earlier. The edge and tick arithmetic is also tested directly through free
 * functions, where extreme values are easy to pass in. Lookups that fail are expected to give a
 * plain answer: no window, not fullscreen, or 0 seconds idle.
 */
#include <array>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "awareness/active_window.h"
#include "awareness/fullscreen_detector.h"
#include "awareness/idle_detector.h"
#include "support/fake_desktop_api.h"

namespace nuobobo::awareness {
namespace {

using nuobobo::testing::FakeDesktopApi;

// Window style bits as Windows defines them. The three constants share no bit, so a case can give
// a window a caption, a sizing border or neither and show which one decided the result.
constexpr std::intptr_t CAPTION = 0x00C00000;
constexpr std::intptr_t THICKFRAME = 0x00040000;
// The literal is unsigned because 0x90000000 is above the largest signed 32-bit value; the cast
// brings it to the type of the other two.
constexpr std::intptr_t POPUP_VISIBLE = static_cast<std::intptr_t>(0x90000000u);

TEST(NeutralProbes, AnswerNoWindowNotFullscreenAndNoIdleTime) {
  const auto desktop = platform::neutral_desktop_api();
  EXPECT_EQ(ActiveWindowReader(desktop).read(), std::nullopt);
  // A non-zero handle, so the false answer comes from the neutral desktop and not from the rule
  // that handle 0 is not fullscreen.
  EXPECT_FALSE(FullscreenDetector(desktop).is_fullscreen(0x1234));
  EXPECT_EQ(IdleDetector(desktop).seconds(), 0.0);
  EXPECT_EQ(ActiveWindowReader(nullptr).read(), std::nullopt);
}

TEST(ActiveWindowReader, NoWindowInFrontReadsAbsent) {
  auto desktop = std::make_shared<FakeDesktopApi>();
  EXPECT_EQ(ActiveWindowReader(desktop).read(), std::nullopt);
}

TEST(ActiveWindowReader, ReadsHandlePidTrimmedTitleAndExecutable) {
  struct Case {
    const char16_t* title;
    int growth;
    const char16_t* expected;
  };
  // Trimming takes off tabs and the ideographic space U+3000 as well as plain blanks. In the last
  // case the title has 10 units and a growth of 2, so 8 units remain.
  constexpr std::array cases = {
      Case{u"", 0, u""},
      Case{u"  \t main.cpp - Visual Studio Code \u3000", 0, u"main.cpp - Visual Studio Code"},
      Case{u"标题：糯波波", 0, u"标题：糯波波"},
      // The title grew by two units after its length was read: cut to fit.
      Case{u"Inbox (12)", 2, u"Inbox (1"},
  };
  for (const Case& c : cases) {
    auto desktop = std::make_shared<FakeDesktopApi>();
    desktop->show(0xBEEF, {.title = QString::fromUtf16(c.title), .pid = 4321, .style = 0, .rect = std::nullopt});
    desktop->executables[4321] = QStringLiteral("Code.exe");
    desktop->title_growth = c.growth;
    const auto window = ActiveWindowReader(desktop).read();
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(*window, (ActiveWindow{.handle = 0xBEEF,
                                     .pid = 4321,
                                     .title = QString::fromUtf16(c.expected),
                                     .process_name = QStringLiteral("Code.exe")}))
        << window->title.toStdString();
  }
}

TEST(ActiveWindowReader, EndedProcessKeepsItsIdButHasNoName) {
  auto desktop = std::make_shared<FakeDesktopApi>();
  // No executable is registered for pid 999, which plays a process that ended before its name was
  // read. The window is still reported, with an empty name.
  desktop->show(7, {.title = QStringLiteral("Gone"), .pid = 999, .style = 0, .rect = std::nullopt});
  const auto window = ActiveWindowReader(desktop).read();
  ASSERT_TRUE(window.has_value());
  EXPECT_EQ(window->pid, 999);
  EXPECT_EQ(window->process_name, QString());
}

TEST(ActiveWindowReader, ProcessIdZeroIsNotLookedUp) {
  auto desktop = std::make_shared<FakeDesktopApi>();
  desktop->show(7, {.title = QStringLiteral("Desktop"), .pid = 0, .style = 0, .rect = std::nullopt});
  // A name is registered under pid 0 on purpose: the empty process_name below then shows that the
  // lookup was skipped, and the call counter confirms it.
  desktop->executables[0] = QStringLiteral("System");
  const auto window = ActiveWindowReader(desktop).read();
  ASSERT_TRUE(window.has_value());
  EXPECT_EQ(window->process_name, QString());
  EXPECT_EQ(desktop->executable_calls, 0);
}

TEST(CoversMonitor, EdgesWithinToleranceCount) {
  struct Case {
    platform::ScreenRect window;
    platform::ScreenRect monitor;
    bool expected;
  };
  constexpr platform::ScreenRect screen{0, 0, 1920, 1080};
  // Negative coordinates, 2560 by 1440 in size: the tolerance has to work on the distance between
  // edges, whatever their sign.
  constexpr platform::ScreenRect left_screen{-2560, -200, 0, 1240};
  constexpr std::array cases = {
      Case{{0, 0, 1920, 1080}, screen, true},
      Case{{2, 2, 1918, 1078}, screen, true},           // 2 px short on every side
      Case{{3, 2, 1918, 1078}, screen, false},          // 3 px short on the left
      Case{{2, 2, 1918, 1077}, screen, false},          // 3 px short at the bottom
      Case{{-8, -8, 1928, 1088}, screen, true},         // larger than the monitor
      Case{{-2558, -198, -2, 1238}, left_screen, true}, // a monitor left of the primary
      Case{{-2557, -198, -2, 1238}, left_screen, false},
      Case{{0, 0, 1920, 1040}, screen, false},          // only the work area
  };
  for (const Case& c : cases) {
    // With a tolerance of 2 an edge may fall short by up to 2 pixels, and reaching past the
    // monitor is accepted. One edge is enough to fail: a bottom of 1077 against 1080 is 3 short.
    EXPECT_EQ(covers_monitor(c.window, c.monitor, 2), c.expected)
        << c.window.left << "," << c.window.top << "," << c.window.right << "," << c.window.bottom;
  }
  constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
  // The largest rectangle the type can hold. MAX - MIN is 4294967295 and MAX + 2 is out of range
  // too, so a comparison that computed either in signed 32 bits would overflow.
  EXPECT_TRUE(covers_monitor({MIN, MIN, MAX, MAX}, {MIN, MIN, MAX, MAX}, 2));
  EXPECT_FALSE(covers_monitor({0, 0, 10, 10}, {0, 0, 20, 20}, 0));
}

TEST(FullscreenDetector, FramelessWindowCoveringTheMonitorIsFullscreen) {
  struct Case {
    const char* name;
    std::intptr_t style;
    std::optional<platform::ScreenRect> rect;
    bool expected;
  };
  // Rectangles are measured against the fake's default monitor, taken here to be 1920 by 1080.
  // Coverage alone is not enough: the maximised window spans -8 to 1928 and is still rejected for
  // its frame. Caption and sizing border are also tried separately, because either one rules
  // fullscreen out.
  const std::array cases = {
      Case{"borderless 2 px short", POPUP_VISIBLE, platform::ScreenRect{2, 2, 1918, 1078}, true},
      Case{"borderless 3 px short", POPUP_VISIBLE, platform::ScreenRect{0, 0, 1917, 1080}, false},
      Case{"borderless larger than the monitor", POPUP_VISIBLE, platform::ScreenRect{-10, -10, 1930, 1090}, true},
      Case{"borderless on the work area only", POPUP_VISIBLE, platform::ScreenRect{0, 0, 1920, 1040}, false},
      Case{"maximised with title bar", CAPTION | THICKFRAME, platform::ScreenRect{-8, -8, 1928, 1088}, false},
      Case{"caption only", CAPTION, platform::ScreenRect{0, 0, 1920, 1080}, false},
      Case{"sizing border only", THICKFRAME, platform::ScreenRect{0, 0, 1920, 1080}, false},
      Case{"rectangle unreadable", POPUP_VISIBLE, std::nullopt, false},
  };
  for (const Case& c : cases) {
    auto desktop = std::make_shared<FakeDesktopApi>();
    desktop->show(42, {.title = {}, .pid = 1, .style = c.style, .rect = c.rect});
    EXPECT_EQ(FullscreenDetector(desktop).is_fullscreen(42), c.expected) << c.name;
  }
}

TEST(FullscreenDetector, TheDesktopIsNeverFullscreenAndTheDesktopsOwnMarkIs) {
  struct Case {
    const char* name;
    FakeDesktopApi::Window window;
    bool expected;
  };
  const platform::ScreenRect monitor{0, 0, 1920, 1080};
  // The cases fix an order of precedence: being the desktop beats the fullscreen mark, and the
  // mark beats style and geometry. A marked 800 by 600 window with a caption therefore counts, as
  // does a marked one without a readable rectangle.
  const std::array cases = {
      // Borderless and covering the monitor: the desktop's background.
      Case{"the desktop", {.title = {}, .pid = 1, .style = POPUP_VISIBLE, .rect = monitor, .desktop = true}, false},
      Case{"the desktop, even when marked",
           {.title = {}, .pid = 1, .style = 0, .rect = monitor, .desktop = true, .marked_fullscreen = true}, false},
      Case{"marked, framed and small",
           {.title = {}, .pid = 1, .style = CAPTION, .rect = platform::ScreenRect{0, 0, 800, 600},
            .desktop = false, .marked_fullscreen = true},
           true},
      Case{"marked, rectangle unreadable",
           {.title = {}, .pid = 1, .style = 0, .rect = std::nullopt, .desktop = false, .marked_fullscreen = true},
           true},
      Case{"an application covering the monitor", {.title = {}, .pid = 1, .style = POPUP_VISIBLE, .rect = monitor},
           true},
  };
  for (const Case& c : cases) {
    auto desktop = std::make_shared<FakeDesktopApi>();
    desktop->show(42, c.window);
    EXPECT_EQ(FullscreenDetector(desktop).is_fullscreen(42), c.expected) << c.name;
  }
}

TEST(FullscreenDetector, AsksForTheNearestMonitorAndFailsClosed) {
  auto desktop = std::make_shared<FakeDesktopApi>();
  desktop->show(42, {.title = {}, .pid = 1, .style = 0, .rect = platform::ScreenRect{0, 0, 1920, 1080}});
  const FullscreenDetector detector(desktop);
  EXPECT_TRUE(detector.is_fullscreen(42));
  // 2 is the Windows flag for the monitor nearest to the window, so a window lying off screen is
  // still given a monitor to compare with.
  EXPECT_EQ(desktop->last_monitor_flags, 2u);
  EXPECT_FALSE(detector.is_fullscreen(0));

  // The window's own rectangle still covers 1920 by 1080, so the false answers from here on come
  // from the failing monitor lookup.
  desktop->monitor = std::nullopt;
  EXPECT_FALSE(detector.is_fullscreen(42));
  desktop->monitor_handle = 0;
  EXPECT_FALSE(detector.is_fullscreen(42));
}

TEST(FullscreenDetector, ToleranceIsAConstructionArgument) {
  auto desktop = std::make_shared<FakeDesktopApi>();
  // Short by 5 pixels on each side: beyond the default tolerance, and exactly at the limit when 5
  // is passed.
  desktop->show(42, {.title = {}, .pid = 1, .style = 0, .rect = platform::ScreenRect{5, 5, 1915, 1075}});
  EXPECT_FALSE(FullscreenDetector(desktop).is_fullscreen(42));
  EXPECT_TRUE(FullscreenDetector(desktop, 5).is_fullscreen(42));
}

TEST(IdleDetector, TickDifferenceSurvivesTheWrapAround) {
  EXPECT_EQ(tick_difference(5000, 1500), 3500u);
  // Unsigned 32-bit subtraction wraps modulo 2^32: from 4294967000 it is 296 ticks to 0 and 1000
  // more to now, giving 1296. This holds while the real gap is under 2^32 ms, about 49.7 days.
  EXPECT_EQ(tick_difference(1000, 4294967295u - 295u), 1296u);
  EXPECT_EQ(tick_difference(0, 4294967295u), 1u);
  EXPECT_EQ(tick_difference(7, 7), 0u);
}

TEST(IdleDetector, SecondsSinceLastInput) {
  auto desktop = std::make_shared<FakeDesktopApi>();
  // Last input 296 ms before the counter wrapped to 0, read at tick 1000.
  desktop->last_input = 4294967295u - 295u;
  desktop->tick = 1000;
  const IdleDetector detector(desktop);
  EXPECT_DOUBLE_EQ(detector.seconds(), 1.296);

  // When the last input can't be read the detector reports 0.0, the same as for a user who is
  // active right now.
  desktop->last_input = std::nullopt;
  EXPECT_EQ(detector.seconds(), 0.0);
}

}  // namespace
}  // namespace nuobobo::awareness
