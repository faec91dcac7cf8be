/*
 * Guards every parse of outside JSON: a byte bound, then a cheap bracket count that refuses
 * over-deep text before the recursive parser runs, then the library parse with its exceptions
 * turned into reason text. read_file_bounded loads a file in chunks without ever holding more than
 * the bound, and read_json_file chains the two, prefixing reasons with the path.
 */
#include "common/json_reader.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tv {

int json_nesting_depth(std::string_view text, int stop_above) {
  int depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    // Brackets inside strings are skipped and a backslash hides the next character, so [{"a":"]"}]
    // counts depth 2. The text is not otherwise checked; malformed input is left to the parser.
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) {
          deepest = depth;
          // Returning stop_above + 1 is enough for the caller's > test and ends the scan of a huge
          // deep text at once.
          if (deepest > stop_above) return stop_above + 1;
        }
        break;
      case ']':
      case '}':
        // A stray closing bracket never drives the count below zero.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

namespace {

template <typename J>
std::optional<J> parse_limited(std::string_view text, std::string* error, const JsonLimits& lim) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return std::optional<J>{};
  };
  if (text.size() > lim.max_bytes)
    return fail("larger than " + std::to_string(lim.max_bytes) + " bytes");
  if (json_nesting_depth(text, lim.max_depth) > lim.max_depth)
    return fail("nested deeper than " + std::to_string(lim.max_depth) + " levels");
  try {
    return J::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    return fail("not valid JSON at byte " + std::to_string(e.byte));
  } catch (const nlohmann::json::exception& e) {
    return fail(std::string("not valid JSON: ") + e.what());
  }
}

}  // namespace

std::optional<nlohmann::json> parse_json(std::string_view text, std::string* error,
                                         const JsonLimits& limits) {
  return parse_limited<nlohmann::json>(text, error, limits);
}

std::optional<nlohmann::ordered_json> parse_ordered_json(std::string_view text, std::string* error,
                                                         const JsonLimits& limits) {
  return parse_limited<nlohmann::ordered_json>(text, error, limits);
}

bool read_file_bounded(const std::string& path, std::size_t max_bytes, std::string& out,
                       std::string& error) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  out.clear();
  char buf[65536];
  for (;;) {
    const std::size_t n = std::fread(buf, 1, sizeof buf, f.get());
    if (n > 0) {
      // Checked before appending, so out never exceeds max_bytes; with a bound of 100000, reads of
      // 65536 and 34464 bytes pass, one byte more fails.
      if (out.size() + n > max_bytes) {
        error = path + ": larger than " + std::to_string(max_bytes) + " bytes";
        out.clear();
        return false;
      }
      out.append(buf, n);
    }
    // A short read means end of file or an error; ferror below tells them apart.
    if (n < sizeof buf) break;
  }
  if (std::ferror(f.get())) {
    error = path + ": read error";
    out.clear();
    return false;
  }
  return true;
}

std::optional<nlohmann::ordered_json> read_json_file(const std::string& path, std::string* error,
                                                     const JsonLimits& limits) {
  std::string text, err;
  if (!read_file_bounded(path, limits.max_bytes, text, err)) {
    if (error) *error = err;
    return std::nullopt;
  }
  auto doc = parse_ordered_json(text, &err, limits);
  // Read failures already name the file; only parse reasons get the path prefix here.
  if (!doc && error) *error = path + ": " + err;
  return doc;
}

}  // namespace tv
