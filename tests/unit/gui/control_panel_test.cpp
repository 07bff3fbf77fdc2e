/*
 * Drives the control panel with real clicks and sync() calls and checks its structure, its
 * callbacks, its placement on the screen and its painted colours. The fixture wires every callback
 * to one shared list of strings, so a test can compare the exact calls made, or show that there
 * were none. Controls are looked up by row name and visible text, and those in the advanced
 * section must first be revealed with toggle_more(). Two tables feed parameterised tests, one for
 * clicks going out to callbacks and one for values coming in through sync().
 */
#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "gui/control_panel.h"
#include "gui/panel_placement.h"

namespace nuobobo::gui {
namespace {

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Callbacks that write down every call as "name(value)".
PanelCallbacks recording(QStringList& calls) {
  // Each of these helpers returns a callback holding a reference to `calls` and a copy of the name
  // pointer, so the list must outlive the panel and the names must be string literals.
  auto none = [&calls](const char* name) {
    return [&calls, name] { calls << QString::fromUtf8(name) + QStringLiteral("()"); };
  };
  auto text = [&calls](const char* name) {
    return [&calls, name](const QString& v) {
      calls << QString::fromUtf8(name) + QStringLiteral("(") + v + QStringLiteral(")");
    };
  };
  auto real = [&calls](const char* name) {
    return [&calls, name](double v) {
      // QString::number() drops trailing zeros, so 82.0 is written as "82" and 0.55 as "0.55"; the
      // expected calls in the table rely on that form.
      calls << QString::fromUtf8(name) + QStringLiteral("(") + QString::number(v) +
                   QStringLiteral(")");
    };
  };
  auto toggle = [&calls](const char* name) {
    return [&calls, name](bool v) {
      calls << QString::fromUtf8(name) + QStringLiteral("(") + flag(v) + QStringLiteral(")");
    };
  };
  // The initialisers must follow the order in which PanelCallbacks declares its members, and none
  // may be left out, because the panel refuses to be built with an empty callback.
  return PanelCallbacks{
      .on_mode = text("on_mode"),
      .on_size = real("on_size"),
      .on_feed = none("on_feed"),
      .on_say = none("on_say"),
      .on_snap = none("on_snap"),
      .on_awareness = toggle("on_awareness"),
      .on_read_window_title = toggle("on_read_window_title"),
      .on_idle_detection = toggle("on_idle_detection"),
      .on_topmost = toggle("on_topmost"),
      .on_fullscreen_hide = toggle("on_fullscreen_hide"),
      .on_passthrough = toggle("on_passthrough"),
      .on_autostart = toggle("on_autostart"),
      .on_activity_level = text("on_activity_level"),
      .on_walk_speed = real("on_walk_speed"),
      .on_reduced_motion = toggle("on_reduced_motion"),
      .on_hover_pause = toggle("on_hover_pause"),
      .on_desktop_surfaces = toggle("on_desktop_surfaces"),
      .on_action = text("on_action"),
      .on_hide = none("on_hide"),
      .on_privacy = none("on_privacy"),
      .on_quit = none("on_quit"),
  };
}

// Every toggle off, the middle size and speed, "wander" and "balanced".
PanelValues all_off() {
  // The toggles are not assigned here, so they take the defaults of PanelValues. The click tests
  // need them off, as the first click on each must report true.
  PanelValues values;
  values.mode = QStringLiteral("wander");
  values.size = 0.7;
  values.activity_level = QStringLiteral("balanced");
  values.walk_speed = 82.0;
  values.state_name = QStringLiteral("待机");
  return values;
}

// The screen without the parts reserved for a task bar or dock, the area the panel has to stay
// inside.
QRect available_area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Gives each test a new panel, hidden and collapsed. Looking controls up by row as well as text is
// needed because a text can occur twice: "适中" is both an activity level and a walking speed.
class ControlPanelTest : public ::testing::Test {
 protected:
  // The button with `text` among the direct children of the row named `row`.
  QAbstractButton* control(const char* row, const QString& text) const {
    // The row is searched for at any depth of the panel, the button only directly inside that row.
    // A wrong row or text gives null, which click() does not accept.
    auto* container = panel.findChild<QWidget*>(QString::fromUtf8(row));
    if (container == nullptr) {
      return nullptr;
    }
    for (QAbstractButton* button :
         container->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (button->text() == text) {
        return button;
      }
    }
    return nullptr;
  }
  QAbstractButton* control(const char* row, const char* text) const {
    return control(row, QString::fromUtf8(text));
  }

  QToolButton* more_button() const {
    // The label changes with the state, so the button is looked up anew each time; the result is
    // null when the label and expanded() disagree.
    return qobject_cast<QToolButton*>(control("footer", panel.expanded() ? "收起设置" : "更多设置"));
  }

  static void click(QAbstractButton* button) {
    // A check box takes clicks on its indicator and text, at its left.
    const QPoint at = qobject_cast<QCheckBox*>(button) != nullptr
                          ? QPoint(8, button->height() / 2)
                          : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
  }

  // Clicks "更多设置" or "收起设置" and lets the deferred fit run.
  void toggle_more() {
    click(more_button());
    // A size or position read before this point could still be the one from before the toggle.
    QCoreApplication::processEvents();
  }

  // Must stay above `panel`: members are built in this order and destroyed in reverse, so the list
  // exists for as long as the callbacks that refer to it.
  QStringList calls;
  PetControlPanel panel{recording(calls)};
};

TEST_F(ControlPanelTest, IsAFramelessTranslucentToolWindow258Wide) {
  EXPECT_EQ(panel.objectName(), u"petControlPanel");
  const Qt::WindowFlags flags = panel.windowFlags();
  // Qt::Tool is made of several bits that other window types share, so the type is masked out and
  // compared as a whole instead of tested as a flag.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_FALSE(panel.isVisible());
  EXPECT_FALSE(panel.expanded());
  // An equal minimum and maximum fix the width; only the height changes when the panel grows.
  EXPECT_EQ(panel.minimumWidth(), 258);
  EXPECT_EQ(panel.maximumWidth(), 258);
  ASSERT_NE(panel.layout(), nullptr);
  // The see-through rim around the card, into which its shadow falls. The 8 at the bottom returns
  // in the check of the card's lower edge after expanding.
  EXPECT_EQ(panel.layout()->contentsMargins(), QMargins(6, 6, 6, 8));

  auto* surface = panel.findChild<QFrame*>(QStringLiteral("controlSurface"));
  ASSERT_NE(surface, nullptr);
  ASSERT_NE(surface->layout(), nullptr);
  EXPECT_EQ(surface->layout()->contentsMargins(), QMargins(14, 13, 14, 13));
  EXPECT_EQ(surface->layout()->spacing(), 9);
  auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(surface->graphicsEffect());
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->blurRadius(), 22.0);
  EXPECT_EQ(shadow->offset(), QPointF(0.0, 6.0));
  EXPECT_EQ(shadow->color(), QColor(3, 19, 37, 130));
}

TEST_F(ControlPanelTest, RowsTopToBottomWithTheirTexts) {
  // Every widget of the surface and the advanced section, in layout order.
  QStringList seen;
  // A std::function, because the lambda has to call itself for nested rows. A container is written
  // in brackets before its children, a button without text by its tool tip, and a plain widget
  // such as a divider by its name alone.
  std::function<void(QLayout*)> walk = [&](QLayout* layout) {
    for (int i = 0; i < layout->count(); ++i) {
      QLayoutItem* item = layout->itemAt(i);
      if (item->spacerItem() != nullptr) {
        seen << QStringLiteral("|stretch|");
      } else if (QWidget* widget = item->widget()) {
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
          seen << widget->objectName() + QStringLiteral(":") +
                      (button->text().isEmpty() ? button->toolTip() : button->text());
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
          seen << widget->objectName() + QStringLiteral(":") + label->text();
        } else if (widget->layout() != nullptr) {
          seen << QStringLiteral("[") + widget->objectName() + QStringLiteral("]");
          walk(widget->layout());
        } else {
          seen << widget->objectName();
        }
      }
    }
  };
  // Walking layouts instead of visible widgets also reaches the advanced section, which is hidden
  // at this point.
  walk(panel.findChild<QFrame*>(QStringLiteral("controlSurface"))->layout());
  // The list is split at spaces, so no object name or text in it may contain one. The toggles have
  // no object name, hence the entries that begin with a colon.
  const QStringList expected = QString::fromUtf8(
      "[header] panelTitle:糯波波 stateLabel:待机 |stretch| closeButton:关闭 "
      "[quickRow] quickButton:投喂 quickButton:说话 quickButton:开心 quickButton:休息 "
      "divider compactLabel:移动 "
      "[modeRow] choiceButton:散步 choiceButton:跟随 choiceButton:静止 "
      "[footer] moreButton:更多设置 moreButton:隐藏 "
      "[advancedSection] divider compactLabel:大小 "
      "[sizeRow] choiceButton:小 choiceButton:中 choiceButton:大 "
      "[actionRow] quickButton:发呆 quickButton:扫地 |stretch| "
      "compactLabel:陪伴节奏 [activityRow] choiceButton:安静 choiceButton:适中 choiceButton:活泼 "
      "compactLabel:走路速度 [speedRow] choiceButton:慢 choiceButton:适中 choiceButton:快 "
      "[toggleGrid] :本地感知 :窗口置顶 :读取标题 :全屏隐藏 :检测空闲 :鼠标穿透 :开机自启 "
      ":减少动态 :悬停暂停 :窗口落脚 "
      "[toolsRow] utilityButton:回到屏幕内 utilityButton:隐私 dangerButton:退出")
                                  .split(QLatin1Char(' '));
  EXPECT_EQ(seen, expected);

  auto* close = panel.findChild<QToolButton*>(QStringLiteral("closeButton"));
  EXPECT_EQ(close->accessibleName(), u"关闭");
  EXPECT_FALSE(close->icon().isNull());

  // Two columns filled row by row, 10 px apart, 2 px between rows.
  auto* grid = qobject_cast<QGridLayout*>(
      panel.findChild<QWidget*>(QStringLiteral("toggleGrid"))->layout());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->horizontalSpacing(), 10);
  EXPECT_EQ(grid->verticalSpacing(), 2);
  int row = 0;
  int column = 0;
  int row_span = 0;
  int column_span = 0;
  // Counting from 0 in the order above, this is toggle 5: row 5 / 2 = 2, column 5 % 2 = 1. The one
  // checked next is toggle 8, so row 4, column 0.
  grid->getItemPosition(grid->indexOf(control("toggleGrid", "鼠标穿透")), &row, &column, &row_span,
                        &column_span);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(column, 1);
  grid->getItemPosition(grid->indexOf(control("toggleGrid", "悬停暂停")), &row, &column, &row_span,
                        &column_span);
  EXPECT_EQ(row, 4);
  EXPECT_EQ(column, 0);

  auto* advanced = panel.findChild<QWidget*>(QStringLiteral("advancedSection"));
  EXPECT_EQ(advanced->layout()->contentsMargins(), QMargins(0, 1, 0, 0));
  EXPECT_EQ(advanced->layout()->spacing(), 8);
  // The panel has not been shown yet, so isVisible() would be false for every child; isHidden()
  // tells whether this one was hidden itself.
  EXPECT_TRUE(advanced->isHidden());
}

// `row` and `text` find the button, and `call` is the exact string the recording callback writes
// for it.
struct ControlCase {
  const char* row;
  const char* text;
  const char* call;
};

// Every control of the panel and the one call a click on it makes. Toggles
// start off (synced so), so a click turns them on.
const std::array CONTROL_CASES{
    ControlCase{"quickRow", "投喂", "on_feed()"},
    ControlCase{"quickRow", "说话", "on_say()"},
    ControlCase{"quickRow", "开心", "on_action(HAPPY)"},
    ControlCase{"quickRow", "休息", "on_action(SLEEPING)"},
    ControlCase{"modeRow", "散步", "on_mode(wander)"},
    ControlCase{"modeRow", "跟随", "on_mode(follow)"},
    ControlCase{"modeRow", "静止", "on_mode(still)"},
    ControlCase{"footer", "隐藏", "on_hide()"},
    ControlCase{"sizeRow", "小", "on_size(0.55)"},
    ControlCase{"sizeRow", "中", "on_size(0.7)"},
    ControlCase{"sizeRow", "大", "on_size(0.9)"},
    ControlCase{"actionRow", "发呆", "on_action(THINKING)"},
    ControlCase{"actionRow", "扫地", "on_action(SWEEPING)"},
    ControlCase{"activityRow", "安静", "on_activity_level(calm)"},
    ControlCase{"activityRow", "适中", "on_activity_level(balanced)"},
    ControlCase{"activityRow", "活泼", "on_activity_level(lively)"},
    ControlCase{"speedRow", "慢", "on_walk_speed(64)"},
    ControlCase{"speedRow", "适中", "on_walk_speed(82)"},
    ControlCase{"speedRow", "快", "on_walk_speed(104)"},
    ControlCase{"toggleGrid", "本地感知", "on_awareness(true)"},
    ControlCase{"toggleGrid", "窗口置顶", "on_topmost(true)"},
    ControlCase{"toggleGrid", "读取标题", "on_read_window_title(true)"},
    ControlCase{"toggleGrid", "全屏隐藏", "on_fullscreen_hide(true)"},
    ControlCase{"toggleGrid", "检测空闲", "on_idle_detection(true)"},
    ControlCase{"toggleGrid", "鼠标穿透", "on_passthrough(true)"},
    ControlCase{"toggleGrid", "开机自启", "on_autostart(true)"},
    ControlCase{"toggleGrid", "减少动态", "on_reduced_motion(true)"},
    ControlCase{"toggleGrid", "悬停暂停", "on_hover_pause(true)"},
    ControlCase{"toggleGrid", "窗口落脚", "on_desktop_surfaces(true)"},
    ControlCase{"toolsRow", "回到屏幕内", "on_snap()"},
    ControlCase{"toolsRow", "隐私", "on_privacy()"},
    ControlCase{"toolsRow", "退出", "on_quit()"},
};

class ControlClick : public ControlPanelTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlClick, CallsItsCallbackOnceWithItsValue) {
  const ControlCase& c = GetParam();
  // This selects 散步, 中 and both 适中 buttons, so their cases click a choice that is already
  // selected, and that must still make its one call.
  panel.sync(all_off());
  panel.popup_at({40, 40});
  // Most rows of the table lie in the advanced section and take clicks only while it is open.
  // Opening it must not call anything.
  toggle_more();
  ASSERT_TRUE(calls.isEmpty());

  QAbstractButton* button = control(c.row, c.text);
  ASSERT_NE(button, nullptr) << c.row << " " << c.text;
  ASSERT_TRUE(button->isVisible());
  click(button);
  EXPECT_EQ(calls, QStringList{QString::fromUtf8(c.call)});

  if (qobject_cast<QCheckBox*>(button) != nullptr) {
    click(button);  // and off again
    ASSERT_EQ(calls.size(), 2);
    EXPECT_TRUE(calls[1].endsWith(QStringLiteral("(false)"))) << calls[1].toStdString();
  }
  // Check boxes are checkable too but are not tool buttons, so this picks out the choice rows.
  if (button->isCheckable() && qobject_cast<QToolButton*>(button) != nullptr) {
    // A choice stays selected and is the only one selected in its row.
    EXPECT_TRUE(button->isChecked());
    // The parent is the row's own container, so the selections in other rows do not count here.
    for (QAbstractButton* other : button->parentWidget()->findChildren<QAbstractButton*>()) {
      EXPECT_EQ(other->isChecked(), other == button) << other->text().toStdString();
    }
  }
}

// Test names may hold only ASCII letters, digits and underscores, which rules out the Chinese
// texts; the index is used instead.
INSTANTIATE_TEST_SUITE_P(EveryControl, ControlClick, ::testing::ValuesIn(CONTROL_CASES),
                         [](const auto& row) { return "control_" + std::to_string(row.index); });

TEST(ControlPanelCallbacks, TheTableReachesAll21AndEachIsRequired) {
  std::set<std::string> reached;
  for (const ControlCase& c : CONTROL_CASES) {
    const std::string call = c.call;
    // Keeps only the name, so the four on_action cases count once and the 32 rows come down to 21
    // callbacks.
    reached.insert(call.substr(0, call.find('(')));
  }
  EXPECT_EQ(reached.size(), 21U);

  QStringList calls;
  PanelCallbacks missing_quit = recording(calls);
  // Assigning null empties the std::function. Emptying only the last callback, or only the first
  // as below, is enough to make the constructor throw.
  missing_quit.on_quit = nullptr;
  EXPECT_THROW(PetControlPanel{missing_quit}, std::invalid_argument);
  PanelCallbacks missing_mode = recording(calls);
  missing_mode.on_mode = nullptr;
  EXPECT_THROW(PetControlPanel{missing_mode}, std::invalid_argument);
}

TEST_F(ControlPanelTest, SyncSetsEveryControlAndFiresNoCallback) {
  PanelValues values = all_off();
  values.mode = QStringLiteral("follow");
  values.size = 0.9;
  values.awareness = false;
  values.read_window_title = false;
  values.idle_detection = true;
  values.topmost = false;
  values.fullscreen_hide = true;
  values.passthrough = true;
  values.autostart = true;
  values.activity_level = QStringLiteral("lively");
  values.walk_speed = 104.0;
  values.reduced_motion = true;
  values.hover_pause = false;
  values.desktop_surfaces = false;
  values.state_name = QStringLiteral("睡觉");
  panel.popup_at({40, 40});
  toggle_more();

  // Going there, back and there again changes each choice row and five of the toggles every time,
  // so a change signal that reached a callback would show up in `calls`.
  panel.sync(values);
  panel.sync(all_off());
  panel.sync(values);
  EXPECT_TRUE(calls.isEmpty()) << calls.join(QLatin1Char(' ')).toStdString();

  EXPECT_TRUE(control("modeRow", "跟随")->isChecked());
  EXPECT_TRUE(control("sizeRow", "大")->isChecked());
  EXPECT_TRUE(control("activityRow", "活泼")->isChecked());
  EXPECT_TRUE(control("speedRow", "快")->isChecked());
  const std::array<std::pair<const char*, bool>, 10> toggles{{
      {"本地感知", false}, {"读取标题", false}, {"检测空闲", true}, {"窗口置顶", false},
      {"全屏隐藏", true}, {"鼠标穿透", true}, {"开机自启", true}, {"减少动态", true},
      {"悬停暂停", false}, {"窗口落脚", false},
  }};
  for (const auto& [text, on] : toggles) {
    EXPECT_EQ(control("toggleGrid", text)->isChecked(), on) << text;
  }
  EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("stateLabel"))->text(), u"睡觉");
}

// `name` becomes part of the test's name, so it must be unique and made of ASCII letters, digits
// and underscores. `selected` is the text of the one button in `row` that must be checked
// afterwards.
struct SyncChoiceCase {
  const char* name;
  PanelValues values;
  const char* row;
  const char* selected;
};

// Works on a copy, so STARTING and all_off() values can serve as the base of many cases.
PanelValues with(const PanelValues& base, auto change) {
  PanelValues values = base;
  change(values);
  return values;
}

// Each starts from a panel synced to follow / 中 / lively / 适中.
const PanelValues STARTING = with(all_off(), [](PanelValues& v) {
  v.mode = QStringLiteral("follow");
  v.activity_level = QStringLiteral("lively");
});

// Sizes and speeds go to the nearest button: 0.85 is 0.05 from 0.9 but 0.15 from 0.7. On a tie the
// smaller one wins, as with 73, which is 9 from both 64 and 82, or 93, which is 11 from both 82
// and 104. Values beyond either end take the end button. Names have no nearest match, so an
// unknown one changes nothing. The table copies STARTING while it is built and must stay below it.
const std::array SYNC_CHOICE_CASES{
    SyncChoiceCase{"unknown_mode_leaves_the_row",
                   with(STARTING, [](PanelValues& v) { v.mode = QStringLiteral("fly"); }),
                   "modeRow", "跟随"},
    SyncChoiceCase{"known_mode", with(STARTING, [](PanelValues& v) { v.mode = QStringLiteral("still"); }),
                   "modeRow", "静止"},
    SyncChoiceCase{"size_0_85_is_large", with(STARTING, [](PanelValues& v) { v.size = 0.85; }),
                   "sizeRow", "大"},
    SyncChoiceCase{"size_tie_goes_to_the_first",
                   with(STARTING, [](PanelValues& v) { v.size = 0.625; }), "sizeRow", "小"},
    SyncChoiceCase{"size_far_below", with(STARTING, [](PanelValues& v) { v.size = 0.1; }),
                   "sizeRow", "小"},
    SyncChoiceCase{"speed_73_tie_is_slow",
                   with(STARTING, [](PanelValues& v) { v.walk_speed = 73.0; }), "speedRow", "慢"},
    SyncChoiceCase{"speed_93_tie_is_medium",
                   with(STARTING, [](PanelValues& v) { v.walk_speed = 93.0; }), "speedRow",
                   "适中"},
    SyncChoiceCase{"speed_far_above", with(STARTING, [](PanelValues& v) { v.walk_speed = 900.0; }),
                   "speedRow", "快"},
    SyncChoiceCase{"unknown_level_leaves_the_row",
                   with(STARTING, [](PanelValues& v) { v.activity_level = QStringLiteral("wild"); }),
                   "activityRow", "活泼"},
    SyncChoiceCase{"known_level",
                   with(STARTING, [](PanelValues& v) { v.activity_level = QStringLiteral("calm"); }),
                   "activityRow", "安静"},
};

class SyncChoice : public ControlPanelTest, public ::testing::WithParamInterface<SyncChoiceCase> {};

TEST_P(SyncChoice, SelectsTheMatchingOrNearestButton) {
  const SyncChoiceCase& c = GetParam();
  // The first sync gives every row a known selection; without it, "leaves the row" could not be
  // told from a row with nothing selected.
  panel.sync(STARTING);
  panel.sync(c.values);
  QAbstractButton* expected = control(c.row, c.selected);
  ASSERT_NE(expected, nullptr);
  for (QAbstractButton* button : expected->parentWidget()->findChildren<QAbstractButton*>()) {
    EXPECT_EQ(button->isChecked(), button == expected) << button->text().toStdString();
  }
  EXPECT_TRUE(calls.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SyncChoice, ::testing::ValuesIn(SYNC_CHOICE_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ControlPanelTest, MoreSettingsGrowsThePanelAndCollapsingShrinksIt) {
  panel.popup_at({40, 40});
  // Read after opening, when the panel has been fitted to its collapsed content; the last height
  // check compares against it.
  const int collapsed = panel.height();
  auto* advanced = panel.findChild<QWidget*>(QStringLiteral("advancedSection"));
  auto* tools = panel.findChild<QWidget*>(QStringLiteral("toolsRow"));
  EXPECT_FALSE(advanced->isVisible());

  toggle_more();
  EXPECT_TRUE(panel.expanded());
  EXPECT_TRUE(advanced->isVisible());
  ASSERT_NE(more_button(), nullptr);
  EXPECT_EQ(more_button()->text(), u"收起设置");
  const int expanded = panel.height();
  EXPECT_GT(expanded, collapsed + 200);
  EXPECT_EQ(panel.width(), 258);
  // Nothing is cut off: the last row ends inside the surface, above its margin.
  auto* surface = panel.findChild<QFrame*>(QStringLiteral("controlSurface"));
  // The lower edge of the last row in the card's own coordinates; 13 is the card's bottom margin.
  const QPoint tools_bottom = tools->mapTo(surface, QPoint(0, tools->height()));
  EXPECT_LE(tools_bottom.y(), surface->height() - 13);
  // QRect::bottom() is the last row inside the rectangle, hence the - 1, and 8 is the rim below
  // the card.
  EXPECT_EQ(surface->geometry().bottom(), panel.height() - 1 - 8);

  toggle_more();
  EXPECT_FALSE(panel.expanded());
  EXPECT_FALSE(advanced->isVisible());
  EXPECT_EQ(more_button()->text(), u"更多设置");
  // Exactly the old height: nothing of the expanded size may linger as a minimum.
  EXPECT_EQ(panel.height(), collapsed);
  EXPECT_TRUE(calls.isEmpty());
}

TEST_F(ControlPanelTest, ExpandedFlagSurvivesClosingAndReopening) {
  panel.popup_at({40, 40});
  toggle_more();
  const int expanded = panel.height();
  // Closing only hides the panel. It does not go through on_hide, which belongs to the "隐藏"
  // button.
  click(panel.findChild<QToolButton*>(QStringLiteral("closeButton")));
  EXPECT_FALSE(panel.isVisible());
  EXPECT_TRUE(calls.isEmpty());

  panel.popup_near_pet(QRect(300, 200, 160, 190));
  EXPECT_TRUE(panel.isVisible());
  EXPECT_TRUE(panel.expanded());
  // Reopening must fit the panel to the open section at once, with no new toggle to trigger it.
  EXPECT_EQ(panel.height(), expanded);
}

TEST_F(ControlPanelTest, OpensBesideThePetAndReplacesItAfterExpanding) {
  const QRect area = available_area();
  // Room on the right for the collapsed panel only.
  const QRect pet(area.left() + 300, area.bottom() - 330, 160, 190);
  panel.popup_near_pet(pet);
  ASSERT_EQ(panel.anchor(), pet);
  // The panel starts up to 24 px below the pet's top, but only as far as the pet is taller than
  // the panel: a panel of 170 px beside this pet of 190 would start 20 px lower, and one of 190 px
  // or more lines up with the top.
  const int aligned_top = pet.top() + std::max(0, std::min(24, pet.height() - panel.height()));
  EXPECT_EQ(panel.pos(), QPoint(pet.right() + 14, aligned_top));
  EXPECT_TRUE(area.contains(panel.geometry()));

  toggle_more();
  EXPECT_TRUE(area.contains(panel.geometry()));
  // The placement is worked out again from the same pet rectangle with the grown size, not by
  // shifting the old position.
  EXPECT_EQ(panel.pos(), place_beside_pet(pet, panel.size(), area));
  // Shows that the growth really forced a move; otherwise the checks above could pass with the
  // panel still in its first place.
  EXPECT_NE(panel.pos().y(), pet.top());
}

TEST_F(ControlPanelTest, NearTheRightEdgeItOpensOnThePetsLeft) {
  const QRect area = available_area();
  // The pet ends 11 px before the right edge of the area, far too little for 258 px, so only the
  // left side is possible.
  const QRect pet(area.right() - 170, area.top() + 40, 160, 190);
  panel.popup_near_pet(pet);
  EXPECT_EQ(panel.pos().x(), pet.left() - 258 - 14);
  EXPECT_TRUE(area.contains(panel.geometry()));
}

TEST_F(ControlPanelTest, FromATrayPointItKeepsItsPlaceAndStaysOnScreenWhenGrowing) {
  const QRect area = available_area();
  // Opening beside a pet first sets an anchor, which popup_at() has to clear; if it stayed, the
  // next toggle would move the panel to the pet.
  panel.popup_near_pet(QRect(300, 200, 160, 190));
  panel.popup_at(area.topLeft() + QPoint(30, 20));
  EXPECT_EQ(panel.anchor(), std::nullopt);
  // The panel opens 12 px right of and below the given point: 30 + 12 = 42 and 20 + 12 = 32.
  EXPECT_EQ(panel.pos(), area.topLeft() + QPoint(42, 32));
  toggle_more();
  EXPECT_EQ(panel.pos(), area.topLeft() + QPoint(42, 32));

  // Opened low on the screen, the grown panel is pushed up into the area
  // instead of running off its bottom edge.
  toggle_more();
  // The height is the collapsed one again. With the 12 px offset the panel ends 29 px above the
  // last row of the area, so it opens without being moved, but growing by more than 200 px cannot
  // fit.
  const QPoint low = area.bottomLeft() + QPoint(30, -panel.height() - 40);
  panel.popup_at(low);
  EXPECT_EQ(panel.pos(), low + QPoint(12, 12));
  toggle_more();
  EXPECT_TRUE(area.contains(panel.geometry()));
  EXPECT_EQ(panel.geometry().bottom(), area.bottom());
  // Only the vertical position is corrected; the panel keeps its left edge.
  EXPECT_EQ(panel.pos().x(), low.x() + 12);
}

TEST_F(ControlPanelTest, EveryTextUsesThePanelsFontFamily) {
  panel.popup_at({40, 40});
  // QFontInfo gives the font really used, not the one asked for, so a widget that fell back to
  // another family is noticed. The panel is shown first so that its style sheet has been applied.
  const QString family = QFontInfo(panel.font()).family();
  for (QWidget* widget : panel.findChildren<QWidget*>()) {
    if (qobject_cast<QLabel*>(widget) != nullptr || qobject_cast<QAbstractButton*>(widget) != nullptr) {
      EXPECT_EQ(QFontInfo(widget->font()).family().toStdString(), family.toStdString())
          << widget->objectName().toStdString();
    }
  }
}

TEST_F(ControlPanelTest, TheStyleSheetPaintsTheCard) {
  PanelValues values = all_off();
  // One row then holds both looks: "静止" selected and "跟随" not.
  values.mode = QStringLiteral("still");
  values.passthrough = true;
  panel.sync(values);
  panel.popup_at({40, 40});
  toggle_more();
  const QImage image = panel.grab().toImage();
  auto colour_at = [&](QWidget* widget, QPoint at) {
    // mapTo() gives logical coordinates while the image has device pixels, so the two agree at a
    // scale of 1. name() leaves the alpha out.
    return image.pixelColor(widget->mapTo(&panel, at)).name();
  };
  auto* surface = panel.findChild<QFrame*>(QStringLiteral("controlSurface"));
  // 4 px below the top edge is still inside the card's margin of 13, so no child widget covers the
  // background there.
  EXPECT_EQ(colour_at(surface, QPoint(surface->width() / 2, 4)), u"#0b2b45");
  EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);  // translucent outside the card

  QAbstractButton* still = control("modeRow", "静止");
  // Here and below, the sample lies 4 px from the left edge at half height, where it meets the
  // button's fill and not its text or its rounded corners.
  EXPECT_EQ(colour_at(still, QPoint(4, still->height() / 2)), u"#56b9e3");
  QAbstractButton* follow = control("modeRow", "跟随");
  EXPECT_EQ(colour_at(follow, QPoint(4, follow->height() / 2)), u"#123750");
  QAbstractButton* quit = control("toolsRow", "退出");
  EXPECT_EQ(colour_at(quit, QPoint(4, quit->height() / 2)), u"#874457");
  QAbstractButton* privacy = control("toolsRow", "隐私");
  EXPECT_EQ(colour_at(privacy, QPoint(4, privacy->height() / 2)), u"#dff1fb");
  QAbstractButton* quick = control("quickRow", "投喂");
  EXPECT_EQ(colour_at(quick, QPoint(4, quick->height() / 2)), u"#16415f");
  EXPECT_GE(quick->height(), 31);
  EXPECT_GE(still->height(), 29);
}

}  // namespace
}  // namespace nuobobo::gui
