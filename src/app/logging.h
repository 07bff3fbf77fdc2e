#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

#include <spdlog/sinks/base_sink.h>

#include <QLoggingCategory>

namespace nuobobo::app {

// The start-up sequence and the fatal handler log as "nuobobo.app".
Q_DECLARE_LOGGING_CATEGORY(lcApp)

// The program's log file: one UTF-8 record per line,
//   "2026-12-17 10:17:15,042 CRITICAL nuobobo.recovery: message"
// rotated before a record would bring the file to `max_bytes` or more:
// "<name>.<backups>" is deleted, each "<name>.<i>" becomes "<name>.<i+1>" and
// the file itself becomes "<name>.1". A record that cannot be written is
// dropped; logging never stops the program.
class RotatingLogSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  // Opens (creating) the file for appending at once.
  RotatingLogSink(std::filesystem::path path, std::uintmax_t max_bytes, int backups);

  const std::filesystem::path& path() const { return path_; }

  // One record as written, line break included.
  static std::string format_record(const spdlog::details::log_msg& msg);

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override;
  void flush_() override;

 private:
  void open_();
  void rotate_();

  std::filesystem::path path_;
  std::uintmax_t max_bytes_;
  int backups_;
  std::ofstream file_;
  std::uintmax_t size_ = 0;
};

inline constexpr std::uintmax_t LOG_MAX_BYTES = 1000000;
inline constexpr int LOG_BACKUPS = 3;

// Routes Qt's messages of information level and above (the logging category
// is the component) into a rotating file at `log_path`, creating its
// directory. Configuring the same path again adds nothing.
void configure_logging(const std::filesystem::path& log_path);

// Detaches every log file, flushing it. Messages then go only where Qt sends
// them by default.
void close_logging();

}  // namespace nuobobo::app
