// The tray and the control panel of the real program on a desktop with a
// window manager and a notification area (trayer): the icon is embedded, a
// click on it hides and shows the pet, its menu's "退出" ends the run cleanly;
// a right click on the pet opens the panel beside it, "更多设置" grows it,
// "大" makes the pet bigger and is saved, the close button hides the panel;
// at every size the panel stands beside the pet. With NUOBOBO_PANEL_SHOTS_DIR
// set, the tray menu and the panel beside the pet at every size, collapsed
// and expanded, are saved there (scripts/panel-screenshots).

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "pet_process.h"

namespace nuobobo::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using core::Json;

const QString PANEL_TITLE = QStringLiteral("糯波波快速控制");
constexpr int PANEL_WIDTH = 258;
constexpr int HOST_WIDTH = 200;
constexpr int HOST_HEIGHT = 32;

QRect display_rect() {
  const QStringList size = run_tool(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")}).split(u' ');
  return size.size() == 2 ? QRect(0, 0, size[0].toInt(), size[1].toInt()) : QRect();
}

std::optional<QRect> window_rect(const QString& id) {
  const QString out = run_tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
  QRect rect;
  bool any = false;
  for (const QString& line : out.split(u'\n')) {
    const int value = line.section(u'=', 1).toInt();
    if (line.startsWith(u"X=")) {
      rect.moveLeft(value);
      any = true;
    } else if (line.startsWith(u"Y=")) {
      rect.moveTop(value);
    } else if (line.startsWith(u"WIDTH=")) {
      rect.setWidth(value);
    } else if (line.startsWith(u"HEIGHT=")) {
      rect.setHeight(value);
    }
  }
  return any && rect.isValid() ? std::optional<QRect>(rect) : std::nullopt;
}

// The geometry of the shown window with this exact title once it has stopped
// changing; nothing when there is none within `timeout`.
std::optional<QRect> settled_rect(const QString& title, std::chrono::milliseconds timeout = 15s) {
  std::optional<QRect> last;
  std::optional<QRect> settled;
  wait_until(
      [&] {
        const QStringList found = find_windows(exact_title(title));
        const std::optional<QRect> now = found.isEmpty() ? std::nullopt : window_rect(found.first());
        if (now && last && *now == *last) {
          settled = now;
          return true;
        }
        last = now;
        return false;
      },
      timeout);
  return settled;
}

void pause(std::chrono::milliseconds time) {
  const auto until = std::chrono::steady_clock::now() + time;
  wait_until([&] { return std::chrono::steady_clock::now() >= until; }, time + 1s);
}

bool shown(const QString& title) { return !find_windows(exact_title(title)).isEmpty(); }

bool click(QPoint at, int button) {
  // No --sync: it waits for ever when the pointer is already there.
  run_tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                       QStringLiteral("click"), QString::number(button)});
  return true;
}

QImage screenshot(const fs::path& file) {
  run_tool(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QString::fromStdString(file.string())});
  return QImage(QString::fromStdString(file.string()));
}

bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 6;
}

// Rows of `area` that hold pixels of `colour`, grouped into bands of
// neighbouring rows; each band is the bounding box of its pixels.
std::vector<QRect> colour_bands(const QImage& image, const QRect& area, const QColor& colour) {
  std::vector<QRect> bands;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    int first = -1;
    int last = -1;
    for (int x = inside.left(); x <= inside.right(); ++x) {
      if (near(image.pixelColor(x, y), colour)) {
        first = first < 0 ? x : first;
        last = x;
      }
    }
    if (first < 0) {
      continue;
    }
    const QRect row(first, y, last - first + 1, 1);
    if (!bands.empty() && bands.back().bottom() >= y - 2) {
      bands.back() = bands.back().united(row);
    } else {
      bands.push_back(row);
    }
  }
  return bands;
}

// Runs of pixels of `colour` along row y within [left, right], at least
// `min_length` long.
std::vector<std::pair<int, int>> colour_runs(const QImage& image, int y, int left, int right, const QColor& colour,
                                             int min_length) {
  std::vector<std::pair<int, int>> runs;
  int start = -1;
  for (int x = left; x <= right + 1; ++x) {
    const bool in = x <= right && near(image.pixelColor(x, y), colour);
    if (in && start < 0) {
      start = x;
    } else if (!in && start >= 0) {
      if (x - start >= min_length) {
        runs.emplace_back(start, x - 1);
      }
      start = -1;
    }
  }
  return runs;
}

// The panel's colours (its style sheet): the text of "更多设置" and the
// close icon, a chosen and a free choice button.
const QColor MORE_TEXT(0xa9, 0xcf, 0xe5);
const QColor CHOSEN(0x56, 0xb9, 0xe3);
const QColor FREE(0x12, 0x37, 0x50);

// A notification area on the top right of the screen.
class TrayHost final {
 public:
  TrayHost() {
    const QRect screen = display_rect();
    rect_ = QRect(screen.right() - HOST_WIDTH + 1, 0, HOST_WIDTH, HOST_HEIGHT);
    process_.start(QStringLiteral("trayer"),
                   {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                    QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"),
                    QString::number(HOST_WIDTH), QStringLiteral("--heighttype"), QStringLiteral("pixel"),
                    QStringLiteral("--height"), QString::number(HOST_HEIGHT), QStringLiteral("--SetDockType"),
                    QStringLiteral("true"), QStringLiteral("--transparent"), QStringLiteral("false"),
                    QStringLiteral("--tint"), QStringLiteral("0x404040")});
    started_ = process_.waitForStarted(10000) &&
               wait_until([] { return !run_tool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                            QStringLiteral("--class"), QStringLiteral("trayer")})
                                           .isEmpty(); });
  }
  ~TrayHost() {
    process_.kill();
    process_.waitForFinished(5000);
  }
  TrayHost(const TrayHost&) = delete;
  TrayHost& operator=(const TrayHost&) = delete;

  bool started() const { return started_; }
  const QRect& rect() const { return rect_; }

  // The pet's icon embedded in the area, once it is there: a window of the
  // program's class inside the area's own windows (xdotool does not search
  // below the top-level windows, xwininfo's tree lists them all).
  std::optional<QRect> pet_icon() const {
    static const QRegularExpression line(QStringLiteral(
        "\\(\"nuobobo\" \"nuobobo\"\\)\\s+(\\d+)x(\\d+)\\+-?\\d+\\+-?\\d+\\s+\\+(-?\\d+)\\+(-?\\d+)"));
    std::optional<QRect> icon;
    wait_until([&] {
      const QString tree = run_tool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
      for (const QRegularExpressionMatch& m : line.globalMatch(tree)) {
        const QRect r(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
        if (rect_.contains(r) && r.width() > 4) {
          icon = r;
          return true;
        }
      }
      return false;
    });
    return icon;
  }

 private:
  QProcess process_;
  QRect rect_;
  bool started_ = false;
};

// The pet standing still, its data and autostart folder in the sandbox.
std::unique_ptr<PetProcess> start_pet(const PetSandbox& sandbox, const Json& settings = Json::object()) {
  Json config{{"mode", "still"}};
  config.update(settings);
  core::write_json_atomic(sandbox.data_dir() / "config.json", config);
  auto pet = sandbox.process();
  pet->env(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((sandbox.root() / "xdg").string()));
  pet->env(QStringLiteral("NUOBOBO_SMOKE_EXIT_MS"), QStringLiteral("60000"));  // a safety net only
  EXPECT_TRUE(pet->start());
  return pet;
}

class TrayE2E : public ::testing::Test {
 protected:
  fs::path shot() const { return shots_.path().toStdString() + "/screen.png"; }

  // A right click on the pet's body: the panel, once shown and settled.
  std::optional<QRect> open_panel(const QRect& pet) {
    if (!wait_until([&] {
          click(QPoint(pet.center().x(), pet.top() + pet.height() * 7 / 10), 3);
          return wait_until([] { return shown(PANEL_TITLE); }, 2s);
        })) {
      return std::nullopt;
    }
    return settled_rect(PANEL_TITLE);
  }

  // Clicks "更多设置" (the leftmost text of the panel's lowest row) and
  // waits for the panel to grow.
  std::optional<QRect> expand(const QRect& panel) {
    const QImage image = screenshot(shot());
    const std::vector<QRect> bands = colour_bands(image, panel, MORE_TEXT);
    if (bands.empty()) {
      return std::nullopt;
    }
    const QRect footer = bands.back();
    click(QPoint(footer.left() + 6, footer.center().y()), 1);
    std::optional<QRect> grown;
    wait_until([&] {
      grown = settled_rect(PANEL_TITLE, 2s);
      return grown && grown->height() > panel.height();
    });
    return grown && grown->height() > panel.height() ? grown : std::nullopt;
  }

  QTemporaryDir shots_;
  PetSandbox sandbox_;
};

// The panel beside the pet: apart from it, on its screen, its top 24 px
// below the pet's top (the pet is the taller) or level with it.
void expect_beside(const QRect& panel, const QRect& pet) {
  const QRect screen = display_rect();
  EXPECT_EQ(panel.width(), PANEL_WIDTH);
  EXPECT_TRUE(screen.contains(panel)) << "panel off the screen";
  EXPECT_FALSE(panel.intersects(pet)) << "panel covers the pet";
  // Qt's rectangles: right() and bottom() are the last pixel.
  const bool left_of = panel.left() == pet.left() - PANEL_WIDTH - 14;
  const bool right_of = panel.left() == pet.right() + 14;
  const bool above = panel.top() == pet.top() - panel.height() - 14;
  EXPECT_TRUE(left_of || right_of || above) << "panel not next to the pet";
  if (left_of || right_of) {
    EXPECT_EQ(panel.top(), pet.top() + std::max(0, std::min(24, pet.height() - panel.height())));
  }
}

TEST_F(TrayE2E, IconIsEmbeddedItsClickHidesAndShowsAndItsMenuQuitsCleanly) {
  REQUIRE_DISPLAY();
  TrayHost host;
  ASSERT_TRUE(host.started()) << "trayer (Debian package trayer) did not start";
  auto pet = start_pet(sandbox_);
  const std::optional<QRect> placed = settled_rect(PET_TITLE);
  ASSERT_TRUE(placed.has_value());
  const std::optional<QRect> icon = host.pet_icon();
  ASSERT_TRUE(icon.has_value()) << "no tray icon embedded";

  click(icon->center(), 1);
  EXPECT_TRUE(wait_until([] { return !shown(PET_TITLE); }, 5s)) << "a click on the icon did not hide the pet";
  // A second press within the double-click time is a double click, which
  // does nothing; a user clicks a second time after a pause.
  pause(700ms);
  click(icon->center(), 1);
  EXPECT_TRUE(wait_until([] { return shown(PET_TITLE); }, 5s)) << "a second click did not show it";

  // The menu opens on a right click; "退出" is its last entry.
  pause(700ms);
  click(icon->center(), 3);
  ASSERT_TRUE(wait_until([&] {
    return run_tool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--pid"), QString::number(pet->pid())})
               .split(u'\n', Qt::SkipEmptyParts)
               .size() >= 3;  // pet, icon, menu
  })) << "no menu";
  if (const char* shots = std::getenv("NUOBOBO_PANEL_SHOTS_DIR")) {
    pause(300ms);  // the menu painted
    const QRect screen = display_rect();
    screenshot(shot()).copy(QRect(screen.right() - 300, 0, 301, 140)).save(
        QString::fromStdString((fs::path(shots) / "tray_menu.png").string()));
  }
  run_tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Return")});
  ASSERT_TRUE(pet->wait_for_exit(20s)) << "退出 did not end the program";
  EXPECT_EQ(pet->exit_code(), 0) << pet->standard_error().toStdString();

  const Json marker = read_json(sandbox_.data_dir() / "session_recovery.json");
  EXPECT_EQ(marker.value("active", Json()), false);
  EXPECT_TRUE(marker.contains("clean_exit_at"));
  const Json config = read_json(sandbox_.data_dir() / "config.json");
  EXPECT_EQ(config.value("x", Json()), placed->x());
  EXPECT_EQ(config.value("y", Json()), placed->y());
}

TEST_F(TrayE2E, PanelOpensBesideThePetGrowsChangesTheSizeAndCloses) {
  REQUIRE_DISPLAY();
  auto pet = start_pet(sandbox_);
  const std::optional<QRect> placed = settled_rect(PET_TITLE);
  ASSERT_TRUE(placed.has_value());
  ASSERT_EQ(placed->height(), 322);

  const std::optional<QRect> panel = open_panel(*placed);
  ASSERT_TRUE(panel.has_value()) << "a right click on the pet opened no panel";
  expect_beside(*panel, *placed);

  const std::optional<QRect> expanded = expand(*panel);
  ASSERT_TRUE(expanded.has_value()) << "更多设置 did not grow the panel";
  EXPECT_EQ(expanded->width(), PANEL_WIDTH);
  EXPECT_TRUE(display_rect().contains(*expanded));

  // The size row is the second row with a chosen button (after the mode
  // row); "大" is its last free button. Above the buttons' text.
  const QImage image = screenshot(shot());
  const std::vector<QRect> chosen = colour_bands(image, *expanded, CHOSEN);
  ASSERT_GE(chosen.size(), 2u);
  const int row_y = chosen[1].top() + 5;
  const std::vector<std::pair<int, int>> free = colour_runs(image, row_y, expanded->left(), expanded->right(), FREE, 20);
  ASSERT_EQ(free.size(), 2u) << "the size row should show 小 and 大 free";
  click(QPoint((free.back().first + free.back().second) / 2, row_y), 1);

  std::optional<QRect> bigger;
  ASSERT_TRUE(wait_until([&] {
    bigger = settled_rect(PET_TITLE, 2s);
    return bigger && bigger->height() == 390;
  })) << "大 did not resize the pet";
  EXPECT_EQ(bigger->bottom(), placed->bottom());
  EXPECT_TRUE(wait_until([&] { return read_json(sandbox_.data_dir() / "config.json").value("size", Json()) == 0.9; }, 5s));

  // The close button: the panel's top row, its rightmost mark in that colour.
  const std::optional<QRect> now = settled_rect(PANEL_TITLE);
  ASSERT_TRUE(now.has_value());
  const QImage again = screenshot(shot());
  const QRect header(now->left(), now->top(), now->width(), 60);
  const std::vector<QRect> marks = colour_bands(again, header, MORE_TEXT);
  ASSERT_FALSE(marks.empty()) << "no close icon";
  click(marks.front().center(), 1);
  EXPECT_TRUE(wait_until([] { return !shown(PANEL_TITLE); }, 5s)) << "the close button did not hide the panel";
  EXPECT_TRUE(shown(PET_TITLE));
  pet->kill();
}

TEST_F(TrayE2E, AtEverySizeThePanelStandsBesideThePet) {
  REQUIRE_DISPLAY();
  const char* shots = std::getenv("NUOBOBO_PANEL_SHOTS_DIR");
  struct Size {
    const char* name;
    double level;
    int height;
  };
  for (const Size& size : {Size{"small", 0.55, 271}, Size{"medium", 0.7, 322}, Size{"large", 0.9, 390}}) {
    SCOPED_TRACE(size.name);
    const PetSandbox sandbox;  // each run its own, so a killed run counts against none
    auto pet = start_pet(sandbox, Json{{"size", size.level}});
    const std::optional<QRect> placed = settled_rect(PET_TITLE);
    ASSERT_TRUE(placed.has_value());
    EXPECT_EQ(placed->height(), size.height);
    const std::optional<QRect> panel = open_panel(*placed);
    ASSERT_TRUE(panel.has_value());
    expect_beside(*panel, *placed);
    const auto save = [&](const QRect& shown_panel, const char* state) {
      if (shots == nullptr) {
        return;
      }
      const QRect area = placed->united(shown_panel).adjusted(-16, -16, 16, 16).intersected(display_rect());
      screenshot(shot()).copy(area).save(
          QString::fromStdString((fs::path(shots) / ("panel_beside_pet_" + std::string(size.name) + "_" + state + ".png")).string()));
    };
    save(*panel, "collapsed");
    const std::optional<QRect> expanded = expand(*panel);
    ASSERT_TRUE(expanded.has_value());
    EXPECT_TRUE(display_rect().contains(*expanded));
    EXPECT_FALSE(expanded->intersects(*placed));
    save(*expanded, "expanded");
    pet->kill();
  }
}

}  // namespace
}  // namespace nuobobo::e2e
