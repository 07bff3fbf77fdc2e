/*
 * Builds the pet's control window in code and wires its buttons and check boxes to the caller's
 * callbacks. The constructor checks the callbacks, then stacks the rows on a rounded card, with
 * the advanced rows hidden below the footer. User clicks travel out through the callbacks, while
 * sync writes current values into the widget pointers that the build methods stored. Opening or
 * expanding the panel first sizes it to its content and then places it, because placement needs
 * the final size. The stored anchor decides whether later resizing puts the panel beside the pet
 * again or just keeps it on its screen.
 */
#include "gui/control_panel.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "animation/action.h"
#include "gui/display_names.h"
#include "gui/panel_placement.h"
#include "settings/settings_view.h"

namespace nuobobo::gui {

namespace {

using animation::PetAction;

// The selectors match the object names given in the build methods and helpers below. Renaming a
// widget there without changing its rule here drops its styling with no error.
const QString STYLE_SHEET = QStringLiteral(
    "#controlSurface{background:#0b2b45;border-radius:14px;}"
    "#panelTitle{color:#f6fbff;font-size:16px;font-weight:700;}"
    "#stateLabel{padding:2px 7px;background:#174767;border-radius:8px;color:#c3e5f7;"
    "font-size:10px;font-weight:600;}"
    "QLabel#compactLabel{color:#a8cde4;font-size:10px;font-weight:600;}"
    "QFrame#divider{background:rgba(184,220,240,38);min-height:1px;max-height:1px;}"
    "QToolButton#quickButton{min-height:31px;padding:0 7px;background:#16415f;border:none;"
    "border-radius:9px;color:#e4f3fb;font-size:11px;font-weight:600;}"
    "QToolButton#quickButton:hover{background:#215779;color:#ffffff;}"
    "QToolButton#choiceButton{min-height:29px;padding:0 8px;background:#123750;border:none;"
    "border-radius:8px;color:#cfe8f6;font-size:11px;font-weight:600;}"
    "QToolButton#choiceButton:hover{background:#1b5275;}"
    "QToolButton#choiceButton:checked{background:#56b9e3;color:#06243a;}"
    "QToolButton#moreButton,QToolButton#closeButton{min-height:28px;padding:0 8px;"
    "background:transparent;border:none;border-radius:8px;color:#a9cfe5;font-size:11px;"
    "font-weight:600;}"
    "QToolButton#moreButton:hover,QToolButton#closeButton:hover{background:#173f5d;"
    "color:#f7fcff;}"
    "QCheckBox{min-height:20px;color:#d9edf8;font-size:11px;spacing:6px;}"
    "QCheckBox::indicator{width:26px;height:14px;border-radius:7px;background:#224b67;}"
    "QCheckBox::indicator:checked{background:#55b9e3;}"
    "QPushButton#utilityButton,QPushButton#dangerButton{min-height:29px;padding:0 8px;"
    "border:none;border-radius:8px;font-size:11px;font-weight:600;}"
    "QPushButton#utilityButton{background:#dff1fb;color:#123750;}"
    "QPushButton#utilityButton:hover{background:#ffffff;}"
    "QPushButton#dangerButton{background:#874457;color:#fff5f6;}"
    "QPushButton#dangerButton:hover{background:#aa566c;}");

const QString MORE_TEXT = QStringLiteral("更多设置");
const QString LESS_TEXT = QStringLiteral("收起设置");

void require(const auto& callback, const char* name) {
  if (!callback) {
    throw std::invalid_argument(std::string("PetControlPanel needs the callback ") + name);
  }
}

// Runs in the constructor's initializer list, so an empty callback throws before a child widget is
// built. A callback newly added to PanelCallbacks needs its line here too; otherwise an empty one
// would show up as std::bad_function_call when its control is clicked.
PanelCallbacks checked(PanelCallbacks callbacks) {
  require(callbacks.on_mode, "on_mode");
  require(callbacks.on_size, "on_size");
  require(callbacks.on_feed, "on_feed");
  require(callbacks.on_say, "on_say");
  require(callbacks.on_snap, "on_snap");
  require(callbacks.on_awareness, "on_awareness");
  require(callbacks.on_read_window_title, "on_read_window_title");
  require(callbacks.on_idle_detection, "on_idle_detection");
  require(callbacks.on_topmost, "on_topmost");
  require(callbacks.on_fullscreen_hide, "on_fullscreen_hide");
  require(callbacks.on_passthrough, "on_passthrough");
  require(callbacks.on_autostart, "on_autostart");
  require(callbacks.on_activity_level, "on_activity_level");
  require(callbacks.on_walk_speed, "on_walk_speed");
  require(callbacks.on_reduced_motion, "on_reduced_motion");
  require(callbacks.on_hover_pause, "on_hover_pause");
  require(callbacks.on_desktop_surfaces, "on_desktop_surfaces");
  require(callbacks.on_action, "on_action");
  require(callbacks.on_hide, "on_hide");
  require(callbacks.on_privacy, "on_privacy");
  require(callbacks.on_quit, "on_quit");
  return callbacks;
}

// A row of widgets without margins of its own, named so it can be found.
QWidget* row_widget(const QString& name, QBoxLayout*& layout, int spacing, QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setObjectName(name);
  // The layout goes back through the reference parameter, so callers pass in a null pointer and
  // can add widgets to it straight after the call.
  layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return row;
}

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  // The name selects the style rule that makes the frame one pixel high.
  line->setObjectName(QStringLiteral("divider"));
  return line;
}

QLabel* compact_label(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QStringLiteral("compactLabel"));
  return label;
}

QToolButton* tool_button(const QString& name, const QString& text, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(text);
  button->setCursor(Qt::PointingHandCursor);
  // Without a focus policy the button takes no keyboard focus, neither by click nor by Tab.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// The style's icon in one colour, so a dark glyph shows on the dark card.
QIcon tinted(const QIcon& icon, QSize size, const QColor& colour) {
  QPixmap pixmap = icon.pixmap(size);
  QPainter painter(&pixmap);
  // SourceIn keeps the glyph's alpha and replaces its colour, so the fill colours the drawn shape
  // and leaves the transparent parts transparent.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(pixmap.rect(), colour);
  painter.end();
  return QIcon(pixmap);
}

// The screens as the placement rules take them, the primary first.
std::vector<PanelScreen> current_screens() {
  std::vector<PanelScreen> screens;
  const QScreen* primary = QGuiApplication::primaryScreen();
  // With no screen connected the primary is null and the list comes back empty. The loop below
  // skips the primary, which would otherwise appear twice.
  if (primary != nullptr) {
    screens.push_back({primary->geometry(), primary->availableGeometry()});
  }
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen != primary) {
      screens.push_back({screen->geometry(), screen->availableGeometry()});
    }
  }
  return screens;
}

// Checks the button whose value equals the given one exactly; the exclusive group then unchecks
// the previous button. Without a match the row keeps its selection. setChecked emits no clicked
// signal, so the row's callback does not run.
template <typename Value>
void select_value(const std::vector<std::pair<Value, QToolButton*>>& buttons, const Value& value) {
  for (const auto& [choice, button] : buttons) {
    if (choice == value) {
      button->setChecked(true);
      return;
    }
  }
}

// Suits values that may lie between the choices. The strict comparison keeps the earlier button on
// a tie: 73 is 9 away from both 64 and 82, so 64 is selected. A NaN makes the comparisons false
// and leaves the first button selected.
void select_nearest(const std::vector<std::pair<double, QToolButton*>>& buttons, double value) {
  if (buttons.empty()) {
    return;
  }
  QToolButton* nearest = buttons.front().second;
  double nearest_distance = std::abs(buttons.front().first - value);
  for (const auto& [choice, button] : buttons) {
    const double distance = std::abs(choice - value);
    if (distance < nearest_distance) {
      nearest = button;
      nearest_distance = distance;
    }
  }
  nearest->setChecked(true);
}

}  // namespace

PetControlPanel::PetControlPanel(PanelCallbacks callbacks, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      callbacks_(checked(std::move(callbacks))) {
  setObjectName(QStringLiteral("petControlPanel"));
  // Lets the desktop show through around the card's rounded corners and under its shadow.
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedWidth(PANEL_WIDTH);

  auto* outer = new QVBoxLayout(this);
  // The shadow is visible just within these margins, since the window edge cuts off the rest. The
  // bottom margin is the largest, on the side the shadow is shifted towards.
  outer->setContentsMargins(6, 6, 6, 8);
  outer->setSpacing(0);

  auto* surface = new QFrame(this);
  surface->setObjectName(QStringLiteral("controlSurface"));
  auto* shadow = new QGraphicsDropShadowEffect(surface);
  shadow->setBlurRadius(22);
  shadow->setOffset(0, 6);
  shadow->setColor(QColor(3, 19, 37, 130));
  // The surface takes ownership of the effect.
  surface->setGraphicsEffect(shadow);
  outer->addWidget(surface);

  auto* rows = new QVBoxLayout(surface);
  rows->setContentsMargins(14, 13, 14, 13);
  rows->setSpacing(9);
  // The build methods create their rows with the panel as parent; adding them to this layout moves
  // them under the surface. They also fill the member pointers that sync relies on, so each has to
  // run before the first sync.
  rows->addWidget(build_header());
  rows->addWidget(build_quick_row());
  rows->addWidget(divider(surface));
  rows->addWidget(compact_label(QStringLiteral("移动"), surface));
  // The template argument is spelled out because it cannot be deduced from a braced list and a
  // lambda.
  rows->addWidget(choice_row<QString>(
      QStringLiteral("modeRow"),
      {{QStringLiteral("散步"), QStringLiteral("wander")},
       {QStringLiteral("跟随"), QStringLiteral("follow")},
       {QStringLiteral("静止"), QStringLiteral("still")}},
      mode_buttons_, [this](const QString& mode) { callbacks_.on_mode(mode); }));
  rows->addWidget(build_footer());
  // Added after the footer, so the section opens below the buttons and the quick controls keep
  // their place within the panel. While hidden it takes no room in the layout.
  rows->addWidget(build_advanced_section());

  // One family for every row (style-sheet sizes and weights apply on top),
  // set once the whole tree exists so every child takes it.
  QFont panel_font = font();
  panel_font.setFamilies({QStringLiteral("Microsoft YaHei UI"), QStringLiteral("Noto Sans CJK SC"),
                          QStringLiteral("WenQuanYi Micro Hei")});
  setFont(panel_font);
  setStyleSheet(STYLE_SHEET);
}

QWidget* PetControlPanel::build_header() {
  QBoxLayout* layout = nullptr;
  QWidget* header = row_widget(QStringLiteral("header"), layout, 8, this);

  auto* title = new QLabel(QStringLiteral("糯波波"), header);
  title->setObjectName(QStringLiteral("panelTitle"));
  layout->addWidget(title);

  // Kept as a member because sync replaces this starting text with the current state name.
  state_label_ = new QLabel(QStringLiteral("待机"), header);
  state_label_->setObjectName(QStringLiteral("stateLabel"));
  layout->addWidget(state_label_, 0, Qt::AlignVCenter);  // a pill, not a full-height box
  layout->addStretch();

  QToolButton* close = tool_button(QStringLiteral("closeButton"), QString(), header);
  close->setIcon(tinted(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, close),
                        close->iconSize(), QColor(0xa9, 0xcf, 0xe5)));
  close->setToolTip(QStringLiteral("关闭"));
  close->setAccessibleName(QStringLiteral("关闭"));
  // Hides just the panel and involves no callback, unlike the footer's hide button, which reports
  // through on_hide.
  connect(close, &QToolButton::clicked, this, &QWidget::hide);
  layout->addWidget(close);
  return header;
}

QToolButton* PetControlPanel::quick_button(const QString& text, std::function<void()> on_click,
                                           QWidget* row) {
  QToolButton* button = tool_button(QStringLiteral("quickButton"), text, row);
  // The connection owns the moved function, so the caller's copy need not outlive this call.
  // Passing the panel as context ends the connection when the panel is destroyed.
  connect(button, &QToolButton::clicked, this, [on_click = std::move(on_click)] { on_click(); });
  return button;
}

// Two of the buttons report their own callbacks; the other two request an action through preview.
// The equal expanding policies let the four share the row's width.
QWidget* PetControlPanel::build_quick_row() {
  QBoxLayout* layout = nullptr;
  QWidget* row = row_widget(QStringLiteral("quickRow"), layout, 5, this);
  const std::array<QToolButton*, 4> buttons{
      quick_button(QStringLiteral("投喂"), [this] { callbacks_.on_feed(); }, row),
      quick_button(QStringLiteral("说话"), [this] { callbacks_.on_say(); }, row),
      quick_button(QStringLiteral("开心"), [this] { preview(PetAction::HAPPY); }, row),
      quick_button(QStringLiteral("休息"), [this] { preview(PetAction::SLEEPING); }, row),
  };
  for (QToolButton* button : buttons) {
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(button);
  }
  return row;
}

// Builds one row of mutually exclusive buttons and appends each value with its button to the given
// list, which sync later searches. The list holds plain pointers; the row owns the buttons.
// Clicking the button that is already checked leaves it checked but still emits clicked, so the
// callback can arrive again with an unchanged value.
template <typename Value>
QWidget* PetControlPanel::choice_row(const QString& name,
                                     const std::vector<Choice<Value>>& choices,
                                     ChoiceButtons<Value>& buttons,
                                     const std::function<void(const Value&)>& on_choice) {
  QBoxLayout* layout = nullptr;
  QWidget* row = row_widget(name, layout, 5, this);
  // The group is a child of the row and goes away with it.
  auto* group = new QButtonGroup(row);
  group->setExclusive(true);
  for (const Choice<Value>& choice : choices) {
    QToolButton* button = tool_button(QStringLiteral("choiceButton"), choice.text, row);
    button->setCheckable(true);
    button->setAutoExclusive(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    group->addButton(button);
    layout->addWidget(button);
    buttons.emplace_back(choice.value, button);
    // Captures copies of the callback and the value, because both parameters refer to objects that
    // may be gone once the constructor has finished.
    connect(button, &QToolButton::clicked, this,
            [on_choice, value = choice.value] { on_choice(value); });
  }
  return row;
}

QWidget* PetControlPanel::build_footer() {
  QBoxLayout* layout = nullptr;
  QWidget* footer = row_widget(QStringLiteral("footer"), layout, 5, this);

  // Kept as a member so that toggle_expanded can swap its text.
  more_button_ = tool_button(QStringLiteral("moreButton"), MORE_TEXT, footer);
  more_button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(more_button_, &QToolButton::clicked, this, &PetControlPanel::toggle_expanded);
  layout->addWidget(more_button_, 1);

  // Shares the object name of the button beside it and therefore its style rule, so a lookup by
  // that name finds two buttons.
  QToolButton* hide_button = tool_button(QStringLiteral("moreButton"), QStringLiteral("隐藏"), footer);
  // Passes the request on; hiding anything, this panel included, is left to the callback.
  connect(hide_button, &QToolButton::clicked, this, [this] { callbacks_.on_hide(); });
  layout->addWidget(hide_button);
  return footer;
}

// Sets advanced_ first, because the toggle grid and the tools row use it as their parent. The
// order of the calls below is the order of the rows on screen.
QWidget* PetControlPanel::build_advanced_section() {
  advanced_ = new QWidget(this);
  advanced_->setObjectName(QStringLiteral("advancedSection"));
  auto* rows = new QVBoxLayout(advanced_);
  rows->setContentsMargins(0, 1, 0, 0);
  rows->setSpacing(8);

  rows->addWidget(divider(advanced_));
  rows->addWidget(compact_label(QStringLiteral("大小"), advanced_));
  // The buttons follow the order of SIZE_LEVELS, which also settles ties in select_nearest in
  // favour of the earlier level.
  std::vector<Choice<double>> sizes;
  for (const SizeLevel& level : SIZE_LEVELS) {
    sizes.push_back({level.label.toString(), level.multiplier});
  }
  rows->addWidget(choice_row<double>(QStringLiteral("sizeRow"), sizes, size_buttons_,
                                     [this](const double& size) { callbacks_.on_size(size); }));

  QBoxLayout* action_layout = nullptr;
  QWidget* action_row = row_widget(QStringLiteral("actionRow"), action_layout, 5, advanced_);
  action_layout->addWidget(
      quick_button(QStringLiteral("发呆"), [this] { preview(PetAction::THINKING); }, action_row));
  action_layout->addWidget(
      quick_button(QStringLiteral("扫地"), [this] { preview(PetAction::SWEEPING); }, action_row));
  action_layout->addStretch();
  rows->addWidget(action_row);

  rows->addWidget(compact_label(QStringLiteral("陪伴节奏"), advanced_));
  rows->addWidget(choice_row<QString>(
      QStringLiteral("activityRow"),
      {{QStringLiteral("安静"), QStringLiteral("calm")},
       {QStringLiteral("适中"), QStringLiteral("balanced")},
       {QStringLiteral("活泼"), QStringLiteral("lively")}},
      activity_buttons_, [this](const QString& level) { callbacks_.on_activity_level(level); }));

  rows->addWidget(compact_label(QStringLiteral("走路速度"), advanced_));
  using settings::WALK_SPEEDS;
  rows->addWidget(choice_row<double>(
      QStringLiteral("speedRow"),
      {{QStringLiteral("慢"), WALK_SPEEDS[0]},
       {QStringLiteral("适中"), WALK_SPEEDS[1]},
       {QStringLiteral("快"), WALK_SPEEDS[2]}},
      speed_buttons_, [this](const double& speed) { callbacks_.on_walk_speed(speed); }));

  rows->addWidget(build_toggle_grid());
  rows->addWidget(build_tools_row());

  // Matches the initial expanded_ of false. Without an explicit hide the section would appear
  // together with the panel on the first show.
  advanced_->hide();
  return advanced_;
}

// Builds the check boxes from a table that ties each text to the callback it reports to and the
// member that stores its box. A new switch needs an entry here, a line in checked and a line in
// sync.
QWidget* PetControlPanel::build_toggle_grid() {
  auto* grid_widget = new QWidget(advanced_);
  grid_widget->setObjectName(QStringLiteral("toggleGrid"));
  auto* grid = new QGridLayout(grid_widget);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(2);

  using Callback = std::function<void(bool)> PanelCallbacks::*;
  // Holds pointers to members rather than the callbacks themselves, so a click looks the function
  // up in callbacks_ at that moment.
  struct Toggle {
    const char16_t* text;
    Callback callback;
    QCheckBox* PetControlPanel::*box;
  };
  // Filled row by row, left column first.
  const std::array<Toggle, 10> toggles{{
      {u"本地感知", &PanelCallbacks::on_awareness, &PetControlPanel::awareness_},
      {u"窗口置顶", &PanelCallbacks::on_topmost, &PetControlPanel::topmost_},
      {u"读取标题", &PanelCallbacks::on_read_window_title, &PetControlPanel::read_window_title_},
      {u"全屏隐藏", &PanelCallbacks::on_fullscreen_hide, &PetControlPanel::fullscreen_hide_},
      {u"检测空闲", &PanelCallbacks::on_idle_detection, &PetControlPanel::idle_detection_},
      {u"鼠标穿透", &PanelCallbacks::on_passthrough, &PetControlPanel::passthrough_},
      {u"开机自启", &PanelCallbacks::on_autostart, &PetControlPanel::autostart_},
      {u"减少动态", &PanelCallbacks::on_reduced_motion, &PetControlPanel::reduced_motion_},
      {u"悬停暂停", &PanelCallbacks::on_hover_pause, &PetControlPanel::hover_pause_},
      {u"窗口落脚", &PanelCallbacks::on_desktop_surfaces, &PetControlPanel::desktop_surfaces_},
  }};
  for (std::size_t i = 0; i < toggles.size(); ++i) {
    const Toggle& entry = toggles[i];
    auto* box = new QCheckBox(QString::fromUtf16(entry.text), grid_widget);
    box->setCursor(Qt::PointingHandCursor);
    box->setFocusPolicy(Qt::NoFocus);
    // `clicked` comes from the user (or click()), never from setChecked.
    connect(box, &QCheckBox::clicked, this,
            [this, callback = entry.callback](bool checked) { (callbacks_.*callback)(checked); });
    // sync uses these members without a null check, so a box missing from the table would crash
    // there.
    this->*entry.box = box;
    // Two columns: entry 5, counted from 0, lands in row 2, column 1.
    grid->addWidget(box, static_cast<int>(i / 2), static_cast<int>(i % 2));
  }
  return grid_widget;
}

// Same table approach as the toggle grid, but the buttons need no members because sync has nothing
// to show in them. The name column picks the style, which is why two buttons share one.
QWidget* PetControlPanel::build_tools_row() {
  QBoxLayout* layout = nullptr;
  QWidget* row = row_widget(QStringLiteral("toolsRow"), layout, 5, advanced_);
  struct Tool {
    const char16_t* text;
    const char16_t* name;
    std::function<void()> PanelCallbacks::*callback;
  };
  const std::array<Tool, 3> tools{{
      {u"回到屏幕内", u"utilityButton", &PanelCallbacks::on_snap},
      {u"隐私", u"utilityButton", &PanelCallbacks::on_privacy},
      {u"退出", u"dangerButton", &PanelCallbacks::on_quit},
  }};
  for (const Tool& tool : tools) {
    auto* button = new QPushButton(QString::fromUtf16(tool.text), row);
    button->setObjectName(QString::fromUtf16(tool.name));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(button, &QPushButton::clicked, this,
            [this, callback = tool.callback] { (callbacks_.*callback)(); });
    layout->addWidget(button);
  }
  return row;
}

// Reports the action by its string value. The panel does not touch its own state label here; that
// text changes with the next sync.
void PetControlPanel::preview(PetAction action) { callbacks_.on_action(to_qstring(action)); }

// Safe to call from inside a callback as far as signals go: setChecked may emit toggled, but the
// controls are connected to clicked, so nothing is reported back and no loop starts.
void PetControlPanel::sync(const PanelValues& values) {
  select_value(mode_buttons_, values.mode);
  select_nearest(size_buttons_, values.size);
  select_value(activity_buttons_, values.activity_level);
  select_nearest(speed_buttons_, values.walk_speed);
  awareness_->setChecked(values.awareness);
  read_window_title_->setChecked(values.read_window_title);
  idle_detection_->setChecked(values.idle_detection);
  topmost_->setChecked(values.topmost);
  fullscreen_hide_->setChecked(values.fullscreen_hide);
  passthrough_->setChecked(values.passthrough);
  autostart_->setChecked(values.autostart);
  reduced_motion_->setChecked(values.reduced_motion);
  hover_pause_->setChecked(values.hover_pause);
  desktop_surfaces_->setChecked(values.desktop_surfaces);
  state_label_->setText(values.state_name);
}

void PetControlPanel::toggle_expanded() {
  expanded_ = !expanded_;
  advanced_->setVisible(expanded_);
  more_button_->setText(expanded_ ? LESS_TEXT : MORE_TEXT);
  // The zero timer runs the fit from the event loop, after this click has been handled, rather
  // than in the middle of it. With the panel as context, the call is dropped if the panel is
  // destroyed first.
  QTimer::singleShot(0, this, &PetControlPanel::fit);
}

void PetControlPanel::fit_to_content() {
  // Style-sheet sizes and fonts count only once the widgets are polished.
  ensurePolished();
  if (QLayout* top = layout()) {
    // Drops the cached size hints and computes the layout again, so the height read below reflects
    // whether the advanced section is now visible.
    top->invalidate();
    top->activate();
  }
  const int height = sizeHint().height();
  // A resize cannot go below the minimum height, so one left from the expanded state would stop
  // the panel from shrinking when it is collapsed.
  setMinimumHeight(0);
  resize(PANEL_WIDTH, height);
}

// Uses the current size, so fit_to_content has to come first. The anchor is the frame rectangle
// given at opening; if the pet has moved since, the panel still goes by the old place.
void PetControlPanel::keep_in_place() {
  const std::vector<PanelScreen> screens = current_screens();
  if (anchor_) {
    move(place_beside_pet(*anchor_, size(), pet_screen_area(screens, *anchor_)));
    return;
  }
  // Without an anchor the current position picks the screen, and the panel moves no further than
  // clamping requires. If no area is found for that position, the panel stays where it is.
  if (const std::optional<QRect> area = point_screen_area(screens, pos())) {
    move(clamp_into(pos(), size(), *area));
  }
}

void PetControlPanel::fit() {
  fit_to_content();
  keep_in_place();
}

// Stores the anchor before placing, since keep_in_place reads it. Size and position are set before
// show, so the panel does not appear in one place and then jump. Calling it while the panel is
// open simply moves it and brings it to the front.
void PetControlPanel::popup_near_pet(const QRect& pet_frame) {
  anchor_ = pet_frame;
  fit_to_content();
  keep_in_place();
  show();
  raise();
}

void PetControlPanel::popup_at(QPoint point) {
  // Clears an anchor from an earlier opening beside the pet; otherwise expanding the section would
  // make fit move the panel away from this point and back to the pet.
  anchor_.reset();
  fit_to_content();
  move(place_at_point(point, size(), point_screen_area(current_screens(), point)));
  show();
  raise();
}

}  // namespace nuobobo::gui
