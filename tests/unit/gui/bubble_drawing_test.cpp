/*
 * Paints a bubble through the renderer into an image and judges the result from its pixels: body
 * size, fade, colours and the layering with the sprite. The drawing tests use a renderer whose
 * clock is pinned at NOW, so how far a bubble has faded depends only on the two times stored in
 * it. The last two tests skip painting and call the static wrap() with real font metrics.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <array>

#include "unit/gui/render_fixtures.h"

namespace nuobobo::gui {
namespace {

using animation::PlayerSnapshot;
using namespace nuobobo::testing;

const QString SHORT = QString::fromUtf8("嗯");
// Far more than two lines at any width used here.
const QString LONG = QString::fromUtf8(
    "今天的风好舒服呀，我们一起出去走走吧，顺便看看楼下的小猫有没有晒太阳，再买一杯热乎乎的奶茶回"
    "来");

// One second old with three to go, so both fades are out of the way and the body has its full
// alpha.
Bubble showing(const QString& text, bool inner = false) {
  return Bubble{text, NOW + 3.0, NOW - 1.0, inner};
}

// Opaque bubble-body pixels along one row / one column.
int body_run(const QImage& image, int fixed, bool row) {
  // Counts matching pixels along the whole line, not one unbroken run; `fixed` is a y for a row
  // and an x for a column.
  int count = 0;
  const int length = row ? image.width() : image.height();
  for (int i = 0; i < length; ++i) {
    // The threshold keeps the body (alpha 248 or 250) and the text on it, and leaves out the faint
    // drop shadow.
    const QColor c = row ? image.pixelColor(i, fixed) : image.pixelColor(fixed, i);
    count += c.alpha() > 200 ? 1 : 0;
  }
  return count;
}

class BubbleDrawingTest : public ::testing::Test {
 protected:
  PetRenderer renderer_{66, 4, [] { return NOW; }};
};

TEST_F(BubbleDrawingTest, WidthGrowsWithTheTextWithinLimits) {
  // A long text fills lines up to the limit, short of it by less than one
  // character.
  const int glyph = QFontMetrics(renderer_.bubble_font()).horizontalAdvance(LONG.left(1));
  // Lines break between characters, so a long text may leave almost one glyph of the limit unused;
  // the short one has a single exact width.
  struct Case {
    const char* name;
    int window_width;
    QString text;
    int widest;
    int narrowest;
  };
  const std::array<Case, 3> cases = {{
      {"short line", 300, SHORT, 126, 126},
      {"long line", 300, LONG, 242, 242 - glyph},
      {"narrow window", 200, LONG, 182, 182 - glyph},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage image = paint(renderer_, PlayerSnapshot{}, showing(c.text), c.window_width);
    const int width = body_run(image, 24, true);
    EXPECT_LE(width, c.widest + 1);
    EXPECT_GE(width, c.narrowest - 1);
    // Centred in the window.
    const QRect ink = box_of(image, [](const QColor& px) { return px.alpha() > 200; });
    // right() is the last inked column, hence the + 1: a body on columns 87 to 212 gives 87 + 212
    // + 1 = 300.
    EXPECT_NEAR(ink.left() + ink.right() + 1, c.window_width, 1);
  }
}

TEST_F(BubbleDrawingTest, AtMostTwoLinesAreShown) {
  const int column = 100;  // inside the text area of both a short and a wide bubble
  const QFontMetrics metrics(renderer_.bubble_font());
  const int one = body_run(paint(renderer_, PlayerSnapshot{}, showing(SHORT), 300), column, false);
  const int two =
      body_run(paint(renderer_, PlayerSnapshot{}, showing(LONG.left(20)), 300), column, false);
  const int many = body_run(paint(renderer_, PlayerSnapshot{}, showing(LONG), 300), column, false);
  // The second line adds exactly one line height, and the full text, cut after two lines, must end
  // up just as tall.
  EXPECT_NEAR(two - one, metrics.height(), 1);
  EXPECT_EQ(many, two);
}

TEST_F(BubbleDrawingTest, FadesUnlessMotionIsReduced) {
  const Bubble fresh{SHORT, NOW + 3.0, NOW, false};
  // 0.065 s is half of the fade-in, while `fresh` appears at this very moment and is still fully
  // transparent.
  const Bubble half{SHORT, NOW + 3.0, NOW - 0.065, false};
  EXPECT_TRUE(box_of(paint(renderer_, PlayerSnapshot{}, fresh), any_ink).isNull());
  // Half the body over half its drop shadow.
  const double body = 250 * 0.5;
  const double shadow = 25 * 0.5;
  // Source-over blending: 125 + 12.5 * (1 - 125 / 255) is about 131. The sample lies 4 px inside
  // the left edge of the 126 px body, clear of the glyph.
  EXPECT_NEAR(paint(renderer_, PlayerSnapshot{}, half).pixelColor(150 - 63 + 4, 24).alpha(),
              body + shadow * (1.0 - body / 255.0), 3);

  renderer_.set_reduced_motion(true);
  EXPECT_NEAR(paint(renderer_, PlayerSnapshot{}, fresh).pixelColor(150 - 63 + 4, 24).alpha(), 250,
              1);
  // The end time itself no longer counts as shown, and reduced motion, still on here, does not
  // change that.
  const Bubble expired{SHORT, NOW, NOW - 3.0, false};
  EXPECT_TRUE(box_of(paint(renderer_, PlayerSnapshot{}, expired), any_ink).isNull());
}

TEST_F(BubbleDrawingTest, EmptyTextDrawsNothing) {
  for (const bool reduced : {false, true}) {
    renderer_.set_reduced_motion(reduced);
    EXPECT_TRUE(box_of(paint(renderer_, PlayerSnapshot{}, showing(QString())), any_ink).isNull());
  }
}

TEST_F(BubbleDrawingTest, InnerVoiceUsesTheCoolerBackground) {
  // A blank spot near the right end of a one-character bubble (x 87..213).
  const QColor spoken = paint(renderer_, PlayerSnapshot{}, showing(SHORT), 300).pixelColor(205, 24);
  const QColor inner =
      paint(renderer_, PlayerSnapshot{}, showing(SHORT, true), 300).pixelColor(205, 24);
  EXPECT_NEAR(spoken.red(), 250, 2);
  EXPECT_NEAR(spoken.green(), 253, 2);
  EXPECT_NEAR(spoken.alpha(), 250, 1);
  EXPECT_NEAR(inner.red(), 232, 2);
  EXPECT_NEAR(inner.green(), 243, 2);
  EXPECT_NEAR(inner.blue(), 251, 2);
  EXPECT_NEAR(inner.alpha(), 248, 1);
}

TEST_F(BubbleDrawingTest, SpriteCoversTheBubbleWhereTheyOverlap) {
  // Tall enough to reach up to row 24. A body of alpha 250 on top would hide nearly all of the
  // red, so a red pixel proves the sprite was painted later.
  const auto tall =
      layer_of(solid(40, 282, QColor(220, 30, 30)), animation::Anchor{"ground", 0.5, 1.0});
  renderer_.set_reduced_motion(true);
  const QImage image = paint(renderer_, snapshot_of(tall), showing(SHORT));
  const QColor over = image.pixelColor(WIDTH / 2, 24);
  EXPECT_EQ(over.alpha(), 255);
  EXPECT_GT(over.red(), 200);
  EXPECT_LT(over.blue(), 60);
}

TEST(BubbleWrap, BreaksCharacterByCharacterIntoAtMostTwoLinesWithTheCutMarked) {
  const PetRenderer renderer(66, 4);
  const QFontMetrics metrics(renderer.bubble_font());
  const QString text = QString::fromUtf8("一二三四五六七八");
  const int three = metrics.horizontalAdvance(text.left(3));

  // Five characters remain for a line of three, so the second line gives up one more place to make
  // room for the "…".
  EXPECT_EQ(PetRenderer::wrap(text, metrics, three),
            (QStringList{QString::fromUtf8("一二三"), QString::fromUtf8("四五…")}));
  EXPECT_EQ(PetRenderer::wrap(text, metrics, 10000), QStringList{text});
  // A character wider than the limit still gets a line of its own.
  EXPECT_EQ(PetRenderer::wrap(text, metrics, 1),
            (QStringList{QString::fromUtf8("一"), QString::fromUtf8("…")}));
  EXPECT_TRUE(PetRenderer::wrap(QString(), metrics, three).isEmpty());
}

TEST(BubbleWrap, KeepsCharactersOutsideTheBasicPlaneWhole) {
  const PetRenderer renderer(66, 4);
  const QFontMetrics metrics(renderer.bubble_font());
  const QString smile = QString::fromUtf8("😀");
  // Each smile is a surrogate pair, two QChars; breaking by QChar would leave half a character on
  // the first line.
  const QStringList lines = PetRenderer::wrap(smile + smile + smile, metrics, 1);
  EXPECT_EQ(lines, (QStringList{smile, QString::fromUtf8("…")}));
}

}  // namespace
}  // namespace nuobobo::gui
