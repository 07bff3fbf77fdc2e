// The idle probe over the Windows input clock, with input sent through
// SendInput.
#include <gtest/gtest.h>

#include "awareness/idle_detector.h"
#include "platform/desktop_api.h"
#include "support/test_window.h"

namespace nuobobo::win32_test {
namespace {

// A one-pixel mouse move and back: input the system counts, without moving
// the pointer for good.
void nudge_the_mouse() {
  INPUT moves[2]{};
  for (INPUT& move : moves) {
    move.type = INPUT_MOUSE;
    move.mi.dwFlags = MOUSEEVENTF_MOVE;
  }
  moves[0].mi.dx = 1;
  moves[1].mi.dx = -1;
  ASSERT_EQ(SendInput(2, moves, sizeof(INPUT)), 2u);
  pump_messages();
}

// Waits until the system's tick count has moved on by at least ms.
void let_time_pass(DWORD ms) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) {
    Sleep(ms / 4 + 1);
  }
}

TEST(IdleTime, GrowsWithoutInputAndDropsAfterInput) {
  TestWindow window(WindowOptions{.title = u"input"});
  window.activate();
  const awareness::IdleDetector idle(platform::win32_desktop_api());

  nudge_the_mouse();
  const double fresh = idle.seconds();
  EXPECT_LT(fresh, 0.5);

  let_time_pass(300);
  const double grown = idle.seconds();
  EXPECT_GE(grown, fresh + 0.25);

  nudge_the_mouse();
  EXPECT_LT(idle.seconds(), grown - 0.2);
}

TEST(IdleTime, LastInputIsNeverAfterNow) {
  const auto& desktop = *platform::win32_desktop_api();
  nudge_the_mouse();
  const auto last_input = desktop.last_input_tick();
  ASSERT_TRUE(last_input.has_value());
  EXPECT_LE(desktop.tick_count() - *last_input, 500u);
}

}  // namespace
}  // namespace nuobobo::win32_test
