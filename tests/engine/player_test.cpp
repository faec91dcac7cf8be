/*
 * Tests how Player steps between 32-pixel tiles and which facing each step sets. Steps are refused
 * on solid tiles or tiles in the occupied set, and the step and attack timers count down once per
 * update. The glide moves the picture toward the new tile over the step time. A FakeWorld in scope
 * is what lets try_move step; without one the step is refused, but the facing still turns. The
 * drawing tests paint the facing's picture, the HP and mana bars and the name onto a 200 × 200
 * surface through a camera offset.
 */
#include "engine/player.hpp"

#include <gtest/gtest.h>

#include "engine/fake_world.hpp"
#include "gfx/text.hpp"

namespace tv {
namespace {

using testing::FakeWorld;

TEST(Player, StartsStandingOnItsTile) {
  const Player p(5, 7);
  EXPECT_EQ(p.direction, "frente");
  EXPECT_EQ(p.hp, 100);
  EXPECT_EQ(p.max_hp, 100);
  EXPECT_EQ(p.mana, 80);
  EXPECT_EQ(p.max_mana, 80);
  EXPECT_FALSE(p.dead);
  EXPECT_FALSE(p.xp_lost.has_value());
  // 5 × 32 = 160 and 7 × 32 = 224.
  EXPECT_EQ(p.x(), 160);
  EXPECT_EQ(p.y(), 224);
  EXPECT_DOUBLE_EQ(p.visual_x, 160);
  EXPECT_DOUBLE_EQ(p.visual_y, 224);
}

TEST(Player, StepTurnsAndMovesKeepingTheOccupiedSetRight) {
  FakeWorld world;
  struct Case {
    int dc, dr;
    const char* facing;
  };
  // A diagonal takes the facing of its horizontal part.
  const Case cases[] = {
      {1, 0, "derecha"},  {-1, 0, "izquierda"}, {0, 1, "frente"},
      {0, -1, "espalda"}, {1, -1, "derecha"},   {-1, 1, "izquierda"},
  };
  for (const Case& c : cases) {
    Player p(10, 10);
    p.direction = "nada";
    // The set holds the player's own tile, and a successful step moves that entry to the new tile.
    OccupiedSet occ{{10, 10}};
    // The last argument is the step time, which a successful step writes into move_timer.
    EXPECT_TRUE(p.try_move(c.dc, c.dr, occ, 14));
    EXPECT_EQ(p.direction, c.facing);
    EXPECT_EQ(p.col, 10 + c.dc);
    EXPECT_EQ(p.row, 10 + c.dr);
    EXPECT_EQ(p.move_timer, 14);
    EXPECT_EQ(occ, (OccupiedSet{{10 + c.dc, 10 + c.dr}}));
  }
}

TEST(Player, NoStepWhileTheStepTimerRuns) {
  FakeWorld world;
  Player p(10, 10);
  OccupiedSet occ{{10, 10}};
  p.move_timer = 3;
  // While the timer runs, even the facing stays as it was.
  EXPECT_FALSE(p.try_move(-1, 0, occ, 14));
  EXPECT_EQ(p.col, 10);
  EXPECT_EQ(p.row, 10);
  EXPECT_EQ(p.direction, "frente");
  EXPECT_EQ(p.move_timer, 3);
}

TEST(Player, StepIntoWaterOnlyTurns) {
  FakeWorld world;
  world.solid = {{11, 10}};
  Player p(10, 10);
  OccupiedSet occ{{10, 10}};
  // A blocked step turns the player but leaves the tile, the timer and the set unchanged.
  EXPECT_FALSE(p.try_move(1, 0, occ, 14));
  EXPECT_EQ(p.direction, "derecha");
  EXPECT_EQ(p.col, 10);
  EXPECT_EQ(p.move_timer, 0);
  EXPECT_EQ(occ, (OccupiedSet{{10, 10}}));
  // A creature on the tile blocks the same way.
  occ.insert({10, 11});
  EXPECT_FALSE(p.try_move(0, 1, occ, 14));
  EXPECT_EQ(p.direction, "frente");
  EXPECT_EQ(p.row, 10);
}

TEST(Player, NullStepLeavesTheFacing) {
  FakeWorld world;
  Player p(10, 10);
  p.direction = "espalda";
  OccupiedSet occ{{10, 10}};
  EXPECT_FALSE(p.try_move(0, 0, occ, 14));
  EXPECT_EQ(p.direction, "espalda");
  EXPECT_EQ(p.col, 10);
}

TEST(Player, DiagonalPassesBetweenTouchingCorners) {
  FakeWorld world;
  world.solid = {{11, 10}, {10, 9}};
  Player p(10, 10);
  OccupiedSet occ{{10, 10}};
  // The diagonal succeeds even though both tiles beside it are solid.
  EXPECT_TRUE(p.try_move(1, -1, occ, 14));
  EXPECT_EQ(p.col, 11);
  EXPECT_EQ(p.row, 9);
}

TEST(Player, CannotStepBeforeTheWorldIsInstalled) {
  Player p(10, 10);
  OccupiedSet occ{{10, 10}};
  EXPECT_FALSE(p.try_move(1, 0, occ, 14));
  EXPECT_EQ(p.col, 10);
  EXPECT_EQ(p.direction, "derecha");
}

TEST(Player, GlideTakesStepTimeFramesAndStepsChain) {
  FakeWorld world;
  Player p(10, 10);
  OccupiedSet occ{{10, 10}};
  const double x0 = p.visual_x;
  ASSERT_TRUE(p.try_move(1, 0, occ, 14));  // frame 1: the step, then the update
  p.update();
  // Each update moves the picture 32/14 of a tile; the row stays at 10 × 32 = 320.
  EXPECT_NEAR(p.visual_x, x0 + 32.0 / 14, 1e-9);
  EXPECT_DOUBLE_EQ(p.visual_y, 320);
  for (int frame = 2; frame <= 14; ++frame) {
    EXPECT_FALSE(p.try_move(1, 0, occ, 14)) << frame;  // a held key
    p.update();
    EXPECT_NEAR(p.visual_x, x0 + 32.0 * frame / 14, 1e-9) << frame;
  }
  EXPECT_DOUBLE_EQ(p.visual_x, 352);  // on the new tile after the 14th frame
  EXPECT_EQ(p.move_timer, 0);
  // The timer, set to 14, reached 0 on the 14th update, so the held key steps again.
  EXPECT_TRUE(p.try_move(1, 0, occ, 14));  // the 15th frame starts the next step
  EXPECT_EQ(p.col, 12);
  p.update();
  EXPECT_NEAR(p.visual_x, 352 + 32.0 / 14, 1e-9);
}

TEST(Player, ChangingDirectionMidGlideStartsFromThePicture) {
  FakeWorld world;
  Player p(10, 10);
  OccupiedSet occ{{10, 10}};
  ASSERT_TRUE(p.try_move(1, 0, occ, 2));
  p.update();  // half way: 336
  p.update();  // arrived: 352
  // The first step, with a step time of 2, arrived at 352 after two updates; the new step starts
  // from there and moves 32/4 = 8 pixels per update.
  ASSERT_TRUE(p.try_move(0, 1, occ, 4));
  p.update();
  EXPECT_DOUBLE_EQ(p.visual_x, 352);
  EXPECT_DOUBLE_EQ(p.visual_y, 320 + 8);
}

TEST(Player, SyncVisualEndsTheGlideButNotTheTimer) {
  FakeWorld world;
  Player p(10, 10);
  OccupiedSet occ{{10, 10}};
  ASSERT_TRUE(p.try_move(0, 1, occ, 10));
  p.update();
  p.col = 40;
  p.row = 50;
  // Places the picture on the tiles directly: 40 × 32 = 1280 and 50 × 32 = 1600.
  p.sync_visual();
  EXPECT_DOUBLE_EQ(p.visual_x, 1280);
  EXPECT_DOUBLE_EQ(p.visual_y, 1600);
  // The timer, set to 10 and counted down once, keeps counting.
  EXPECT_EQ(p.move_timer, 9);
  p.update();
  EXPECT_DOUBLE_EQ(p.visual_x, 1280);
  EXPECT_DOUBLE_EQ(p.visual_y, 1600);
  EXPECT_EQ(p.move_timer, 8);
}

TEST(Player, UpdateCountsTheAttackTimerDownToZero) {
  Player p(1, 1);
  p.atk_timer = 2;
  p.update();
  p.update();
  // The third update finds the timer at 0, and it stays there.
  p.update();
  EXPECT_EQ(p.atk_timer, 0);
  EXPECT_EQ(p.move_timer, 0);
}

// ---- Drawing ---------------------------------------------------------------------------

class PlayerDraw : public ::testing::Test {
 protected:
  static constexpr gfx::Color kBg{1, 2, 3};
  static constexpr gfx::Color kFront{200, 10, 10};
  static constexpr gfx::Color kRight{10, 200, 10};

  // Two 64-pixel pictures, front and right; any other facing has none.
  PlayerDraw() : target(200, 200) {
    target.fill(kBg);
    PlayerSprites sprites;
    sprites.emplace("frente", testing::solid_surface(64, 64, kFront));
    sprites.emplace("derecha", testing::solid_surface(64, 64, kRight));
    player = std::make_unique<Player>(3, 3, std::move(sprites));
  }

  gfx::Font& font() {
    // The font is loaded on first use, and the test throws if the system has no monospace face.
    if (!fonts) {
      auto files = gfx::find_monospace();
      if (!files) throw std::runtime_error("no monospace face");
      fonts = std::make_unique<gfx::Fonts>(*files);
    }
    return fonts->font();
  }
  // Counts the pixels of exactly colour c inside r.
  int count(gfx::Color c, gfx::Rect r) const {
    int n = 0;
    for (int y = r.y; y < r.bottom(); ++y)
      for (int x = r.x; x < r.right(); ++x) n += target.get_at(x, y) == c;
    return n;
  }

  gfx::Surface target;
  std::unique_ptr<Player> player;
  std::unique_ptr<gfx::Fonts> fonts;
};

TEST_F(PlayerDraw, PictureOfTheFacingCentredOnTheGlide) {
  // Tile (3, 3) is at 96; the camera puts it at (100, 100) on screen.
  player->visual_x = 96.9;  // whole part only
  // The tile's centre lands at 116, so the picture spans 84 to 147; rounding 96.9 up would shift
  // it to 85–148 and fail the checks.
  player->draw(target, -4, -4);
  EXPECT_EQ(target.get_at(84, 84), kFront);
  EXPECT_EQ(target.get_at(147, 147), kFront);
  EXPECT_EQ(target.get_at(83, 84), kBg);
  EXPECT_EQ(target.get_at(148, 147), kBg);
  // No font: no bars.
  EXPECT_EQ(target.get_at(90, 70), kBg);

  player->direction = "derecha";
  player->draw(target, -4, -4);
  EXPECT_EQ(target.get_at(100, 100), kRight);

  // A facing without a picture draws nothing.
  target.fill(kBg);
  // No picture is registered for "espalda".
  player->direction = "espalda";
  player->draw(target, -4, -4);
  EXPECT_EQ(target.get_at(100, 100), kBg);
}

TEST_F(PlayerDraw, BarsAndName) {
  // With the sprites cleared, only the bars and the name are drawn.
  player->sprites.clear();
  player->hp = 50;
  player->mana = 20;
  player->draw(target, -4, -4, &font(), "Ana");
  // cx = 116: bars from x 96 to 135; HP at y 68–71, mana at y 73–75.
  const gfx::Color black(0, 0, 0);
  EXPECT_EQ(target.get_at(96, 68), black);   // outline corner
  EXPECT_EQ(target.get_at(135, 71), black);  // outline corner
  EXPECT_EQ(target.get_at(95, 68), kBg);
  EXPECT_EQ(target.get_at(136, 68), kBg);
  EXPECT_EQ(count(C_HP, {96, 69, 40, 2}), 19 * 2);  // 20 px fill, first column under the outline
  EXPECT_EQ(target.get_at(115, 69), C_HP);
  EXPECT_EQ(target.get_at(116, 69), C_BAR_BG);
  EXPECT_EQ(target.get_at(105, 74), C_MANA);  // 40 × 20 / 80 = 10 px
  EXPECT_EQ(target.get_at(106, 74), C_BAR_BG);
  // The white name sits above the bars (top at y 56), centred on 116.
  const int w = font().width("Ana");
  // Nothing white above y 56 shows that the name stays in its row.
  EXPECT_GT(count(C_WHITE, {116 - w / 2, 56, w, 12}), 0);
  EXPECT_EQ(count(C_WHITE, {0, 0, 200, 56}), 0);
}

TEST_F(PlayerDraw, GameMasterNameInGold) {
  // The game-master flag adds "GM " before the name, which is why the width is measured on "GM
  // Ana".
  player->draw(target, -4, -4, &font(), "Ana", true);
  const gfx::Color gold(255, 215, 0);
  const int w = font().width("GM Ana");
  EXPECT_GT(count(gold, {116 - w / 2, 56, w, 12}), 0);
  // No white anywhere above the bars shows that the name is drawn in gold only.
  EXPECT_EQ(count(C_WHITE, {0, 0, 200, 68}), 0);
}

TEST_F(PlayerDraw, ZeroMaximumsDrawEmptyBars) {
  player->sprites.clear();
  player->max_hp = 0;
  player->max_mana = 0;
  // Zero maximums must still draw the bar backgrounds, with no fill.
  player->draw(target, -4, -4, &font());
  EXPECT_EQ(count(C_HP, target.rect()), 0);
  EXPECT_EQ(count(C_MANA, target.rect()), 0);
  EXPECT_EQ(target.get_at(110, 69), C_BAR_BG);
  EXPECT_EQ(count(C_WHITE, target.rect()), 0);  // no name given
}

}  // namespace
}  // namespace tv
