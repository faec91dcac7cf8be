// Night lighting: the light pictures, the darkness overlay and the lit test.

#include <gtest/gtest.h>

#include "engine/clock.hpp"
#include "engine/world.hpp"
#include "engine/world_layers.hpp"
#include "gfx/blit.hpp"

namespace tv {
namespace {

// Wall-clock times whose cycle phase gives a chosen darkness.
double time_for_darkness(double d) {
  if (d >= 1.0) return 5000.0;  // night
  return 3300.0 + 600.0 * d;    // dusk: 0.5 × (t − 3300) / 300
}

class LightTest : public testing::Test {
 protected:
  void SetUp() override { clear_time_override(); }
  void TearDown() override { clear_time_override(); }
  void set_darkness(double d) {
    clock_.set_wall(time_for_darkness(d));
    ASSERT_NEAR(get_game_time().darkness, d, 1e-9);
  }
  ManualClock clock_{0.0};
};

int alpha_at(const gfx::Surface& s, int x, int y) { return s.get_at(x, y).a; }

TEST_F(LightTest, LightPictureIsASteppedRampTowardTheFacing) {
  const gfx::Surface& light = light_surface("frente");
  ASSERT_EQ(light.width(), 360);
  ASSERT_EQ(light.height(), 360);
  // The light's centre sits 19 pixels below the picture's centre.
  const int cx = 180, cy = 199;
  EXPECT_EQ(alpha_at(light, cx, cy), 169);
  EXPECT_EQ(alpha_at(light, cx + 119, cy), 8);  // widest ring, radius 120
  EXPECT_EQ(alpha_at(light, cx + 120, cy), 0);
  EXPECT_EQ(alpha_at(light, cx, cy - 121), 0);
  EXPECT_EQ(alpha_at(light, 0, 0), 0);
  EXPECT_EQ(light.get_at(cx, cy).r, 0);  // black
  // Non-increasing outward along a radius.
  for (int x = cx; x < cx + 125; ++x)
    EXPECT_LE(alpha_at(light, x + 1, cy), alpha_at(light, x, cy)) << x;

  const gfx::Surface& up = light_surface("espalda");
  EXPECT_EQ(alpha_at(up, 180, 161), 169);
  EXPECT_EQ(alpha_at(light_surface("izquierda"), 161, 180), 169);
  EXPECT_EQ(alpha_at(light_surface("derecha"), 199, 180), 169);
  // An unknown facing shares the picture of "frente".
  EXPECT_EQ(&light_surface("bailando"), &light);
}

// Draws the darkness on a fully transparent view, where the resulting
// opacity of each pixel is the overlay's own.
gfx::Surface darkness_on_clear_view(double vx, double vy, std::string_view facing, int cam_x,
                                    int cam_y) {
  gfx::Surface view(780, 510);
  view.fill(gfx::Color(0, 0, 0, 0));
  draw_darkness(view, vx, vy, facing, cam_x, cam_y);
  return view;
}

TEST_F(LightTest, VeilOpacityFollowsTheDarkness) {
  struct Case {
    double d;
    int veil;    // far from the player
    int centre;  // at the light's centre
  };
  for (const Case& c : {Case{0.0, 0, 0}, Case{0.01, 0, 0}, Case{0.02, 0, 0}, Case{0.03, 5, 5},
                        Case{0.18, 30, 30}, Case{0.183, 31, 0}, Case{1.0, 170, 1}}) {
    SCOPED_TRACE(c.d);
    set_darkness(c.d);
    // Player picture at world (200, 150), camera at the origin: the light's
    // centre lands at (216, 166 + 19).
    const gfx::Surface view = darkness_on_clear_view(200.7, 150.2, "frente", 0, 0);
    EXPECT_EQ(alpha_at(view, 700, 20), c.veil);
    EXPECT_EQ(alpha_at(view, 216, 185), c.centre);
  }
}

TEST_F(LightTest, FullNightLightHoleReachesOut121Pixels) {
  set_darkness(1.0);
  const gfx::Surface view = darkness_on_clear_view(400, 200, "frente", 100, 50);
  const int cx = 400 - 100 + 16, cy = 200 - 50 + 16 + 19;
  EXPECT_EQ(alpha_at(view, cx, cy), 1);
  EXPECT_EQ(alpha_at(view, cx + 119, cy), 162);  // 170 − 8
  for (auto [dx, dy] :
       std::vector<std::pair<int, int>>{{122, 0}, {-122, 0}, {0, 122}, {0, -122}, {87, 87}})
    EXPECT_EQ(alpha_at(view, cx + dx, cy + dy), 170) << dx << "," << dy;
}

// The overlay spelled out with whole pictures: black at opacity a, minus the
// light scaled by f, blended over the view.
void reference_darkness(gfx::Surface& view, double d, int px, int py, std::string_view facing) {
  const int a = static_cast<int>(170 * d);
  gfx::Surface overlay(view.width(), view.height());
  overlay.fill(gfx::Color(0, 0, 0, a));
  if (a > 30) {
    const int m = static_cast<int>(255 * std::min(1.0, 1.5 * d));
    gfx::Surface light = light_surface(facing).copy();
    gfx::Surface factor(light.width(), light.height());
    factor.fill(gfx::Color(255, 255, 255, m));
    gfx::blit_mult(light, factor, {0, 0});
    gfx::blit_sub(overlay, light, {px - 180, py - 180});
  }
  gfx::blit(view, overlay, {0, 0});
}

gfx::Surface patterned_view(int w, int h) {
  gfx::Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Opaque rows, and every fourth row with translucent and clear pixels.
      const int a = y % 4 == 0 && (x * 7 + y * 13) % 23 == 0 ? (x * y) % 256 : 255;
      s.set_at(x, y, gfx::Color((x * 3) % 256, (y * 5) % 256, (x + y) % 256, a));
    }
  return s;
}

TEST_F(LightTest, OverlayMatchesTheWholePictureComposition) {
  struct Case {
    double d;
    int vx, vy, cam_x, cam_y;
    const char* facing;
  };
  for (const Case& c :
       {Case{1.0, 300, 200, 0, 0, "frente"}, Case{0.4, 64, 32, 0, 0, "izquierda"},
        Case{0.2, 700, 480, 0, 0, "espalda"}, Case{0.75, 700, 900, 480, 700, "derecha"},
        Case{0.1, 300, 200, 0, 0, "frente"}}) {
    SCOPED_TRACE(c.d);
    set_darkness(c.d);
    gfx::Surface got = patterned_view(300, 220);
    gfx::Surface want = got.copy();
    draw_darkness(got, c.vx, c.vy, c.facing, c.cam_x, c.cam_y);
    reference_darkness(want, c.d, c.vx - c.cam_x + 16, c.vy - c.cam_y + 16, c.facing);
    int diff = 0;
    for (int y = 0; y < got.height(); ++y)
      for (int x = 0; x < got.width(); ++x) diff += got.get_at(x, y) != want.get_at(x, y);
    EXPECT_EQ(diff, 0);
  }
}

// The kept factors against factors worked out afresh, over a run of frames
// where one input changes at a time: the facing, the darkness level (one
// below the light's threshold among them), the light's place on the view,
// the view size and the clip. The patterned view has translucent pixels, so
// the blend for any target is checked as well as the opaque rows.
TEST_F(LightTest, KeptFactorsFollowEveryInput) {
  struct Frame {
    double d;
    int vx, vy, cam_x, cam_y;
    const char* facing;
    int w, h;
    gfx::Rect clip;  // empty: the whole view
  };
  const gfx::Rect whole{};
  for (const Frame& f :
       std::vector<Frame>{{1.0, 300, 200, 0, 0, "frente", 300, 220, whole},
                          {1.0, 300, 200, 0, 0, "frente", 300, 220, whole},  // nothing changed
                          {1.0, 300, 200, 0, 0, "izquierda", 300, 220, whole},
                          {1.0, 300, 200, 0, 0, "bailando", 300, 220, whole},  // as "frente"
                          {0.6, 300, 200, 0, 0, "bailando", 300, 220, whole},
                          {0.15, 300, 200, 0, 0, "frente", 300, 220, whole},  // no light
                          {0.6, 300, 200, 0, 0, "frente", 300, 220, whole},
                          {0.6, 290, 207, 0, 0, "frente", 300, 220, whole},   // the player moved
                          {0.6, 290, 207, 5, -3, "frente", 300, 220, whole},  // the camera moved
                          {0.6, 290, 207, 5, -3, "frente", 340, 180, whole},  // a border drag
                          {0.6, 290, 207, 5, -3, "frente", 340, 180, gfx::Rect{20, 10, 200, 100}},
                          {0.6, 290, 207, 5, -3, "frente", 340, 180, whole},
                          // Every facing in turn, then back: the kept sets are
                          // used again or give way to new ones.
                          {1.0, 300, 200, 0, 0, "espalda", 300, 220, whole},
                          {1.0, 300, 200, 0, 0, "derecha", 300, 220, whole},
                          {1.0, 300, 200, 0, 0, "izquierda", 300, 220, whole},
                          {1.0, 300, 200, 0, 0, "frente", 300, 220, whole},
                          {0.6, 300, 200, 0, 0, "espalda", 300, 220, whole},
                          {1.0, 300, 200, 0, 0, "derecha", 300, 220, whole},
                          {1.0, 300, 200, 0, 0, "espalda", 300, 220, whole}}) {
    SCOPED_TRACE(testing::Message()
                 << f.d << " " << f.facing << " " << f.vx << "," << f.vy << " cam " << f.cam_x
                 << "," << f.cam_y << " " << f.w << "x" << f.h);
    set_darkness(f.d);
    gfx::Surface got = patterned_view(f.w, f.h);
    if (!f.clip.empty()) got.set_clip(f.clip);
    gfx::Surface want = got.copy();
    draw_darkness(got, f.vx, f.vy, f.facing, f.cam_x, f.cam_y);
    draw_darkness_afresh(want, f.vx, f.vy, f.facing, f.cam_x, f.cam_y);
    int diff = 0;
    for (int y = 0; y < got.height(); ++y)
      for (int x = 0; x < got.width(); ++x) diff += got.row(y)[x] != want.row(y)[x];
    EXPECT_EQ(diff, 0);
  }
}

TEST_F(LightTest, OverlayKeepsToTheClip) {
  set_darkness(1.0);
  gfx::Surface view(100, 100);
  view.fill(gfx::Color(200, 200, 200));
  view.set_clip(gfx::Rect{10, 10, 20, 20});
  draw_darkness(view, 500, 500, "frente", 0, 0);
  EXPECT_EQ(view.get_at(5, 5), gfx::Color(200, 200, 200));
  EXPECT_EQ(view.get_at(15, 15), gfx::Color(67, 67, 67));  // 200 × 85 / 255, rounded
}

TEST_F(LightTest, LitConeFacingDown) {
  set_darkness(1.0);
  struct Case {
    int dx, dy;
    bool lit;
  };
  for (const Case& c :
       {Case{0, 0, true}, Case{0, 5, true}, Case{5, 0, true}, Case{-5, 0, true}, Case{0, 6, false},
        Case{0, -5, false}, Case{0, -2, true}, Case{0, -3, false}, Case{1, -2, true},
        Case{-3, -4, false}, Case{3, 4, true}, Case{4, 4, false}}) {
    EXPECT_EQ(is_lit(40 + c.dx, 30 + c.dy, 40, 30, "frente"), c.lit) << c.dx << "," << c.dy;
    // The same cone turned toward each facing; unknown words face down.
    EXPECT_EQ(is_lit(40 - c.dx, 30 - c.dy, 40, 30, "espalda"), c.lit) << c.dx << "," << c.dy;
    EXPECT_EQ(is_lit(40 + c.dy, 30 + c.dx, 40, 30, "derecha"), c.lit) << c.dx << "," << c.dy;
    EXPECT_EQ(is_lit(40 - c.dy, 30 + c.dx, 40, 30, "izquierda"), c.lit) << c.dx << "," << c.dy;
    EXPECT_EQ(is_lit(40 + c.dx, 30 + c.dy, 40, 30, "?"), c.lit) << c.dx << "," << c.dy;
  }
}

TEST_F(LightTest, EverythingIsLitBelowDarkness03) {
  set_darkness(0.29);
  EXPECT_TRUE(is_lit(40, 25, 40, 30, "frente"));
  EXPECT_TRUE(is_lit(140, 90, 0, 0, "frente"));
  set_darkness(0.3);
  EXPECT_FALSE(is_lit(40, 25, 40, 30, "frente"));
  EXPECT_TRUE(is_lit(40, 28, 40, 30, "frente"));
}

}  // namespace
}  // namespace tv
