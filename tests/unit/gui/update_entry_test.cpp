// The update entry's text in every stage, and when the automatic check is due.

#include <array>
#include <limits>

#include <gtest/gtest.h>

#include "gui/update_entry.h"
#include "gui/update_service.h"

namespace nuobobo::gui {
namespace {

using Stage = UpdateEntry::Stage;

// A table runs one entry per stage through text(). The version only shows where the wording has a
// "v" in it, so IDLE and CHECKING pass an empty one.
TEST(UpdateEntryText, NamesEveryStage) {
  struct Case {
    Stage stage;
    const char* version;
    const char* text;
  };
  constexpr std::array<Case, 6> cases{{
      {Stage::IDLE, "", "检查更新"},
      {Stage::CHECKING, "", "正在检查更新…"},
      {Stage::FOUND, "0.3.0", "下载更新 v0.3.0"},
      {Stage::DOWNLOADING, "0.3.0", "正在下载 v0.3.0…"},
      {Stage::DOWNLOADED, "0.10.12", "安装更新 v0.10.12"},
      {Stage::DOWNLOAD_FAILED, "0.3.0", "重试下载 v0.3.0"},
  }};
  for (const Case& c : cases) {
    const UpdateEntry entry{.stage = c.stage, .version = QString::fromUtf8(c.version)};
    EXPECT_EQ(entry.text(), QString::fromUtf8(c.text)) << c.text;
  }
  // A default-constructed entry must read like IDLE, so that the entry has usable text before
  // anything has set its stage.
  EXPECT_EQ(UpdateEntry{}.text(), QStringLiteral("检查更新"));
}

TEST(UpdateCheckDue, AfterADayAndForATimeAhead) {
  constexpr double NOW = 1'800'000'000.0;
  constexpr double HOUR = 3600.0;
  struct Case {
    const char* name;
    double last_checked_at;
    bool due;
  };
  // The limit is inclusive: one second less than the interval is not due, the exact interval is. A
  // time ahead of NOW counts as due too, otherwise a clock that was once a year fast would hold
  // the check back for that year. NaN fails every ordered comparison, so a plain "elapsed >=
  // interval" would answer false for it where this table wants true.
  const std::array<Case, 9> cases{{
      {"never checked", 0.0, true},
      {"23 hours ago", NOW - 23 * HOUR, false},
      {"just now", NOW, false},
      {"one second short of a day", NOW - CHECK_INTERVAL_SECONDS + 1.0, false},
      {"exactly a day ago", NOW - CHECK_INTERVAL_SECONDS, true},
      {"25 hours ago", NOW - 25 * HOUR, true},
      {"a minute ahead", NOW + 60.0, true},
      {"a year ahead", NOW + 365 * 24 * HOUR, true},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), true},
  }};
  for (const Case& c : cases) {
    EXPECT_EQ(update_check_due(NOW, c.last_checked_at), c.due) << c.name;
  }
}

}  // namespace
}  // namespace nuobobo::gui
