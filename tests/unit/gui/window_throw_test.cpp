// Throws, landings and window tops in the pet window, with fake screens,
// clock and other windows: where a throw comes to rest, what the landing
// does, riding a window top and dropping from it, the throw area over several
// screens, the surface poll and the two settings of this topic, and walking
// at the configured speed.

#include <array>
#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include <QWindow>

#include "animation/state_machine.h"
#include "gui/food_panel.h"
#include "pet/movement.h"
#include "pet/physics.h"
#include "pet/surfaces.h"
#include "pickup_fixture.h"

namespace nuobobo::gui {
namespace {

using animation::PetAction;
using core::Json;
using platform::ScreenRect;

constexpr platform::WindowHandle EDITOR = 4242;
constexpr int FLOOR = 1040;  // the work area's bottom edge + 1

class ThrowTest : public testing::PickupFixture {
 protected:
  // The editor in front, as the surface poll sees it.
  void editor_in_front(ScreenRect frame) {
    rects_->windows[EDITOR] = frame;
    rects_->foreground = EDITOR;
    window_->_poll_surface();
  }

  // Drops the pet from (x, y) and runs the throw to its end.
  void drop_from(int x, int y) {
    window_->move(x, y);
    window_->_launch_throw(0.0, 0.0, "test_drop");
    ASSERT_TRUE(run_until_settled());
  }

  // The pet stands on the editor, whose top is at `top`.
  void stand_on_editor(int top = 500) {
    editor_in_front(ScreenRect{600, top, 1400, top + 500});
    drop_from(800, top - window_->height() - 150);
    ASSERT_TRUE(window_->surface_tracker().attached());
    ASSERT_EQ(window_->y() + window_->height(), top);
    run_for(1.0);  // the landing pose ends
    shots_.clear();
  }

  // Whether the whole window lies inside the 1920 x 1040 work area.
  bool on_screen() const {
    return window_->x() >= 0 && window_->x() + window_->width() <= 1920 && window_->y() >= 0 &&
           window_->y() + window_->height() <= FLOOR;
  }
};

TEST_F(ThrowTest, ThrowComesToRestOnAWindowTopOrTheFloor) {
  struct Case {
    const char* name;
    std::optional<ScreenRect> editor;  // in front when the surface poll ran
    bool closed_before_the_throw;
    int bottom;
    bool attached;
  };
  const std::array cases{
      Case{"window top", ScreenRect{600, 500, 1400, 1000}, false, 500, true},
      Case{"no window", std::nullopt, false, FLOOR, false},
      Case{"window closed before the throw", ScreenRect{600, 500, 1400, 1000}, true, FLOOR, false},
      Case{"no room above the window", ScreenRect{600, 200, 1400, 1000}, false, FLOOR, false},
      Case{"window too small", ScreenRect{600, 500, 770, 1000}, false, FLOOR, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rects_->windows.clear();
    PetWindow& window = make_pet();
    if (c.editor) {
      editor_in_front(*c.editor);
    }
    if (c.closed_before_the_throw) {
      rects_->windows.erase(EDITOR);
    }
    drop_from(800, 20);
    EXPECT_EQ(window.y() + window.height(), c.bottom);
    EXPECT_EQ(window.x(), 800);
    EXPECT_EQ(window.surface_tracker().attached(), c.attached);
    EXPECT_EQ(window.action_machine().current(), PetAction::LANDING);
    EXPECT_EQ(window.movement().direction(), QStringLiteral("down"));
    EXPECT_GE(window.movement().rest_until(), now_ + 6.0);
  }
}

TEST_F(ThrowTest, LandingLinesAndDizziness) {
  struct Case {
    const char* name;
    int drop_y;  // window top at launch; the floor is 718 px below y 0
    bool on_editor;
    const char* reason;
    std::optional<PetAction> queued;
    int line_delay;
    const char* line_key;
  };
  const std::array cases{
      Case{"soft on the floor", FLOOR - 322 - 100, false, "landing", std::nullopt, 1000, "soft_landing"},
      Case{"hard on the floor", 0, false, "hard_landing", PetAction::DIZZY, 2200, "hard_landing"},
      Case{"on a window top", 20, true, "landing", std::nullopt, 1100, "window_land"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rects_->windows.clear();
    PetWindow& window = make_pet();
    if (c.on_editor) {
      editor_in_front(ScreenRect{600, 500, 1400, 1000});
    }
    drop_from(800, c.drop_y);
    EXPECT_EQ(window.action_machine().current(), PetAction::LANDING);
    EXPECT_EQ(window.action_machine().reason(), c.reason);
    EXPECT_EQ(window.action_machine().queued(), c.queued);
    ASSERT_EQ(shot_delays(), std::vector<int>{c.line_delay});
    ASSERT_TRUE(run_shot(c.line_delay));
    EXPECT_TRUE(bubble_says_one_of("routine", c.line_key)) << window.bubble().text.toStdString();
  }
}

TEST_F(ThrowTest, RidesTheWindowItStandsOnAndDropsWhenItIsLost) {
  struct Case {
    const char* name;
    std::optional<ScreenRect> then;  // absent: closed or minimised
    bool lost;
  };
  const std::array cases{
      Case{"moved right", ScreenRect{700, 450, 1500, 950}, false},
      Case{"closed", std::nullopt, true},
      Case{"maximised", ScreenRect{0, 0, 1920, FLOOR}, true},
      Case{"moved up past the work area's top", ScreenRect{600, 150, 1400, 650}, true},
      Case{"moved off every screen", ScreenRect{4000, 500, 4800, 1000}, true},
      Case{"moved half off the left edge", ScreenRect{-700, 500, 100, 1000}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rects_->windows.clear();
    PetWindow& window = make_pet();
    stand_on_editor();
    const int offset = window.x() - 600;
    if (c.then) {
      rects_->windows[EDITOR] = *c.then;
    } else {
      rects_->windows.erase(EDITOR);
    }
    // The window top is read every 80 ms.
    const QPoint before = window.pos();
    for (int i = 0; i < 5 && !window.physics().active() && window.pos() == before; ++i) {
      tick();
    }
    if (!c.lost) {
      EXPECT_TRUE(window.surface_tracker().attached());
      EXPECT_EQ(window.x(), c.then->left + offset);
      EXPECT_EQ(window.y() + window.height(), c.then->top);
      continue;
    }
    // Within a frame the pet falls from where it stood, fully on the screen
    // all the way down, and lands on the floor.
    EXPECT_FALSE(window.surface_tracker().attached());
    EXPECT_TRUE(window.physics().active());
    EXPECT_EQ(window.action_machine().current(), PetAction::FALLING);
    EXPECT_EQ(window.action_machine().reason(), "surface_lost");
    ASSERT_EQ(shot_delays(), std::vector<int>{900});
    bool always_on_screen = on_screen();
    ASSERT_TRUE(run_until_settled(5.0, [&] { always_on_screen = always_on_screen && on_screen(); }));
    EXPECT_TRUE(always_on_screen);
    EXPECT_EQ(window.y() + window.height(), FLOOR);
    EXPECT_FALSE(window.surface_tracker().attached());
    ASSERT_TRUE(run_shot(900));
    EXPECT_TRUE(bubble_says_one_of("routine", "window_lost")) << window.bubble().text.toStdString();
  }
}

TEST_F(ThrowTest, WindowTopsBelowTheFloorLineNeverCatchThePet) {
  // A window whose top lies in the task bar's band, below the work area. A
  // pet dragged down onto the task bar and let go would cross that top in
  // its first sub-step and rest there, 20 px below the work area, instead of
  // on the floor.
  PetWindow& window = make_pet();
  editor_in_front(ScreenRect{600, FLOOR + 20, 1400, FLOOR + 520});
  const pet::PhysicsBounds bounds = window._physics_bounds();
  EXPECT_TRUE(bounds.platforms.empty());
  window.move(800, FLOOR + 19 - window.height());
  window._launch_throw(0.0, 200.0, "test_drop");
  ASSERT_TRUE(run_until_settled());
  EXPECT_EQ(window.y() + window.height(), FLOOR);
}

TEST_F(ThrowTest, TheProgramsOwnWindowsAreNoSurfaces) {
  PetWindow& window = make_pet();
  window.food_panel().popup_at(1000.0, 700.0);
  ASSERT_NE(window.food_panel().windowHandle(), nullptr);
  const auto panel = static_cast<platform::WindowHandle>(window.food_panel().winId());
  const auto pet = static_cast<platform::WindowHandle>(window.winId());
  const std::vector<platform::WindowHandle> own = window._own_window_handles();
  EXPECT_NE(std::find(own.begin(), own.end(), panel), own.end());
  EXPECT_NE(std::find(own.begin(), own.end(), pet), own.end());

  // In front, big enough and with room above: still not a surface, whether
  // the surface poll or another caller observes it.
  rects_->windows[panel] = ScreenRect{600, 500, 1400, 1000};
  rects_->foreground = panel;
  window._poll_surface();
  EXPECT_FALSE(window.surface_tracker().observe_window(panel, now_));
  EXPECT_TRUE(window._physics_bounds().platforms.empty());
  window.food_panel().hide();
  drop_from(800, 20);
  EXPECT_EQ(window.y() + window.height(), FLOOR);
}

TEST_F(ThrowTest, ThrowAreaSpansAllScreensWithTheFloorOfTheScreenBelow) {
  // A tall screen and, to its right, a shorter one that starts lower.
  screens_->screens.push_back({QRect(1920, 200, 1280, 720), pet::WorkArea{1920, 200, 3199, 899}});
  PetWindow& window = make_pet();
  struct Case {
    QPoint centre;
    double bottom;
  };
  for (const Case& c : {Case{{900, 500}, 1039.0}, Case{{2500, 500}, 899.0}, Case{{5000, 500}, 1039.0}}) {
    window.move(c.centre - QPoint(window.width() / 2, window.height() / 2));
    const pet::PhysicsBounds bounds = window._physics_bounds();
    EXPECT_EQ(bounds.left, 0.0);
    EXPECT_EQ(bounds.right, 3199.0);
    EXPECT_EQ(bounds.top, 0.0);
    EXPECT_EQ(bounds.bottom, c.bottom) << c.centre.x();
  }

  // Thrown from the tall screen over the short one, it lands on the short
  // one's floor.
  window.move(1500, 300);
  window._launch_throw(1400.0, -200.0, "test_throw");
  ASSERT_TRUE(run_until_settled());
  EXPECT_GT(window.x() + window.width() / 2, 1920);
  EXPECT_EQ(window.y() + window.height(), 900);

  // Without any screen the throw area is the window's own box.
  screens_->screens.clear();
  EXPECT_EQ(window._physics_bounds(),
            (pet::PhysicsBounds{0.0, 0.0, static_cast<double>(window.width()),
                                static_cast<double>(window.height()), {}}));
}

TEST_F(ThrowTest, SurfacePollRunsOnlyWhileSurfacesAreOn) {
  PetWindow& window = make_pet();
  window._sync_surface_timer();
  EXPECT_TRUE(window.surface_timer().isActive());
  EXPECT_EQ(window.surface_timer().interval(), 800);
  window.set_desktop_surfaces(false);
  EXPECT_FALSE(window.surface_timer().isActive());
  EXPECT_EQ(core::read_json_object(data_dir() / "config.json")["comfort"]["desktop_surfaces"], false);
  window.set_desktop_surfaces(true);
  EXPECT_TRUE(window.surface_timer().isActive());

  PetWindow& off = make_pet(Json{{"comfort", {{"desktop_surfaces", false}}}});
  off._sync_surface_timer();
  EXPECT_FALSE(off.surface_timer().isActive());
}

TEST_F(ThrowTest, TurningSurfacesOffDropsAPetStandingOnAWindow) {
  PetWindow& window = make_pet();
  stand_on_editor();
  window.set_desktop_surfaces(false);
  EXPECT_TRUE(window.physics().active());
  EXPECT_EQ(window.action_machine().reason(), "surfaces_disabled");
  ASSERT_TRUE(run_until_settled());
  EXPECT_EQ(window.y() + window.height(), FLOOR);

  // On the floor nothing moves.
  const QPoint where = window.pos();
  window.set_desktop_surfaces(true);
  window.set_desktop_surfaces(false);
  EXPECT_FALSE(window.physics().active());
  EXPECT_EQ(window.pos(), where);
}

TEST_F(ThrowTest, WalkingSpeedSnapsToTheOfferedSpeeds) {
  struct Case {
    double given, stored;
  };
  PetWindow& window = make_pet();
  for (const Case c : std::array<Case, 6>{{{90, 82}, {93, 82}, {94, 104}, {73, 64}, {300, 104}, {-5, 64}}}) {
    window.set_walk_speed(c.given);
    EXPECT_EQ(window.movement().speed(), c.stored) << c.given;
    EXPECT_EQ(core::read_json_object(data_dir() / "config.json")["comfort"]["walk_speed"], c.stored) << c.given;
  }
}

TEST_F(ThrowTest, WalksAtTheConfiguredSpeed) {
  // Whole-pixel steps from the window's position would walk 82 and 104 px/s
  // both at 100 and 64 at 50; the pet keeps its real position instead.
  for (const double speed : {48.0, 64.0, 82.0, 104.0, 128.0}) {
    SCOPED_TRACE(speed);
    PetWindow& window = make_pet(Json{{"mode", "follow"}, {"comfort", {{"walk_speed", speed}}}});
    screens_->cursor = QPoint(20, 1000);
    window.move(1700, window.y());
    window.pet_state().energy = 1.0;
    run_for(1.0);  // up to speed
    ASSERT_EQ(window.action_machine().current(), PetAction::WALKING);
    const int start = window.x();
    run_for(3.0);
    const double measured = (start - window.x()) / 3.0;
    const double expected = speed * 1.10;  // at full energy 1.10 times the speed
    EXPECT_NEAR(measured, expected, 0.02 * expected);
  }
}

}  // namespace
}  // namespace nuobobo::gui
