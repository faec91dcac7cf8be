// The enemy list, the character sheet and the floating minimap.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>

#include "engine/clock.hpp"
#include "engine/cow.hpp"
#include "engine/rat.hpp"
#include "engine/world.hpp"
#include "ui/character_sheet.hpp"
#include "ui/enemy_panel.hpp"
#include "ui/floating_minimap.hpp"

namespace tv {
namespace {

class HudPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    fonts_ = std::make_unique<gfx::Fonts>(*gfx::find_monospace());
    reset_layout();
    clear_fog();
  }
  std::unique_ptr<gfx::Fonts> fonts_;
  gfx::Surface canvas_{1040, 640};
};

TEST_F(HudPanels, EnemyListRowsInOrderWithCowsAndStates) {
  EnemyPanel panel(fonts_->font());
  panel.toggle();
  Player player(10, 10);
  Rat a(11, 10, nullptr), b(14, 10, nullptr), off(60, 10, nullptr);
  Cow cow(12, 12, nullptr);
  a.hp = 10;
  std::vector<Creature*> list = {&a, &b, &off, &cow};
  panel.draw(canvas_, list, 0, 0, &player);
  ASSERT_EQ(panel._row_rects.size(), 3u);
  // Half health: a fill of int(228 × 10 / 20) = 114 pixels.
  const int bar_y = 30 + 43 + 3;
  EXPECT_EQ(canvas_.get_at(56 + 113, bar_y), C_RATCLR);
  EXPECT_NE(canvas_.get_at(56 + 115, bar_y), C_RATCLR);
  EXPECT_EQ(panel.height(3), 28 + 3 * 54 + 8);
  // Clicks select, clicking again clears; the title lets the press through.
  EXPECT_TRUE(panel.handle_click(panel._row_rects[2].center(), list, 0, 0));
  EXPECT_EQ(panel.selected, &cow);
  EXPECT_TRUE(panel.handle_click(panel._row_rects[2].center(), list, 0, 0));
  EXPECT_EQ(panel.selected, nullptr);
  EXPECT_FALSE(panel.handle_click({60, 14}, list, 0, 0));
  // A selected creature that leaves the view loses the selection at the next draw.
  panel.handle_click(panel._row_rects[0].center(), list, 0, 0);
  a.col = 200;
  panel.draw(canvas_, list, 0, 0, &player);
  EXPECT_EQ(panel.selected, nullptr);
}

TEST_F(HudPanels, EmptyEnemyListIsNinetyHighAndHiddenTakesNothing) {
  EnemyPanel panel(fonts_->font());
  EXPECT_EQ(EnemyPanel::height(0), 90);
  EXPECT_FALSE(panel.handle_click({100, 50}, {}, 0, 0));
  panel.toggle();
  panel.draw(canvas_, {}, 0, 0);
  EXPECT_TRUE(panel._row_rects.empty());
  EXPECT_EQ(canvas_.get_at(100, 8 + 89), C_BORDER);  // bottom border of a 90-pixel box
}

TEST_F(HudPanels, SheetLabelsFollowTheStatistics) {
  CharacterSheet sheet(fonts_->font(), fonts_->font_big());
  sheet.toggle();
  Player p(3, 3);
  Stats s;
  p.hp = 90;
  sheet.draw(canvas_, p, s, "Tester");
  EXPECT_EQ(sheet.name_line, "Tester   Nivel 1");
  EXPECT_EQ(sheet.fuerza_note, "→ DMG: 15");
  s.sueno = 25;
  sheet.draw(canvas_, p, s, "Tester");
  EXPECT_EQ(sheet.hp_label, "Vida 90/100");
  EXPECT_EQ(sheet.sleep_label, "Sueño  25/100");
  // The sleep bar in the warning colour at 25, its own colour at 26.
  auto sleep_bar_has = [&](Color c) {
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 180; ++x)
        if (canvas_.get_at(CharacterSheet::X + 20 + x, CharacterSheet::Y + 174 + y) == c)
          return true;
    return false;
  };
  EXPECT_TRUE(sleep_bar_has(C_WARN));
  EXPECT_FALSE(sleep_bar_has(C_SLEEP));
  s.sueno = 26;
  s.hambre = 20;
  sheet.draw(canvas_, p, s, "Tester");
  EXPECT_TRUE(sleep_bar_has(C_SLEEP));
  EXPECT_FALSE(sleep_bar_has(C_WARN));
  EXPECT_EQ(sheet.fuerza_note, "→ DMG: " + std::to_string(s.attack_damage()));
  EXPECT_NE(sheet.fuerza_note, "→ DMG: 15");
}

TEST_F(HudPanels, MinimapZoomButtonsDragAndClick) {
  FloatingMinimap mm(fonts_->font());
  auto press = [&](gfx::Point p) {
    return mm.handle_event(InputEvent::mouse_down(kButtonLeft, p), p);
  };
  auto release = [&](gfx::Point p) {
    return mm.handle_event(InputEvent::mouse_up(kButtonLeft, p), p);
  };
  mm.zoom_idx = 0;
  EXPECT_EQ(press(mm.minus_center()), MinimapResult::Used);
  EXPECT_EQ(mm.zoom_idx, 0);
  mm.zoom_idx = 4;
  EXPECT_EQ(press(mm.plus_center()), MinimapResult::Used);
  EXPECT_EQ(mm.zoom_idx, 4);
  // Press and release in place: a click on the map.
  EXPECT_EQ(press({115, 115}), MinimapResult::Used);
  EXPECT_EQ(release({115, 115}), MinimapResult::ClickMap);
  // Any motion in between moves it instead.
  press({115, 115});
  EXPECT_EQ(mm.handle_event(InputEvent::mouse_move({215, 125}), {215, 125}), MinimapResult::Used);
  EXPECT_EQ(release({215, 125}), MinimapResult::Used);
  EXPECT_EQ(mm.x, 160);
  EXPECT_EQ(mm.y, 70);
  // Outside the circle, and while hidden, nothing is taken.
  EXPECT_EQ(press({10, 10}), MinimapResult::Unused);
  mm.visible = false;
  EXPECT_EQ(press(mm.center()), MinimapResult::Unused);
}

TEST_F(HudPanels, MinimapPointsToTilesByZoomClampedToTheMap) {
  FloatingMinimap mm(fonts_->font());
  Player p(50, 40);
  const gfx::Point c = mm.center();
  EXPECT_EQ(mm.get_map_pos(c, p), (Tile{50, 40}));
  EXPECT_EQ(mm.get_map_pos({c.x + 30, c.y}, p), (Tile{80, 40}));
  mm.zoom_idx = 0;
  EXPECT_EQ(mm.get_map_pos({c.x + 30, c.y}, p), (Tile{100, 40}));
  Player corner(2, 1);
  EXPECT_EQ(mm.get_map_pos({c.x - 50, c.y - 50}, corner), (Tile{0, 0}));
}

TEST_F(HudPanels, MinimapShowsExploredTilesAndNearCreaturesOnly) {
  ManualClock clock(1'700'006'400.0);
  FloatingMinimap mm(fonts_->font());
  Player p(40, 40);
  update_fog(40, 40);
  for (int c = 40; c <= 50; ++c) fog_map()[40][c] = 1;
  Rat near(32, 40, nullptr), far(49, 40, nullptr);  // 8 left, 9 right
  std::vector<Creature*> list = {&near, &far};
  mm.draw(canvas_, p, list);
  // Zoom 1.0: one tile per pixel, the player's tile at the centre.
  const gfx::Point c = mm.center();
  EXPECT_EQ(canvas_.get_at(c.x - 8, c.y), Color(200, 50, 50));
  const int cls = world_map()[40][49];
  const Color base = MINIMAP_COLORS[cls];
  EXPECT_EQ(canvas_.get_at(c.x + 9, c.y), Color(base.r / 2, base.g / 2, base.b / 2));
  EXPECT_EQ(canvas_.get_at(c.x, c.y), Color(255, 220, 50));
  // Unexplored: the dark fill.
  EXPECT_EQ(canvas_.get_at(c.x, c.y - 20), Color(8, 8, 12));
  // Outside the circle the canvas shows through.
  EXPECT_EQ(canvas_.get_at(mm.x + 2, mm.y + 2), Color(0, 0, 0, 0));
}

// The picture is kept between frames: each of its inputs changing alone
// shows in the next frame.
TEST_F(HudPanels, MinimapRedrawsWhenWhatItShowsChanges) {
  ManualClock clock(1'700'006'400.0);
  clear_fog();
  FloatingMinimap mm(fonts_->font());
  Player p(40, 40);
  update_fog(40, 40);
  Rat rat(36, 40, nullptr);
  std::vector<Creature*> list = {&rat};
  const gfx::Point c = mm.center();
  const Color dot(200, 50, 50), unseen(8, 8, 12), me(255, 220, 50);
  mm.draw(canvas_, p, list);
  EXPECT_EQ(canvas_.get_at(c.x - 4, c.y), dot);
  // The creature moves.
  rat.col = 37;
  mm.draw(canvas_, p, list);
  EXPECT_NE(canvas_.get_at(c.x - 4, c.y), dot);
  EXPECT_EQ(canvas_.get_at(c.x - 3, c.y), dot);
  // A far cell is explored while the player stands still.
  EXPECT_EQ(canvas_.get_at(c.x, c.y - 20), unseen);
  const std::int64_t cell = std::int64_t{20} * MAP_COLS + 40;
  mark_fog_explored(std::span(&cell, 1));
  mm.draw(canvas_, p, list);
  EXPECT_NE(canvas_.get_at(c.x, c.y - 20), unseen);
  // The player steps right: the view follows.
  p.col = 41;
  mm.draw(canvas_, p, list);
  EXPECT_EQ(canvas_.get_at(c.x - 4, c.y), dot);
  EXPECT_EQ(canvas_.get_at(c.x, c.y), me);
  // Zoom 0.6: the creature four tiles left is now under three pixels.
  mm.zoom_idx = 0;
  mm.draw(canvas_, p, list);
  EXPECT_EQ(canvas_.get_at(c.x, c.y), me);
  EXPECT_NE(canvas_.get_at(c.x - 4, c.y), dot);
}

}  // namespace
}  // namespace tv
