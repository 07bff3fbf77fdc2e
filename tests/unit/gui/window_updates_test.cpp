// The pet window's update flow offscreen, with a fake update service whose
// results arrive through the window's queued connections: the tray entry's
// text through every stage, the boxes and their texts, when
// "last_checked_at" is stored, the automatic check's rules, the installer
// hand-over, and the flow where no installer can be started.

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QTimer>

#include "core/json_file.h"
#include "core/update_info.h"
#include "gui/update_service.h"
#include "gui/window.h"
#include "support/fake_update_service.h"
#include "window_fixture.h"

namespace nuobobo::testing {
namespace {

namespace fs = std::filesystem;
using core::Json;
using Box = FakeMessageBoxes::Box;

constexpr double HOUR = 3600.0;
const QString INSTALLED = QStringLiteral("0.2.0");

core::UpdateInfo release(const QString& version = QStringLiteral("0.3.0")) {
  return core::UpdateInfo{.version = version,
                          .tag_name = QStringLiteral("v") + version,
                          .page_url = QStringLiteral("https://github.com/nuobobo/nuobobo-desktop-pet/releases"),
                          .download_url = QStringLiteral("https://github.com/nuobobo/nuobobo-desktop-pet/releases/"
                                                         "download/v") +
                                          version + QStringLiteral("/Tidepool-Pal-Setup-v") + version +
                                          QStringLiteral(".exe"),
                          .installer_name = QStringLiteral("Tidepool-Pal-Setup-v") + version + QStringLiteral(".exe"),
                          .sha256 = QString(64, u'a'),
                          .size = 1024};
}

Box information(const char* title, const QString& text) {
  return {QStringLiteral("information"), QString::fromUtf8(title), text};
}
Box warning(const char* title, const QString& text) { return {QStringLiteral("warning"), QString::fromUtf8(title), text}; }

const QString INSTALL_QUESTION = QStringLiteral("v0.3.0 已下载并通过 SHA-256 校验。\n\n现在安装并重新启动糯波波吗？");

class WindowUpdatesTest : public WindowFixture {
 public:
  // A window of a packaged build (or a development run) with the fake service.
  gui::PetWindow& make_updating_window(const Json& settings = Json::object(), bool packaged = true) {
    updater_ = gui::WindowUpdater{.service = service_, .installed_version = INSTALLED, .packaged = packaged};
    return make_window(settings);
  }

  // The text of the tray's update entry, which is the flow's.
  QString entry() const {
    EXPECT_EQ(window_->update_action()->text(), window_->update_entry().text());
    return window_->update_action()->text();
  }
  // Chooses the tray menu's update entry.
  void choose_entry() const { window_->update_action()->trigger(); }

  // Runs the single-shot timer of the first automatic check.
  void run_first_auto_check() {
    const auto shot = std::find_if(shots_.begin(), shots_.end(),
                                   [](const Shot& s) { return s.ms == gui::FIRST_AUTO_CHECK_MS; });
    ASSERT_NE(shot, shots_.end());
    const std::function<void()> run = shot->run;
    shots_.erase(shot);
    run();
  }

  // The stored "last_checked_at", in memory and in the file.
  Json stored_last_checked_at() const { return config_->section("updates").value("last_checked_at", Json()); }
  Json saved_last_checked_at() const {
    const Json file = core::read_json_object(data_dir() / "config.json");
    return file.contains("updates") ? file["updates"].value("last_checked_at", Json()) : Json();
  }

  // The lines the shipped files offer for a found update.
  static std::vector<QString> update_lines() {
    const Json routine = core::read_json_object(fs::path(NUOBOBO_SOURCE_DIR) / "assets/dialogue/routine.json");
    std::vector<QString> lines;
    for (const auto& [personality, list] : routine.at("update_available").items()) {
      for (const Json& line : list) {
        lines.push_back(QString::fromStdString(line.get<std::string>()));
      }
    }
    return lines;
  }

  // From nothing known to a downloaded installer of 0.3.0 offered once and
  // refused.
  void reach_downloaded(const fs::path& installer) {
    choose_entry();
    service_->finish_check(release());
    service_->finish_download(installer);
  }

  std::shared_ptr<FakeUpdateService> service_ = std::make_shared<FakeUpdateService>();
};

TEST_F(WindowUpdatesTest, EntryFollowsEveryStageFromCheckToInstaller) {
  make_updating_window();
  const fs::path installer = data_dir() / "updates" / "Tidepool-Pal-Setup-v0.3.0.exe";
  EXPECT_EQ(entry(), QStringLiteral("检查更新"));

  // Choosing the entry checks, by hand; choosing it again changes nothing.
  choose_entry();
  EXPECT_EQ(entry(), QStringLiteral("正在检查更新…"));
  choose_entry();
  EXPECT_EQ(service_->checks, std::vector<bool>{true});
  EXPECT_EQ(entry(), QStringLiteral("正在检查更新…"));

  // A newer release: said, and its download starts at once.
  service_->finish_check(release());
  ASSERT_EQ(service_->downloads.size(), 1U);
  EXPECT_EQ(service_->downloads[0], release());
  EXPECT_EQ(window_->available_update(), release());
  EXPECT_EQ(entry(), QStringLiteral("正在下载 v0.3.0…"));
  const std::vector<QString> lines = update_lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), window_->last_line()), lines.end()) << window_->last_line().toStdString();
  EXPECT_EQ(window_->bubble().text, window_->last_line());

  // Choosing "正在下载" while it runs starts nothing.
  choose_entry();
  EXPECT_EQ(service_->downloads.size(), 1U);

  // A failed download: told in a box, and the entry retries.
  service_->fail_download(QStringLiteral("下载安装包失败，请稍后重试。"));
  EXPECT_EQ(entry(), QStringLiteral("重试下载 v0.3.0"));
  EXPECT_EQ(boxes_->boxes, std::vector<Box>{warning("自动更新", QStringLiteral("下载安装包失败，请稍后重试。"))});
  choose_entry();
  EXPECT_EQ(service_->downloads.size(), 2U);
  EXPECT_EQ(entry(), QStringLiteral("正在下载 v0.3.0…"));

  // Downloaded and verified: offered; "No" keeps it for later.
  boxes_->boxes.clear();
  service_->finish_download(installer);
  EXPECT_EQ(entry(), QStringLiteral("安装更新 v0.3.0"));
  EXPECT_EQ(window_->downloaded_update(), installer);
  const Box offer{QStringLiteral("question"), QStringLiteral("糯波波更新已准备好"), INSTALL_QUESTION};
  EXPECT_EQ(boxes_->boxes, std::vector<Box>{offer});
  EXPECT_TRUE(service_->launches.empty());

  // Chosen again: offered again without a new download; "Yes" hands over.
  boxes_->answers = {true};
  choose_entry();
  EXPECT_EQ(boxes_->boxes.size(), 2U);
  EXPECT_EQ(service_->downloads.size(), 2U);
  EXPECT_EQ(service_->launches, std::vector<fs::path>{installer});
  EXPECT_EQ(service_->checks.size(), 1U);
}

TEST_F(WindowUpdatesTest, YesSavesThenStartsTheInstallerAndQuitsHalfASecondLater) {
  make_updating_window();
  const fs::path installer = data_dir() / "updates" / "Tidepool-Pal-Setup-v0.3.0.exe";
  boxes_->answers = {true};
  window_->move(300, 400);
  shots_.clear();
  reach_downloaded(installer);
  EXPECT_EQ(service_->launches, std::vector<fs::path>{installer});

  // The snapshot was saved before the hand-over.
  const Json saved = core::read_json_object(data_dir() / "config.json");
  EXPECT_EQ(saved.value("x", Json()), Json(window_->x()));
  EXPECT_EQ(saved.value("y", Json()), Json(window_->y()));
  EXPECT_TRUE(fs::exists(data_dir() / "pet_state.json"));

  // The quit waits 500 ms; meanwhile the entry offers nothing more.
  ASSERT_EQ(shots_.size(), 1U);
  EXPECT_EQ(shots_[0].ms, gui::INSTALL_QUIT_DELAY_MS);
  choose_entry();
  EXPECT_EQ(boxes_->boxes.size(), 1U);
  EXPECT_EQ(service_->launches.size(), 1U);

  // Its turn ends the application's event loop: exec returns 0, the status
  // of a clean quit (2 would mean the quit never came).
  QTimer::singleShot(0, window_.get(), [this] { fire_shots(); });
  QTimer::singleShot(60000, window_.get(), [] { QCoreApplication::exit(2); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST_F(WindowUpdatesTest, FailedHandOverIsShownAndTheInstallerStaysOffered) {
  struct Case {
    const char* name;
    bool unsavable_state;  // the life-state file cannot be written
    std::optional<std::string> launch_error;
    QString shown;
    std::size_t launches;
  };
  const std::array<Case, 2> cases{{
      {"the installer refuses", false, "更新安装包不存在或文件名无效。",
       QStringLiteral("无法启动安装程序：更新安装包不存在或文件名无效。"), 1},
      {"the snapshot cannot be saved", true, std::nullopt, QString(), 0},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service_ = std::make_shared<FakeUpdateService>();
    service_->launch_error = c.launch_error;
    boxes_->boxes.clear();
    boxes_->answers = {true};
    fs::remove_all(data_dir() / "pet_state.json");
    if (c.unsavable_state) {
      fs::create_directories(data_dir() / "pet_state.json");  // a folder where the file goes
    }
    make_updating_window();
    shots_.clear();
    reach_downloaded(data_dir() / "Tidepool-Pal-Setup-v0.3.0.exe");

    EXPECT_EQ(service_->launches.size(), c.launches);
    ASSERT_EQ(boxes_->boxes.size(), 2U);
    EXPECT_EQ(boxes_->boxes[1].kind, QStringLiteral("warning"));
    EXPECT_EQ(boxes_->boxes[1].title, QStringLiteral("自动更新"));
    if (!c.shown.isEmpty()) {
      EXPECT_EQ(boxes_->boxes[1].text, c.shown);
    } else {
      EXPECT_TRUE(boxes_->boxes[1].text.startsWith(QStringLiteral("无法启动安装程序：")));
      EXPECT_GT(boxes_->boxes[1].text.size(), QStringLiteral("无法启动安装程序：").size());
    }
    EXPECT_TRUE(shots_.empty());  // no quit
    EXPECT_EQ(entry(), QStringLiteral("安装更新 v0.3.0"));

    // Chosen again, it is offered again.
    choose_entry();
    EXPECT_EQ(boxes_->boxes.size(), 3U);
    EXPECT_EQ(boxes_->boxes[2].kind, QStringLiteral("question"));
    fs::remove_all(data_dir() / "pet_state.json");
  }
}

TEST_F(WindowUpdatesTest, CheckResultsAndTheirBoxes) {
  struct Case {
    const char* name;
    bool manual;
    bool fails;
    std::vector<Box> boxes;
  };
  const QString http_403 = QStringLiteral("检查更新失败（HTTP 403）。");
  const std::array<Case, 4> cases{{
      {"manual, newest already", true, false, {information("检查更新", QStringLiteral("当前已是最新版 v0.2.0。"))}},
      {"automatic, newest already", false, false, {}},
      {"manual, failed", true, true, {warning("检查更新", http_403)}},
      {"automatic, failed: silent", false, true, {}},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service_ = std::make_shared<FakeUpdateService>();
    boxes_->boxes.clear();
    make_updating_window();
    window_->_check_updates(c.manual);
    EXPECT_EQ(entry(), QStringLiteral("正在检查更新…"));
    if (c.fails) {
      service_->fail_check(http_403);
    } else {
      service_->finish_check(std::nullopt);
    }
    EXPECT_EQ(entry(), QStringLiteral("检查更新"));
    EXPECT_EQ(boxes_->boxes, c.boxes);
    EXPECT_FALSE(window_->available_update().has_value());
    EXPECT_TRUE(service_->downloads.empty());
  }
}

TEST_F(WindowUpdatesTest, LastCheckedAtIsStoredOnlyAfterACompletedCheck) {
  struct Case {
    const char* name;
    int outcome;  // 0 no update, 1 an update, 2 a failure
    bool stored;
  };
  constexpr std::array<Case, 3> cases{{
      {"no update", 0, true},
      {"an update", 1, true},
      {"a failed check", 2, false},
  }};
  const double earlier = WALL_CLOCK - 30 * HOUR;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service_ = std::make_shared<FakeUpdateService>();
    fs::remove(data_dir() / "config.json");
    make_updating_window(Json{{"updates", {{"enabled", true}, {"last_checked_at", earlier}}}});
    run_first_auto_check();
    ASSERT_EQ(service_->checks, std::vector<bool>{false});
    // While the check runs nothing is stored.
    EXPECT_EQ(stored_last_checked_at(), Json(earlier));
    wall_ = WALL_CLOCK + 7.5;  // the check ends a moment later
    if (c.outcome == 0) {
      service_->finish_check(std::nullopt);
    } else if (c.outcome == 1) {
      service_->finish_check(release());
    } else {
      service_->fail_check(QStringLiteral("暂时无法连接 GitHub 检查更新。"));
    }
    const Json expected = c.stored ? Json(WALL_CLOCK + 7.5) : Json(earlier);
    EXPECT_EQ(stored_last_checked_at(), expected);
    EXPECT_EQ(saved_last_checked_at(), c.stored ? expected : Json(earlier));
    EXPECT_TRUE(stored_last_checked_at().is_number_float());
    wall_ = WALL_CLOCK;
  }
}

TEST_F(WindowUpdatesTest, AutomaticCheckRules) {
  struct Case {
    const char* name;
    Json updates;  // the "updates" section of config.json, or null for none
    bool packaged;
    bool checks;
  };
  const std::array<Case, 9> cases{{
      {"never checked", nullptr, true, true},
      {"23 hours ago", {{"last_checked_at", WALL_CLOCK - 23 * HOUR}}, true, false},
      {"25 hours ago", {{"last_checked_at", WALL_CLOCK - 25 * HOUR}}, true, true},
      {"exactly a day ago", {{"last_checked_at", WALL_CLOCK - 24 * HOUR}}, true, true},
      {"an hour ahead of the clock", {{"last_checked_at", WALL_CLOCK + HOUR}}, true, true},
      {"a year ahead of the clock", {{"last_checked_at", WALL_CLOCK + 365 * 24 * HOUR}}, true, true},
      {"not a number", {{"last_checked_at", "yesterday"}}, true, true},
      {"switched off", {{"enabled", false}}, true, false},
      {"a development run", nullptr, false, false},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service_ = std::make_shared<FakeUpdateService>();
    fs::remove(data_dir() / "config.json");
    Json settings = Json::object();
    if (!c.updates.is_null()) {
      settings["updates"] = c.updates;
    }
    make_updating_window(settings, c.packaged);
    // Nothing before the timer of the first check.
    EXPECT_TRUE(service_->checks.empty());
    run_first_auto_check();
    EXPECT_EQ(service_->checks, c.checks ? std::vector<bool>{false} : std::vector<bool>{});
    EXPECT_EQ(entry(), c.checks ? QStringLiteral("正在检查更新…") : QStringLiteral("检查更新"));
    // The tray entry checks whatever the automatic rules say.
    if (!c.checks) {
      choose_entry();
      EXPECT_EQ(service_->checks, std::vector<bool>{true});
    }
  }
}

TEST_F(WindowUpdatesTest, WhereNoInstallerCanStartTheUpdateIsToldAndNothingIsDownloaded) {
  service_->installable = false;
  make_updating_window();
  run_first_auto_check();
  service_->finish_check(release());

  EXPECT_TRUE(service_->downloads.empty());
  EXPECT_EQ(entry(), QStringLiteral("下载更新 v0.3.0"));
  const std::vector<QString> lines = update_lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), window_->last_line()), lines.end());
  EXPECT_TRUE(boxes_->boxes.empty());

  // Choosing the entry says why nothing more happens, every time.
  choose_entry();
  choose_entry();
  const Box windows_only = information("自动更新", QStringLiteral("自动安装目前仅支持 Windows。"));
  EXPECT_EQ(boxes_->boxes, (std::vector<Box>{windows_only, windows_only}));
  EXPECT_TRUE(service_->downloads.empty());
  EXPECT_EQ(service_->checks.size(), 1U);
  EXPECT_EQ(entry(), QStringLiteral("下载更新 v0.3.0"));
}

TEST_F(WindowUpdatesTest, WithoutAnUpdateLineThePetSaysItsOwn) {
  // Artwork and lines of the shipped data, but no "update_available" lines.
  const fs::path root = data_dir() / "bundle";
  const fs::path shipped = assets_dir();
  fs::create_directories(root / "assets/dialogue");
  fs::create_directory_symlink(shipped / "manifests", root / "assets/manifests");
  fs::create_directory_symlink(shipped / "sprites", root / "assets/sprites");
  for (const fs::directory_entry& file : fs::directory_iterator(shipped / "dialogue")) {
    if (file.path().filename() != "routine.json") {
      fs::create_symlink(file.path(), root / "assets/dialogue" / file.path().filename());
    }
  }
  Json routine = core::read_json_object(shipped / "dialogue/routine.json");
  routine.erase("update_available");
  core::write_json_atomic(root / "assets/dialogue/routine.json", routine);

  struct Case {
    bool installable;
    QString line;
  };
  const std::array<Case, 2> cases{{
      {true, QStringLiteral("发现新版本 v0.3.0，我可以自己准备更新。")},
      {false, QStringLiteral("发现新版本 v0.3.0。")},
  }};
  for (const Case& c : cases) {
    service_ = std::make_shared<FakeUpdateService>();
    service_->installable = c.installable;
    updater_ = gui::WindowUpdater{.service = service_, .installed_version = INSTALLED, .packaged = true};
    window_.reset();
    config_ = std::make_unique<settings::ConfigManager>(data_dir() / "config.json");
    window_ = std::make_unique<gui::PetWindow>(
        gui::WindowPaths{.assets_dir = root / "assets", .state_path = data_dir() / "pet_state.json"}, *config_,
        core::RecoveryStatus{}, environment());
    window_->_check_updates(false);
    service_->finish_check(release());
    EXPECT_EQ(window_->last_line(), c.line);
  }
}

TEST_F(WindowUpdatesTest, ResultsArriveQueuedAndAnEmptyDownloadIsIgnored) {
  make_updating_window();
  window_->_check_updates(true);
  service_->checking = false;
  emit service_->checked(release(), true);
  // Not yet delivered: the window hears of it on its own thread's turn.
  EXPECT_EQ(entry(), QStringLiteral("正在检查更新…"));
  FakeUpdateService::deliver();
  EXPECT_EQ(entry(), QStringLiteral("正在下载 v0.3.0…"));

  // A download result without an installer path changes nothing.
  service_->finish_download(fs::path());
  EXPECT_EQ(entry(), QStringLiteral("正在下载 v0.3.0…"));
  EXPECT_FALSE(window_->downloaded_update().has_value());
  EXPECT_TRUE(boxes_->boxes.empty());
}

TEST_F(WindowUpdatesTest, WithoutAServiceTheEntryDoesNothing) {
  make_window();
  choose_entry();
  run_first_auto_check();
  EXPECT_EQ(entry(), QStringLiteral("检查更新"));
  EXPECT_TRUE(boxes_->boxes.empty());
}

}  // namespace
}  // namespace nuobobo::testing
