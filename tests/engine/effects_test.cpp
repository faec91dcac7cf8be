/*
 * Checks short-lived visual effects by their timers, derived opacity and size, and by reading
 * pixels after drawing onto plain canvases with a camera offset. The effects covered are floating
 * text, the hit ring, heal sparks, blood splatters and tooltips. Each object counts a timer down
 * on update, drawing subtracts the camera from its world position, and drop_expired removes
 * entries whose timer has run out.
 */
#include "engine/effects.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/random.hpp"
#include "gfx/draw.hpp"

namespace tv {
namespace {

using gfx::Color;
using gfx::Surface;

const Color kBlack(0, 0, 0);

class EffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto files = gfx::find_monospace();
    ASSERT_TRUE(files.has_value()) << "no monospace face; install " << gfx::kMonospacePackage;
    fonts_ = std::make_unique<gfx::Fonts>(*files);
    // The fixed seed sets the heal sparks' and blood spots' random values.
    seed_rng(1234);
  }
  gfx::Font& font() { return fonts_->font(); }
  std::unique_ptr<gfx::Fonts> fonts_;
};

Surface canvas(int w, int h, Color c = kBlack) {
  Surface s(w, h);
  s.fill(c);
  return s;
}

// Bounding box of the pixels that differ from `bg`.
gfx::Rect changed_area(const Surface& s, Color bg) {
  // Starts with an inverted box (left and top at the far edges, right and bottom at -1), so a
  // canvas with no change returns an empty Rect.
  int l = s.width(), t = s.height(), r = -1, b = -1;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x)
      if (!(s.get_at(x, y) == bg)) {
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
      }
  if (r < 0) return gfx::Rect{};
  return gfx::Rect{l, t, r - l + 1, b - t + 1};
}

TEST_F(EffectsTest, FloatingTextStaysOpaqueThenFadesBySix) {
  FloatingText ft("-15", 100, 100, C_DMG, font());
  std::vector<int> seen;
  // update runs before each read, so the first reading is for timer 49 and the 50th for timer 0.
  for (int frame = 0; frame < 50; ++frame) {
    ft.update();
    seen.push_back(ft.opacity());
  }
  // Timer 49 … 43 are fully opaque; 42 gives 252, then 246, … down to 6 at timer 1.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(seen[i], 255) << "timer " << 49 - i;
  for (int i = 7; i < 49; ++i) EXPECT_EQ(seen[i], 6 * (49 - i)) << "timer " << 49 - i;
  EXPECT_EQ(ft.timer, 0);
  // The text rises half a pixel per frame, so 50 frames lift it from 100 to 75.
  EXPECT_DOUBLE_EQ(ft.wy, 75.0);  // rose 25 pixels
}

TEST_F(EffectsTest, FloatingTextIsCentredFadedAndReusesOneCachedPicture) {
  FloatingText ft("+12XP", 210.7, 60.9, C_WHITE, font());
  const Surface& pic = font().render("+12XP", C_WHITE);
  const std::size_t cached = font().cache_size();
  // A pixel of the picture at full coverage, to read the fade exactly.
  int px = -1, py = -1;
  for (int y = 0; y < pic.height() && px < 0; ++y)
    for (int x = 0; x < pic.width(); ++x)
      if (pic.get_at(x, y).a == 255) {
        px = x, py = y;
        break;
      }
  ASSERT_GE(px, 0);

  const int cam_x = 50, cam_y = 20;
  // The world position is truncated to (210, 60). The picture's left edge sits half its width left
  // of x, with its top at y, both less the camera.
  const int left = 210 - cam_x - pic.width() / 2, top = 60 - cam_y;
  struct Case {
    int timer;
    int expect;
  };
  // Opacity is 255 while the timer is 43 or more, and 6 × timer below that, so 21 gives 126.
  for (Case c : {Case{50, 255}, Case{43, 255}, Case{42, 252}, Case{21, 126}, Case{1, 6}}) {
    ft.timer = c.timer;
    Surface s = canvas(300, 120);
    ft.draw(s, cam_x, cam_y);
    EXPECT_EQ(s.get_at(left + px, top + py), Color(c.expect, c.expect, c.expect)) << c.timer;
    const gfx::Rect area = changed_area(s, kBlack);
    EXPECT_GE(area.x, left) << c.timer;
    EXPECT_LE(area.right(), left + pic.width()) << c.timer;
  }
  // Fading adds no picture per opacity, and the shared picture keeps its own.
  EXPECT_EQ(font().cache_size(), cached);
  EXPECT_EQ(font().render("+12XP", C_WHITE).alpha(), 255);

  ft.timer = 0;
  Surface s = canvas(300, 120);
  ft.draw(s, cam_x, cam_y);
  // At timer 0 nothing is drawn.
  EXPECT_TRUE(changed_area(s, kBlack).empty());
}

TEST_F(EffectsTest, HitRingGrowsAndFades) {
  struct Case {
    int timer, radius, opacity;
  };
  // Opacity is 9 × timer in every case, and the radius grows from 16 as the timer runs down.
  for (Case c : {Case{20, 16, 180}, Case{19, 17, 171}, Case{10, 28, 90}, Case{1, 38, 9}}) {
    AttackEffect e(0, 0);
    e.timer = c.timer;
    EXPECT_EQ(e.radius(), c.radius) << c.timer;
    EXPECT_EQ(e.opacity(), c.opacity) << c.timer;
  }

  // One frame old: a 2-pixel ring of radius 17 at opacity 171 around the
  // world position, the middle left alone.
  AttackEffect e(116, 80);
  e.update();
  Surface s = canvas(120, 100);
  e.draw(s, 50, 30);
  // The centre is the world position (116, 80) less the camera (50, 30).
  const int cx = 66, cy = 50;
  EXPECT_EQ(s.get_at(cx + 16, cy), Color(171, 134, 34));
  EXPECT_EQ(s.get_at(cx - 17, cy), Color(171, 134, 34));
  EXPECT_EQ(s.get_at(cx + 14, cy), kBlack);
  EXPECT_EQ(s.get_at(cx, cy), kBlack);
  EXPECT_EQ(s.get_at(cx + 18, cy), kBlack);
}

TEST_F(EffectsTest, HealSparksRiseByTheirSpeedAndFade) {
  HealEffect h(200, 300);
  for (const auto& p : h.particles) {
    EXPECT_GE(p.offset, -14);
    EXPECT_LE(p.offset, 14);
    EXPECT_GE(p.speed, 0.6);
    EXPECT_LE(p.speed, 1.6);
    EXPECT_GE(p.radius, 3);
    EXPECT_LE(p.radius, 6);
  }
  EXPECT_EQ(h.timer, 40);

  // One known spark, half-way: progress 0.5, so it has risen 20 × speed.
  h.particles.fill({-14, 0.6, 3});  // the others, well apart from it
  h.particles[0] = {5, 1.5, 3};
  for (int i = 0; i < 20; ++i) h.update();
  // Opacity follows the remaining fraction of 40 frames: 20 left gives 255 × 20 / 40, truncated to
  // 127.
  EXPECT_EQ(h.opacity(), 127);
  Surface s(100, 100);  // transparent: the drawn pixel keeps the paint's alpha
  h.draw(s, 150, 220);
  // x is the world x less the camera plus the spark's offset of 5. y is the world y less the
  // camera less the 30 pixels risen at speed 1.5 over 20 frames.
  const int x = 200 - 150 + 5, y = 300 - 220 - 30;
  EXPECT_EQ(s.get_at(x, y), Color(80, 255, 120, 127));
  // The spark's radius is 3, so 4 pixels below its centre is untouched.
  EXPECT_EQ(s.get_at(x, y + 4), Color(0, 0, 0, 0));
}

TEST_F(EffectsTest, BloodSpotsFollowTheirSize) {
  for (int seed = 0; seed < 40; ++seed) {
    seed_rng(static_cast<std::uint32_t>(seed));
    BloodSplatter big(3, 4, true), small(3, 4);
    EXPECT_EQ(big.timer, 600);
    EXPECT_EQ(small.timer, 300);
    // Big splatters have 8 spots within ±12 × ±10 and radii 2–5; small ones have 4 spots within ±6
    // × ±4 and radii 2–3. This holds for every one of 40 seeds.
    ASSERT_EQ(big.spots.size(), 8u);
    ASSERT_EQ(small.spots.size(), 4u);
    for (const auto& p : big.spots) {
      EXPECT_TRUE(p.dx >= -12 && p.dx <= 12 && p.dy >= -10 && p.dy <= 10);
      EXPECT_TRUE(p.radius >= 2 && p.radius <= 5);
    }
    for (const auto& p : small.spots) {
      EXPECT_TRUE(p.dx >= -6 && p.dx <= 6 && p.dy >= -4 && p.dy <= 4);
      EXPECT_TRUE(p.radius >= 2 && p.radius <= 3);
    }
  }
}

TEST_F(EffectsTest, BloodFadesOverTheLastFiveSeconds) {
  struct Case {
    bool big;
    int timer, opacity;
  };
  for (Case c :
       {Case{true, 600, 200}, Case{true, 450, 200}, Case{true, 300, 200}, Case{true, 150, 100},
        Case{false, 300, 200}, Case{false, 150, 100}, Case{false, 1, 0}}) {
    BloodSplatter b(0, 0, c.big);
    b.timer = c.timer;
    EXPECT_EQ(b.opacity(), c.opacity) << c.big << " " << c.timer;
  }

  // A spot is centred on the tile's middle plus its offset.
  BloodSplatter b(2, 1);
  b.spots = {{3, -2, 2}};
  b.timer = 150;
  Surface s(100, 100);
  b.draw(s, 10, 5);
  // Tile (2, 1) at 32 pixels, less the camera (10, 5), plus half a tile and the spot's offset (3,
  // -2).
  const int cx = 2 * 32 - 10 + 16 + 3, cy = 32 - 5 + 16 - 2;
  EXPECT_EQ(s.get_at(cx, cy), Color(180, 20, 20, 100));
  // The spot's radius is 2, so 3 pixels to its right is untouched.
  EXPECT_EQ(s.get_at(cx + 3, cy), Color(0, 0, 0, 0));
}

TEST_F(EffectsTest, TooltipStaysInsideTheCanvas) {
  Tooltip mid("Rata\nHP: 20/20", 300, 200, font());
  ASSERT_EQ(mid.lines.size(), 2u);
  EXPECT_EQ(mid.timer, 180);
  const int w = std::max(font().width("Rata"), font().width("HP: 20/20")) + 16;
  // The box sits 4 pixels above the point, is 46 high for two lines, and is as wide as the widest
  // line plus 16.
  EXPECT_EQ(mid.box(), (gfx::Rect{300, 200 - 46 - 4, w, 46}));

  Tooltip right("Fuera de rango", 1030, 300, font());
  // A box running past the right edge is moved left so that it ends 4 pixels inside LOGICAL_W.
  EXPECT_EQ(right.box().right(), LOGICAL_W - 4);

  Tooltip top("Pasto", 200, 10, font(), 300);
  // A box that would start above the canvas is clamped to y 0, and the fifth argument sets the
  // timer.
  EXPECT_EQ(top.box().y, 0);
  EXPECT_EQ(top.timer, 300);

  // Box at opacity 210 over the canvas, copper border, first line inside.
  Surface s = canvas(LOGICAL_W, 100, Color(200, 200, 200));
  Tooltip tip("Pasto", 100, 80, font());
  tip.draw(s);
  const gfx::Rect b = tip.box();
  EXPECT_EQ(s.get_at(b.x, b.y + 10), C_COPPER);
  EXPECT_EQ(s.get_at(b.right() - 1, b.y + 10), C_COPPER);
  EXPECT_EQ(s.get_at(b.x + 2, b.y + 2), Color(44, 44, 44));
  const gfx::Rect text = changed_area(s, Color(200, 200, 200));
  // Every changed pixel lies within the box and the box's edges themselves changed, so the text
  // stays inside the border.
  EXPECT_EQ(text, b);
}

TEST_F(EffectsTest, ExpiredObjectsAreDroppedInOrder) {
  std::vector<AttackEffect> v;
  for (int t : {3, 0, 5, -1, 1}) {
    v.emplace_back(t, 0);
    v.back().timer = t;
  }
  // Timers 0 and -1 count as expired, and the rest keep their order: 3, 5, 1.
  drop_expired(v);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].timer, 3);
  EXPECT_EQ(v[1].timer, 5);
  EXPECT_EQ(v[2].timer, 1);
}

}  // namespace
}  // namespace tv
