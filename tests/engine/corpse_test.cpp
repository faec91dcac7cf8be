/*
 * Checks how RatCorpse counts down, places itself, shows its coins and darkens. Each corpse is
 * drawn on plain grey ground and single pixels are read back. Expected colours are computed with
 * shaded through gfx blending rather than written as raw numbers.
 */
#include "engine/corpse.hpp"

#include <gtest/gtest.h>

#include "gfx/draw.hpp"

namespace tv {
namespace {

using gfx::Color;
using gfx::Surface;

const Color kGround(100, 100, 100);
const Color kFur(0, 200, 0);

Surface picture(int edge) {
  Surface s(edge, edge);
  s.fill(kFur);
  return s;
}

// `under` covered by black at the given opacity.
Color shaded(Color under, int opacity) {
  return gfx::unpack(gfx::blend_pixel(gfx::pack(under), gfx::pack(Color(0, 0, 0, opacity))));
}

// Draws the corpse on plain ground with the camera at (−10, 5); returns the
// surface and the corpse's view position.
struct Drawn {
  Surface s;
  int sx, sy;
};
// A camera at (-10, 5) moves the corpse 10 right and 5 up, so its view position is its world
// position plus (10, -5).
Drawn draw(const RatCorpse& c) {
  Drawn d{Surface(200, 200), c.x() + 10, c.y() - 5};
  d.s.fill(kGround);
  c.draw(d.s, -10, 5);
  return d;
}

TEST(CorpseTest, StartsFullAndCountsDown) {
  RatCorpse c(2, 3, 4, picture(28));
  EXPECT_EQ(c.timer, 1800);
  EXPECT_FALSE(c.looted);
  // Tile (2, 3) at 32 pixels per tile gives world position (64, 96).
  EXPECT_EQ(c.x(), 64);
  EXPECT_EQ(c.y(), 96);
  c.update();
  EXPECT_EQ(c.timer, 1799);
}

TEST(CorpseTest, CoinsFollowTheGoldUntilLooted) {
  struct Case {
    int gold;
    bool looted;
    int coins;
  };
  const Color body = shaded(kFur, 110);
  // The coins shown are the gold capped at 2, or 0 once looted, so gold 5 shows 2.
  for (Case k : {Case{0, false, 0}, Case{1, false, 1}, Case{2, false, 2}, Case{5, false, 2},
                 Case{5, true, 0}, Case{1, true, 0}}) {
    RatCorpse c(2, 3, k.gold, picture(28));
    c.looted = k.looted;
    EXPECT_EQ(c.coins_shown(), k.coins) << k.gold << " " << k.looted;
    const Drawn d = draw(c);
    const bool one = k.coins >= 1, two = k.coins >= 2;
    // The first coin covers (22, 6) in C_GOLD and (26, 6) in a darker gold, and the second adds
    // (16, 4). Without a coin, these pixels show the fur under the 110-opacity shade.
    EXPECT_EQ(d.s.get_at(d.sx + 22, d.sy + 6), one ? C_GOLD : body) << k.gold;
    EXPECT_EQ(d.s.get_at(d.sx + 26, d.sy + 6), one ? Color(200, 150, 0) : body) << k.gold;
    EXPECT_EQ(d.s.get_at(d.sx + 16, d.sy + 4), two ? C_GOLD : body) << k.gold;
  }
}

TEST(CorpseTest, LargePictureIsShadedOnlyInItsTopLeftCorner) {
  RatCorpse orc(2, 3, 0, picture(48));
  const Drawn d = draw(orc);
  EXPECT_EQ(d.s.get_at(d.sx, d.sy), shaded(kFur, 110));
  // The shade is a 28-pixel square from the corner, so (27, 27) is shaded and (28, 10) is not,
  // while the 48-pixel picture is still drawn whole.
  EXPECT_EQ(d.s.get_at(d.sx + 27, d.sy + 27), shaded(kFur, 110));
  EXPECT_EQ(d.s.get_at(d.sx + 28, d.sy + 10), kFur);
  EXPECT_EQ(d.s.get_at(d.sx + 10, d.sy + 28), kFur);
  EXPECT_EQ(d.s.get_at(d.sx + 47, d.sy + 47), kFur);  // beyond the tile
  EXPECT_EQ(d.s.get_at(d.sx + 48, d.sy + 48), kGround);
}

TEST(CorpseTest, DarkensOverItsLastSecond) {
  struct Case {
    int timer;
    int second;  // opacity of the second black square, 0 for none
  };
  // From a timer of 60 up, only the 110 shade shows. Below that, a second black square is laid on
  // top, and its opacity fits (60 − timer) × 220 / 60, truncated: 59 gives 3, 30 gives 110 and 1
  // gives 216.
  for (Case k : {Case{60, 0}, Case{59, 3}, Case{30, 110}, Case{1, 216}}) {
    RatCorpse c(2, 3, 0, picture(28));
    c.timer = k.timer;
    const Drawn d = draw(c);
    const Color once = shaded(kFur, 110);
    EXPECT_EQ(d.s.get_at(d.sx + 5, d.sy + 20), k.second ? shaded(once, k.second) : once) << k.timer;
  }
}

TEST(CorpseTest, KeepsItsPictureAfterTheSourceIsGone) {
  // The corpse is built from a surface that is destroyed when the lambda returns, yet it still
  // draws its fur afterwards.
  auto c = [] {
    Surface temporary = picture(48);
    return RatCorpse(0, 0, 0, temporary);
  }();
  const Drawn d = draw(c);
  EXPECT_EQ(d.s.get_at(d.sx + 40, d.sy + 40), kFur);

  // No picture: only the shading square shows.
  for (const RatCorpse& none : {RatCorpse(0, 0, 0, Surface()), RatCorpse(0, 0, 0, nullptr)}) {
    const Drawn bare = draw(none);
    EXPECT_EQ(bare.s.get_at(bare.sx + 5, bare.sy + 5), shaded(kGround, 110));
    EXPECT_EQ(bare.s.get_at(bare.sx + 30, bare.sy + 5), kGround);
  }
}

}  // namespace
}  // namespace tv
