/*
 * Checks the rotating log file twice: directly through a sink fed with hand-made records, and
 * through configure_logging, where Qt logging macros are the source. The sink tests pin the line
 * layout and the size rule that moves the file to numbered backups. The Qt test needs its order of
 * calls: configure, log, close, and only then read the file back. Each test writes into its own
 * temporary directory.
 */
#include "app/logging.h"

#include <chrono>
#include <regex>
#include <string>

#include <QLoggingCategory>
#include <gtest/gtest.h>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace nuobobo::app {
namespace {
namespace fs = std::filesystem;
using testing::read_text;
using testing::TempDir;

Q_LOGGING_CATEGORY(lcLogTest, "nuobobo.test")

spdlog::details::log_msg record(spdlog::level::level_enum level, std::string_view text) {
  // The log_msg keeps views of the name and the text, not copies. The text must therefore outlive
  // the record, which holds here because each record is used up within the statement that builds
  // it.
  return spdlog::details::log_msg("nuobobo.test", level, text);
}

TEST(RotatingLogSink, WritesTheLineLayout) {
  TempDir dir;
  RotatingLogSink sink(dir / "nuobobo.log", LOG_MAX_BYTES, LOG_BACKUPS);
  EXPECT_TRUE(fs::exists(dir / "nuobobo.log"));  // exists once configured
  sink.log(record(spdlog::level::critical, "first line\nsecond line"));
  sink.log(record(spdlog::level::warn, "w"));
  // regex_match has to cover the whole file, so a stray extra line fails too. The line break
  // inside the first message is written as it is, and the second line gets no prefix of its own.
  const std::regex layout(
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} CRITICAL nuobobo\.test: first line\nsecond line\n)"
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} WARNING nuobobo\.test: w\n)");
  EXPECT_TRUE(std::regex_match(read_text(dir / "nuobobo.log"), layout)) << read_text(dir / "nuobobo.log");
}

TEST(RotatingLogSink, RotatesWhenTheLimitWouldBeReached) {
  TempDir dir;
  const fs::path log = dir / "nuobobo.log";
  // Each record of this test is exactly 50 bytes long.
  const std::string prefix = "2026-01-01 00:00:00,000 INFO nuobobo.test: ";
  // The prefix is 43 bytes, so the message gets 50 - 43 - 1 = 6 letters, and the last byte is the
  // newline. The date in the prefix only stands in for its fixed width.
  const auto message = [&](char c) { return std::string(50 - prefix.size() - 1, c); };
  ASSERT_EQ(RotatingLogSink::format_record(record(spdlog::level::info, message('a'))).size(), 50u);

  RotatingLogSink sink(log, 100, 3);
  sink.log(record(spdlog::level::info, message('a')));
  EXPECT_FALSE(fs::exists(dir / "nuobobo.log.1"));
  sink.log(record(spdlog::level::info, message('b')));  // 50 + 50 reaches 100
  ASSERT_TRUE(fs::exists(dir / "nuobobo.log.1"));
  EXPECT_NE(read_text(dir / "nuobobo.log.1").find(message('a')), std::string::npos);
  EXPECT_NE(read_text(log).find(message('b')), std::string::npos);

  // With b in the log and a in .1, writing c gives .1=b and .2=a, writing d gives .1=c, .2=b and
  // .3=a, and writing e pushes a out.
  for (const char c : {'c', 'd', 'e'}) {
    sink.log(record(spdlog::level::info, message(c)));
  }
  // Four rotations: "a" fell off the end, at most three backups remain.
  EXPECT_NE(read_text(log).find(message('e')), std::string::npos);
  EXPECT_NE(read_text(dir / "nuobobo.log.1").find(message('d')), std::string::npos);
  EXPECT_NE(read_text(dir / "nuobobo.log.2").find(message('c')), std::string::npos);
  EXPECT_NE(read_text(dir / "nuobobo.log.3").find(message('b')), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "nuobobo.log.4"));
}

TEST(RotatingLogSink, AppendsToAnExistingFile) {
  TempDir dir;
  testing::write_text(dir / "nuobobo.log", std::string(80, 'x') + "\n");
  // The 49 bytes of the new record would fit into an empty file, so a rotation here shows that the
  // size found on opening counts towards the limit.
  RotatingLogSink sink(dir / "nuobobo.log", 100, 3);
  sink.log(record(spdlog::level::info, "short"));  // 81 + 49 >= 100: the old content rotates
  EXPECT_EQ(read_text(dir / "nuobobo.log.1"), std::string(80, 'x') + "\n");
}

TEST(ConfigureLogging, RoutesQtMessagesOnceFromInformationUp) {
  TempDir dir;
  const fs::path log = dir / "logs/nuobobo.log";
  configure_logging(log);
  configure_logging(log);
  // The same file spelled with an extra "./". If this or the repeated call above added a second
  // output, the line below would appear twice.
  configure_logging(dir / "logs/./nuobobo.log");
  qCDebug(lcLogTest) << "not written";
  qCInfo(lcLogTest).noquote() << "written once";
  qCCritical(lcLogTest).noquote() << "糯波波";
  close_logging();
  qCInfo(lcLogTest).noquote() << "after close";

  const std::string text = read_text(log);
  EXPECT_EQ(text.find("not written"), std::string::npos);
  EXPECT_EQ(text.find("after close"), std::string::npos);
  const auto first = text.find(" INFO nuobobo.test: written once\n");
  ASSERT_NE(first, std::string::npos);
  // Starting one past the first hit finds a second copy, if there is one.
  EXPECT_EQ(text.find(" INFO nuobobo.test: written once\n", first + 1), std::string::npos);
  EXPECT_NE(text.find(" CRITICAL nuobobo.test: 糯波波\n"), std::string::npos);
}

}  // namespace
}  // namespace nuobobo::app
