/*
 * Checks a popup row of food buttons: window flags and fixed size, button order, what clicks do,
 * where it opens and how it paints. Each test gets a fresh, hidden panel from the fixture, whose
 * callback appends the picked food to a list that the click test reads back. That test first shows
 * the panel through popup_at, then reaches the buttons by their position in the layout.
 */
#include <memory>

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QImage>
#include <QToolButton>

#include "gui/food_panel.h"

namespace nuobobo::gui {
namespace {

class FoodPanelTest : public ::testing::Test {
 protected:
  QList<QToolButton*> buttons() const {
    return panel.findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
  }

  QStringList picked;
  // Declared after picked, so it is destroyed first and the list outlives the callback that writes
  // to it.
  FoodPanel panel{[this](const QString& food) { picked << food; }};
};

TEST_F(FoodPanelTest, IsAFixedFramelessToolWindowOnTop) {
  EXPECT_EQ(panel.objectName(), u"foodPanel");
  EXPECT_EQ(panel.size(), QSize(336, 66));
  EXPECT_EQ(panel.minimumSize(), panel.maximumSize());
  const Qt::WindowFlags flags = panel.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
  // Window types share bits, so the whole type field is masked out and compared.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_FALSE(panel.isVisible());

  auto* row = qobject_cast<QHBoxLayout*>(panel.layout());
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->contentsMargins(), QMargins(12, 8, 12, 8));
  EXPECT_EQ(row->spacing(), 6);
}

TEST_F(FoodPanelTest, FoodsInOrderThenTheCloseButton) {
  const QList<QToolButton*> row = buttons();
  const QStringList expected{QStringLiteral("小鱼"), QStringLiteral("虾"), QStringLiteral("贝"),
                             QStringLiteral("海藻"), QStringLiteral("点心"),
                             QStringLiteral("关闭")};
  // Stops here on a mismatch, because the loop indexes expected by the row's size.
  ASSERT_EQ(row.size(), expected.size());
  auto* layout = panel.layout();
  for (int i = 0; i < row.size(); ++i) {
    // The layout gives the left-to-right order; the child list supplies only the count.
    auto* button = qobject_cast<QToolButton*>(layout->itemAt(i)->widget());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), expected[i]);
    const bool is_close = i == row.size() - 1;
    EXPECT_EQ(button->size(), is_close ? QSize(34, 28) : QSize(49, 44)) << i;
    EXPECT_EQ(button->font().pointSize(), is_close ? 12 : 10) << i;
  }
}

TEST_F(FoodPanelTest, PickingCallsBackAndStaysOpenCloseHides) {
  panel.popup_at(500.0, 400.0);
  ASSERT_TRUE(panel.isVisible());
  auto* layout = panel.layout();
  qobject_cast<QToolButton*>(layout->itemAt(3)->widget())->click();
  qobject_cast<QToolButton*>(layout->itemAt(0)->widget())->click();
  EXPECT_EQ(picked, (QStringList{QStringLiteral("海藻"), QStringLiteral("小鱼")}));
  EXPECT_TRUE(panel.isVisible());

  // Index 5, after the five foods, is the close button: it hides the panel without adding a pick.
  qobject_cast<QToolButton*>(layout->itemAt(5)->widget())->click();
  EXPECT_FALSE(panel.isVisible());
  EXPECT_EQ(picked.size(), 2);
}

TEST_F(FoodPanelTest, PopupCentresAboveThePoint) {
  panel.popup_at(500.0, 400.0);
  // x = 500 - 336 / 2 and y = 400 - 10 - 66.
  EXPECT_EQ(panel.pos(), QPoint(332, 324));
  EXPECT_EQ(panel.geometry().bottom() + 1, 390);  // 10 px above the anchor
  panel.popup_at(500.5, 400.5);  // halves round to even
  EXPECT_EQ(panel.pos(), QPoint(332, 324));
  // 333.5 and 325.5 go up here while 332.5 and 324.5 went down above, so neither truncation nor
  // rounding halves up passes both.
  panel.popup_at(501.5, 401.5);
  EXPECT_EQ(panel.pos(), QPoint(334, 326));
}

TEST_F(FoodPanelTest, PaintsTheRoundedPanelWithTranslucentCorners) {
  const QImage image = panel.grab().toImage();
  ASSERT_FALSE(image.isNull());
  if (qEnvironmentVariableIsSet("NUOBOBO_FOOD_PANEL_PNG")) {
    image.save(qEnvironmentVariable("NUOBOBO_FOOD_PANEL_PNG"));
  }
  // The grabbed image is in device pixels, so logical points are scaled before sampling.
  const qreal dpr = image.devicePixelRatio();
  const auto at = [&](int x, int y) {
    return image.pixelColor(static_cast<int>(x * dpr), static_cast<int>(y * dpr));
  };
  EXPECT_LT(at(0, 0).alpha(), 60);           // outside the rounded corner
  const QColor panel_color = at(6, 33);      // inside the panel, left of the first button
  EXPECT_GT(panel_color.alpha(), 200);
  EXPECT_LT(panel_color.red(), 40);
  const QColor button_color = at(16, 33);    // inside the first button, left of its text
  EXPECT_GT(button_color.lightness(), 200);
}

}  // namespace
}  // namespace nuobobo::gui
