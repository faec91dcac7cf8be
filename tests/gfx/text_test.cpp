/*
 * Checks the font layer against a monospace face found on the host. Fonts hands out Font objects
 * by pixel size and boldness, and each Font measures and renders UTF-8 text into Surfaces that it
 * keeps and reuses for the same text and colour. The fixture finds the face in SetUp and stops the
 * test with an install hint when none is present. The tests read the rasterisation counter and the
 * cache size to pin down the caching.
 */
#include "gfx/text.hpp"

#include <gtest/gtest.h>

namespace tv::gfx {
namespace {

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto files = find_monospace();
    // A fatal failure in SetUp keeps googletest from running the test body, so fonts_ is never
    // null inside a test.
    ASSERT_TRUE(files.has_value()) << "no monospace face; install " << kMonospacePackage;
    fonts_ = std::make_unique<Fonts>(*files);
  }
  std::unique_ptr<Fonts> fonts_;
};

TEST_F(TextTest, FaceIsMonospacedAtEverySizeTheScreensUse) {
  const std::pair<int, bool> sizes[] = {{11, false}, {12, false}, {14, true}, {16, false},
                                        {19, true},  {20, true},  {26, true}, {28, true}};
  for (auto [px, bold] : sizes) {
    Font& f = fonts_->get(px, bold);
    // Narrow and wide glyphs only measure the same in a monospaced face.
    EXPECT_EQ(f.width("iiii"), f.width("MMMM")) << px;
    EXPECT_GT(f.width("M"), 0) << px;
    EXPECT_GE(f.height(), px) << px;
  }
  // Matching addresses show that get returns one stored Font for each size and boldness pair.
  EXPECT_EQ(&fonts_->get(14, true), &fonts_->font_big());
  EXPECT_NE(&fonts_->get(14, true), &fonts_->get(14, false));
}

TEST_F(TextTest, RenderedTextIsAntialiasedAndMeasured) {
  Font& f = fonts_->font();
  const Surface& s = f.render("Pasto", Color(255, 255, 255));
  EXPECT_EQ(s.width(), f.width("Pasto"));
  int partial = 0, solid = 0;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) {
      const int a = s.get_at(x, y).a;
      // Partly transparent pixels show antialiased edges, and fully opaque ones show glyph cores.
      partial += a > 0 && a < 255;
      solid += a == 255;
    }
  EXPECT_GT(partial, 0);
  EXPECT_GT(solid, 0);
}

TEST_F(TextTest, UnchangedLabelIsRasterisedOnce) {
  Font& f = fonts_->font();
  const auto before = f.rasterised();
  const Surface* first = &f.render("Nivel 3", Color(255, 255, 255));
  // Getting the same address back every time means the cached Surface is returned, not a fresh
  // one.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(&f.render("Nivel 3", Color(255, 255, 255)), first);
  EXPECT_EQ(f.rasterised(), before + 1);
  f.render("Nivel 3", Color(255, 0, 0));  // another colour is another picture
  EXPECT_EQ(f.rasterised(), before + 2);
}

TEST_F(TextTest, CacheStaysBoundedAndUtf8Works) {
  Font& f = fonts_->get(12, false);
  f.set_cache_limit(8);
  // Fifty distinct labels go into a cache limited to eight, and each label holds the two-byte
  // UTF-8 character í.
  for (int i = 0; i < 50; ++i) f.render("línea " + std::to_string(i), Color(200, 200, 200));
  EXPECT_LE(f.cache_size(), 8u);
  // The two strings differ only by the two-byte Á, so a correct UTF-8 decode makes the first one
  // wider.
  EXPECT_GT(f.width("Árbol grande"), f.width("rbol grande"));
  // An empty string must render to a zero-width surface rather than fail.
  EXPECT_EQ(f.render("", Color(1, 2, 3)).width(), 0);
}

}  // namespace
}  // namespace tv::gfx
