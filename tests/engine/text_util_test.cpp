#include "engine/text_util.hpp"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(TrimSpace, RemovesUnicodeWhiteSpaceOnly) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"  hola\t\n", "hola"},
      {"\u00a0hola\u00a0", "hola"},      // no-break space (AltGr+Space)
      {"\u3000hola\u2003", "hola"},      // ideographic and em space
      {"\u00a0\u3000 \u202f", ""},       // only spaces
      {"año\u00a0", "año"},              // a letter with an accent stays
      {"\u00e1", "\u00e1"},              // á is no space
      {"hola mundo", "hola mundo"},      // inner spaces stay
      {"\xa0hola\xc2", "\xa0hola\xc2"},  // stray bytes are left alone
  };
  for (const Case& c : cases) EXPECT_EQ(trim_space(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tv
