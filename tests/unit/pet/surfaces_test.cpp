/*
 * Drives DesktopSurfaceTracker against a fake window reader whose rectangles the tests edit to
 * move, shrink or close a window. Observing a window makes it a candidate, physics_platforms
 * offers its top edge for landing, attach ties the pet to it, and follow_attachment then returns
 * new pet positions or reports the loss. Time is passed in as plain seconds, so ageing and read
 * limits are tested without waiting. The reader is shared by test and tracker, which lets its read
 * counter show when the tracker really looked.
 */
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_pet_desktop.h"
#include "support/scripted_rng.h"
#include "pet/surfaces.h"

namespace nuobobo::pet {
namespace {

using nuobobo::testing::FakeRectReader;

constexpr platform::WindowHandle EDITOR = 4242;
constexpr double PET_W = 200.0;
constexpr double PET_H = 150.0;

class SurfaceTrackerTest : public ::testing::Test {
 protected:
  // Runs anew for every test, so edits to the fake desktop do not leak from one test to the next.
  SurfaceTrackerTest() {
    reader->windows[EDITOR] = platform::ScreenRect{100, 400, 1100, 900};  // 1000 x 500
    reader->foreground = EDITOR;
  }

  // Observes the editor and attaches the pet to it, its centre at `center_x`.
  void attach_at(double center_x, double now = 0.0) {
    // A failed ASSERT here leaves just this helper, not the calling test. Observing must come
    // first, because attach accepts only a window the tracker already knows.
    ASSERT_TRUE(tracker.observe_window(EDITOR, now));
    // The tracker works with the pet's left edge, so a centre of 600 is passed as 600 - 100 = 500.
    ASSERT_TRUE(tracker.attach(QStringLiteral("window:4242"), center_x - PET_W / 2.0, PET_W));
  }

  // Must stay declared before the tracker: members are initialised in declaration order, and the
  // tracker is built from this pointer.
  std::shared_ptr<FakeRectReader> reader = std::make_shared<FakeRectReader>();
  DesktopSurfaceTracker tracker{reader};
};

TEST_F(SurfaceTrackerTest, OnlyWindowsOfTheMinimumSizeAreObserved) {
  struct Case {
    int width, height;
    bool observed;
  };
  // The minimum of 180 x 120 is itself accepted, and one pixel less in either direction is
  // refused. The negative width stands for a rectangle whose edges are swapped.
  constexpr std::array<Case, 4> cases{{{179, 500, false}, {180, 120, true}, {180, 119, false},
                                       {-300, 500, false}}};
  for (const Case& c : cases) {
    const platform::WindowHandle handle = 7;
    reader->windows[handle] = platform::ScreenRect{10, 200, 10 + c.width, 200 + c.height};
    EXPECT_EQ(tracker.observe_window(handle, 0.0), c.observed) << c.width << "x" << c.height;
  }
  EXPECT_FALSE(tracker.observe_window(0, 0.0));
  EXPECT_FALSE(tracker.observe_window(999, 0.0));  // unreadable
}

TEST_F(SurfaceTrackerTest, ObserveForegroundSkipsThePetsOwnWindows) {
  const std::array<platform::WindowHandle, 2> own{11, EDITOR};
  // With the editor listed as the pet's own, it must be refused and also leave no candidate
  // behind. The same window is accepted once the list is empty.
  EXPECT_FALSE(tracker.observe_foreground(own, 0.0));
  EXPECT_TRUE(tracker.physics_platforms(0.0, PET_H, 0.0).empty());
  EXPECT_TRUE(tracker.observe_foreground({}, 0.0));
  reader->foreground = 0;
  EXPECT_FALSE(tracker.observe_foreground({}, 0.0));
}

TEST_F(SurfaceTrackerTest, PlatformSitsEightPixelsInsideTheFrame) {
  ASSERT_TRUE(tracker.observe_window(EDITOR, 0.0));
  const std::vector<PhysicsPlatform> platforms = tracker.physics_platforms(0.0, PET_H, 1.0);
  ASSERT_EQ(platforms.size(), 1u);
  // The sides move in from 100 to 108 and from 1100 to 1092, while the top stays at 400.
  EXPECT_EQ(platforms[0], (PhysicsPlatform{108.0, 1092.0, 400.0, QStringLiteral("window:4242")}));
}

TEST_F(SurfaceTrackerTest, StaleCandidatesAndCrampedTopsOfferNoPlatform) {
  ASSERT_TRUE(tracker.observe_window(EDITOR, 0.0));
  // An age of exactly 30 seconds still counts as fresh.
  EXPECT_EQ(tracker.physics_platforms(0.0, PET_H, 30.0).size(), 1u);
  EXPECT_TRUE(tracker.physics_platforms(0.0, PET_H, 31.0).empty());

  // Attached, the surface is offered however old its last reading is.
  ASSERT_TRUE(tracker.attach(QStringLiteral("window:4242"), 500.0, PET_W));
  EXPECT_EQ(tracker.physics_platforms(0.0, PET_H, 500.0).size(), 1u);

  // A top at y = 100 leaves no room for a 150 px pet below a work area at 0.
  const platform::WindowHandle high = 5;
  reader->windows[high] = platform::ScreenRect{0, 100, 800, 700};
  ASSERT_TRUE(tracker.observe_window(high, 500.0));
  const std::vector<PhysicsPlatform> platforms = tracker.physics_platforms(0.0, PET_H, 500.0);
  ASSERT_EQ(platforms.size(), 1u);
  EXPECT_EQ(platforms[0].surface_id, u"window:4242");
  // Raising the work area to -50 gives the pet exactly its 150 px above y = 100, which is enough.
  // The attached editor and the new candidate are then offered together.
  EXPECT_EQ(tracker.physics_platforms(-50.0, PET_H, 500.0).size(), 2u);
}

TEST_F(SurfaceTrackerTest, AttachNeedsAKnownWindowId) {
  // These cover text that is no number, a missing number, a well-formed handle that was never
  // observed, a sign, a space, a wrong prefix, a number beyond 64 bits and no id at all.
  const std::array<std::optional<QString>, 8> bad_ids{
      QStringLiteral("window:abc"), QStringLiteral("window:"), QStringLiteral("window:999"),
      QStringLiteral("window:-4242"), QStringLiteral("window: 4242"), QStringLiteral("win:4242"),
      QStringLiteral("window:99999999999999999999999"), std::nullopt};
  for (const std::optional<QString>& id : bad_ids) {
    // Attaching again in each round shows that a failed attach also drops the attachment that was
    // in place.
    attach_at(600.0);
    ASSERT_TRUE(tracker.attached());
    EXPECT_FALSE(tracker.attach(id, 500.0, PET_W)) << id.value_or(QStringLiteral("<none>")).toStdString();
    EXPECT_FALSE(tracker.attached());
    EXPECT_FALSE(tracker.movement_bounds(PET_W));
  }
}

TEST_F(SurfaceTrackerTest, FollowKeepsTheRelativePlaceOnAMovingWindow) {
  attach_at(600.0);  // middle of the 1000 px top
  const std::optional<AttachmentUpdate> first = tracker.follow_attachment(1.0, 500.0, PET_W, PET_H);
  ASSERT_TRUE(first);
  // The pet stands on the top edge, so y is 400 - 150 = 250.
  EXPECT_EQ(*first, (AttachmentUpdate{500.0, 250.0, false}));

  reader->windows[EDITOR] = platform::ScreenRect{200, 300, 1200, 800};
  const std::optional<AttachmentUpdate> moved = tracker.follow_attachment(1.1, 500.0, PET_W, PET_H);
  ASSERT_TRUE(moved);
  // The relative place is (600 - 100) / 1000 = 0.5, so the centre moves to 200 + 500 = 700 and x
  // to 600. The 500 passed in does not hold the pet back.
  EXPECT_EQ(*moved, (AttachmentUpdate{600.0, 150.0, false}));

  // Resized to half its width: the pet keeps the middle.
  reader->windows[EDITOR] = platform::ScreenRect{200, 300, 700, 800};
  const std::optional<AttachmentUpdate> resized =
      tracker.follow_attachment(1.2, 600.0, PET_W, PET_H);
  ASSERT_TRUE(resized);
  // Half of the 500 px width puts the centre at 450, and x at 450 - 100.
  EXPECT_DOUBLE_EQ(resized->x, 350.0);
}

TEST_F(SurfaceTrackerTest, FollowReadsAtMostEveryEightyMilliseconds) {
  EXPECT_FALSE(tracker.next_attachment_refresh());
  attach_at(600.0);
  // Observing the window already read it, so the counter is cleared to count the follow calls
  // alone.
  reader->reads = 0;
  EXPECT_TRUE(tracker.follow_attachment(10.0, 500.0, PET_W, PET_H));
  EXPECT_EQ(tracker.next_attachment_refresh(), 10.08);
  // An empty result here means that it is too early, not that the surface is lost; a loss comes
  // back as an update with its flag set.
  EXPECT_FALSE(tracker.follow_attachment(10.079, 500.0, PET_W, PET_H));
  EXPECT_EQ(reader->reads, 1);
  EXPECT_TRUE(tracker.follow_attachment(10.08, 500.0, PET_W, PET_H));
  EXPECT_EQ(reader->reads, 2);
  tracker.detach();
  EXPECT_FALSE(tracker.next_attachment_refresh());
}

TEST_F(SurfaceTrackerTest, LostSurfaceReportsOnceAndIsNotOfferedAgain) {
  attach_at(600.0);
  ASSERT_TRUE(tracker.follow_attachment(1.0, 500.0, PET_W, PET_H));
  reader->windows.erase(EDITOR);  // minimised or closed under the pet

  const std::optional<AttachmentUpdate> lost = tracker.follow_attachment(1.1, 500.0, PET_W, PET_H);
  ASSERT_TRUE(lost);
  EXPECT_TRUE(lost->lost);
  // With no rectangle left to compute from, x is the position the caller passed in.
  EXPECT_DOUBLE_EQ(lost->x, 500.0);
  EXPECT_FALSE(tracker.attached());
  EXPECT_FALSE(tracker.follow_attachment(1.2, 500.0, PET_W, PET_H));

  // The falling pet must not be caught by the top of the window it just lost,
  // though that window is still the most recent candidate.
  EXPECT_TRUE(tracker.physics_platforms(0.0, PET_H, 1.2).empty());
  EXPECT_FALSE(tracker.attach(QStringLiteral("window:4242"), 500.0, PET_W));
}

TEST_F(SurfaceTrackerTest, CandidateThatCanNoLongerBeReadOffersNoPlatform) {
  ASSERT_TRUE(tracker.observe_window(EDITOR, 0.0));
  reader->windows[EDITOR] = platform::ScreenRect{100, 400, 250, 900};  // shrunk below 180 px
  // A failed observation must also remove the older, good reading; otherwise the pet could land on
  // a top that is no longer usable.
  EXPECT_FALSE(tracker.observe_window(EDITOR, 1.0));
  EXPECT_TRUE(tracker.physics_platforms(0.0, PET_H, 1.0).empty());

  // Seen again at a usable size, it is a surface again.
  reader->windows[EDITOR] = platform::ScreenRect{100, 400, 1100, 900};
  EXPECT_TRUE(tracker.observe_window(EDITOR, 2.0));
  EXPECT_EQ(tracker.physics_platforms(0.0, PET_H, 2.0).size(), 1u);
}

TEST_F(SurfaceTrackerTest, TheProgramsOwnWindowsAreNeverObserved) {
  // Whoever asks (the surface poll or the context poll), a window of the
  // program itself is no surface.
  constexpr platform::WindowHandle FOOD_PANEL = 77;
  // At 336 x 200 the panel is large enough, so a refusal can come only from the own-window test.
  reader->windows[FOOD_PANEL] = platform::ScreenRect{100, 400, 436, 600};
  tracker.set_own_window_test([](platform::WindowHandle handle) { return handle == FOOD_PANEL; });
  EXPECT_FALSE(tracker.observe_window(FOOD_PANEL, 0.0));
  reader->foreground = FOOD_PANEL;
  EXPECT_FALSE(tracker.observe_foreground({}, 0.0));
  EXPECT_TRUE(tracker.physics_platforms(0.0, PET_H, 0.0).empty());
  EXPECT_TRUE(tracker.observe_window(EDITOR, 0.0));
}

TEST_F(SurfaceTrackerTest, CandidateIsOfferedOnlyWhileItsWindowReads) {
  struct Case {
    const char* name;
    std::optional<platform::ScreenRect> now_reads;  // absent: closed
    std::optional<double> platform_top;             // absent: no platform
  };
  const std::array cases{
      Case{"still there", platform::ScreenRect{100, 400, 1100, 900}, 400.0},
      Case{"moved", platform::ScreenRect{100, 600, 1100, 1000}, 600.0},
      Case{"closed", std::nullopt, std::nullopt},
      Case{"shrunk", platform::ScreenRect{100, 400, 200, 900}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fake = std::make_shared<FakeRectReader>();
    fake->windows[EDITOR] = platform::ScreenRect{100, 400, 1100, 900};
    DesktopSurfaceTracker surfaces(fake);
    ASSERT_TRUE(surfaces.observe_window(EDITOR, 0.0));
    if (c.now_reads) {
      fake->windows[EDITOR] = *c.now_reads;
    } else {
      fake->windows.erase(EDITOR);
    }
    // The forced refresh has to replace the stored rectangle, so a moved window is offered at its
    // new top of 600.
    surfaces.refresh_candidate(5.0, true);
    const std::vector<PhysicsPlatform> platforms = surfaces.physics_platforms(0.0, PET_H, 5.0);
    ASSERT_EQ(platforms.size(), c.platform_top ? 1u : 0u);
    if (c.platform_top) {
      EXPECT_DOUBLE_EQ(platforms[0].top, *c.platform_top);
    }
    // A refresh is no new observation as the foreground: the candidate
    // still stops 30 s after it was last seen in front.
    EXPECT_TRUE(surfaces.physics_platforms(0.0, PET_H, 30.5).empty());
  }
}

TEST_F(SurfaceTrackerTest, CandidateRefreshReadsAtMostEveryEightyMilliseconds) {
  ASSERT_TRUE(tracker.observe_window(EDITOR, 0.0));
  const int before = reader->reads;
  tracker.refresh_candidate(1.0, true);
  // Only 0.05 s after the last read, so this call is skipped. The one at 1.08 is due, and the one
  // at 1.09 reads early because it is forced.
  tracker.refresh_candidate(1.05);
  EXPECT_EQ(reader->reads, before + 1);
  tracker.refresh_candidate(1.08);
  EXPECT_EQ(reader->reads, before + 2);
  tracker.refresh_candidate(1.09, true);
  EXPECT_EQ(reader->reads, before + 3);

  // The attached window is followed by follow_attachment, not here.
  attach_at(600.0, 2.0);
  const int attached = reader->reads;
  tracker.refresh_candidate(3.0, true);
  EXPECT_EQ(reader->reads, attached);
}

TEST_F(SurfaceTrackerTest, RelativeCentreIsClampedToTheSurface) {
  // The raw relative centre would be (20 - 100) / 1000 = -0.08.
  attach_at(20.0);  // centre left of the window's left edge (100)
  const std::optional<AttachmentUpdate> update = tracker.follow_attachment(1.0, -80.0, PET_W, PET_H);
  ASSERT_TRUE(update);
  // Relative centre 0 puts the centre on the left edge, then the foot margin
  // (38 px) pushes it inside.
  EXPECT_DOUBLE_EQ(update->x, 100.0 + 38.0 - 100.0);

  // Recording a position replaces the relative place, here with 1. On the 2000 px window the
  // centre then lies at the right edge less the margin, whatever x the follow call passes.
  tracker.record_pet_position(1100.0 - 100.0, PET_W);  // centre on the right edge
  reader->windows[EDITOR] = platform::ScreenRect{0, 400, 2000, 900};
  const std::optional<AttachmentUpdate> wide = tracker.follow_attachment(2.0, 0.0, PET_W, PET_H);
  ASSERT_TRUE(wide);
  EXPECT_DOUBLE_EQ(wide->x, 2000.0 - 38.0 - 100.0);
}

TEST(SurfaceMovementBounds, FootMarginScalesWithTheSurfaceWidth) {
  struct Case {
    double surface_width, margin;
  };
  // The margins fit 5.5 percent of the width held between 18 and 38: 500 px gives 27.5, 200 px
  // would give 11 and is raised to 18, and 1000 px would give 55 and is cut to 38.
  constexpr std::array<Case, 4> cases{{{1000, 38}, {200, 18}, {500, 27.5}, {3000, 38}}};
  for (const Case& c : cases) {
    const SurfaceRect surface{.handle = 1, .left = 100, .top = 300,
                              .right = 100 + c.surface_width, .bottom = 700};
    const HorizontalBounds bounds = DesktopSurfaceTracker::_movement_bounds_for(surface, 80.0);
    EXPECT_DOUBLE_EQ(bounds.lower, 100.0 + c.margin - 40.0) << c.surface_width;
    EXPECT_DOUBLE_EQ(bounds.upper, 100.0 + c.surface_width - c.margin - 40.0) << c.surface_width;
  }
  // At 30 px wide, two margins of 18 cross: the lower bound is 100 + 18 - 40 = 78 and the upper
  // would be 130 - 18 - 40 = 72. The upper is raised to the lower, leaving one position instead of
  // a reversed range.
  const SurfaceRect narrow{.handle = 1, .left = 100, .top = 300, .right = 130, .bottom = 700};
  const HorizontalBounds single = DesktopSurfaceTracker::_movement_bounds_for(narrow, 80.0);
  EXPECT_DOUBLE_EQ(single.lower, 78.0);
  EXPECT_DOUBLE_EQ(single.upper, 78.0);
}

TEST_F(SurfaceTrackerTest, MovementBoundsOnlyWhileAttached) {
  EXPECT_FALSE(tracker.movement_bounds(PET_W));
  attach_at(600.0);
  // The bounds are for the pet's left edge: 100 + 38 - 100 = 38 and 1100 - 38 - 100 = 962.
  EXPECT_EQ(tracker.movement_bounds(PET_W), (HorizontalBounds{38.0, 962.0}));
}

TEST_F(SurfaceTrackerTest, DisablingDropsTheAttachment) {
  // The result tells whether an attachment was dropped, not whether the setting changed, so it is
  // false here and true further down, where the pet was attached.
  EXPECT_FALSE(tracker.set_enabled(false));
  EXPECT_FALSE(tracker.observe_window(EDITOR, 0.0));
  EXPECT_TRUE(tracker.physics_platforms(0.0, PET_H, 0.0).empty());

  EXPECT_FALSE(tracker.set_enabled(true));
  attach_at(600.0);
  EXPECT_TRUE(tracker.set_enabled(false));
  EXPECT_FALSE(tracker.attached());
  EXPECT_TRUE(tracker.physics_platforms(0.0, PET_H, 0.0).empty());
  EXPECT_FALSE(tracker.attach(QStringLiteral("window:4242"), 500.0, PET_W));
  EXPECT_FALSE(tracker.follow_attachment(5.0, 500.0, PET_W, PET_H));
}

TEST(SurfaceRect, DerivedValues) {
  // The right edge lies left of the left one, so the width must come out as 0 and not -5. The
  // handle exceeds 32 bits to show that the id keeps all its digits.
  const SurfaceRect rect{.handle = 1234567890123ULL, .left = 10, .top = 20, .right = 5,
                         .bottom = 220};
  EXPECT_DOUBLE_EQ(rect.width(), 0.0);
  EXPECT_DOUBLE_EQ(rect.height(), 200.0);
  EXPECT_EQ(rect.surface_id(), u"window:1234567890123");
}

}  // namespace
}  // namespace nuobobo::pet
