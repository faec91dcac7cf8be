/*
 * Checks the compositing and resampling functions against expectations built independently of
 * them. Every blit variant is compared pixel by pixel with blend_pixel, with colours worked out by
 * hand, or with the source pixel that placement, source area and clip should bring to each target
 * pixel. Scaling is checked against the nearest-neighbour index x * sw / w. The helpers numbered
 * and filled build the inputs. numbered gives each pixel a colour taken from its position, so a
 * wrong offset shows up as a wrong colour. Most tests walk a case table and stop at the first
 * failing pixel, naming the case and the position.
 */
#include "gfx/blit.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "gfx/draw.hpp"

namespace tv::gfx {

// gtest uses this overload to print a Color in failure messages as its four channels in r, g, b, a
// order. The int casts make the channels print as numbers rather than as characters.
void PrintTo(const Color& c, std::ostream* os) {
  *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

namespace {

// A newly made Surface reads as this colour wherever nothing was written, as the placement test
// expects outside the covered rectangle.
const Color kClear(0, 0, 0, 0);

// A w × h surface whose pixel (x, y) is a colour unique to that position.
Surface numbered(int w, int h) {
  // Pixel (2, 1) becomes (2, 1, 12, 255): red is x, green is y and blue is x + 10y. On the small
  // surfaces used here, no two positions get the same colour.
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.set_at(x, y, Color(x, y, x + 10 * y, 255));
  return s;
}

Surface filled(int w, int h, Color c) {
  Surface s(w, h);
  s.fill(c);
  return s;
}

TEST(Blit, EachPixelIsBlendPixelOverOpaqueAndTranslucentRows) {
  // Rows of the target alternate between opaque and not, and one opaque row
  // has a single translucent pixel at its end, so both ways of blending a
  // row are taken.
  Surface src(64, 6), dst(64, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 64; ++x) {
      // Indexing by (x + y) % 6 moves the alpha sequence one step per row. Runs of transparent,
      // nearly transparent, half and nearly opaque source pixels therefore sit next to each other
      // in every row.
      const int sa[] = {0, 255, 1, 128, 254, 77};
      src.set_at(x, y, Color(x * 4, 255 - x, (x * 37) % 256, sa[(x + y) % 6]));
      // Even rows of the target are fully opaque. Odd rows take alpha (x * 9) % 256, so their
      // alphas vary and include 0.
      const int da = y % 2 == 0 ? 255 : (x * 9) % 256;
      dst.set_at(x, y, Color((x * 11) % 256, y * 40, x, da));
    }
  dst.set_at(63, 2, Color(1, 2, 3, 100));
  // out takes the blit, while dst keeps the original target pixels from which the expected values
  // are computed.
  Surface out = dst.copy();
  // Source and target are both 64 × 6 and placed at the origin, so every target pixel is written.
  blit(out, src, {0, 0});
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(pack(out.get_at(x, y)), blend_pixel(pack(dst.get_at(x, y)), pack(src.get_at(x, y))))
          << x << "," << y;
}

TEST(Blit, OrdinaryTransparencyWithWholeSurfaceOpacity) {
  struct Case {
    Color src;
    int opacity;
    Color want;
  };
  const Case cases[] = {
      {Color(255, 0, 0, 255), 255, Color(255, 0, 0, 255)},
      {Color(255, 0, 0, 0), 255, Color(0, 0, 255, 255)},
      // Opacity 128 over opaque blue: the blend_pixel example (128, 0, 127).
      {Color(255, 0, 0, 255), 128, Color(128, 0, 127, 255)},
      // Alpha 128 × opacity 128 / 255 = 64.25 → 64; red 255 × 64 / 255 = 64,
      // blue 255 × 191 / 255 = 191.
      {Color(255, 0, 0, 128), 128, Color(64, 0, 191, 255)},
      {Color(255, 0, 0, 255), 0, Color(0, 0, 255, 255)},
  };
  for (const Case& c : cases) {
    // The 2 × 2 source lands at (1, 1) and covers target pixels (1, 1) to (2, 2). Pixels (0, 0)
    // and (3, 1) lie outside it and must stay blue.
    Surface dst = filled(4, 4, Color(0, 0, 255));
    Surface src = filled(2, 2, c.src);
    // set_alpha gives the whole source an opacity that multiplies each pixel's own alpha. With
    // opacity 0 the target stays unchanged, as the last case expects.
    src.set_alpha(static_cast<std::uint8_t>(c.opacity));
    blit(dst, src, {1, 1});
    EXPECT_EQ(dst.get_at(1, 1), c.want) << "opacity " << c.opacity;
    EXPECT_EQ(dst.get_at(2, 2), c.want);
    EXPECT_EQ(dst.get_at(0, 0), Color(0, 0, 255));
    EXPECT_EQ(dst.get_at(3, 1), Color(0, 0, 255));
  }
}

TEST(Blit, PlacementSourceAreaAndClip) {
  const Surface src = numbered(6, 5);
  struct Case {
    const char* name;
    Point at;
    std::optional<Rect> area;
    Rect clip;
    Rect covered;  // target pixels written
    Point offset;  // target − source for those pixels
  };
  // Each expected source pixel is read at the target position minus offset. For "area", area {2,
  // 1, 3, 2} placed at (1, 1) puts source (2, 1) on target (1, 1), giving offset (-1, 0). For
  // "past the far edges", the 6 × 5 source at (7, 8) is cut by the 10 × 10 target to 3 × 2.
  const Case cases[] = {
      {"whole", {2, 3}, std::nullopt, {0, 0, 10, 10}, {2, 3, 6, 5}, {2, 3}},
      {"negative position", {-2, -1}, std::nullopt, {0, 0, 10, 10}, {0, 0, 4, 4}, {-2, -1}},
      {"past the far edges", {7, 8}, std::nullopt, {0, 0, 10, 10}, {7, 8, 3, 2}, {7, 8}},
      {"area", {1, 1}, Rect{2, 1, 3, 2}, {0, 0, 10, 10}, {1, 1, 3, 2}, {-1, 0}},
      // An area sticking out of the source: its outside part draws nothing
      // but still shifts the rest.
      {"area partly outside", {1, 1}, Rect{-2, 3, 4, 5}, {0, 0, 10, 10}, {3, 1, 2, 2}, {3, -2}},
      {"area and negative position",
       {-1, 0},
       Rect{1, 1, 4, 3},
       {0, 0, 10, 10},
       {0, 0, 3, 3},
       {-2, -1}},
      {"clip", {0, 0}, std::nullopt, {3, 2, 2, 9}, {3, 2, 2, 3}, {0, 0}},
      {"clip outside", {0, 0}, std::nullopt, {20, 20, 5, 5}, {0, 0, 0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    // Mode 0 blends and mode 1 replaces. numbered is fully opaque and the target starts clear, so
    // both modes must give the same pixels.
    for (int mode = 0; mode < 2; ++mode) {
      Surface dst(10, 10);
      dst.set_clip(c.clip);
      if (mode == 0)
        blit(dst, src, c.at, c.area);
      else
        blit_replace(dst, src, c.at, c.area);
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
          // The target is new, so every pixel outside the covered rectangle must still read as
          // clear.
          const Color want =
              c.covered.contains(x, y) ? src.get_at(x - c.offset.x, y - c.offset.y) : kClear;
          ASSERT_EQ(dst.get_at(x, y), want)
              << c.name << " mode " << mode << " at " << x << "," << y;
        }
    }
  }
}

// Covered target pixels keep what they held; every other pixel comes out as
// a blit without covers makes it. A translucent sprite lands partly under
// covers, wholly under one, beside them, and cut by the surface's edges.
TEST(Blit, CoveredPixelsKeepWhatTheyHeld) {
  Surface sprite(20, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) sprite.set_at(x, y, Color(x * 12, y * 20, 60, (x * 40 + y) % 256));
  struct Case {
    const char* name;
    Point at;
    std::vector<Rect> covers;
  };
  const Case cases[] = {
      {"partly", {4, 5}, {{0, 0, 10, 8}, {12, 9, 6, 30}, {8, 14, 30, 2}}},
      {"wholly under one", {4, 5}, {{30, 0, 4, 4}, {2, 3, 30, 20}}},
      {"exactly one cover", {4, 5}, {{4, 5, 20, 12}}},
      {"beside them", {4, 5}, {{26, 0, 6, 40}, {0, 20, 40, 3}}},
      {"cut by the edges", {-6, 25}, {{0, 28, 5, 3}, {10, 30, 20, 10}}},
  };
  // The background is opaque, and its colour is recomputed at each position below as the value a
  // covered pixel must keep.
  auto background = [](Surface& s) {
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) s.set_at(x, y, Color(x * 8, 90, y * 8));
  };
  for (const Case& c : cases) {
    // want receives the same blit with no covers; got receives it under covers.
    Surface want(32, 32), got(32, 32);
    background(want);
    background(got);
    blit(want, sprite, c.at);
    {
      // The braces end the CoverScope before any pixel is read, so the checks see the surface
      // after the covers are gone.
      CoverScope scope(got);
      for (const Rect& r : c.covers) scope.add(r);
      blit(got, sprite, c.at);
    }
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        bool covered = false;
        // A pixel counts as covered if any cover holds it. Covers may overlap one another or
        // extend past the surface.
        for (const Rect& r : c.covers) covered = covered || r.contains(x, y);
        ASSERT_EQ(got.get_at(x, y), covered ? Color(x * 8, 90, y * 8) : want.get_at(x, y))
            << c.name << " at " << x << "," << y;
      }
  }
}

TEST(Blit, TranslucentSpriteOverAnOpaqueTargetClippedAtEveryEdge) {
  // An odd-sized sprite whose alphas run through 0, 1, 254, 255 and between,
  // in runs and alone, over an opaque picture: every written pixel is
  // blend_pixel of the two, every other one is left alone.
  const int sa[] = {0, 0, 0, 0, 255, 255, 255, 255, 1, 254, 128, 0, 255};
  Surface sprite(9, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x)
      sprite.set_at(x, y, Color(x * 28, 200 - y * 30, (x * y * 19) % 256, sa[(x + 3 * y) % 13]));
  Surface base(13, 11);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 13; ++x) base.set_at(x, y, Color((x * 19) % 256, y * 23, 90 + x, 255));
  struct Case {
    Point at;
    Rect clip;
  };
  const Case cases[] = {
      {{-4, 3}, {0, 0, 13, 11}},   // off the left edge
      {{8, 3}, {0, 0, 13, 11}},    // off the right edge
      {{2, -3}, {0, 0, 13, 11}},   // off the top
      {{2, 9}, {0, 0, 13, 11}},    // off the bottom
      {{-6, -4}, {0, 0, 13, 11}},  // one corner left
      {{2, 3}, {3, 4, 5, 1}},      // a one-row clip cutting both sides
      {{2, 3}, {6, 2, 1, 9}},      // a one-pixel-wide clip
      {{2, 3}, {0, 0, 13, 11}},    // whole
  };
  for (const Case& c : cases) {
    Surface out = base.copy();
    out.set_clip(c.clip);
    blit(out, sprite, c.at);
    // hit is the sprite's box at its position, cut by the clip. For example, at (-4, 3) with the
    // whole-surface clip, {-4, 3, 9, 5} ∩ {0, 0, 13, 11} = {0, 3, 5, 5}.
    const Rect hit = Rect{c.at.x, c.at.y, 9, 5}.intersect(c.clip);
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 13; ++x) {
        const std::uint32_t was = pack(base.get_at(x, y));
        const std::uint32_t want =
            hit.contains(x, y) ? blend_pixel(was, pack(sprite.get_at(x - c.at.x, y - c.at.y)))
                               : was;
        ASSERT_EQ(pack(out.get_at(x, y)), want)
            << "at " << c.at.x << "," << c.at.y << " pixel " << x << "," << y;
      }
  }
}

TEST(Blit, ReplaceCopiesAlphaAsItIs) {
  // The target starts opaque grey. Source pixel (0, 0) is never written, so it stays fully clear.
  Surface dst = filled(2, 1, Color(9, 9, 9));
  Surface src(2, 1);
  src.set_at(1, 0, Color(200, 100, 0, 60));
  blit_replace(dst, src, {0, 0});
  // Replacing writes the clear source pixel as it is, instead of leaving the grey target showing
  // as a blend would.
  EXPECT_EQ(dst.get_at(0, 0), kClear);
  EXPECT_EQ(dst.get_at(1, 0), Color(200, 100, 0, 60));
}

TEST(Blit, ChannelWiseModesSaturate) {
  struct Case {
    const char* name;
    // The three modes share one signature, so each case holds its function as a plain pointer.
    void (*op)(Surface&, const Surface&, Point);
    Color want;
  };
  // d = (250, 10, 100, 200), s = (63, 20, 50, 60).
  const Case cases[] = {
      // 250 + 63 → 255; the target's alpha stays.
      {"add_rgb", blit_add_rgb, Color(255, 30, 150, 200)},
      // 10 − 20 → 0; alpha 200 − 60.
      {"sub", blit_sub, Color(187, 0, 50, 140)},
      // 250 × 63 / 255 = 61.8 → 62, 10 × 20 / 255 = 0.78 → 1, 5000 / 255 = 19.6 → 20,
      // 12000 / 255 = 47.06 → 47.
      {"mult", blit_mult, Color(62, 1, 20, 47)},
  };
  for (const Case& c : cases) {
    Surface dst = filled(5, 5, Color(250, 10, 100, 200));
    const Surface src = filled(3, 3, Color(63, 20, 50, 60));
    // The clip leaves out row 4 of the target.
    dst.set_clip({0, 0, 5, 4});
    // The 3 × 3 source at (-1, 2) reaches target columns 0 to 1 and rows 2 to 4, and the clip cuts
    // the rows to 2 to 3. That is why (0, 2) and (1, 3) change, while (2, 2), (0, 4) and (0, 1)
    // keep the target colour.
    c.op(dst, src, {-1, 2});
    EXPECT_EQ(dst.get_at(0, 2), c.want) << c.name;
    EXPECT_EQ(dst.get_at(1, 3), c.want) << c.name;
    EXPECT_EQ(dst.get_at(2, 2), Color(250, 10, 100, 200)) << c.name << ": beyond the source";
    EXPECT_EQ(dst.get_at(0, 4), Color(250, 10, 100, 200)) << c.name << ": outside the clip";
    EXPECT_EQ(dst.get_at(0, 1), Color(250, 10, 100, 200)) << c.name;
  }
}

TEST(Blit, DarknessSubtractionCanClearToTransparent) {
  // Subtracting the light surface's alpha takes darkness away. At pixel 0, 170 − 255 floors at 0,
  // and with all colour channels already 0 the result is fully clear. At pixel 1, 170 − 100 leaves
  // 70.
  Surface dark = filled(2, 1, Color(0, 0, 0, 170));
  Surface light(2, 1);
  light.set_at(0, 0, Color(0, 0, 0, 255));
  light.set_at(1, 0, Color(0, 0, 0, 100));
  blit_sub(dark, light, {0, 0});
  EXPECT_EQ(dark.get_at(0, 0), kClear);
  EXPECT_EQ(dark.get_at(1, 0), Color(0, 0, 0, 70));
}

TEST(Scale, NearestNeighbourMapping) {
  struct Case {
    int sw, sh, w, h;
  };
  const Case cases[] = {{2, 2, 4, 4}, {4, 4, 2, 2}, {3, 2, 5, 7},  {5, 7, 3, 2},
                        {4, 3, 4, 3}, {3, 3, 1, 4}, {7, 2, 13, 3}, {13, 2, 6, 1}};
  for (const Case& c : cases) {
    const Surface src = numbered(c.sw, c.sh);
    // Scaling cases include upsizing, downsizing, a same-size copy and mixed directions, each with
    // odd and even sizes.
    const Surface out = scale(src, c.w, c.h);
    ASSERT_EQ(out.width(), c.w);
    ASSERT_EQ(out.height(), c.h);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        ASSERT_EQ(out.get_at(x, y), src.get_at(x * c.sw / c.w, y * c.sh / c.h))
            << c.sw << "x" << c.sh << " -> " << c.w << "x" << c.h << " at " << x << "," << y;
  }
  // Worked examples: doubling repeats each pixel, 3 → 5 columns take 0 0 1 1 2.
  const Surface up = scale(numbered(2, 1), 4, 1);
  // With 2 → 4 columns, target column 1 reads source column 1 * 2 / 4 = 0 and target column 2
  // reads source column 1. In numbered, source column 1 is (1, 0, 1).
  EXPECT_EQ(up.get_at(1, 0), Color(0, 0, 0));
  EXPECT_EQ(up.get_at(2, 0), Color(1, 0, 1));
  const Surface odd = scale(numbered(3, 1), 5, 1);
  const int cols[] = {0, 0, 1, 1, 2};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(odd.get_at(x, 0).r, cols[x]);
  const Surface down = scale(numbered(4, 4), 2, 2);
  // Target (1, 1) reads source (1 * 4 / 2, 1 * 4 / 2) = (2, 2), and numbered gives that pixel (2,
  // 2, 2 + 20).
  EXPECT_EQ(down.get_at(1, 1), Color(2, 2, 22));
}

// Rows wide enough for the vector path, the window sizes the game meets
// among them; only the rows marked are written.
TEST(Scale, WideRowsFollowTheSameRuleAndOnlyMarkedRowsAreWritten) {
  struct Case {
    int sw, sh, w, h;
  };
  const Case cases[] = {{1040, 6, 1280, 7}, {1040, 3, 1041, 3}, {37, 2, 100, 3}, {13, 1, 16, 1},
                        {16, 2, 16, 2},     {100, 2, 64, 2},    {9, 3, 17, 5},   {1040, 2, 700, 3}};
  for (const Case& c : cases) {
    // Not `numbered`: its colours repeat past 255 columns.
    Surface src(c.sw, c.sh);
    for (int y = 0; y < c.sh; ++y)
      for (int x = 0; x < c.sw; ++x)
        src.row(y)[x] = 0xFF000000u | static_cast<std::uint32_t>(y << 16 | x);
    const std::uint32_t kUntouched = 0x12345678u;
    // out is a bare row-major buffer of c.w × c.h words, filled beforehand with kUntouched so that
    // any unwanted write shows.
    std::vector<std::uint32_t> out(static_cast<std::size_t>(c.w) * c.h, kUntouched);
    // Each source row gets its own flag. A row flagged 0 must leave every target row taken from it
    // untouched.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(c.sh), 1);
    rows[0] = 0;  // source row 0 unchanged: its target rows stay as they are
    scale_into(src, out.data(), c.w, c.h, c.w, rows.data());
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        // Target row y takes source row y * sh / h. For 6 → 7 rows, target row 1 maps to 6 / 7 = 0
        // and must stay kUntouched, while target row 6 maps to 36 / 7 = 5.
        const int sy = y * c.sh / c.h;
        const std::uint32_t want = sy == 0 ? kUntouched : src.row(sy)[x * c.sw / c.w];
        ASSERT_EQ(out[static_cast<std::size_t>(y) * c.w + x], want)
            << c.sw << "x" << c.sh << " -> " << c.w << "x" << c.h << " at " << x << "," << y;
      }
  }
}

TEST(Scale, KeepsOpacityAndHandlesEmptySizes) {
  Surface src = numbered(3, 3);
  src.set_alpha(90);
  // Scaling carries the whole-surface opacity over to the result.
  EXPECT_EQ(scale(src, 6, 6).alpha(), 90);
  // A zero or negative target size gives a 0 × 0 surface.
  const Surface none = scale(src, 0, -4);
  EXPECT_EQ(none.width(), 0);
  EXPECT_EQ(none.height(), 0);
  // Scaling a default, empty surface still gives a 3 × 3 surface whose pixels read as clear.
  const Surface from_nothing = scale(Surface(), 3, 3);
  EXPECT_EQ(from_nothing.get_at(1, 1), kClear);

  Surface dst(6, 4);
  // This overload scales into the given surface at that surface's size. Here (5, 3) reads source
  // (5 * 3 / 6, 3 * 2 / 4) = (2, 1), which numbered makes (2, 1, 12).
  scale_into(numbered(3, 2), dst);
  EXPECT_EQ(dst.get_at(5, 3), Color(2, 1, 12));
}

TEST(Flip, MirrorsLeftRight) {
  Surface src = numbered(5, 2);
  src.set_alpha(33);
  // Mirroring maps column x to column width − 1 − x and carries over the surface opacity.
  const Surface out = flip_x(src);
  ASSERT_EQ(out.width(), 5);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(out.get_at(x, y), src.get_at(4 - x, y));
  EXPECT_EQ(out.alpha(), 33);
}

TEST(OpaqueCopy, SetsEveryAlphaTo255) {
  Surface src(2, 1);
  src.set_at(0, 0, Color(10, 20, 30, 0));
  src.set_at(1, 0, Color(40, 50, 60, 128));
  // opaque_copy sets every alpha to 255 and keeps the colour channels, even where the source alpha
  // is 0.
  const Surface out = opaque_copy(src);
  EXPECT_EQ(out.get_at(0, 0), Color(10, 20, 30, 255));
  EXPECT_EQ(out.get_at(1, 0), Color(40, 50, 60, 255));
  // The copy leaves the source pixels as they were.
  EXPECT_EQ(src.get_at(1, 0).a, 128);
}

}  // namespace
}  // namespace tv::gfx
