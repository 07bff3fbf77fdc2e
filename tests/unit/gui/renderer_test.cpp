#include <gtest/gtest.h>

#include <array>
#include <numbers>
#include <optional>
#include <string>

#include "unit/gui/render_fixtures.h"

namespace nuobobo::gui {
namespace {

using animation::Anchor;
using animation::PlayerSnapshot;
using namespace nuobobo::testing;

const QColor RED(220, 30, 30);
const QColor BLUE(30, 30, 220);
const QColor SHADOW(10, 48, 87);

class RendererTest : public ::testing::Test {
 protected:
  PetRenderer renderer_{66, 4, [] { return NOW; }};
  PetRenderer reduced_{66, 4, [] { return NOW; }};
  void SetUp() override { reduced_.set_reduced_motion(true); }
};

TEST_F(RendererTest, WithoutCurrentLayerOnlyTheBubbleIsDrawn) {
  const Bubble bubble{QStringLiteral("你好"), NOW + 2.0, 0.0, false};
  const QRect ink = box_of(paint(renderer_, PlayerSnapshot{}, bubble), any_ink);
  ASSERT_FALSE(ink.isNull());
  EXPECT_LT(ink.bottom(), 70);  // nothing in the sprite slot: no shadow, no sprite

  EXPECT_TRUE(box_of(paint(renderer_, PlayerSnapshot{}), any_ink).isNull());
}

TEST_F(RendererTest, AnchorKindPicksFloorOrSlotCentre) {
  struct Case {
    const char* kind;
    double anchor_y;
  };
  const std::array<Case, 5> cases = {{
      {"ground", FLOOR_Y},
      {"perch", FLOOR_Y},
      {"drag", SLOT_CENTRE_Y},
      {"seat", SLOT_CENTRE_Y},
      {"sleep", SLOT_CENTRE_Y},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const QImage image =
        paint(reduced_, snapshot_of(layer_of(solid(40, 100, RED), Anchor{c.kind, 0.5, 0.5})));
    const QRect sprite = box_of(image, near_color(RED));
    EXPECT_NEAR(sprite.top(), c.anchor_y - 50.0, 1.0);
    EXPECT_EQ(sprite.left(), 60);
    EXPECT_EQ(sprite.right(), 99);
    // The shadow stays on the floor line whatever the anchor.
    if (c.anchor_y != FLOOR_Y) {
      const QRect shadow = box_of(image, near_color(SHADOW, 12, 20));
      EXPECT_NEAR(shadow.center().y(), FLOOR_Y + 1.0, 1.0);
    }
  }
}

TEST_F(RendererTest, HighDensityImageIsLaidOutInLogicalPixels) {
  const auto snapshot = snapshot_of(layer_of(solid(40, 100, RED), Anchor{"drag", 0.5, 0.5}));
  QImage dense(2 * WIDTH, 2 * HEIGHT, QImage::Format_ARGB32_Premultiplied);
  dense.setDevicePixelRatio(2.0);
  dense.fill(Qt::transparent);
  reduced_.paint(dense, snapshot, Bubble{});
  const QRect plain = box_of(paint(reduced_, snapshot), near_color(RED));
  const QRect doubled = box_of(dense, near_color(RED));
  EXPECT_NEAR(doubled.left(), 2 * plain.left(), 2);
  EXPECT_NEAR(doubled.top(), 2 * plain.top(), 2);
  EXPECT_NEAR(doubled.bottom(), 2 * plain.bottom() + 1, 2);
}

TEST_F(RendererTest, MirroringFlipsAboutTheAnchorPoint) {
  // Anchor a quarter in from the left: the anchor column lands on x = 80.
  const auto frame = halves(40, 100, RED, BLUE);
  const Anchor anchor{"ground", 0.25, 1.0};
  const QImage plain = paint(reduced_, snapshot_of(layer_of(frame, anchor, false)));
  const QImage mirrored = paint(reduced_, snapshot_of(layer_of(frame, anchor, true)));

  EXPECT_EQ(box_of(plain, near_color(RED)), QRect(QPoint(70, 189), QPoint(89, 288)));
  EXPECT_EQ(box_of(plain, near_color(BLUE)), QRect(QPoint(90, 189), QPoint(109, 288)));
  EXPECT_EQ(box_of(mirrored, near_color(RED)), QRect(QPoint(70, 189), QPoint(89, 288)));
  EXPECT_EQ(box_of(mirrored, near_color(BLUE)), QRect(QPoint(50, 189), QPoint(69, 288)));
}

TEST_F(RendererTest, PoseMovesTheSpriteInScreenSpaceEvenWhenMirrored) {
  // "recoil" at its start: 10 px to the left and tilted anticlockwise.
  const auto frame = solid(40, 100, RED);
  const QRect rest =
      box_of(paint(renderer_, snapshot_of(layer_of(frame), "none")), near_color(RED));
  const QRect plain =
      box_of(paint(renderer_, snapshot_of(layer_of(frame, {}, false), "recoil")), near_color(RED));
  const QRect mirrored =
      box_of(paint(renderer_, snapshot_of(layer_of(frame, {}, true), "recoil")), near_color(RED));
  EXPECT_LT(plain.center().x(), rest.center().x() - 10);
  EXPECT_NEAR(mirrored.left(), plain.left(), 1);
  EXPECT_NEAR(mirrored.right(), plain.right(), 1);
  EXPECT_NEAR(mirrored.top(), plain.top(), 1);
}

TEST_F(RendererTest, ReducedMotionDrawsUnposedWithoutDecoration) {
  const auto frame = layer_of(solid(60, 150, RED));
  const QImage neutral = paint(renderer_, snapshot_of(frame, "none"));
  for (const auto& [kind, t] : std::array<std::pair<const char*, double>, 4>{
           {{"think", 0.4}, {"dizzy", 0.3}, {"bounce", 0.23}, {"sleep", 0.5}}}) {
    SCOPED_TRACE(kind);
    EXPECT_NE(paint(renderer_, snapshot_of(frame, kind, t)), neutral);
    EXPECT_EQ(paint(reduced_, snapshot_of(frame, kind, t)), neutral);
  }
}

TEST_F(RendererTest, ReducedMotionShadowUsesDefaultStrength) {
  // "landing" asks for a stronger, larger shadow; reduced motion ignores it.
  const QImage image = paint(reduced_, snapshot_of(layer_of(clear_frame(100, 200)), "landing"));
  const int centre = WIDTH / 2;
  EXPECT_NEAR(image.pixelColor(centre, static_cast<int>(FLOOR_Y) + 8).alpha(), 10, 1);  // halo only
  const QColor core = image.pixelColor(centre, static_cast<int>(FLOOR_Y) + 1);
  EXPECT_NEAR(core.alpha(), 66 + 10 * (255 - 66) / 255, 1);  // core over halo
  EXPECT_NEAR(core.red(), SHADOW.red(), 3);
  EXPECT_NEAR(core.green(), SHADOW.green(), 3);
  EXPECT_NEAR(core.blue(), SHADOW.blue(), 3);
}

TEST_F(RendererTest, ShadowSizeFollowsFrameAndPose) {
  struct Case {
    int w, h;
    const char* effect;
    double shadow_w, shadow_h;
  };
  const std::array<Case, 3> cases = {{
      {100, 200, "none", 62.0, 11.0},
      {30, 60, "none", 22.0, 4.0},  // the minimum size
      {100, 200, "landing", 62.0 * 1.16, 11.0 * 1.16},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + c.effect);
    const QImage image = paint(renderer_, snapshot_of(layer_of(clear_frame(c.w, c.h)), c.effect));
    // The core ellipse: pixels it covers by about half or more (the halo alone gives 10).
    const QRect core = box_of(image, [](const QColor& px) { return px.alpha() >= 30; });
    EXPECT_NEAR(core.width(), c.shadow_w, 1.5);
    EXPECT_NEAR(core.height(), c.shadow_h, 1.0);
    EXPECT_NEAR(core.center().x() + 0.5, WIDTH / 2.0, 1.0);
  }
}

TEST_F(RendererTest, ReadyImagesOfTwoFramesOfOneNameAreNotMixedUp) {
  // Frames made in memory may share a name; a repaint must show the pixels
  // of the frame it is given, not the ready image of the other one.
  for (const PetRenderer* renderer : {&renderer_, &reduced_}) {
    const QImage red = paint(*renderer, snapshot_of(layer_of(solid(40, 100, RED)), "breath", 0.3));
    const QImage blue = paint(*renderer, snapshot_of(layer_of(solid(40, 100, BLUE)), "breath", 0.3));
    EXPECT_FALSE(box_of(red, near_color(RED)).isNull());
    EXPECT_TRUE(box_of(blue, near_color(RED)).isNull());
    EXPECT_FALSE(box_of(blue, near_color(BLUE)).isNull());
  }
}

TEST_F(RendererTest, SpriteOnAHalfPixelIsCopiedAsADirectPaintWouldPlaceIt) {
  // 41 px wide, anchored at its middle on x = 80: its left edge is at 59.5,
  // so its one inked column (20) covers x = 79.5 to 80.5. A frame the pose
  // neither scales nor mirrors is copied to the nearest whole pixel, as a
  // direct paint copies it; mirrored, or scaled by a hair (still 41 px on
  // the half-pixel grid), it is smoothed onto both pixels, half on each,
  // and not moved by a whole pixel.
  QPixmap frame = clear_frame(41, 100);
  {
    QPainter p(&frame);
    p.fillRect(20, 0, 1, 100, RED);
  }
  struct Case {
    const char* name;
    bool mirrored;
    const char* effect;
    double elapsed;
    int alpha_79;
    int alpha_80;
  };
  const std::array cases{
      Case{"as drawn", false, "none", 0.0, 0, 255},
      Case{"mirrored", true, "none", 0.0, 128, 128},
      Case{"breathing by a hair", false, "breath", 0.0801, 128, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage image =
        paint(renderer_, snapshot_of(layer_of(frame, Anchor{"ground", 0.5, 1.0}, c.mirrored), c.effect, c.elapsed));
    const int row = static_cast<int>(FLOOR_Y) - 50;
    EXPECT_NEAR(image.pixelColor(79, row).alpha(), c.alpha_79, 4);
    EXPECT_NEAR(image.pixelColor(80, row).alpha(), c.alpha_80, 4);
    EXPECT_EQ(image.pixelColor(78, row).alpha(), 0);
    EXPECT_EQ(image.pixelColor(81, row).alpha(), 0);
  }
}

TEST_F(RendererTest, HiddenShadowLeavesNoInk) {
  const QImage image = paint(renderer_, snapshot_of(layer_of(clear_frame(100, 200)), "float"));
  EXPECT_TRUE(box_of(image, any_ink).isNull());
}

TEST_F(RendererTest, CrossfadeDrawsPreviousUnderCurrentAtItsOwnAnchor) {
  PlayerSnapshot blend = snapshot_of(layer_of(solid(40, 100, BLUE), Anchor{"ground", 0.5, 1.0}));
  blend.previous = layer_of(solid(40, 100, RED), Anchor{"drag", 0.5, 0.5});
  blend.current_opacity = 0.5;
  blend.previous_opacity = 0.5;
  const QImage image = paint(reduced_, blend);

  // Previous alone in the slot centre; current alone at the floor.
  const QRect previous_only = box_of(image, near_color(RED, 40, 100));
  EXPECT_NEAR(previous_only.top(), SLOT_CENTRE_Y - 50.0, 1.0);
  EXPECT_NEAR(image.pixelColor(80, 280).alpha(), 128, 3);

  // Where they overlap, the current one lies on top: 0.5 blue over 0.5 red.
  const QColor overlap = image.pixelColor(80, 215);
  EXPECT_NEAR(overlap.alpha(), 191, 3);
  EXPECT_GT(overlap.blue(), overlap.red());
}

TEST_F(RendererTest, CrossfadeGivesBothLayersTheSamePose) {
  // "recoil" at its start (10 px left, tilted): in a blend each layer lands
  // where the pose puts it when drawn alone. The layers do not overlap.
  const auto previous = layer_of(solid(40, 100, RED), Anchor{"drag", 0.5, 0.5});
  const auto current = layer_of(solid(40, 40, BLUE));
  PlayerSnapshot blend = snapshot_of(current, "recoil");
  blend.previous = previous;
  blend.current_opacity = 0.5;
  blend.previous_opacity = 0.5;
  const QImage image = paint(renderer_, blend);

  // Pixels covered by three quarters or more, at half and at full opacity.
  const auto expect_same_box = [](const QRect& blended, const QRect& alone) {
    ASSERT_FALSE(blended.isNull());
    EXPECT_NEAR(blended.left(), alone.left(), 1);
    EXPECT_NEAR(blended.right(), alone.right(), 1);
    EXPECT_NEAR(blended.top(), alone.top(), 1);
    EXPECT_NEAR(blended.bottom(), alone.bottom(), 1);
  };
  using Row = std::pair<animation::RenderLayer, QColor>;
  for (const auto& [layer, color] : std::array<Row, 2>{{{previous, RED}, {current, BLUE}}}) {
    SCOPED_TRACE(color.name().toStdString());
    const auto opaque = near_color(color, 40, 192);
    const QRect alone = box_of(paint(renderer_, snapshot_of(layer, "recoil")), opaque);
    const QRect unposed = box_of(paint(renderer_, snapshot_of(layer, "none")), opaque);
    expect_same_box(box_of(image, near_color(color, 40, 96)), alone);
    EXPECT_LT(alone.center().x(), unposed.center().x() - 8);
  }
}

TEST_F(RendererTest, CrossfadeShadowIsDrawnOnceForTheCurrentFrame) {
  PlayerSnapshot blend = snapshot_of(layer_of(clear_frame(40, 100)));
  blend.previous = layer_of(clear_frame(200, 280));
  blend.current_opacity = 0.3;
  blend.previous_opacity = 0.7;
  const QImage image = paint(reduced_, blend);
  const QRect core = box_of(image, [](const QColor& px) { return px.alpha() >= 30; });
  EXPECT_NEAR(core.width(), 40 * 0.62, 1.5);
  EXPECT_NEAR(image.pixelColor(80, static_cast<int>(FLOOR_Y) + 1).alpha(), 73, 1);
}

struct DecorationCase {
  const char* name;
  const char* effect;
  double elapsed;
  Anchor anchor;
  QRectF expected;  // bounds of the drawing, from the unposed frame box
};

void PrintTo(const DecorationCase& c, std::ostream* out) {
  *out << c.name;
}

class DecorationPlacement : public ::testing::TestWithParam<DecorationCase> {};

// A clear 100 x 200 frame, so only the decoration and the shadow show. With
// the ground anchor the frame box is left 30, right 130, top 92; with a drag
// anchor at the frame's middle the top is 79.5.
TEST_P(DecorationPlacement, SitsRelativeToTheUnposedFrame) {
  const DecorationCase& c = GetParam();
  const PetRenderer renderer(66, 4, [] { return NOW; });
  const QImage image =
      paint(renderer, snapshot_of(layer_of(clear_frame(100, 200), c.anchor), c.effect, c.elapsed));
  const QRect drawn = box_of(image, any_ink, QRect(0, 0, WIDTH, static_cast<int>(FLOOR_Y) - 6));
  ASSERT_FALSE(drawn.isNull());
  constexpr double slack = 2.0;
  EXPECT_NEAR(drawn.left(), c.expected.left(), slack);
  EXPECT_NEAR(drawn.right() + 1, c.expected.right(), slack);
  EXPECT_NEAR(drawn.top(), c.expected.top(), slack);
  EXPECT_NEAR(drawn.bottom() + 1, c.expected.bottom(), slack);
}

QRectF span(double left, double top, double right, double bottom) {
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DecorationPlacement,
    ::testing::Values(
        DecorationCase{"thought", "think", 0.0, {}, span(107, 99, 133, 123)},
        // At the top of the bounce the sprite is 10 px up; the sparkles are not.
        DecorationCase{"sparkle", "bounce", 1.0 / 4.3, {}, span(47, 119, 120, 145)},
        DecorationCase{
            "anger", "angry", std::numbers::pi / 40.0, {}, span(105.5, 129.5, 116.5, 140.5)},
        DecorationCase{"voice", "talk", 0.0, {}, span(117.5, 140, 127.5, 155.5)},
        DecorationCase{"sweep", "sweep", 0.0, {}, span(37.5, 269.5, 56.5, 275.5)},
        DecorationCase{"sleep", "sleep", 0.0, {}, span(110, 106, 132, 136)},
        DecorationCase{"sleep_in_slot", "sleep", 0.0, Anchor{"drag", 0.5, 0.5},
                       span(110, 93.5, 132, 123.5)},
        DecorationCase{"dizzy", "dizzy", 0.0, {}, span(65, 103.5, 106, 128.5)}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(CrumbDecoration, DotsStepThroughThreeHeightsEightTimesASecond) {
  const PetRenderer renderer(66, 4, [] { return NOW; });
  struct Step {
    double elapsed;
    int level;
  };
  const std::array<Step, 5> steps = {{{0.0, 0}, {0.124, 0}, {0.126, 1}, {0.26, 2}, {0.38, 0}}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.elapsed);
    const QImage image =
        paint(renderer, snapshot_of(layer_of(clear_frame(100, 200)), "eat", step.elapsed));
    // The first dot: x from 86, y from 289 - 35 + 3 * level.
    const QRect dot =
        box_of(image, near_color(QColor(246, 186, 93), 30, 40), QRect(85, 240, 4, 30));
    ASSERT_FALSE(dot.isNull());
    EXPECT_NEAR(dot.top(), FLOOR_Y - 35.0 + 3.0 * step.level, 1.0);
  }
}


}  // namespace
}  // namespace nuobobo::gui

namespace nuobobo::gui {
namespace {

using nuobobo::testing::layer_of;
using nuobobo::testing::snapshot_of;
using nuobobo::testing::solid;
using nuobobo::testing::NOW;

TEST(RenderKey, EqualOnlyWhileThePictureStaysTheSame) {
  const PetRenderer renderer(66, 4, [] { return NOW; });
  const QSize size(160, 300);
  const animation::PlayerSnapshot still = snapshot_of(layer_of(solid(100, 200, Qt::red)));
  const Bubble none{};
  EXPECT_EQ(renderer.render_key(size, still, none, NOW), renderer.render_key(size, still, none, NOW));

  // Breathing changes the outline by less than half a pixel over 5 ms, but not
  // over a quarter of a second.
  animation::PlayerSnapshot breathing = still;
  breathing.effect = "breath";
  breathing.elapsed_seconds = 1.0;
  animation::PlayerSnapshot a_moment_later = breathing;
  a_moment_later.elapsed_seconds = 1.005;
  animation::PlayerSnapshot later = breathing;
  later.elapsed_seconds = 1.25;
  EXPECT_EQ(renderer.render_key(size, breathing, none, NOW), renderer.render_key(size, a_moment_later, none, NOW));
  EXPECT_NE(renderer.render_key(size, breathing, none, NOW), renderer.render_key(size, later, none, NOW));

  // Another frame, a blend step, a bubble and its fade each change the key.
  const animation::PlayerSnapshot other_frame = snapshot_of(layer_of(solid(100, 200, Qt::red)));
  EXPECT_NE(renderer.render_key(size, still, none, NOW), renderer.render_key(size, other_frame, none, NOW));
  animation::PlayerSnapshot blending = still;
  blending.current_opacity = 0.5;
  EXPECT_NE(renderer.render_key(size, still, none, NOW), renderer.render_key(size, blending, none, NOW));
  const Bubble line{QStringLiteral("你好"), NOW + 3.0, NOW - 1.0, false};
  EXPECT_NE(renderer.render_key(size, still, none, NOW), renderer.render_key(size, still, line, NOW));
  EXPECT_NE(renderer.render_key(size, still, line, NOW), renderer.render_key(size, still, line, NOW + 2.9));
}

// Distinct pictures a clip of `effect` shows over `seconds` at 20 ms ticks.
int pictures_over(const PetRenderer& renderer, const char* effect, double seconds, QSize frame = QSize(100, 200)) {
  animation::PlayerSnapshot snapshot = snapshot_of(layer_of(solid(frame.width(), frame.height(), Qt::red)), effect);
  int pictures = 0;
  std::optional<PetRenderer::RenderKey> last;
  for (int tick = 0; tick * 0.02 < seconds; ++tick) {
    snapshot.elapsed_seconds = tick * 0.02;
    PetRenderer::RenderKey key = renderer.render_key(QSize(160, 300), snapshot, Bubble{}, NOW);
    if (!last || *last != key) {
      ++pictures;
      last = std::move(key);
    }
  }
  return pictures;
}

// Slow motion moves every edge at once, at most every 80 ms; quick motion
// keeps its exact time, and a still decoration adds no pictures of its own.
TEST(RenderKey, SlowMotionMovesEveryEdgeAtOnceQuickMotionKeepsItsTime) {
  const PetRenderer renderer(66, 4, [] { return NOW; });
  struct Case {
    const char* effect;
    int at_least;  // pictures over 4 s
    int at_most;
  };
  const std::array cases{
      Case{"breath", 20, 51},             // before: an edge crossed half a pixel 20-odd times a second
      Case{"think", 20, 51},              // a slow sway under a still thought bubble: was 25 a second
      Case{"sleep", 4, 51},
      Case{"walk_placeholder", 150, 200},  // a hop every half second: every tick
      Case{"dizzy", 150, 200},             // the sparkles turn every tick
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect);
    const int pictures = pictures_over(renderer, c.effect, 4.0);
    EXPECT_GE(pictures, c.at_least);
    EXPECT_LE(pictures, c.at_most);
  }
  // A large frame breathes further, yet still on the same grid.
  EXPECT_LE(pictures_over(renderer, "breath", 4.0, QSize(306, 306)), 51);
}

TEST(RenderKey, ReducedMotionIgnoresTheProceduralPose) {
  PetRenderer renderer(66, 4, [] { return NOW; });
  renderer.set_reduced_motion(true);
  animation::PlayerSnapshot breathing = snapshot_of(layer_of(solid(100, 200, Qt::red)));
  breathing.effect = "breath";
  animation::PlayerSnapshot later = breathing;
  later.elapsed_seconds = breathing.elapsed_seconds + 1.3;
  EXPECT_EQ(renderer.render_key(QSize(160, 300), breathing, Bubble{}, NOW),
            renderer.render_key(QSize(160, 300), later, Bubble{}, NOW));
}


// A paint repaints only the bounds of the last picture and of the new one, so
// nothing may ever be inked outside them: every pose of every effect over
// three seconds, upright and mirrored, on the floor and held up, in a blend
// and with a frame inked to its very edges.
TEST(PaintedBounds, HoldEveryPixelAPaintInks) {
  const PetRenderer renderer(66, 4, [] { return NOW; });
  const std::array effects{"none",      "breath",     "micro_idle", "think",       "walk_placeholder", "walk_frames",
                           "walk_start", "walk_stop",  "bounce",     "head_pat",    "talk",             "angry",
                           "recoil",    "poke_frames", "tail_react", "eat",         "sweep",            "sleep",
                           "sleep_enter", "sleep_wake", "float",     "fall",        "landing",          "dizzy"};
  const QPixmap frame = solid(100, 120, QColor(30, 90, 200));
  int checked = 0;
  for (const char* effect : effects) {
    for (const bool mirrored : {false, true}) {
      for (const char* kind : {"ground", "drag"}) {
        const Anchor anchor{kind, 0.5, kind == std::string("ground") ? 0.985 : 0.5};
        for (double t = 0.0; t < 3.0; t += 0.23) {
          SCOPED_TRACE(std::string(effect) + (mirrored ? " mirrored " : " ") + kind + " at " + std::to_string(t));
          PlayerSnapshot snapshot = snapshot_of(layer_of(frame, anchor, mirrored), effect, t);
          if (checked % 3 == 0) {
            snapshot.previous = layer_of(solid(90, 140, QColor(200, 40, 40)), Anchor{"ground", 0.5, 0.985}, !mirrored);
            snapshot.previous_opacity = 0.4;
            snapshot.current_opacity = 0.6;
          }
          const QRect bounds = renderer.painted_bounds(QSize(WIDTH, HEIGHT), snapshot, Bubble{}, NOW);
          const QRect ink = box_of(paint(renderer, snapshot), any_ink);
          ASSERT_FALSE(ink.isNull());
          EXPECT_TRUE(bounds.contains(ink)) << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x"
                                            << ink.height() << " bounds " << bounds.x() << "," << bounds.y() << " "
                                            << bounds.width() << "x" << bounds.height();
          ++checked;
        }
      }
    }
  }
  // A bubble's picture can reach anywhere in the window.
  const Bubble line{QStringLiteral("今天的海风有点咸咸的，适合发呆"), NOW + 3.0, NOW - 1.0, false};
  EXPECT_EQ(renderer.painted_bounds(QSize(WIDTH, HEIGHT), PlayerSnapshot{}, line, NOW), QRect(0, 0, WIDTH, HEIGHT));
}

}  // namespace
}  // namespace nuobobo::gui
