#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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
// nesting deeper than MAX_JSON_DEPTH.
std::optional<Json> parse_json(std::string_view bytes);

// Reads a whole file; nullopt when it cannot be opened or read.
std::optional<std::string> read_file_bytes(const std::filesystem::path& path);

// Reads and parses a file; nullopt on any failure (missing, unreadable, BOM,
// not JSON). Never throws.
std::optional<Json> read_json_file(const std::filesystem::path& path);

// Reads a file that should hold a JSON object. Anything else (missing file,
// parse error, a list, a number) reads as an empty object. Never throws.
Json read_json_object(const std::filesystem::path& path);

// The program's written form: 2-space indent, ": " separators, non-ASCII as
// itself, reals always with a fraction or exponent, no final line break, CR LF
// line breaks on Windows. Invalid UTF-8 inside strings is replaced, never thrown.
std::string dump_json(const Json& value);

struct WriteOptions final {
  // Copy the current file to "<name>.bak" first when it reads as a non-empty
  // object. A failure of that copy is ignored.
  bool backup = false;
};

// Writes "<name>.tmp" completely (flushed and synced), then renames it over
// <name> in one step, creating missing parent directories first. On Windows
// the rename is tried again for about half a second while another program
// (an indexer, a virus scanner) holds <name> open. Failures to
// create the directory, write the temporary file or rename it throw
// (std::filesystem::filesystem_error or std::runtime_error); the old file then
// stays as it was.
void write_json_atomic(const std::filesystem::path& path, const Json& value,
                       WriteOptions options = {});

// Same, for raw bytes.
void write_bytes_atomic(const std::filesystem::path& path, std::string_view bytes);

// Truthiness of a JSON value: false, null, zero, "" and empty lists and
// objects are false; every other value is true.
bool json_truthy(const Json& value);

// "<name><suffix>" beside the file, e.g. sibling(p, ".bak").
std::filesystem::path sibling(const std::filesystem::path& path, std::string_view suffix);

}  // namespace nuobobo::core
