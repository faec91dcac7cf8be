/*
 * Checks scan_json_members, which hands the callback each scalar member found directly inside a
 * top-level JSON object. Nested arrays and objects are skipped, and text inside strings is never
 * taken for a key. The input is refused with a fixed message when it passes the JsonLimits depth
 * or size, is not an object, is broken or has trailing text.
 */
#include "common/json_members.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tv {
namespace {

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonMembers, ReportsOnlyTopLevelScalars) {
  // A monster list's own "type" keys must not be taken for the message's.
  std::string text =
      R"({"monsters":[{"type":"rat","x":1}],"char_id":7,"s":"\"type\":1","type":"monsters_sync"})";
  std::vector<std::pair<std::string, nlohmann::json>> seen;
  std::string err;
  ASSERT_TRUE(scan_json_members(
      text, [&](std::string_view k, const nlohmann::json& v) { seen.emplace_back(k, v); }, &err))
      << err;
  // Only char_id, s and type reach the callback, in document order. "monsters" is an array and is
  // skipped.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].first, "char_id");
  EXPECT_EQ(seen[0].second, 7);
  EXPECT_EQ(seen[1].second, "\"type\":1");
  EXPECT_EQ(seen[2].first, "type");
  EXPECT_EQ(seen[2].second, "monsters_sync");
}

// The object adds one level, so JSON_MAX_DEPTH brackets inside it go one too deep, while one
// bracket fewer passes. Byte positions are one-based: the x in `{"a":1} x` sits at index 8 and is
// reported as byte 9. The 18-byte text breaks the 10-byte limit.
TEST(JsonMembers, KeepsTheLimits) {
  auto ignore = [](std::string_view, const nlohmann::json&) {};
  struct Case {
    std::string text;
    JsonLimits limits;
    std::string error;
  } cases[] = {
      {"{\"a\":" + nested(JSON_MAX_DEPTH) + "}", {}, "nested deeper than 128 levels"},
      {"{\"a\":" + nested(100000) + "}", {}, "nested deeper than 128 levels"},
      {R"({"a":"0123456789"})", {8, 10}, "larger than 10 bytes"},
      {"[1,2]", {}, "not a JSON object"},
      {"5", {}, "not a JSON object"},
      {R"({"a":1)", {}, "not valid JSON at byte 7"},
      {R"({"a":1} x)", {}, "not valid JSON at byte 9"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_FALSE(scan_json_members(c.text, ignore, &err, c.limits)) << c.text.substr(0, 40);
    EXPECT_EQ(err, c.error) << c.text.substr(0, 40);
  }
  std::string err;
  EXPECT_TRUE(scan_json_members("{\"a\":" + nested(JSON_MAX_DEPTH - 1) + "}", ignore, &err)) << err;
}

}  // namespace
}  // namespace tv
