/*
 * Reads JSON under strict limits and saves files so that a failed write leaves the old content in
 * place. Reading takes the raw bytes, clamps integers beyond 64 bits, then parses with a depth
 * limit and answers nullopt for bad input. Saving may first copy the current file aside, either as
 * a backup or as a kept unreadable version, and only then replaces it. Both platform branches
 * supply write_and_sync, replace_file and sync_directory, which write_bytes_atomic calls in that
 * order: the data must be on disk before the rename makes it visible.
 */
#include "core/json_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace nuobobo::core {

namespace {

bool starts_with_bom(std::string_view bytes) {
  // The size test comes first so that shorter input is never indexed. The casts matter where char
  // is signed: the byte 0xEF would be -17 there and never equal 239.
  return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
         static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF;
}

#ifndef _WIN32
// Writes all bytes to a fresh file and syncs it to disk before closing.
void write_and_sync(const std::filesystem::path& path, std::string_view bytes) {
  // O_TRUNC empties a temporary file that an interrupted save left behind. A newly created file
  // gets mode 0600, readable and writable by its owner only, and keeps it when it is renamed over
  // the target.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    throw std::filesystem::filesystem_error("cannot create file", path,
                                            std::error_code(errno, std::generic_category()));
  }
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  // write may take fewer bytes than asked, so the loop advances by what was accepted: with 10
  // bytes left and n = 4, 6 remain. After EINTR nothing was written and the same range is tried
  // again. Empty input skips the loop and leaves an empty file.
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      // Saved before close, which may overwrite errno.
      const int err = errno;
      ::close(fd);
      throw std::filesystem::filesystem_error("cannot write file", path,
                                              std::error_code(err, std::generic_category()));
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  // Without this sync, a power loss after the rename could leave the final name pointing at data
  // that never reached the disk.
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    throw std::filesystem::filesystem_error("cannot sync file", path,
                                            std::error_code(err, std::generic_category()));
  }
  // Closing can report a delayed write error, so a failure here counts as a failed write and stops
  // the rename.
  if (::close(fd) != 0) {
    throw std::filesystem::filesystem_error("cannot close file", path,
                                            std::error_code(errno, std::generic_category()));
  }
}

// Makes the rename itself durable, since a directory entry is stored apart from the file's data.
// The replacement has already happened by now, so a failure here is ignored and not reported as a
// failed save. An empty path means the current directory.
void sync_directory(const std::filesystem::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// POSIX rename swaps an existing target in one step, so a reader opening the name finds either the
// old file or the new one.
void replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::rename(from, to);
}
#else
// Takes the code as an argument so that GetLastError() is read before building the exception can
// change it. Win32 codes belong to system_category; generic_category would read them as errno
// values.
std::filesystem::filesystem_error windows_error(const char* what, const std::filesystem::path& path,
                                                DWORD code) {
  return std::filesystem::filesystem_error(
      what, path, std::error_code(static_cast<int>(code), std::system_category()));
}

// Owns a file handle until the end of one write.
class FileHandle final {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  // Two copies would close the same handle twice.
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  // Does its work on the throwing paths of write_and_sync, which leave before close() is reached.
  // After close() it finds the invalid handle and does nothing.
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) {
      CloseHandle(handle_);
    }
  }
  HANDLE get() const { return handle_; }
  // Closes now; false when closing failed.
  bool close() {
    const HANDLE handle = handle_;
    // Cleared before the call so that the destructor does not close the handle again, even when
    // CloseHandle fails.
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

// Writes all bytes to a fresh file and flushes it to the disk before closing.
void write_and_sync(const std::filesystem::path& path, std::string_view bytes) {
  // Share mode 0 keeps other programs from opening the file while it is written, and CREATE_ALWAYS
  // empties a leftover one.
  FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    throw windows_error("cannot create file", path, GetLastError());
  }
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // WriteFile takes a 32-bit length, so each round offers at most 1 GiB. Without the limit,
    // exactly 4 GiB left would narrow to 0 and the loop would not advance.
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

// Empty because replace_file on this platform already asks for write-through; it exists so that
// write_bytes_atomic can run the same steps everywhere.
void sync_directory(const std::filesystem::path&) {}

// An indexer or a virus scanner may hold the target open for a moment: the
// replace is tried again a few times before it counts as failed.
constexpr int REPLACE_ATTEMPTS = 10;
// Ten attempts have at most nine pauses between them, so a target that stays held blocks the
// caller for about 450 ms.
constexpr DWORD REPLACE_PAUSE_MS = 50;

void replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
      return;
    }
    const DWORD error = GetLastError();
    // Only errors that a passing hold can cause are worth waiting for; any other throws on the
    // first attempt. Access denied can also be permanent, and is then reported after the last
    // attempt.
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

// The digits of the 64-bit limits: the most negative signed and the largest
// unsigned integer.
constexpr std::string_view MOST_NEGATIVE_DIGITS = "9223372036854775808";
// Stored without leading zeros, the form that exceeds() relies on.
constexpr std::string_view LARGEST_DIGITS = "18446744073709551615";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Wider than the digits so that 1.5 or 1e5 is taken as one token, and its digits are not mistaken
// for separate integers.
bool is_number_char(char c) { return is_digit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// -?(0|[1-9][0-9]*): a JSON number without fraction and exponent.
bool is_integer_literal(std::string_view token) {
  if (!token.empty() && token.front() == '-') {
    token.remove_prefix(1);
  }
  if (token.empty() || (token.size() > 1 && token.front() == '0')) {
    return false;
  }
  return std::all_of(token.begin(), token.end(), is_digit);
}

// Digit strings without leading zeros compare as numbers by length first.
bool exceeds(std::string_view digits, std::string_view limit) {
  return digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit);
}

// The text with each integer literal beyond the 64-bit range replaced by the
// nearest 64-bit limit; nullopt when there is none. The parser would read such
// literals as reals (or refuse them beyond the range of a double). Numbers
// inside strings are left alone; a document's validity never changes, since
// one valid integer token replaces another.
std::optional<std::string> with_integers_in_range(std::string_view bytes) {
  std::optional<std::string> result;
  // Everything before this offset has already gone into result. Since result is created at the
  // first replacement, text without oversized integers is scanned but never copied.
  std::size_t copied = 0;
  bool in_string = false;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    if (in_string) {
      // Skips the backslash together with the next character, so an escaped quote does not end the
      // string. In text cut off after a backslash, i may end one past the size, which the loop
      // condition handles.
      if (c == '\\') {
        i += 2;
        continue;
      }
      in_string = c != '"';
      ++i;
      continue;
    }
    if (c == '"') {
      in_string = true;
      ++i;
      continue;
    }
    if (c != '-' && !is_digit(c)) {
      ++i;
      continue;
    }
    // Takes the longest run of number characters, valid or not. Something like 12-3 becomes one
    // token that is_integer_literal rejects, and it stays unchanged for the parser to refuse.
    std::size_t end = i;
    while (end < bytes.size() && is_number_char(bytes[end])) {
      ++end;
    }
    const std::string_view token = bytes.substr(i, end - i);
    if (is_integer_literal(token)) {
      const bool negative = token.front() == '-';
      const std::string_view limit = negative ? MOST_NEGATIVE_DIGITS : LARGEST_DIGITS;
      // 18446744073709551616 has as many digits as the limit but compares greater, so it becomes
      // 18446744073709551615. The sign is cut off before comparing, so -9223372036854775809
      // becomes -9223372036854775808. The limits themselves are not beyond the range and stay.
      if (exceeds(negative ? token.substr(1) : token, limit)) {
        if (!result) {
          result.emplace();
          result->reserve(bytes.size());
        }
        result->append(bytes.substr(copied, i - copied));
        if (negative) {
          result->push_back('-');
        }
        result->append(limit);
        copied = end;
      }
    }
    i = end;
  }
  if (result) {
    result->append(bytes.substr(copied));
  }
  return result;
}

}  // namespace

std::optional<Json> parse_json(std::string_view text) {
  // The parser would silently skip a byte-order mark, so it has to be refused before parsing.
  if (starts_with_bom(text)) {
    return std::nullopt;
  }
  // Must stay alive until parsing is done, because bytes may be a view into it.
  const std::optional<std::string> rewritten = with_integers_in_range(text);
  const std::string_view bytes = rewritten ? std::string_view(*rewritten) : text;
  bool too_deep = false;
  // The outermost array or object starts at depth 0. A hundred nested levels therefore reach depth
  // 99 and pass, while the 101st reports 100 and is refused.
  const Json::parser_callback_t limit_depth = [&too_deep](int depth, Json::parse_event_t event, Json&) {
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= MAX_JSON_DEPTH) {
      too_deep = true;
    }
    // Once too deep, nothing more is kept, so no deep value is ever built.
    return !too_deep;
  };
  // With exceptions off, a syntax error comes back as a discarded value. Values dropped by the
  // callback are no syntax error, so too_deep has to be tested as well.
  Json value = Json::parse(bytes.begin(), bytes.end(), limit_depth, /*allow_exceptions=*/false);
  if (too_deep || value.is_discarded()) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> read_file_bytes(const std::filesystem::path& path) {
  std::error_code ec;
  // Rules out directories, devices and pipes before opening; opening a pipe could block until a
  // writer appears. An error of the check itself also ends in nullopt.
  if (!std::filesystem::is_regular_file(path, ec)) {
    return std::nullopt;
  }
  // Binary mode keeps CR LF pairs on Windows, so copies made from these bytes match the file
  // exactly.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  // The extra parentheses keep this from being read as a function declaration. An empty file gives
  // an empty string, not nullopt.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    return std::nullopt;
  }
  return bytes;
}

std::optional<Json> read_json_file(const std::filesystem::path& path) {
  // Exceptions such as running out of memory also end as nullopt.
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

Json read_json_object(const std::filesystem::path& path) { return read_object_file(path).object; }

// Tests for the file separately because read_json_file answers nullopt for a missing file and a
// bad one alike. A file that vanishes between the two checks is reported as REFUSED.
ObjectRead read_object_file(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    return {};
  }
  auto value = read_json_file(path);
  if (!value || !value->is_object()) {
    return {.found = ObjectFile::REFUSED};
  }
  if (value->empty()) {
    return {.found = ObjectFile::EMPTY};
  }
  return {.found = ObjectFile::FILLED, .object = std::move(*value)};
}

std::string dump_json(const Json& value) {
  std::string text = value.dump(2, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
#ifdef _WIN32
  std::string crlf;
  crlf.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    // A line break inside a string value is dumped as an escape, so each raw one found here
    // belongs to the layout and the added CR cannot change a value.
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
    // Read apart from signed integers because values above INT64_MAX do not fit there.
    case Json::value_t::number_unsigned:
      return value.get<std::uint64_t>() != 0;
    case Json::value_t::number_float:
      // NaN differs from 0.0 and counts as true; -0.0 equals it and counts as false.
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
  // Lies in the target's own directory because a rename cannot cross file systems.
  const auto tmp = sibling(path, ".tmp");
  write_and_sync(tmp, bytes);
  replace_file(tmp, path);
  sync_directory(parent);
}

namespace {

// Copies are themselves written through a ".tmp" file, so a half-written one may share the prefix
// and must not count.
bool is_broken_copy_of(const std::filesystem::path& candidate, const std::string& prefix) {
  const std::string name = candidate.filename().string();
  return name.starts_with(prefix) && !name.ends_with(".tmp");
}

// The local date and time as "yyyyMMdd-HHmmss". The standard library's,
// so that this file builds without Qt (the Windows test program).
std::string local_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  // The Windows and POSIX functions take the same two arguments in opposite order.
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return std::string(text, length);
}

std::string broken_prefix(const std::filesystem::path& path) { return path.filename().string() + ".broken-"; }

// Copies the bytes of an unreadable file beside it, then removes all but the
// newest KEPT_BROKEN_FILES copies.
std::filesystem::path keep_aside(const std::filesystem::path& path, std::string_view bytes) {
  const std::string stamp = local_stamp();
  std::filesystem::path target = sibling(path, ".broken-" + stamp);
  std::error_code ec;
  // A second copy within the same second gets "-2" appended, the next "-3". When the check itself
  // fails, exists answers false and the loop ends.
  for (int n = 2; std::filesystem::exists(target, ec); ++n) {
    target = sibling(path, ".broken-" + stamp + "-" + std::to_string(n));
  }
  // Throws on failure, before any older copy has been removed.
  write_bytes_atomic(target, bytes);
  // The new copy always stays; older ones go, oldest first.
  std::vector<std::filesystem::path> older = broken_copies(path);
  std::erase(older, target);
  // With the new copy out of the list, the + 1 counts it: for 4 older copies, i + 3 < 5 holds for
  // 0 and 1, so two are removed and two stay beside the new one. Adding on the left avoids an
  // unsigned subtraction that would wrap when there are few copies.
  for (std::size_t i = 0; i + KEPT_BROKEN_FILES < older.size() + 1; ++i) {
    std::filesystem::remove(older[i], ec);
  }
  return target;
}

}  // namespace

std::vector<std::filesystem::path> broken_copies(const std::filesystem::path& path) {
  struct Copy {
    std::filesystem::file_time_type written;
    std::filesystem::path path;
  };
  std::vector<Copy> found;
  const std::string prefix = broken_prefix(path);
  std::error_code ec;
  // A bare file name has an empty parent path, which cannot be listed.
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  // The error_code forms do not throw: a missing directory gives an empty list, and a failure
  // midway ends the loop with the copies found so far.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (is_broken_copy_of(it->path(), prefix) && it->is_regular_file(ec)) {
      // When the time cannot be read, it becomes the smallest file time, so that copy sorts as the
      // oldest.
      found.push_back({it->last_write_time(ec), it->path()});
    }
  }
  // Equal times are ordered by name, which puts the plain stamp before the same stamp with "-2".
  std::sort(found.begin(), found.end(), [](const Copy& a, const Copy& b) {
    return a.written != b.written ? a.written < b.written : a.path.filename() < b.path.filename();
  });
  std::vector<std::filesystem::path> result;
  result.reserve(found.size());
  for (Copy& copy : found) {
    result.push_back(std::move(copy.path));
  }
  return result;
}

WriteOutcome write_json_atomic(const std::filesystem::path& path, const Json& value, WriteOptions options) {
  const auto parent = path.parent_path();
  if (!parent.empty()) {
    std::filesystem::create_directories(parent);
  }
  WriteOutcome outcome;
  // The current file is read once, and both kinds of copy are made from those bytes before the
  // file is replaced.
  if (options.backup || options.keep_unreadable) {
    std::error_code ec;
    std::optional<std::string> bytes;
    if (std::filesystem::is_regular_file(path, ec)) {
      try {
        bytes = read_file_bytes(path);
      } catch (const std::exception&) {
        // Unreadable bytes can be neither backed up nor kept.
      }
    }
    std::optional<Json> current;
    if (bytes) {
      current = parse_json(*bytes);
    }
    const bool is_object = current && current->is_object();
    // An empty object is left out, so it does not overwrite a ".bak" that still has members.
    if (options.backup && is_object && !current->empty()) {
      try {
        write_bytes_atomic(sibling(path, ".bak"), *bytes);
      } catch (const std::exception&) {
        // A failed backup never stops the save itself.
      }
    }
    // Excludes the backup case, since that one needs an object. No try block here: if the copy
    // fails, the exception leaves before the write below and the unreadable file stays.
    if (options.keep_unreadable && bytes && !bytes->empty() && !is_object) {
      outcome.kept_aside = keep_aside(path, *bytes);
    }
  }
  write_bytes_atomic(path, dump_json(value));
  return outcome;
}

}  // namespace nuobobo::core
