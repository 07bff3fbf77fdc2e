// The tray, the context menu, the control panel's wiring and refresh, and the
// window's settings handlers, on the offscreen platform: the tray menu and
// its icon, what a right click and the tray open, and for each handler what
// success, a refusal and a failure leave behind (box, stored value, panel,
// line said).

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "behavior/activity_director.h"
#include "core/json_file.h"
#include "animation/state_machine.h"
#include "gui/control_panel.h"
#include "gui/food_panel.h"
#include "gui/renderer.h"
#include "gui/tray.h"
#include "gui/window.h"
#include "pet/movement.h"
#include "pet/surfaces.h"
#include "settings/config.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

namespace nuobobo::gui {
namespace {

namespace fs = std::filesystem;
using core::Json;
using testing::FakeMessageBoxes;
using Box = FakeMessageBoxes::Box;

// Starting with the system as a desktop would answer it, with failures on
// request.
class FakeAutostart final : public platform::Autostart {
 public:
  bool available() const override { return is_available; }
  fs::path entry_path() const override { return path; }
  // The failure is thrown before anything is recorded or written, so a failing enable leaves
  // enabled_with as it was and puts no file at path. On success the file at path stands for the
  // entry, and tests look for it with fs::exists.
  void enable(const platform::LaunchCommand& command) override {
    if (enable_failure) {
      throw std::runtime_error(*enable_failure);
    }
    enabled_with = command;
    testing::write_text(path, "entry");
  }
  // Returns what fs::remove reports: true when an entry was there and is gone, false when there
  // was none to remove. A requested failure is thrown first, so the entry then survives.
  bool disable() override {
    if (disable_failure) {
      throw std::runtime_error(*disable_failure);
    }
    return fs::remove(path);
  }

  bool is_available = true;
  fs::path path;
  // While a text is set, enable() or disable() throws it as the exception's message; the window is
  // expected to show that message after "设置失败：". Empty means the call goes through.
  std::optional<std::string> enable_failure;
  std::optional<std::string> disable_failure;
  std::optional<platform::LaunchCommand> enabled_with;
};

class TrayTest : public testing::WindowFixture {
 protected:
  // Reads the file again at each call, so a check through stored() sees what reached the disk,
  // while config_->data() shows the value in memory. Failure tests compare both, because a failed
  // save must change neither.
  Json stored() const { return core::read_json_object(data_dir() / "config.json"); }

  // Every later save fails: the temporary file cannot be made.
  void block_saves() const { fs::create_directories(data_dir() / "config.json.tmp" / "busy"); }

  // Finds the toggle by its visible text, searching nested children too. The panel need not be
  // open: control_panel() hands back an existing panel even right after make_window(), and click()
  // works on a widget that is not shown. With no match the failure is recorded and nullptr
  // returned, so callers that dereference the result directly stop there.
  QCheckBox* toggle(const char* text) const {
    for (QCheckBox* box : window_->control_panel().findChildren<QCheckBox*>()) {
      if (box->text() == QString::fromUtf8(text)) {
        return box;
      }
    }
    ADD_FAILURE() << "no toggle " << text;
    return nullptr;
  }

  // Same search as toggle(), for the tool buttons: modes, sizes, speeds and the quick actions. The
  // first button with the text wins, so a second one with the same label would go unnoticed here.
  QToolButton* button(const char* text) const {
    for (QToolButton* b : window_->control_panel().findChildren<QToolButton*>()) {
      if (b->text() == QString::fromUtf8(text)) {
        return b;
      }
    }
    ADD_FAILURE() << "no button " << text;
    return nullptr;
  }

  // Separators carry no text of their own, so a dash takes their place and a single list
  // comparison covers both the entries and where the separator stands.
  QStringList menu_texts() const {
    QStringList texts;
    for (const QAction* action : window_->tray().menu().actions()) {
      texts << (action->isSeparator() ? QStringLiteral("—") : action->text());
    }
    return texts;
  }

  QAction* menu_entry(const char* text) const {
    for (QAction* action : window_->tray().menu().actions()) {
      if (action->text() == QString::fromUtf8(text)) {
        return action;
      }
    }
    ADD_FAILURE() << "no menu entry " << text;
    return nullptr;
  }

  // sendEvent delivers before it returns, so the panel's state can be checked on the next line
  // without running an event loop. The event carries the point twice, in window and in screen
  // coordinates.
  void right_click() {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 200), window_->mapToGlobal(QPoint(40, 200)));
    QCoreApplication::sendEvent(window_.get(), &event);
  }

  // Call it before make_window(), as both users do, so the window is built with the fake. The test
  // shares ownership and can set failures or read enabled_with later. The entry lies below
  // data_dir(), so emptying that folder between cases removes the entry too.
  std::shared_ptr<FakeAutostart> fake_autostart() {
    auto fake = std::make_shared<FakeAutostart>();
    fake->path = data_dir() / "autostart" / "nuobobo.desktop";
    autostart_ = fake;
    return fake;
  }
};

// ---- the tray ---------------------------------------------------------------

TEST_F(TrayTest, MenuHasItsEntriesInOrderAndTheIconNoTooltip) {
  PetWindow& window = make_window();
  EXPECT_EQ(menu_texts(), (QStringList{QStringLiteral("显示/隐藏"), QStringLiteral("打开快速控制"),
                                       QStringLiteral("暂停/启用环境感知"), QStringLiteral("检查更新"),
                                       QStringLiteral("—"), QStringLiteral("退出")}));
  EXPECT_EQ(window.tray().icon().contextMenu(), &window.tray().menu());
  // Being the window's child, the icon is destroyed together with the window.
  EXPECT_EQ(window.tray().icon().parent(), &window);
  EXPECT_FALSE(window.tray().icon().icon().isNull());
  EXPECT_TRUE(window.tray().icon().toolTip().isEmpty());
  // The window's update action and the menu entry are one object, so a text set through
  // update_action() is what the menu shows.
  EXPECT_EQ(window.update_action(), menu_entry("检查更新"));
}

TEST_F(TrayTest, MenuEntriesDoWhatTheySay) {
  PetWindow& window = make_window();
  // The panel is opened first so that hiding the pet has a panel to take along; otherwise the
  // check on the panel below would hold without any work done.
  window.control_panel().popup_at(QPoint(10, 10));

  menu_entry("显示/隐藏")->trigger();  // hides the pet and its panel
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(window.control_panel().isVisible());
  menu_entry("显示/隐藏")->trigger();
  EXPECT_TRUE(window.isVisible());

  menu_entry("暂停/启用环境感知")->trigger();
  EXPECT_EQ(stored()["awareness"]["enabled"], false);
  EXPECT_EQ(window.last_line(), QStringLiteral("本地环境感知已暂停。"));
  // The change came from the tray, not from the panel, so this shows that the panel's toggle is
  // refreshed by changes made elsewhere.
  EXPECT_FALSE(toggle("本地感知")->isChecked());
  menu_entry("暂停/启用环境感知")->trigger();
  EXPECT_EQ(stored()["awareness"]["enabled"], true);
  EXPECT_EQ(window.last_line(), QStringLiteral("本地环境感知已开启。"));

  menu_entry("打开快速控制")->trigger();
  EXPECT_TRUE(window.control_panel().isVisible());
  // An empty anchor tells this opening from a right click, which anchors the panel to the pet's
  // frame.
  EXPECT_FALSE(window.control_panel().anchor().has_value());

  // Without an updater, "检查更新" says nothing and changes nothing.
  const Json before = stored();
  const QString line = window.last_line();
  menu_entry("检查更新")->trigger();
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(window.last_line(), line);
  EXPECT_TRUE(boxes_->boxes.empty());

  // Nothing else happens between the move and quitting, so a stored x of 333 shows that the
  // position is written by the time the quit entry has done its work.
  window.move(333, 444);
  menu_entry("退出")->trigger();
  EXPECT_EQ(stored()["x"], 333);
  EXPECT_FALSE(window.tray().icon().isVisible());
}

TEST_F(TrayTest, OnlyAPlainClickOnTheIconShowsOrHides) {
  PetWindow& window = make_window();
  // The window is visible at the start and checked after each reason, so a single wrong toggle
  // fails at the reason that caused it rather than being undone by the next one.
  for (const auto reason : {QSystemTrayIcon::DoubleClick, QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick,
                            QSystemTrayIcon::Unknown}) {
    window._on_tray_activated(reason);
    EXPECT_TRUE(window.isVisible()) << reason;
  }
  window.control_panel().popup_at(QPoint(10, 10));
  window._on_tray_activated(QSystemTrayIcon::Trigger);
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(window.control_panel().isVisible());
  window._on_tray_activated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(window.isVisible());
}

// Three folders cover the fallback: "small" has no icon.png but three sized files, "broken" has an
// icon.png that is not an image plus one sized file, and "nothing" does not exist.
TEST(TrayIcon, SmallSizesWhenTheIconIsMissing) {
  const fs::path shipped = fs::path(NUOBOBO_SOURCE_DIR) / "sprites";
  const testing::TempDir dir;
  fs::create_directories(dir / "small" / "icons");
  for (const char* name : {"icon_16.png", "icon_32.png", "icon_64.png"}) {
    fs::copy_file(shipped / "icons" / name, dir / "small" / "icons" / name);
  }
  testing::write_text(dir / "broken" / "icon.png", "not a picture");
  fs::create_directories(dir / "broken" / "icons");
  fs::copy_file(shipped / "icons" / "icon_24.png", dir / "broken" / "icons" / "icon_24.png");

  // The shipped folder holds the small files as well, as they are copied from it above, yet only
  // 256 is reported: when icon.png can be read, it is used alone.
  EXPECT_EQ(tray_icon(shipped).availableSizes(), (QList<QSize>{QSize(256, 256)}));
  EXPECT_EQ(tray_icon(dir / "small").availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32), QSize(64, 64)}));
  EXPECT_EQ(tray_icon(dir / "broken").availableSizes(), (QList<QSize>{QSize(24, 24)}));
  EXPECT_TRUE(tray_icon(dir / "nothing").isNull());
}

// ---- opening and refreshing the panel ----------------------------------------

TEST_F(TrayTest, RightClickInterruptsAndOpensThePanelBesideThePet) {
  PetWindow& window = make_window();
  // Asserted, because without a running activity the later check that none is active would prove
  // nothing about the right click.
  ASSERT_TRUE(window.activity_director().start(behavior::ActivityKind::OBSERVE, now_));
  window._request_action(animation::PetAction::HAPPY, now_, "test", true);
  right_click();
  EXPECT_FALSE(window.activity_director().active());
  EXPECT_TRUE(window.control_panel().isVisible());
  EXPECT_EQ(window.control_panel().anchor(), window.frameGeometry());
  // The label is filled in when the panel opens. The right click ends the activity but leaves the
  // requested action current, so the label names that action.
  EXPECT_EQ(window.control_panel().findChild<QLabel*>(QStringLiteral("stateLabel"))->text(), QStringLiteral("开心"));
}

TEST_F(TrayTest, PanelsAreMadeWhenFirstOpenedAndShowWhatChangedBefore) {
  PetWindow& window = make_window(Json{{"mode", "follow"}});
  // Counts the panels among the application's top-level widgets instead of asking the window,
  // because control_panel() would itself make the panel and spoil a count of zero. Each widget
  // adds 0 or 1, for either kind of panel.
  const auto panels_made = [] {
    int made = 0;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
      made += qobject_cast<const PetControlPanel*>(widget) != nullptr || qobject_cast<const FoodPanel*>(widget) != nullptr;
    }
    return made;
  };
  EXPECT_EQ(panels_made(), 0);
  window.set_mode(QStringLiteral("still"));
  window.on_food(QStringLiteral("fish"));  // fed without the panel: nothing to close
  EXPECT_EQ(panels_made(), 0);

  right_click();
  ASSERT_TRUE(window.control_panel().isVisible());
  // The window started with "follow" and changed to "still" before any panel existed, so a panel
  // that took its state from the starting settings would check the wrong button.
  EXPECT_TRUE(button("静止")->isChecked());
  // One and not two: opening the control panel does not make the food panel.
  EXPECT_EQ(panels_made(), 1);
}

TEST_F(TrayTest, FromTheTrayThePanelOpensAtThePetAndTheHiddenPetStaysHidden) {
  PetWindow& window = make_window();
  window.move(100, 120);
  window.hide();
  window._open_control_panel_from_tray();
  EXPECT_TRUE(window.control_panel().isVisible());
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(window.control_panel().anchor().has_value());
  // With no anchor the panel is placed 12 pixels right of and below the window's corner: 100 + 12
  // = 112 and 120 + 12 = 132. The position is used although the pet is hidden.
  EXPECT_EQ(window.control_panel().pos(), QPoint(112, 132));
}

TEST_F(TrayTest, PanelShowsTheValuesInForceWithTheirOverrides) {
  const Json overrides = Json::parse(R"({"mode": "still", "awareness": {"enabled": false},
                                         "comfort": {"reduced_motion": true, "desktop_surfaces": false}})");
  // Three sources meet here. The stored settings give topmost, passthrough, autostart and
  // hover_pause; the overrides give the mode, awareness.enabled, reduced_motion and
  // desktop_surfaces; title reading, idle detection and fullscreen hiding come from the defaults.
  // Both sources have a "comfort" section, and the stored hover_pause must survive, so overrides
  // are applied key by key and not by replacing a whole section.
  make_window(Json{{"mode", "follow"}, {"passthrough", true}, {"autostart", true}, {"topmost", false},
                   {"comfort", {{"hover_pause", false}}}},
              {}, overrides);
  window_->_refresh_control_panel();
  // The mode row shows the movement's mode, here the override it was built with.
  EXPECT_TRUE(button("静止")->isChecked());
  const std::array<std::pair<const char*, bool>, 10> toggles{{{"本地感知", false},
                                                              {"读取标题", true},
                                                              {"检测空闲", true},
                                                              {"窗口置顶", false},
                                                              {"全屏隐藏", false},
                                                              {"鼠标穿透", true},
                                                              {"开机自启", true},
                                                              {"减少动态", true},
                                                              {"悬停暂停", false},
                                                              {"窗口落脚", false}}};
  for (const auto& [text, on] : toggles) {
    EXPECT_EQ(toggle(text)->isChecked(), on) << text;
  }
  // A stored click-through is not in force at start: the pet takes clicks.
  EXPECT_FALSE(window_->click_through());
  // Stronger than the check before it: the platform was not asked to change click-through at all,
  // not even to switch it off.
  EXPECT_TRUE(input_->calls.empty());
}

TEST_F(TrayTest, QuickButtonsReachTheirTopics) {
  PetWindow& window = make_window();
  right_click();
  button("投喂")->click();
  EXPECT_TRUE(window.food_panel().isVisible());
  button("开心")->click();
  EXPECT_EQ(window.action_machine().current(), animation::PetAction::HAPPY);
  // The line itself is left open; what counts is that the pet said something, which it had not
  // been made to do by this test before.
  button("说话")->click();
  EXPECT_FALSE(window.last_line().isEmpty());
}

TEST_F(TrayTest, HideButtonHidesThePanelThenThePet) {
  PetWindow& window = make_window();
  right_click();
  button("隐藏")->click();
  EXPECT_FALSE(window.control_panel().isVisible());
  EXPECT_FALSE(window.isVisible());
}

// ---- each handler's outcomes ---------------------------------------------------

// One panel toggle clicked by the user: what is stored, what the toggle shows
// afterwards and which box appeared, on success and with saving blocked.
TEST_F(TrayTest, ToggleOutcomes) {
  // One row per panel toggle. `initial` is the default with no config.json present, so a click
  // must turn it into its opposite: topmost starts true and is stored as false.
  struct Case {
    const char* toggle;
    const char* section;  // nullptr: a top-level key
    const char* key;
    bool initial;
  };
  const std::array cases{
      Case{"窗口置顶", nullptr, "topmost", true},
      Case{"鼠标穿透", nullptr, "passthrough", false},
      Case{"开机自启", nullptr, "autostart", false},
      Case{"减少动态", "comfort", "reduced_motion", false},
      Case{"悬停暂停", "comfort", "hover_pause", true},
      Case{"本地感知", "awareness", "enabled", true},
      Case{"读取标题", "awareness", "read_window_title", true},
      Case{"检测空闲", "awareness", "idle_detection", true},
      Case{"全屏隐藏", "awareness", "hide_on_fullscreen", false},
      Case{"窗口落脚", "comfort", "desktop_surfaces", true},
  };
  // A missing section or key gives null instead of an exception. Null equals neither true nor
  // false, so a setting that was not stored shows up as an ordinary failed comparison.
  const auto value_in = [](const Json& settings, const Case& c) {
    return c.section == nullptr ? settings.value(c.key, Json()) : settings.value(c.section, Json::object()).value(c.key, Json());
  };
  for (const Case& c : cases) {
    for (const bool saving : {true, false}) {
      SCOPED_TRACE(std::string(c.toggle) + (saving ? ", saved" : ", save fails"));
      // Each pass needs an empty folder: the file left by a saved pass would change the starting
      // values, and the folder left by block_saves() would make the next saves fail.
      fs::remove_all(data_dir());
      fs::create_directories(data_dir());
      boxes_->boxes.clear();
      make_window();
      // Blocked after the window is built, so the save made for the click is the one that meets
      // the obstacle.
      if (!saving) {
        block_saves();
      }
      toggle(c.toggle)->click();

      if (saving) {
        EXPECT_TRUE(boxes_->boxes.empty());
        EXPECT_EQ(value_in(stored(), c), !c.initial);
        EXPECT_EQ(value_in(config_->data(), c), !c.initial);
        EXPECT_EQ(toggle(c.toggle)->isChecked(), !c.initial);
      } else {
        ASSERT_EQ(boxes_->boxes.size(), 1u);
        EXPECT_EQ(boxes_->boxes[0].kind, QStringLiteral("warning"));
        EXPECT_EQ(boxes_->boxes[0].title, QString::fromUtf8(c.toggle));
        EXPECT_TRUE(boxes_->boxes[0].text.startsWith(QStringLiteral("设置失败："))) << boxes_->boxes[0].text.toStdString();
        // The folder was empty and the one save failed, so no file may exist, not even a partly
        // written one.
        EXPECT_FALSE(fs::exists(data_dir() / "config.json"));
        EXPECT_EQ(value_in(config_->data(), c), c.initial);  // not changed in memory either
        EXPECT_EQ(toggle(c.toggle)->isChecked(), c.initial);  // the panel shows it back
      }
    }
  }
}

TEST_F(TrayTest, ModeStopsWalkingIsStoredAndDelaysTheNextActivity) {
  PetWindow& window = make_window();
  // A cursor away from the pet gives follow mode somewhere to walk, and one tick 0.02 s later sets
  // it off. Only a walking pet can show that changing the mode stops the walk.
  screens_->cursor = QPoint(100, 1000);
  window.set_mode(QStringLiteral("follow"));
  tick_at(now_ + 0.02);
  ASSERT_TRUE(window.movement().is_walking());

  ASSERT_TRUE(window.activity_director().start(behavior::ActivityKind::OBSERVE, now_));
  button("静止")->click();
  EXPECT_EQ(window.movement().mode(), QStringLiteral("still"));
  EXPECT_FALSE(window.movement().is_walking());
  EXPECT_EQ(stored()["mode"], "still");
  EXPECT_FALSE(window.activity_director().active());
  // If no decision is planned, value_or gives 0.0 and the comparison fails, so this also demands
  // that a next decision exists.
  EXPECT_GE(window.activity_director().next_decision_at().value_or(0.0), now_ + 1.5);

  // An unknown mode falls back to "wander", and the fallback is what is stored, not the word that
  // was asked for.
  window.set_mode(QStringLiteral("bogus"));
  EXPECT_EQ(stored()["mode"], "wander");
  EXPECT_TRUE(button("散步")->isChecked());

  block_saves();
  button("跟随")->click();
  EXPECT_EQ(window.movement().mode(), QStringLiteral("wander"));
  // The click was on "跟随", so the panel has to be refreshed after the failure to show the mode
  // still in force.
  EXPECT_TRUE(button("散步")->isChecked());
  ASSERT_EQ(boxes_->boxes.size(), 1u);
  EXPECT_EQ(boxes_->boxes[0].title, QStringLiteral("移动"));
}

TEST_F(TrayTest, SizeFailureLeavesThePetAsItWas) {
  PetWindow& window = make_window();
  window.control_panel().popup_at(QPoint(10, 10));
  button("更多设置")->click();
  block_saves();
  button("大")->click();
  ASSERT_EQ(boxes_->boxes.size(), 1u);
  EXPECT_EQ(boxes_->boxes[0].title, QStringLiteral("大小"));
  // The value in memory, the pet's height, the window's height and the checked button must agree.
  // If the new size were applied before the save succeeded, some of them would have moved on.
  EXPECT_EQ(config_->data()["size"], 0.7);
  EXPECT_EQ(window.current_height(), 238);
  EXPECT_EQ(window.height(), 322);
  EXPECT_TRUE(button("中")->isChecked());
}

TEST_F(TrayTest, WalkingSpeedIsTheNearestOfferedOne) {
  struct Case {
    double asked;
    double chosen;
  };
  PetWindow& window = make_window();
  // The offered speeds seen here are 64, 82 and 104. 90 goes to 82, being 8 away from it and 14
  // from 104. 73 lies 9 from both 64 and 82, and the tie goes to the slower one. 500 and -3 lie
  // outside the range and end at its nearest end.
  for (const Case& c : {Case{104.0, 104.0}, Case{73.0, 64.0}, Case{90.0, 82.0}, Case{500.0, 104.0}, Case{-3.0, 64.0}}) {
    window.set_walk_speed(c.asked);
    EXPECT_EQ(window.movement().speed(), c.chosen) << c.asked;
    EXPECT_EQ(stored()["comfort"]["walk_speed"], c.chosen) << c.asked;
  }
  window.control_panel().popup_at(QPoint(10, 10));
  button("更多设置")->click();
  button("慢")->click();
  EXPECT_EQ(stored()["comfort"]["walk_speed"], 64.0);

  block_saves();
  button("快")->click();
  // "快" would have meant another speed; the 64 chosen with "慢" stays in the movement as well as on
  // the panel, because the save failed.
  EXPECT_EQ(window.movement().speed(), 64.0);
  EXPECT_TRUE(button("慢")->isChecked());
  ASSERT_EQ(boxes_->boxes.size(), 1u);
  EXPECT_EQ(boxes_->boxes[0].title, QStringLiteral("走路速度"));
}

TEST_F(TrayTest, WindowTopsReachTheSurfaceTracker) {
  PetWindow& window = make_window();
  window.set_desktop_surfaces(false);
  EXPECT_FALSE(window.surface_tracker().enabled());
  EXPECT_EQ(stored()["comfort"]["desktop_surfaces"], false);
  block_saves();
  // Surfaces are off, so this click asks for them to be switched on. The failed save must leave
  // the tracker, the value in memory and the toggle all off.
  toggle("窗口落脚")->click();
  EXPECT_FALSE(window.surface_tracker().enabled());
  EXPECT_EQ(config_->data()["comfort"]["desktop_surfaces"], false);
  EXPECT_FALSE(toggle("窗口落脚")->isChecked());
  ASSERT_EQ(boxes_->boxes.size(), 1u);
  EXPECT_EQ(boxes_->boxes[0].title, QStringLiteral("窗口落脚"));
}

TEST_F(TrayTest, ReducedMotionReachesTheRenderer) {
  PetWindow& window = make_window();
  window.set_reduced_motion(true);
  EXPECT_TRUE(window.renderer().reduced_motion());
  EXPECT_EQ(stored()["comfort"]["reduced_motion"], true);
  block_saves();
  window.set_reduced_motion(false);
  // Still true: the renderer keeps the value that was last saved, since the attempt to switch it
  // off could not be stored.
  EXPECT_TRUE(window.renderer().reduced_motion());
}

TEST_F(TrayTest, TopmostShowsThePetAgainAndKeepsClickThrough) {
  PetWindow& window = make_window();
  window.set_passthrough(true);
  ASSERT_TRUE(window.click_through());
  window.hide();
  // Forget the call that switched click-through on above, so that what is recorded from here on
  // comes from set_topmost().
  input_->calls.clear();

  window.set_topmost(false);
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::Tool));
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(stored()["topmost"], false);
  // The flag change ended click-through; it is switched on again.
  ASSERT_FALSE(input_->calls.empty());
  // The handle is read after the change, because Qt may give the widget a new native window when
  // its flags change. Click-through belongs to the native window, so it must be set on the one in
  // use now.
  EXPECT_EQ(input_->calls.back(), std::make_pair(static_cast<platform::WindowHandle>(window.winId()), true));
  EXPECT_TRUE(window.click_through());

  window.set_topmost(true);
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(stored()["topmost"], true);
}

TEST_F(TrayTest, ClickThroughOutcomes) {
  // An empty `box` means that no box appears, except with `block_save`, where one appears and its
  // text is compared by its beginning. `in_force` is what the window does now; `stored` is the
  // value in the file, null when the key is absent.
  struct Case {
    const char* name;
    bool available;
    std::optional<std::string> refusal;
    bool block_save;
    bool tray;
    std::optional<Box> box;
    bool in_force;
    Json stored;
    QString line;
  };
  const QString title = QStringLiteral("鼠标穿透");
  const std::array cases{
      Case{"on", true, std::nullopt, false, true, std::nullopt, true, true,
           QStringLiteral("我隐身了！右键托盘图标可以解除。")},
      Case{"on without a tray", true, std::nullopt, false, false, std::nullopt, true, true,
           QStringLiteral("我隐身了！再打开一次糯波波就能解除。")},
      Case{"no click-through here", false, std::nullopt, false, true,
           Box{QStringLiteral("information"), title, QStringLiteral("鼠标穿透目前仅在 Windows 和 X11 桌面上可用。")},
           false, Json(), QString()},
      Case{"refused", true, std::string("X 服务器拒绝了窗口的输入区域（错误 8）。"), false, true,
           Box{QStringLiteral("warning"), title, QStringLiteral("设置失败：X 服务器拒绝了窗口的输入区域（错误 8）。")},
           false, Json(), QString()},
      Case{"save fails", true, std::nullopt, true, true, std::nullopt, false, Json(), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(data_dir());
    fs::create_directories(data_dir());
    boxes_->boxes.clear();
    // The platform's answers and the tray's presence are set before make_window(), so the window
    // meets them from its start. The fake input outlives each window, hence its recorded calls are
    // cleared for every case.
    input_->click_through_available = c.available;
    input_->refusal = c.refusal;
    input_->calls.clear();
    tray_available_ = c.tray;
    PetWindow& window = make_window();
    if (c.block_save) {
      block_saves();
    }
    toggle("鼠标穿透")->click();

    if (c.block_save) {
      ASSERT_EQ(boxes_->boxes.size(), 1u);
      EXPECT_TRUE(boxes_->boxes[0].text.startsWith(QStringLiteral("设置失败：")));
      // Switched on, then back off when the setting could not be kept.
      EXPECT_EQ(input_->calls.size(), 2u);
      EXPECT_FALSE(input_->through[window.winId()]);
    } else if (c.box) {
      ASSERT_EQ(boxes_->boxes.size(), 1u);
      // Box equality covers kind, title and text, so the platform's own refusal must appear in
      // full after the prefix.
      EXPECT_EQ(boxes_->boxes[0], *c.box);
    } else {
      EXPECT_TRUE(boxes_->boxes.empty());
    }
    EXPECT_EQ(window.click_through(), c.in_force);
    // Where the change was refused or not saved the key must be absent, not false; value() turns
    // the absence into the null the case expects.
    EXPECT_EQ(stored().value("passthrough", Json()), c.stored);
    EXPECT_EQ(toggle("鼠标穿透")->isChecked(), c.in_force);
    EXPECT_EQ(window.last_line(), c.line);
  }
}

TEST_F(TrayTest, ClickThroughOffKeepsOnlyThePetTakingClicks) {
  PetWindow& window = make_window();
  window.set_passthrough(true);
  window.set_passthrough(false);
  EXPECT_FALSE(window.click_through());
  EXPECT_EQ(stored()["passthrough"], false);
  const platform::WindowHandle handle = window.winId();
  // The whole list is compared: two calls, both for the pet's own handle. A call for a panel or
  // any other window would make it longer and fail.
  EXPECT_EQ(input_->calls, (std::vector<std::pair<platform::WindowHandle, bool>>{{handle, true}, {handle, false}}));
}

TEST_F(TrayTest, SecondStartWithoutATrayEndsClickThroughForTheRun) {
  for (const bool tray : {false, true}) {
    SCOPED_TRACE(tray ? "with a tray" : "without a tray");
    tray_available_ = tray;
    PetWindow& window = make_window();
    window.set_passthrough(true);
    // Hidden first, so that the second start has to bring the pet back as well as decide about
    // click-through.
    window.hide();
    window.activate_from_shortcut();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.click_through(), tray);  // with a tray, the tray ends it
    // The setting stays as chosen, as after a restart.
    EXPECT_EQ(stored()["passthrough"], true);
  }
}

TEST_F(TrayTest, AutostartWritesTheEntryAndSaysSoAfterTheSave) {
  PetWindow& window = make_window();
  // fake_autostart() is not used here, so the fixture's own autostart writes a real desktop entry
  // whose contents can be read.
  const fs::path entry = data_dir() / "autostart" / "nuobobo.desktop";
  toggle("开机自启")->click();
  EXPECT_TRUE(boxes_->boxes.empty());
  EXPECT_EQ(stored()["autostart"], true);
  // The newline in the searched text pins the end of the line: the program stands there without
  // quotes or arguments after it.
  EXPECT_EQ(testing::read_text(entry).find("Exec=/opt/糯波波/nuobobo\n") != std::string::npos, true);
  EXPECT_EQ(window.last_line(), QStringLiteral("已设置开机自启，明天见。"));
  EXPECT_TRUE(toggle("开机自启")->isChecked());

  toggle("开机自启")->click();
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_EQ(stored()["autostart"], false);
  EXPECT_EQ(window.last_line(), QStringLiteral("已取消开机自启。"));

  // Off again with no entry left: stored, nothing said.
  window.say(QStringLiteral("别的话"));
  // The line said just before is a marker. disable() finds no entry and reports false, so the
  // cancelled message must not replace the marker, though the setting is still stored.
  window.set_autostart(false);
  EXPECT_EQ(stored()["autostart"], false);
  EXPECT_EQ(window.last_line(), QStringLiteral("别的话"));
  EXPECT_TRUE(boxes_->boxes.empty());
}

TEST_F(TrayTest, AutostartOutcomes) {
  // `enable` is the direction of the click and `entry_before` whether an entry exists before it.
  // An empty `box` does not mean silence here: every case shows one box, and these are compared by
  // kind and beginning, since their text comes from the failed save.
  struct Case {
    const char* name;
    bool available;
    bool enable;
    bool entry_before;
    std::optional<std::string> enable_failure;
    std::optional<std::string> disable_failure;
    bool block_save;
    std::optional<Box> box;
    bool entry_after;
  };
  const QString title = QStringLiteral("开机自启");
  // Followed through for the last case: autostart is stored as true and the entry exists; the
  // click removes the entry, the save fails, and the entry is written again, so it exists
  // afterwards and the setting is still true.
  const std::array cases{
      Case{"unavailable", false, true, false, std::nullopt, std::nullopt, false,
           Box{QStringLiteral("information"), title, QStringLiteral("开机自启目前仅在 Windows 和 Linux 桌面上可用。")},
           false},
      Case{"entry cannot be written", true, true, false, std::string("无法把快捷方式保存到启动文件夹（错误 0x80070003）。"),
           std::nullopt, false,
           Box{QStringLiteral("warning"), title, QStringLiteral("设置失败：无法把快捷方式保存到启动文件夹（错误 0x80070003）。")},
           false},
      Case{"entry cannot be deleted", true, false, true, std::nullopt, std::string("无法删除开机自启项。"), false,
           Box{QStringLiteral("warning"), title, QStringLiteral("设置失败：无法删除开机自启项。")}, true},
      // The save fails after the entry changed: the entry is put back.
      Case{"save fails after writing", true, true, false, std::nullopt, std::nullopt, true, std::nullopt, false},
      Case{"save fails after deleting", true, false, true, std::nullopt, std::nullopt, true, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(data_dir());
    fs::create_directories(data_dir());
    boxes_->boxes.clear();
    const std::shared_ptr<FakeAutostart> autostart = fake_autostart();
    autostart->is_available = c.available;
    autostart->enable_failure = c.enable_failure;
    autostart->disable_failure = c.disable_failure;
    // A click inverts the toggle, so the stored start must be the opposite of the wanted
    // direction. It is also the value that the file, the memory and the toggle must show after
    // each of these failures.
    const bool before = !c.enable;
    PetWindow& window = make_window(Json{{"autostart", before}});
    if (c.entry_before) {
      testing::write_text(autostart->path, "entry");
    }
    if (c.block_save) {
      block_saves();
    }
    toggle("开机自启")->click();

    ASSERT_EQ(boxes_->boxes.size(), 1u);
    if (c.box) {
      EXPECT_EQ(boxes_->boxes[0], *c.box);
    } else {
      EXPECT_EQ(boxes_->boxes[0].kind, QStringLiteral("warning"));
      EXPECT_TRUE(boxes_->boxes[0].text.startsWith(QStringLiteral("设置失败：")));
    }
    EXPECT_EQ(fs::exists(autostart->path), c.entry_after);
    EXPECT_EQ(stored()["autostart"], before);
    EXPECT_EQ(config_->data()["autostart"], before);
    EXPECT_EQ(toggle("开机自启")->isChecked(), before);
    EXPECT_TRUE(window.last_line().isEmpty());  // nothing said without a saved change
  }
}

TEST_F(TrayTest, AutostartRunsTheProgramItWasGiven) {
  // The fake keeps the launch command as the window passed it, so its parts can be compared
  // without parsing a written entry. The working directory is expected to be the folder holding
  // the program.
  const std::shared_ptr<FakeAutostart> autostart = fake_autostart();
  PetWindow& window = make_window();
  window.set_autostart(true);
  ASSERT_TRUE(autostart->enabled_with.has_value());
  EXPECT_EQ(autostart->enabled_with->program, fs::path("/opt/糯波波/nuobobo"));
  EXPECT_EQ(autostart->enabled_with->working_directory, fs::path("/opt/糯波波"));
  EXPECT_TRUE(autostart->enabled_with->arguments.empty());
}

}  // namespace
}  // namespace nuobobo::gui
