/*
 * Builds a frameless, always-on-top row with one button per entry of pet::FOODS and a close button
 * at the end. A click on a food goes through a lambda to the callback given at construction, and
 * the close button only hides the widget, so the same panel can be popped up again. The rounded
 * background comes from the style sheet and is drawn by paintEvent, because the window itself is
 * translucent.
 */
#include "gui/food_panel.h"

#include <cmath>

#include <QFont>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOption>
#include <QToolButton>

#include "pet/interaction.h"

namespace nuobobo::gui {

namespace {

const QString PANEL_STYLE =
    QStringLiteral("#foodPanel{background:rgba(10,43,70,235);border-radius:14px;}");
const QString FOOD_BUTTON_STYLE = QStringLiteral(
    "QToolButton{background:rgba(240,249,255,242);border:none;border-radius:10px;"
    "color:#153a59;font-weight:600;}"
    "QToolButton:hover{background:#ffffff;color:#0b5f92;}");
const QString CLOSE_BUTTON_STYLE = QStringLiteral(
    "QToolButton{background:rgba(255,255,255,36);border:none;border-radius:8px;color:#cae2f0;}"
    "QToolButton:hover{background:rgba(255,255,255,75);color:#fff;}");

// Falls back to the toolkit's default family where this one is not installed.
QFont panel_font(int point_size) {
  QFont font(QStringLiteral("Microsoft YaHei UI"));
  font.setPointSize(point_size);
  return font;
}

// The parent owns the button and deletes it. NoFocus keeps a click from moving the keyboard focus
// onto the button.
QToolButton* make_button(const QString& text, QSize size, int point_size, const QString& style,
                         QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setFixedSize(size);
  button->setFont(panel_font(point_size));
  button->setStyleSheet(style);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

FoodPanel::FoodPanel(PickCallback on_pick, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      on_pick_(std::move(on_pick)) {
  // This name must match the #foodPanel selector in PANEL_STYLE, or the panel loses its
  // background.
  setObjectName(QStringLiteral("foodPanel"));
  // Without this the corners outside the 14 px radius would show as an opaque rectangle.
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(PANEL_WIDTH, PANEL_HEIGHT);
  setStyleSheet(PANEL_STYLE);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 8, 12, 8);
  row->setSpacing(6);

  for (QStringView food : pet::FOODS) {
    const QString name = food.toString();
    QToolButton* button = make_button(name, QSize(49, 44), 10, FOOD_BUTTON_STYLE, this);
    // The name is captured by value because the loop variable is gone by the time of a click.
    // Passing this as the context ends the connection with the panel, and an empty callback makes
    // the click do nothing.
    connect(button, &QToolButton::clicked, this, [this, name] {
      if (on_pick_) {
        on_pick_(name);
      }
    });
    row->addWidget(button);
  }

  QToolButton* close =
      make_button(QStringLiteral("关闭"), QSize(34, 28), 12, CLOSE_BUTTON_STYLE, this);
  connect(close, &QToolButton::clicked, this, &QWidget::hide);
  row->addWidget(close);
}

void FoodPanel::paintEvent(QPaintEvent* /*event*/) {
  // A plain QWidget draws no style-sheet background of its own.
  QStyleOption option;
  option.initFrom(this);
  QPainter painter(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void FoodPanel::popup_at(double x, double y) {
  // For x = 500 and y = 400 the corner is 500 - 168 = 332 and 400 - 10 - 66 = 324, which puts the
  // bottom edge at 390.
  const double left = x - PANEL_WIDTH / 2.0;
  const double top = y - GAP_ABOVE - PANEL_HEIGHT;
  move(static_cast<int>(std::nearbyint(left)), static_cast<int>(std::nearbyint(top)));
  show();
  raise();
}

}  // namespace nuobobo::gui
