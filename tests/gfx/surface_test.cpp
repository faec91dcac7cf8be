/*
 * Exercises the Surface pixel buffer: construction, moves and deep copies, per-pixel reads and
 * writes, the clip rectangle, the ClipScope and CoverScope guards that narrow the clip or record
 * covered areas, and adoption of an SDL surface. Each test builds its own surfaces, so no state
 * passes between tests. Together they pin down three things: writes outside the buffer or on an
 * invalid surface are ignored and read back as transparent, a requested clip is cut to the surface
 * bounds, and nested scopes undo their effect in reverse order of construction.
 */
#include "gfx/surface.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>
#include <utility>

namespace tv::gfx {

// googletest finds PrintTo by argument-dependent lookup in Color's namespace, so it sits in
// tv::gfx rather than in the anonymous namespace. The int casts print each channel as a number
// rather than as a character.
void PrintTo(const Color& c, std::ostream* os) {
  *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

namespace {

// get_at returns this value for a fresh pixel, an out-of-range probe and an invalid surface alike,
// so these tests cannot tell those cases apart by colour.
const Color kClear(0, 0, 0, 0);
const Color kRed(255, 0, 0);

TEST(Surface, StartsTransparent) {
  const Surface s(3, 2);
  EXPECT_TRUE(s.valid());
  EXPECT_EQ(s.rect(), (Rect{0, 0, 3, 2}));
  EXPECT_EQ(s.clip(), s.rect());
  EXPECT_EQ(s.alpha(), 255);
  // (2, 1) is the bottom-right pixel of a 3x2 surface, so even the last pixel is expected to start
  // zeroed, alpha included.
  EXPECT_EQ(s.get_at(2, 1), kClear);
}

TEST(Surface, MoveHandsOverEverything) {
  Surface a(4, 3);
  a.set_at(1, 1, kRed);
  a.set_alpha(77);
  a.set_clip({1, 0, 2, 2});
  Surface b(std::move(a));
  // The moved-from surface is expected to become invalid with width 0 and to read as transparent,
  // not to keep a share of the pixels.
  EXPECT_FALSE(a.valid());  // NOLINT(bugprone-use-after-move): checks the moved-from state
  EXPECT_EQ(a.width(), 0);
  EXPECT_EQ(a.get_at(1, 1), kClear);
  EXPECT_EQ(b.get_at(1, 1), kRed);
  EXPECT_EQ(b.alpha(), 77);
  EXPECT_EQ(b.clip(), (Rect{1, 0, 2, 2}));

  Surface c(1, 1);
  // Move assignment must drop c's own 1x1 buffer; width 4 shows that b's buffer arrived whole.
  c = std::move(b);
  EXPECT_FALSE(b.valid());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(c.width(), 4);
  EXPECT_EQ(c.get_at(1, 1), kRed);
  EXPECT_EQ(c.alpha(), 77);
}

TEST(Surface, OutOfRangeProbesAreHarmless) {
  Surface s(2, 2);
  // Each of these writes lands one step past a different edge of the 2x2 buffer.
  s.set_at(-1, 0, kRed);
  s.set_at(2, 0, kRed);
  s.set_at(0, 2, kRed);
  EXPECT_EQ(s.get_at(-1, 0), kClear);
  EXPECT_EQ(s.get_at(0, 5), kClear);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(s.get_at(x, y), kClear);
  // A default-constructed surface has no buffer, so set_at and fill must do nothing rather than
  // fault.
  Surface none;
  none.set_at(0, 0, kRed);
  none.fill(kRed);
  EXPECT_EQ(none.get_at(0, 0), kClear);
}

TEST(Surface, ClipIsKeptInsideTheSurface) {
  struct Case {
    Rect asked, got;
  };
  // Trace of the second case: x from -3 to 1 is cut at 0, leaving width 2; y from 2 to 11 is cut
  // at the height of 6, leaving height 4. An empty result keeps the asked origin with size 0.
  const Case cases[] = {
      {{1, 1, 2, 2}, {1, 1, 2, 2}},
      {{-3, 2, 5, 10}, {0, 2, 2, 4}},
      {{10, 10, 4, 4}, {10, 10, 0, 0}},  // wholly outside: empty
      {{2, 2, -1, 3}, {2, 2, 0, 0}},
  };
  for (const Case& c : cases) {
    Surface s(5, 6);
    s.set_clip(c.asked);
    EXPECT_EQ(s.clip(), c.got);
    // Intersecting the clip with the full rect must change nothing, which checks that the clip
    // lies inside the surface.
    EXPECT_TRUE(s.clip().empty() || s.rect().intersect(s.clip()) == s.clip());
    s.fill(kRed);
    int painted = 0;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 5; ++x) {
        const bool red = s.get_at(x, y) == kRed;
        painted += red;
        // fill with no area argument must paint exactly the clip and nothing else.
        EXPECT_EQ(red, c.got.contains(x, y)) << x << "," << y;
      }
    // The painted count must equal the clip area, for example 2 * 4 = 8 pixels in the second case.
    EXPECT_EQ(painted, c.got.empty() ? 0 : c.got.w * c.got.h);
    s.reset_clip();
    EXPECT_EQ(s.clip(), s.rect());
  }
}

TEST(Surface, FillAreaMeetsClip) {
  Surface s(6, 6);
  s.set_clip({2, 0, 4, 6});
  // The area covers x 0 to 3 and y 1 to 2, and the clip covers x 2 to 5. Only x 2 to 3 on rows 1
  // to 2 gets painted, so (1,1) is outside the clip, (4,1) is outside the area and (2,3) is below
  // the area.
  s.fill(kRed, {0, 1, 4, 2});
  EXPECT_EQ(s.get_at(1, 1), kClear);
  EXPECT_EQ(s.get_at(2, 1), kRed);
  EXPECT_EQ(s.get_at(3, 2), kRed);
  EXPECT_EQ(s.get_at(4, 1), kClear);
  EXPECT_EQ(s.get_at(2, 3), kClear);
}

TEST(Surface, ClipScopeNarrowsAndRestores) {
  Surface s(10, 10);
  s.set_clip({0, 0, 6, 6});
  {
    // The scope intersects with the clip already in force, not with the surface: x 4 to 9 meets 0
    // to 5, which gives {4,4,2,2}.
    ClipScope outer(s, {4, 4, 6, 6});
    EXPECT_EQ(s.clip(), (Rect{4, 4, 2, 2}));
    {
      // {0,0,1,1} does not meet {4,4,2,2}, so the clip becomes empty and the fill below paints
      // nothing.
      ClipScope inner(s, {0, 0, 1, 1});
      EXPECT_TRUE(s.clip().empty());
      s.fill(kRed);
    }
    EXPECT_EQ(s.clip(), (Rect{4, 4, 2, 2}));
  }
  EXPECT_EQ(s.clip(), (Rect{0, 0, 6, 6}));
  EXPECT_EQ(s.get_at(0, 0), kClear);
}

TEST(Surface, CoverScopesNestKeepToTheClipAndDrop) {
  Surface s(40, 30);
  s.set_clip({5, 5, 30, 20});
  {
    CoverScope outer(s);
    // The clip spans x 5 to 34 and y 5 to 24, so this rectangle keeps only {5,5,5,5}. The next one
    // adds no entry at all, which is why only two entries appear once inner adds its own.
    outer.add({0, 0, 10, 10});    // cut to the clip
    outer.add({100, 0, 10, 10});  // outside it: nothing
    {
      CoverScope inner(s);
      inner.add({20, 6, 4, 4});
      // The nested scopes share one covered() list on the surface: it holds outer's single kept
      // rectangle followed by inner's.
      ASSERT_EQ(s.covered().size(), 2u);
      EXPECT_EQ(s.covered()[0], (Rect{5, 5, 5, 5}));
      // {20,6,4,4} covers x 20 to 23, so width 2 from x 21 fits, while width 4 reaches x 24.
      EXPECT_TRUE(CoversIn(s, {21, 7, 2, 2}).all());
      EXPECT_FALSE(CoversIn(s, {21, 7, 4, 2}).all());  // reaches past the cover
    }
    // Destroying inner removes only its own rectangle and leaves outer's in place.
    ASSERT_EQ(s.covered().size(), 1u);
    EXPECT_FALSE(CoversIn(s, {21, 7, 2, 2}).all());
    // Surfaces moved keep their covers.
    Surface moved = std::move(s);
    EXPECT_EQ(moved.covered().size(), 1u);
    // s gets its covers back before outer is destroyed, so the emptiness check afterwards looks at
    // the surface the scope was made on.
    s = std::move(moved);
  }
  EXPECT_TRUE(s.covered().empty());
}

TEST(Surface, UncoveredRunsOfARow) {
  Surface s(40, 10);
  CoverScope scope(s);
  scope.add({30, 0, 5, 10});
  scope.add({5, 0, 5, 10});
  // With no clip set, the covers are kept uncut. On rows 0 to 4 this rectangle spans x 8 to 13 and
  // joins the one at x 5 to 9 into 5 to 13.
  scope.add({8, 0, 6, 5});  // overlaps the one before on rows 0 … 4
  std::vector<std::pair<int, int>> runs;
  auto record = [&](int a, int b) { runs.emplace_back(a, b); };
  auto runs_of = [&](int y, int from, int to) {
    // CoversIn is built over the same one-row span that the run walk then scans, and runs come
    // back as half-open [start, end) pairs.
    CoversIn(s, Rect{from, y, to - from, 1}).for_each_uncovered_run(y, from, to, record);
  };
  runs_of(2, 0, 40);
  // Row 2 has covers at 5 to 13 and 30 to 34, which leaves the gaps [0,5), [14,30) and [35,40).
  EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{0, 5}, {14, 30}, {35, 40}}));
  runs.clear();
  // Row 7 is below the {8,0,6,5} rectangle, so from 6 to 32 only 6 to 9 and 30 to 31 are covered,
  // which leaves [10,30).
  runs_of(7, 6, 32);
  EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{10, 30}}));
  runs.clear();
  // 31 to 33 lies wholly inside the cover at 30 to 34, so the callback never runs.
  runs_of(7, 31, 34);
  EXPECT_TRUE(runs.empty());
}

TEST(Surface, CopyIsDeep) {
  Surface a(3, 3);
  a.set_at(0, 0, kRed);
  a.set_alpha(10);
  a.set_clip({1, 1, 1, 1});
  Surface b = a.copy();
  // Changing the copy must leave the source's pixel unchanged, while alpha and clip carry over to
  // the copy.
  b.set_at(0, 0, Color(0, 255, 0));
  EXPECT_EQ(a.get_at(0, 0), kRed);
  EXPECT_EQ(b.alpha(), 10);
  EXPECT_EQ(b.clip(), (Rect{1, 1, 1, 1}));
  EXPECT_FALSE(Surface().copy().valid());
}

TEST(Surface, AdoptConvertsToArgb) {
  // The source has 24-bit RGB with no alpha channel, so adopt has to convert it and report opaque
  // pixels with alpha 255. The test does not free rgb after handing it to adopt.
  SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 24, SDL_PIXELFORMAT_RGB24);
  ASSERT_NE(rgb, nullptr);
  SDL_FillRect(rgb, nullptr, SDL_MapRGB(rgb->format, 10, 20, 30));
  const Surface s = Surface::adopt(rgb);
  ASSERT_TRUE(s.valid());
  EXPECT_EQ(s.width(), 2);
  EXPECT_EQ(s.get_at(1, 0), Color(10, 20, 30, 255));
  // A null pointer yields an invalid surface instead of a failure.
  EXPECT_FALSE(Surface::adopt(nullptr).valid());
}

}  // namespace
}  // namespace tv::gfx
