#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace nuobobo::core {

// Ordered JSON: keeps key order, tells integer 1 from real 1.0.
using Json = nlohmann::ordered_json;

// Deepest nesting of arrays and objects a file of ours may have. Deeper
// documents are refused: copying, writing or destroying them recurses once per
// level and would overflow the stack.
inline constexpr int MAX_JSON_DEPTH = 100;

// Parses UTF-8 bytes. Answers nullopt for anything that is not valid JSON,
// including text that starts with a UTF-8 byte-order mark, invalid UTF-8 and
// nesting deeper than MAX_JSON_DEPTH. A number written with digits only (and
// an optional minus) is an integer whatever its size: one beyond the 64-bit
// range reads as the nearest 64-bit integer (18446744073709551615 or
// -9223372036854775808), never as a real.
std::optional<Json> parse_json(std::string_view bytes);

// Reads a whole file; nullopt when it cannot be opened or read.
std::optional<std::string> read_file_bytes(const std::filesystem::path& path);

// Reads and parses a file; nullopt on any failure (missing, unreadable, BOM,
// not JSON). Never throws.
std::optional<Json> read_json_file(const std::filesystem::path& path);

// Reads a file that should hold a JSON object. Anything else (missing file,
// parse error, a list, a number) reads as an empty object. Never throws.
Json read_json_object(const std::filesystem::path& path);

// What a file that should hold a JSON object turned out to be.
enum class ObjectFile {
  ABSENT,   // no regular file of that name
  REFUSED,  // a file that cannot be read or does not read as an object
  EMPTY,    // an object without members
  FILLED,   // an object with members
};

struct ObjectRead final {
  ObjectFile found = ObjectFile::ABSENT;
  Json object = Json::object();  // empty unless found is FILLED
};

// read_json_object, telling why the object is empty. Never throws.
ObjectRead read_object_file(const std::filesystem::path& path);

// The program's written form: 2-space indent, ": " separators, non-ASCII as
// itself, reals always with a fraction or exponent, no final line break, CR LF
// line breaks on Windows. Invalid UTF-8 inside strings is replaced, never thrown.
std::string dump_json(const Json& value);

struct WriteOptions final {
  // Copy the current file to "<name>.bak" first when it reads as a non-empty
  // object. A failure of that copy is ignored.
  bool backup = false;
  // Copy a current file that is not empty but does not read as an object
  // (not JSON, or JSON this reader refuses, or not an object) to
  // "<name>.broken-<local time yyyyMMdd-HHmmss>" first, so that replacing it
  // loses nothing; only the newest KEPT_BROKEN_FILES such copies stay. A
  // failure of that copy throws and the file stays as it was.
  bool keep_unreadable = false;
};

inline constexpr int KEPT_BROKEN_FILES = 3;

struct WriteOutcome final {
  // The copy of the unreadable file that was replaced, when one was made.
  std::optional<std::filesystem::path> kept_aside{};
};

// Writes "<name>.tmp" completely (flushed and synced), then renames it over
// <name> in one step, creating missing parent directories first. On Windows
// the rename is tried again for about half a second while another program
// (an indexer, a virus scanner) holds <name> open. Failures to
// create the directory, write the temporary file or rename it throw
// (std::filesystem::filesystem_error or std::runtime_error); the old file then
// stays as it was.
WriteOutcome write_json_atomic(const std::filesystem::path& path, const Json& value,
                               WriteOptions options = {});

// The kept copies of unreadable versions of `path`, oldest first.
std::vector<std::filesystem::path> broken_copies(const std::filesystem::path& path);

// Same, for raw bytes.
void write_bytes_atomic(const std::filesystem::path& path, std::string_view bytes);

// Truthiness of a JSON value: false, null, zero, "" and empty lists and
// objects are false; every other value is true.
bool json_truthy(const Json& value);

// "<name><suffix>" beside the file, e.g. sibling(p, ".bak").
std::filesystem::path sibling(const std::filesystem::path& path, std::string_view suffix);

}  // namespace nuobobo::core
