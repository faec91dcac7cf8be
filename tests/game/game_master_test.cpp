// Game-master mode in a running game: who may switch it, teleporting by the
// minimap, items and monsters from the panel, and forcing the night.
#include <gtest/gtest.h>

#include "support/game_fixture.hpp"

namespace tv::testing {
namespace {

class GameMaster : public GameFixture {
 protected:
  // A game of the eligible character with the mode switched on.
  Game& start_gm(std::optional<Tile> where = std::nullopt) {
    Game& g = start(where, false, new_character("GM", "M", 0), "Admin");
    step({key('g')});
    EXPECT_TRUE(g.gm_mode);
    return g;
  }
  static InputEvent key(KeyCode k, std::string text = {}) {
    return InputEvent::key_down(k, std::move(text));
  }
  static InputEvent key(char c) { return key(c, std::string(1, c)); }
  // Return, the line typed, Return.
  void say(std::string_view line) {
    std::vector<InputEvent> evs{key(SDLK_RETURN)};
    for (char c : line) evs.push_back(key(c));
    evs.push_back(key(SDLK_RETURN));
    step(std::move(evs));
  }
  // The canvas point of the minimap that stands for map tile `t`.
  gfx::Point minimap_point(Tile t) const {
    const FloatingMinimap& mm = game_->windows.minimap;
    return {mm.center().x + (t.col - game_->player.col),
            mm.center().y + (t.row - game_->player.row)};
  }
  // The first tile within 40 tiles (minimap reach) whose class passes `want`.
  std::optional<Tile> tile_near(bool (*want)(int cls)) const {
    const Game& g = *game_;
    for (int dr = -38; dr <= 38; ++dr)
      for (int dc = -38; dc <= 38; ++dc) {
        const Tile t{g.player.col + dc, g.player.row + dr};
        if (dc * dc + dr * dr < 9 || dc * dc + dr * dr > 38 * 38 || !in_map(t.col, t.row)) continue;
        if (want(world_map()[t.row][t.col])) return t;
      }
    return std::nullopt;
  }
  // Opens the panel (I) and draws it once.
  GMItemPanel& open_panel() {
    step({key('i')});
    EXPECT_TRUE(game_->windows.gm_item_panel.active);
    return game_->windows.gm_item_panel;
  }
};

TEST_F(GameMaster, OnlyTheConfiguredCharacterOfAnAdminAccountSwitchesTheMode) {
  struct Case {
    const char* account;
    const char* name;
    bool eligible;
  };
  const Case cases[] = {
      {"Admin", "Gm", true},
      {"player", "GM", false},
      {"admin", "Tester", false},
  };
  for (const Case& c : cases) {
    Game& g = start(std::nullopt, false, new_character(c.name, "M", 0), c.account);
    EXPECT_EQ(g.is_admin, c.eligible) << c.account;
    const std::size_t lines = g.chat.msgs().size();
    step({key('g')});
    EXPECT_EQ(g.gm_mode, c.eligible) << c.account;
    if (!c.eligible) {
      EXPECT_EQ(g.chat.msgs().size(), lines);
      // Nor does I open the panel outside the mode.
      step({key('i')});
      EXPECT_FALSE(g.windows.gm_item_panel.active);
      continue;
    }
    EXPECT_EQ(g.chat.msgs().back().text.ends_with("Game Master: ON"), true);
    EXPECT_EQ(g.chat.msgs().back().color, Color(255, 215, 0));
    EXPECT_EQ(g.stats.speed(g.gm_mode), 2);
    step({key('g')});
    EXPECT_FALSE(g.gm_mode);
    EXPECT_TRUE(chat_has("Game Master: OFF"));
  }
}

TEST_F(GameMaster, GTypedIntoTheChatLineIsALetter) {
  Game& g = start(std::nullopt, false, new_character("GM", "M", 0), "admin");
  step({key(SDLK_RETURN)});
  ASSERT_TRUE(g.chat.active());
  step({key('g'), key('i')});
  EXPECT_EQ(g.chat.input(), "gi");
  EXPECT_FALSE(g.gm_mode);
  EXPECT_FALSE(chat_has("Game Master: ON"));
}

TEST_F(GameMaster, MinimapClickTeleportsOntoWalkableTilesOnly) {
  Game& g = start_gm();
  const auto water = tile_near([](int cls) { return cls == 1; });
  const auto grass = tile_near([](int cls) { return cls == 0 || cls == 3; });
  ASSERT_TRUE(water && grass);
  const Tile from{g.player.col, g.player.row};

  const gfx::Point on_water = minimap_point(*water);
  step({press(on_water), unpress(on_water)});
  EXPECT_EQ(g.player.col, from.col);
  EXPECT_EQ(g.player.row, from.row);
  EXPECT_FALSE(chat_has("GM: Teletransporte a (" + std::to_string(water->col) + "," +
                        std::to_string(water->row) + ")"));

  const gfx::Point on_grass = minimap_point(*grass);
  g.auto_walk_path = {{from.col + 1, from.row}};
  step({press(on_grass), unpress(on_grass)});
  EXPECT_EQ(g.player.col, grass->col);
  EXPECT_EQ(g.player.row, grass->row);
  EXPECT_DOUBLE_EQ(g.player.visual_x, grass->col * 32.0);
  EXPECT_TRUE(g.auto_walk_path.empty());
  EXPECT_FALSE(g.occupied.count(from));
  EXPECT_TRUE(g.occupied.count(*grass));
  EXPECT_TRUE(chat_has("GM: Teletransporte a (" + std::to_string(grass->col) + "," +
                       std::to_string(grass->row) + ")"));

  // Out of the mode the same kind of click no longer teleports.
  step({key('g')});
  const gfx::Point back = minimap_point(from);
  step({press(back), unpress(back)});
  EXPECT_LE(std::abs(g.player.col - grass->col), 1);
  EXPECT_LE(std::abs(g.player.row - grass->row), 1);
  int teleports = 0;
  for (const ChatLine& l : g.chat.msgs())
    teleports += l.text.find("GM: Teletransporte a (") != std::string::npos;
  EXPECT_EQ(teleports, 1);
}

TEST_F(GameMaster, FivePotionsLieOnThePlayersTileOneUnitEach) {
  Game& g = start_gm();
  GMItemPanel& panel = open_panel();
  const auto& items = panel.items;
  const auto it = std::find_if(items.begin(), items.end(),
                               [](const auto& e) { return e.first == "Poción HP"; });
  ASSERT_NE(it, items.end());
  const int idx = static_cast<int>(it - items.begin());
  ASSERT_LT(idx, GMItemPanel::ROWS);
  const gfx::Point row = panel._item_rects.at(static_cast<std::size_t>(idx)).center();
  step({press(row), unpress(row)});
  ASSERT_EQ(panel.selected, g.item_reg.get("Poción HP"));
  step({key(SDLK_BACKSPACE), key('5'), key(SDLK_RETURN)});

  ASSERT_EQ(g.floor_items.size(), 5u);
  for (std::size_t i = 0; i < g.floor_items.size(); ++i) {
    const FloorItem& f = g.floor_items[i];
    EXPECT_EQ(f.item->name, "Poción HP");
    EXPECT_EQ(f.item->_qty, 1);
    EXPECT_EQ(f.col, g.player.col);
    EXPECT_EQ(f.row, g.player.row);
    EXPECT_NE(f.item, g.item_reg.get("Poción HP"));
    if (i) {
      EXPECT_NE(f.item, g.floor_items[i - 1].item);
    }
  }
  EXPECT_TRUE(chat_has("GM: Generados 5x Poción HP en el piso."));
  // The Enter stayed with the panel: no chat line opened.
  EXPECT_FALSE(g.chat.active());
  EXPECT_TRUE(panel.active);
  // A left press on the panel over the player's tile stays with the panel.
  const gfx::Point over_player = tile_point({g.player.col, g.player.row});
  ASSERT_TRUE((gfx::Rect{GMItemPanel::OX, GMItemPanel::OY, GMItemPanel::W, GMItemPanel::H})
                  .contains(over_player));
  step({press(over_player), unpress(over_player)});
  EXPECT_EQ(g.floor_items.size(), 5u);
}

TEST_F(GameMaster, RightPressesPlaceTheChosenMonsterWithThePanelClosed) {
  Game& g = start_gm();
  struct Case {
    int row;
    std::size_t (*count)(const Game&);
    const char* message;
    std::size_t added;  // after the frame of the press
  };
  // A night creature placed by day is gone by the end of that frame.
  const Case cases[] = {
      {0, [](const Game& x) { return x.rats.size(); }, "GM: Spawneada Rata en ", 1},
      {1, [](const Game& x) { return x.orcs.size(); }, "GM: Spawneado Orco en ", 1},
      {2, [](const Game& x) { return x.bichitos.size(); }, "GM: Spawneado Bichito en ", 0},
      {3, [](const Game& x) { return x.cows.size(); }, "GM: Spawneada Vaca en ", 1},
  };
  GMItemPanel& panel = open_panel();
  step({press(GMItemPanel::MONSTERS_TAB.center())});
  step({key('i')});
  ASSERT_FALSE(panel.active);
  const Tile spot{g.player.col + 2, g.player.row + 1};
  for (const Case& c : cases) {
    if (c.row == 2 && !assets_->bichito_frames) continue;
    step({key('i')});
    const gfx::Point row = panel._item_rects.at(static_cast<std::size_t>(c.row)).center();
    step({press(row), unpress(row)});
    step({key('i')});
    ASSERT_FALSE(panel.active);
    const std::size_t before = c.count(g);
    const gfx::Point p = tile_point(spot);
    step({press(p, kButtonRight), unpress(p, kButtonRight)});
    EXPECT_EQ(c.count(g), before + c.added) << c.message;
    EXPECT_TRUE(chat_has(c.message + std::string("(") + std::to_string(spot.col) + "," +
                         std::to_string(spot.row) + ")"));
  }
  EXPECT_TRUE(g.occupied.count(spot));
  // "Vaca" stays chosen: each press places another cow, the tile's
  // occupant notwithstanding.
  ASSERT_EQ(panel.spawn_monster, (MonsterEntry{"Vaca", "cow"}));
  const std::size_t cows = g.cows.size();
  for (Tile t : {Tile{g.player.col - 2, g.player.row}, Tile{g.player.col - 2, g.player.row}}) {
    const gfx::Point p = tile_point(t);
    step({press(p, kButtonRight), unpress(p, kButtonRight)});
  }
  EXPECT_EQ(g.cows.size(), cows + 2);
  // Out of the mode a right press only shows the tile's name.
  step({key('g')});
  const gfx::Point p = tile_point({g.player.col, g.player.row + 2});
  step({press(p, kButtonRight), unpress(p, kButtonRight)});
  EXPECT_EQ(g.cows.size(), cows + 2);
  EXPECT_TRUE(g.tooltip);
}

TEST_F(GameMaster, NightForcedAtNoonBringsTheNightCreaturesUntilTheBlendEnds) {
  if (!assets_->bichito_frames) GTEST_SKIP() << "no night-creature picture";
  clock_->set_wall(kDayStart + 1800);  // 12:00
  Game& g = start_gm();
  say("noche");
  EXPECT_TRUE(chat_has("GM: Transición a NOCHE..."));
  // Not yet half way: day still, by the night rule's count.
  run(4 * 60 + 50);
  EXPECT_TRUE(g.bichitos.empty());
  EXPECT_LT(peek_game_time().darkness, 0.5);
  run(20);
  ASSERT_EQ(g.bichitos.size(), 2u);
  EXPECT_TRUE(chat_has("Algo se mueve en la oscuridad..."));
  EXPECT_GT(peek_game_time().darkness, 0.5);
  // The blend ends at 10 s; then the wall clock (noon) rules again.
  run(5 * 60);
  EXPECT_TRUE(g.bichitos.empty());
  EXPECT_FALSE(g._bichitos_spawned);
  EXPECT_FALSE(forced_time());
  EXPECT_EQ(get_game_time().darkness, 0.0);
}

TEST_F(GameMaster, TheOpenPanelTakesTheWheelAndEscapeAlsoLeaves) {
  Game& g = start_gm();
  for (int i = 0; i < 30; ++i) g.chat.add("line " + std::to_string(i), C_WHITE);
  GMItemPanel& panel = open_panel();
  const gfx::Point over_chat{300, layout().game_height + 20};
  step({InputEvent::wheel_event(-1, over_chat), InputEvent::wheel_event(-1, over_chat),
        InputEvent::wheel_event(1, over_chat), InputEvent::wheel_event(1, over_chat),
        InputEvent::wheel_event(1, over_chat), InputEvent::wheel_event(-1, over_chat)});
  EXPECT_EQ(panel.scroll, 1);
  EXPECT_EQ(g.chat.scroll(), 0);
  // Switching the mode off leaves the panel open; ESC closes it and leaves.
  step({key('g')});
  EXPECT_TRUE(panel.active);
  EXPECT_EQ(step({key(SDLK_ESCAPE)}), FrameOutcome::Leave);
  EXPECT_FALSE(panel.active);
}

TEST_F(GameMaster, DayAndNightAreOnlyChatOutsideTheMode) {
  start(std::nullopt, false, new_character("GM", "M", 0), "admin");
  say("noche");
  EXPECT_FALSE(forced_time());
  EXPECT_FALSE(chat_has("GM: Transición a NOCHE..."));
  step({key('g')});
  say("  DIA ");
  ASSERT_TRUE(forced_time());
  EXPECT_EQ(forced_time()->target, 0.0);
  EXPECT_TRUE(chat_has("GM: Transición a DÍA..."));
}

}  // namespace
}  // namespace tv::testing
