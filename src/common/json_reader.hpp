#pragma once
// The one reader of JSON that comes from outside the program: files on disk,
// server answers, WebSocket frames and client requests. It refuses documents
// larger than a size bound and nesting deeper than a depth bound before the
// parser sees them, so no value that reaches the program is deep enough to
// exhaust the stack when copied, compared or written out.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tv {

// Deepest nesting of arrays and objects any outside document may have. The
// item reader accepts bags nested up to the same depth, so anything the
// game can save it can read back.
inline constexpr int JSON_MAX_DEPTH = 128;
// Largest outside document read by default (16 MiB).
inline constexpr std::size_t JSON_MAX_BYTES = 16u * 1024u * 1024u;

struct JsonLimits {
  int max_depth = JSON_MAX_DEPTH;
  std::size_t max_bytes = JSON_MAX_BYTES;
};

// The deepest nesting of arrays and objects in `text` (0 for a scalar),
// counting only brackets outside strings. Stops early and returns
// `stop_above` + 1 as soon as the depth exceeds `stop_above`.
int json_nesting_depth(std::string_view text, int stop_above);

// Parses `text` as one JSON document within the limits. On failure returns
// nothing and, when `error` is given, a short English reason ("nested deeper
// than 128 levels", "larger than 16777216 bytes", "not valid JSON at byte 7").
std::optional<nlohmann::json> parse_json(std::string_view text, std::string* error = nullptr,
                                         const JsonLimits& limits = {});
// The same, keeping the order of object keys as written.
std::optional<nlohmann::ordered_json> parse_ordered_json(std::string_view text,
                                                         std::string* error = nullptr,
                                                         const JsonLimits& limits = {});

// Reads a whole file of at most `max_bytes`. False with a reason naming the
// file when it cannot be opened or read, or is larger.
bool read_file_bounded(const std::string& path, std::size_t max_bytes, std::string& out,
                       std::string& error);

// Reads and parses a JSON file within the limits; the reason names the file.
std::optional<nlohmann::ordered_json> read_json_file(const std::string& path,
                                                     std::string* error = nullptr,
                                                     const JsonLimits& limits = {});

}  // namespace tv
