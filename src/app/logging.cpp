/*
 * Copies Qt's log messages into size-limited files. configure_logging attaches a file and, the
 * first time, installs a message handler; that handler turns each message of info level or above
 * into an spdlog record, gives it to the attached sinks, and then passes the message to the
 * handler that was there before. A sink formats the record, rotates its file if the line would
 * reach the limit, and flushes after each write. The sink list is shared between threads under one
 * mutex, and close_logging empties it while leaving the handler installed.
 */
#include "app/logging.h"

#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include <QDateTime>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

namespace nuobobo::app {
namespace fs = std::filesystem;

Q_LOGGING_CATEGORY(lcApp, "nuobobo.app")

namespace {

#ifdef _WIN32
// Written out by hand because the file is opened in binary mode, where the stream translates
// nothing.
constexpr std::string_view LINE_BREAK = "\r\n";
#else
constexpr std::string_view LINE_BREAK = "\n";
#endif

std::string_view level_name(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::trace:
    case spdlog::level::debug:
      return "DEBUG";
    case spdlog::level::info:
      return "INFO";
    case spdlog::level::warn:
      return "WARNING";
    case spdlog::level::err:
      return "ERROR";
    case spdlog::level::critical:
      return "CRITICAL";
    case spdlog::level::off:
    case spdlog::level::n_levels:
      break;
  }
  return "CRITICAL";
}

spdlog::level::level_enum level_of(QtMsgType type) {
  switch (type) {
    case QtDebugMsg:
      return spdlog::level::debug;
    case QtInfoMsg:
      return spdlog::level::info;
    case QtWarningMsg:
      return spdlog::level::warn;
    case QtCriticalMsg:
    case QtFatalMsg:
      return spdlog::level::critical;
  }
  return spdlog::level::critical;
}

// Resolves links and relative parts so that two spellings of one file compare equal.
// weakly_canonical accepts a file that does not exist yet; on an error the path is only tidied
// lexically.
fs::path normalised(const fs::path& path) {
  std::error_code error;
  fs::path result = fs::weakly_canonical(fs::absolute(path), error);
  return error ? fs::absolute(path).lexically_normal() : result;
}

fs::path numbered(const fs::path& path, int index) {
  // Appended piece by piece: g++ 12 at -O3 warns (-Wrestrict) about the
  // inlined copy in `"." + std::to_string(index)`.
  fs::path result = path;
  result += '.';
  result += std::to_string(index);
  return result;
}

// The attached files and the message handler that feeds them.
struct LogRouting {
  std::mutex mutex;
  std::vector<std::shared_ptr<RotatingLogSink>> sinks;
  QtMessageHandler previous = nullptr;
  bool installed = false;
};

LogRouting& routing() {
  static LogRouting instance;
  return instance;
}

void route_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  LogRouting& state = routing();
  const spdlog::level::level_enum level = level_of(type);
  if (level >= spdlog::level::info) {
    try {
      // Must outlive `record`, which holds only a view of the text.
      const std::string message = text.toStdString();
      const std::string_view component =
          context.category != nullptr ? std::string_view(context.category) : std::string_view("default");
      const spdlog::details::log_msg record(component, level, message);
      std::vector<std::shared_ptr<RotatingLogSink>> sinks;
      {
        std::lock_guard lock(state.mutex);
        // Copied under the lock and written outside it, so slow disk output does not hold up other
        // users of the list. The shared pointers keep a sink alive if close_logging runs
        // meanwhile.
        sinks = state.sinks;
      }
      for (const auto& sink : sinks) {
        sink->log(record);
      }
    } catch (...) {
      // A record that cannot be written is dropped.
    }
  }
  if (state.previous != nullptr) {
    state.previous(type, context, text);
  }
}

}  // namespace

RotatingLogSink::RotatingLogSink(fs::path path, std::uintmax_t max_bytes, int backups)
    : path_(std::move(path)), max_bytes_(max_bytes), backups_(backups) {
  open_();
}

// Gives local time with milliseconds, then for example "WARNING nuobobo.app: disk full". Line
// feeds inside the message become the platform's line break, so a trace spans several lines of one
// record.
std::string RotatingLogSink::format_record(const spdlog::details::log_msg& msg) {
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(msg.time.time_since_epoch()).count();
  const QString stamp = QDateTime::fromMSecsSinceEpoch(millis).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz"));
  std::string line = stamp.toStdString();
  line += ' ';
  line += level_name(msg.level);
  line += ' ';
  line.append(msg.logger_name.data(), msg.logger_name.size());
  line += ": ";
  const std::string_view payload(msg.payload.data(), msg.payload.size());
  for (const char c : payload) {
    if (c == '\n') {
      line += LINE_BREAK;
    } else {
      line += c;
    }
  }
  line += LINE_BREAK;
  return line;
}

void RotatingLogSink::open_() {
  file_.close();
  // Error flags from an earlier failure would otherwise make later writes fail.
  file_.clear();
  file_.open(path_, std::ios::binary | std::ios::app);
  std::error_code error;
  const std::uintmax_t existing = fs::file_size(path_, error);
  // Starts from the file's present length, since appending continues the log of an earlier run.
  size_ = error ? 0 : existing;
}

void RotatingLogSink::rotate_() {
  file_.close();
  std::error_code error;
  fs::remove(numbered(path_, backups_), error);
  for (int i = backups_ - 1; i >= 1; --i) {
    const fs::path from = numbered(path_, i);
    if (fs::exists(from, error)) {
      fs::rename(from, numbered(path_, i + 1), error);
    }
  }
  if (backups_ > 0) {
    fs::rename(path_, numbered(path_, 1), error);
  } else {
    fs::remove(path_, error);
  }
  open_();
}

void RotatingLogSink::sink_it_(const spdlog::details::log_msg& msg) {
  try {
    const std::string line = format_record(msg);
    // An empty file is never rotated: that would only push a real backup out.
    if (size_ > 0 && size_ + line.size() >= max_bytes_) {
      rotate_();
    }
    if (!file_.is_open()) {
      open_();
    }
    file_.write(line.data(), static_cast<std::streamsize>(line.size()));
    file_.flush();
    if (file_) {
      size_ += line.size();
    } else {
      // The size stays as it was, and clearing the flags lets the next record try again.
      file_.clear();
    }
  } catch (...) {
    // Dropped.
  }
}

void RotatingLogSink::flush_() {
  if (file_.is_open()) {
    file_.flush();
  }
}

// Throws if the directory cannot be created. Naming an already attached file again changes
// nothing.
void configure_logging(const fs::path& log_path) {
  if (log_path.has_parent_path()) {
    fs::create_directories(log_path.parent_path());
  }
  const fs::path target = normalised(log_path);
  LogRouting& state = routing();
  std::lock_guard lock(state.mutex);
  for (const auto& sink : state.sinks) {
    if (normalised(sink->path()) == target) {
      return;
    }
  }
  state.sinks.push_back(std::make_shared<RotatingLogSink>(log_path, LOG_MAX_BYTES, LOG_BACKUPS));
  // Installed once only: a second installation would return route_message itself as the previous
  // handler, and each message would then recurse without end.
  if (!state.installed) {
    state.previous = qInstallMessageHandler(route_message);
    state.installed = true;
  }
}

void close_logging() {
  LogRouting& state = routing();
  std::vector<std::shared_ptr<RotatingLogSink>> sinks;
  {
    std::lock_guard lock(state.mutex);
    // Once the list is empty, messages reach only the previous handler. A file closes when the
    // last holder of its sink lets go, which may be a route_message call still writing.
    sinks.swap(state.sinks);
  }
  for (const auto& sink : sinks) {
    sink->flush();
  }
}

}  // namespace nuobobo::app
