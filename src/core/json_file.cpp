#include "core/json_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace nuobobo::core {

namespace {

bool starts_with_bom(std::string_view bytes) {
  return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
         static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF;
}

#ifndef _WIN32
// Writes all bytes to a fresh file and syncs it to disk before closing.
void write_and_sync(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    throw std::filesystem::filesystem_error("cannot create file", path,
                                            std::error_code(errno, std::generic_category()));
  }
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      const int err = errno;
      ::close(fd);
      throw std::filesystem::filesystem_error("cannot write file", path,
                                              std::error_code(err, std::generic_category()));
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    throw std::filesystem::filesystem_error("cannot sync file", path,
                                            std::error_code(err, std::generic_category()));
  }
  if (::close(fd) != 0) {
    throw std::filesystem::filesystem_error("cannot close file", path,
                                            std::error_code(errno, std::generic_category()));
  }
}

void sync_directory(const std::filesystem::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

void replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::rename(from, to);
}
#else
std::filesystem::filesystem_error windows_error(const char* what, const std::filesystem::path& path,
                                                DWORD code) {
  return std::filesystem::filesystem_error(
      what, path, std::error_code(static_cast<int>(code), std::system_category()));
}

// Owns a file handle until the end of one write.
class FileHandle final {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) {
      CloseHandle(handle_);
    }
  }
  HANDLE get() const { return handle_; }
  // Closes now; false when closing failed.
  bool close() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

// Writes all bytes to a fresh file and flushes it to the disk before closing.
void write_and_sync(const std::filesystem::path& path, std::string_view bytes) {
  FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    throw windows_error("cannot create file", path, GetLastError());
  }
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1U << 30));
    DWORD written = 0;
    if (WriteFile(file.get(), data, chunk, &written, nullptr) == 0) {
      throw windows_error("cannot write file", path, GetLastError());
    }
    data += written;
    left -= written;
  }
  if (FlushFileBuffers(file.get()) == 0) {
    throw windows_error("cannot sync file", path, GetLastError());
  }
  if (!file.close()) {
    throw windows_error("cannot close file", path, GetLastError());
  }
}

void sync_directory(const std::filesystem::path&) {}

// An indexer or a virus scanner may hold the target open for a moment: the
// replace is tried again a few times before it counts as failed.
constexpr int REPLACE_ATTEMPTS = 10;
constexpr DWORD REPLACE_PAUSE_MS = 50;

void replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
      return;
    }
    const DWORD error = GetLastError();
    const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
                      error == ERROR_LOCK_VIOLATION;
    if (!held || attempt == REPLACE_ATTEMPTS) {
      throw std::filesystem::filesystem_error(
          "cannot replace file", from, to,
          std::error_code(static_cast<int>(error), std::system_category()));
    }
    Sleep(REPLACE_PAUSE_MS);
  }
}
#endif

}  // namespace

std::optional<Json> parse_json(std::string_view bytes) {
  if (starts_with_bom(bytes)) {
    return std::nullopt;
  }
  bool too_deep = false;
  const Json::parser_callback_t limit_depth = [&too_deep](int depth, Json::parse_event_t event, Json&) {
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= MAX_JSON_DEPTH) {
      too_deep = true;
    }
    // Once too deep, nothing more is kept, so no deep value is ever built.
    return !too_deep;
  };
  Json value = Json::parse(bytes.begin(), bytes.end(), limit_depth, /*allow_exceptions=*/false);
  if (too_deep || value.is_discarded()) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> read_file_bytes(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    return std::nullopt;
  }
  return bytes;
}

std::optional<Json> read_json_file(const std::filesystem::path& path) {
  try {
    const auto bytes = read_file_bytes(path);
    if (!bytes) {
      return std::nullopt;
    }
    return parse_json(*bytes);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

Json read_json_object(const std::filesystem::path& path) {
  auto value = read_json_file(path);
  if (!value || !value->is_object()) {
    return Json::object();
  }
  return std::move(*value);
}

std::string dump_json(const Json& value) {
  std::string text = value.dump(2, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
#ifdef _WIN32
  std::string crlf;
  crlf.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') {
      crlf.push_back('\r');
    }
    crlf.push_back(c);
  }
  return crlf;
#else
  return text;
#endif
}

bool json_truthy(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return false;
    case Json::value_t::boolean:
      return value.get<bool>();
    case Json::value_t::number_integer:
      return value.get<std::int64_t>() != 0;
    case Json::value_t::number_unsigned:
      return value.get<std::uint64_t>() != 0;
    case Json::value_t::number_float:
      return value.get<double>() != 0.0;
    case Json::value_t::string:
      return !value.get_ref<const std::string&>().empty();
    case Json::value_t::array:
    case Json::value_t::object:
    case Json::value_t::binary:
      return !value.empty();
  }
  return true;
}

std::filesystem::path sibling(const std::filesystem::path& path, std::string_view suffix) {
  std::filesystem::path result = path;
  result += std::string(suffix);
  return result;
}

void write_bytes_atomic(const std::filesystem::path& path, std::string_view bytes) {
  const auto parent = path.parent_path();
  if (!parent.empty()) {
    std::filesystem::create_directories(parent);
  }
  const auto tmp = sibling(path, ".tmp");
  write_and_sync(tmp, bytes);
  replace_file(tmp, path);
  sync_directory(parent);
}

void write_json_atomic(const std::filesystem::path& path, const Json& value, WriteOptions options) {
  const auto parent = path.parent_path();
  if (!parent.empty()) {
    std::filesystem::create_directories(parent);
  }
  if (options.backup) {
    try {
      std::error_code ec;
      if (std::filesystem::is_regular_file(path, ec)) {
        const auto bytes = read_file_bytes(path);
        if (bytes) {
          const auto current = parse_json(*bytes);
          if (current && current->is_object() && !current->empty()) {
            write_bytes_atomic(sibling(path, ".bak"), *bytes);
          }
        }
      }
    } catch (const std::exception&) {
      // A failed backup never stops the save itself.
    }
  }
  write_bytes_atomic(path, dump_json(value));
}

}  // namespace nuobobo::core
