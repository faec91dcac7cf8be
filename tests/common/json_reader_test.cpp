/*
 * Checks the JSON reading helpers. Nesting depth counts brackets only outside strings, escapes
 * included. JSON_MAX_DEPTH levels are accepted and one more is refused, even for very deep input.
 * A byte limit, broken or empty text, key order in the ordered reader, and file errors that begin
 * with the path are covered too.
 */
#include "common/json_reader.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// In the last case `\\` is an escaped backslash, so the key's string ends there and the "[{" after
// it is inside a string. Only the outer brace counts, giving depth 1.
TEST(JsonReader, DepthCountsOnlyBracketsOutsideStrings) {
  struct Case {
    std::string text;
    int depth;
  } cases[] = {
      {"3", 0},
      {"[]", 1},
      {R"({"a":[{"b":[]}]})", 4},
      {R"(["[[[[", "\"[[["])", 1},
      {R"({"k\\":"[{"})", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(json_nesting_depth(c.text, 1000), c.depth) << c.text;
}

TEST(JsonReader, AcceptsTheLimitAndRefusesOneDeeper) {
  std::string err;
  EXPECT_TRUE(parse_json(nested(JSON_MAX_DEPTH), &err).has_value()) << err;
  EXPECT_FALSE(parse_json(nested(JSON_MAX_DEPTH + 1), &err).has_value());
  EXPECT_EQ(err, "nested deeper than 128 levels");
}

// 200000 levels would exhaust the stack if they reached a recursive parser. The refusal has to
// come from counting first.
TEST(JsonReader, RefusesHugeNestingWithoutRecursing) {
  std::string err;
  EXPECT_FALSE(parse_ordered_json(nested(200000), &err).has_value());
  EXPECT_NE(err.find("nested deeper"), std::string::npos);
}

TEST(JsonReader, RefusesOversizeAndBrokenText) {
  std::string err;
  // The second JsonLimits field is the byte limit: the 7-byte text is over 4.
  EXPECT_FALSE(parse_json("[1,2,3]", &err, JsonLimits{128, 4}).has_value());
  EXPECT_EQ(err, "larger than 4 bytes");
  EXPECT_FALSE(parse_json("{\"a\":", &err).has_value());
  EXPECT_NE(err.find("not valid JSON"), std::string::npos);
  EXPECT_FALSE(parse_json("", &err).has_value());
}

TEST(JsonReader, OrderedReaderKeepsKeyOrder) {
  auto doc = parse_ordered_json(R"({"name":"x","qty":2,"bag":null})");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->dump(), R"({"name":"x","qty":2,"bag":null})");
}

TEST(JsonReader, FileReaderNamesTheFile) {
  std::string err;
  EXPECT_FALSE(read_json_file("no/such/file.json", &err).has_value());
  EXPECT_EQ(err.rfind("no/such/file.json", 0), 0u) << err;
}

}  // namespace
}  // namespace tv
