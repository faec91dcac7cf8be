// The trade and HUD windows inside a running game: how the input chain
// routes to them and what they change.
#include "engine/trade.hpp"
#include "support/game_fixture.hpp"

namespace tv::testing {
namespace {

// Fixture for the window tests: it starts a game beside the merchant or a plain one, and adds
// helpers that read the rectangles laid out by the last drawn frame, so a step() must run before
// those helpers are used.
class Hud : public GameFixture {
 protected:
  // A game next to the merchant with his dialog open.
  Game& start_at_merchant(Record rec = nullptr) {
    // Tries the listed tiles in order, all next to (75, 10), and keeps the first whose map class
    // is not solid.
    std::optional<Tile> near;
    for (const Tile t : {Tile{76, 10}, Tile{74, 10}, Tile{75, 11}, Tile{75, 9}, Tile{76, 11}})
      if (!is_solid_class(world_map()[t.row][t.col])) {
        near = t;
        break;
      }
    // If none of the tiles is walkable the test fails here, but the game still starts with an
    // empty optional.
    EXPECT_TRUE(near);
    Game& g = start(near, false, std::move(rec));
    // The dialog is opened directly on the first NPC; the step that follows draws it, which fills
    // the option rectangles that option() reads.
    g.windows.dialog.open(g.npcs[0]);
    step();
    return g;
  }
  // The dialog's option k as drawn last frame.
  gfx::Point option(int k) { return game_->windows.dialog._option_rects.at(k).center(); }
  // Builds an item from the registry entry of that name, so the name must be registered; the
  // quantity is assigned even when it is the default nullopt, so the clone never keeps its own
  // quantity.
  ItemRef make(const std::string& name, std::optional<int> qty = std::nullopt) {
    ItemRef it = clone_from_reg(*game_->item_reg.get(name));
    it->_qty = qty;
    return it;
  }
  // A key event with no text, unlike the typed events built with a string elsewhere in these
  // tests.
  static InputEvent key(KeyCode k) { return InputEvent::key_down(k); }
};

TEST_F(Hud, DialogOpensShopAndSellAndBackReturnsToNodeZero) {
  Game& g = start_at_merchant();
  Windows& w = g.windows;
  // A press alone, with no release, is enough to pick a dialog option.
  step({press(option(0))});  // "Quiero comprar"
  EXPECT_TRUE(w.shop.active);
  EXPECT_FALSE(w.dialog.active);
  EXPECT_EQ(w.shop.npc, &g.npcs[0]);
  step({press(TradeWindow::BACK_BTN.center())});
  EXPECT_FALSE(w.shop.active);
  EXPECT_TRUE(w.dialog.active);
  EXPECT_EQ(w.dialog.node_id, 0);
  // Slot 5 holds the only sellable item, so the sell list must have exactly one entry, and it must
  // point at slot 5.
  g.inventory.inv[5] = make("Casco");
  step({press(option(1))});  // "Quiero vender"
  EXPECT_TRUE(w.sell.active);
  ASSERT_EQ(w.sell._cached_sellable.size(), 1u);
  EXPECT_EQ(w.sell._cached_sellable[0].slot, 5);
  // Clicking the row sells at once: the slot empties and the 4 gold is the whole purse afterwards.
  step({press(w.sell._item_rects.at(0).center())});
  EXPECT_EQ(g.inventory.inv[5], nullptr);
  EXPECT_TRUE(chat_has("Vendiste Casco por 4 oro."));
  EXPECT_EQ(count_gold(g.inventory), 4);
}

TEST_F(Hud, ShopIsModalForClicksAndKeysButNotForWalking) {
  Game& g = start_at_merchant();
  step({press(option(0))});
  ASSERT_TRUE(g.windows.shop.active);
  // C and Tab toggle the sheet and the enemy list elsewhere; here the open shop takes both keys.
  step({key(SDLK_c), key(SDLK_TAB)});
  EXPECT_FALSE(g.windows.sheet.visible);
  EXPECT_FALSE(g.windows.enemy_panel.visible);
  // A wheel step of -1 over the shop moves its list one row on, from 0 to 1.
  step({InputEvent::wheel_event(-1, {500, 300})});
  EXPECT_EQ(g.windows.shop.scroll, 1);
  // The first Escape only closes the shop; the second, with no window open, ends the game loop.
  EXPECT_EQ(step({key(SDLK_ESCAPE)}), FrameOutcome::Continue);
  EXPECT_FALSE(g.windows.shop.active);
  EXPECT_EQ(step({key(SDLK_ESCAPE)}), FrameOutcome::Leave);
}

TEST_F(Hud, HotkeyWindowAssignsF3AndF3Casts) {
  Game& g = start();
  // Starting at 90 HP makes the heal visible: 90 + 10 gives 100.
  g.player.hp = 90;
  step({key(SDLK_k)});
  ASSERT_TRUE(g.windows.hotkey_menu.visible);
  // Index 2 is the F3 slot, just as index 0 holds the F1 binding in the next test.
  step({press(HotkeyMenu::slot_rect(2).center())});
  std::vector<InputEvent> typed;
  // The spell is typed in capitals and stored as "exura", in lower case.
  for (char c : std::string("EXURA")) typed.push_back(InputEvent::key_down(c, std::string(1, c)));
  step(typed);
  step({InputEvent::key_down(SDLK_RETURN)});
  EXPECT_EQ(g.hotkeys.at(2), "exura");
  // While the window is open F3 is taken by it; ESC closes it without leaving.
  EXPECT_EQ(step({key(SDLK_F3)}), FrameOutcome::Continue);
  // HP still at 90 shows that F3 cast nothing while the window was open.
  EXPECT_EQ(g.player.hp, 90);
  EXPECT_EQ(step({key(SDLK_ESCAPE)}), FrameOutcome::Continue);
  EXPECT_FALSE(g.windows.hotkey_menu.visible);
  step({key(SDLK_F3)});
  EXPECT_EQ(g.player.hp, 100);
  EXPECT_EQ(g.player.mana, 75);
  EXPECT_TRUE(chat_has("Exura! +10 HP  (-5 mana)."));
  // The save carries the key.
  EXPECT_EQ(g.save_and_exit().at("hotkeys").at("F3"), "exura");
}

TEST_F(Hud, TooLittleManaAndTheSheetBlockCasting) {
  Record rec = new_character("Tester", "M", 0);
  rec["hotkeys"] = {{"F1", "exura"}};
  // 4 mana is one short of the cost of 5, so the first F1 only prints the complaint.
  rec["mana"] = 4;
  Game& g = start(std::nullopt, false, rec);
  ASSERT_EQ(g.hotkeys.at(0), "exura");
  step({key(SDLK_F1)});
  EXPECT_TRUE(chat_has("No tenés mana (5 necesario)."));
  g.player.mana = 50;
  step({key(SDLK_c)});
  ASSERT_TRUE(g.windows.sheet.visible);
  // With enough mana, the open sheet alone keeps the spell from being cast: mana stays at 50.
  step({key(SDLK_F1)});
  EXPECT_EQ(g.player.mana, 50);
}

TEST_F(Hud, OpenSheetStopsKeyWalkingAndClicks) {
  Game& g = start();
  const Tile t0{g.player.col, g.player.row};
  step({key(SDLK_c)});
  // D is held for 30 frames while the sheet is open, and the player's column must not change.
  hold(SDLK_d);
  run(30);
  release_all();
  EXPECT_EQ(g.player.col, t0.col);
  const Tile next{t0.col + 1, t0.row};
  add_rat(next);
  const int hp = g.rats.back()->hp;
  // With the sheet open, a press on the rat does not attack it; after C closes the sheet, the same
  // press lowers its HP.
  step({press(tile_point(next))});
  EXPECT_EQ(g.rats.back()->hp, hp);
  step({key(SDLK_c)});
  step({press(tile_point(next))});
  EXPECT_LT(g.rats.back()->hp, hp);
}

TEST_F(Hud, MenuButtonsAndKeysToggleTheWindows) {
  Game& g = start();
  Windows& w = g.windows;
  // This first frame lays out the panel's menu buttons before their rectangles are read.
  step();
  for (const MenuButton& b : g.panel._menu_btns) {
    // The quit button is skipped, since pressing it would end the game.
    if (b.action == "quit") continue;
    step({press(b.rect.center())});
  }
  EXPECT_TRUE(w.enemy_panel.visible);
  EXPECT_TRUE(w.hotkey_menu.visible);
  EXPECT_TRUE(w.sheet.visible);
  step({key(SDLK_ESCAPE)});  // closes the hotkey window first
  step({key(SDLK_TAB), key(SDLK_m), key(SDLK_c)});
  EXPECT_FALSE(w.enemy_panel.visible);
  EXPECT_FALSE(w.minimap.visible);
  EXPECT_FALSE(w.sheet.visible);
  // Typing in the chat: the letters are text.
  step({key(SDLK_RETURN)});
  // With the chat line open, an M carrying the text "m" is typed and does not toggle the minimap.
  step({InputEvent::key_down(SDLK_m, "m")});
  EXPECT_FALSE(w.minimap.visible);
}

TEST_F(Hud, MinimapClickWalksThereAndHiddenMinimapLetsPressesThrough) {
  Game& g = start();
  FloatingMinimap& mm = g.windows.minimap;
  // The minimap is drawn once so that its center and pixel-to-tile mapping are valid.
  step();
  // A walkable tile a few columns right of the player.
  const gfx::Point c = mm.center();
  std::optional<gfx::Point> target;
  // Scans 3 to 7 minimap pixels right of the center on the same row and keeps the first whose tile
  // is walkable.
  for (int dx = 3; dx < 8 && !target; ++dx) {
    const Tile t = mm.get_map_pos({c.x + dx, c.y}, g.player);
    if (!is_solid_class(world_map()[t.row][t.col])) target = gfx::Point{c.x + dx, c.y};
  }
  ASSERT_TRUE(target);
  const Tile goal = mm.get_map_pos(*target, g.player);
  step({press(*target), unpress(*target)});
  ASSERT_FALSE(g.auto_walk_path.empty());
  EXPECT_EQ(g.auto_walk_path.back(), goal);
  // Dragging moves it and walks nowhere.
  g.auto_walk_path.clear();
  // A press, a 40-pixel move and a release count as a drag: the window moves, to x 100, and no
  // walk starts.
  step({press(c), InputEvent::mouse_move({c.x + 40, c.y}), unpress({c.x + 40, c.y})});
  EXPECT_TRUE(g.auto_walk_path.empty());
  EXPECT_EQ(mm.x, 100);
  // Hidden, a press where it was reaches the game view.
  step({key(SDLK_m)});
  // With the minimap hidden, a press at its dragged center reaches the game view, which shows a
  // tooltip.
  step({press({c.x + 40, c.y})});
  EXPECT_TRUE(g.tooltip);
}

TEST_F(Hud, HotkeyBarCollapsesWithoutReachingTheGame) {
  Game& g = start();
  step();
  const int gh = layout().game_height;
  // This press hits the bar's collapse control; the empty tooltip shows that the game view never
  // received it.
  step({press({LEFT_BORDER_W + 720, gh - 40})});
  EXPECT_FALSE(g.windows.hotkey_menu.bar_visible);
  EXPECT_FALSE(g.tooltip);  // no "Fuera de rango"
  step({press({LEFT_BORDER_W + 30, gh - 5})});
  EXPECT_TRUE(g.windows.hotkey_menu.bar_visible);
  EXPECT_FALSE(g.tooltip);
}

TEST_F(Hud, EnemyListSelectsARatThatThenGetsItsFrame) {
  Game& g = start();
  const Tile t{g.player.col + 2, g.player.row};
  add_rat(t);
  // Tab shows the enemy list, and the extra frame draws it, so with one rat it has one row.
  step({key(SDLK_TAB)});
  step();
  ASSERT_EQ(g.windows.enemy_panel._row_rects.size(), 1u);
  step({press(g.windows.enemy_panel._row_rects[0].center())});
  EXPECT_EQ(g.windows.enemy_panel.selected, g.rats.back().get());
  const nlohmann::json d = g.dump();
  EXPECT_TRUE(d["windows"]["enemy_panel"]);
  EXPECT_TRUE(d["windows"]["minimap"]);
  EXPECT_EQ(d["shop"].size(), 10u);
  EXPECT_EQ(d["hotkeys"].size(), 12u);
}

}  // namespace
}  // namespace tv::testing
