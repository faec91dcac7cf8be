// Blows, kills and their rewards, looting, picking up, dragging and using
// items, played through the game's input chain.
#include <gtest/gtest.h>

#include "engine/numbers.hpp"
#include "support/game_fixture.hpp"

namespace tv::testing {
namespace {

using CombatItems = GameFixture;

// A walkable tile next to water, and that water tile.
std::optional<std::pair<Tile, Tile>> shore() {
  // Scans in reading order inside a four-tile margin, so c - 2 never leaves the map. The first
  // tile of class 1 whose two left neighbours are both non-solid wins, and the pair returned is
  // (that left neighbour, the tile).
  const WorldMap& m = world_map();
  for (int r = 4; r < MAP_ROWS - 4; ++r)
    for (int c = 4; c < MAP_COLS - 4; ++c)
      if (m[r][c] == 1 && !is_solid_class(m[r][c - 1]) && !is_solid_class(m[r][c - 2]))
        return std::make_pair(Tile{c - 1, r}, Tile{c, r});
  return std::nullopt;
}

TEST_F(CombatItems, BlowsNeedReachAndTheAttackTimer) {
  Game& g = start();
  // One frame first so the camera follows the player before any tile is clicked.
  step();
  Rat& near = add_rat({g.player.col + 1, g.player.row});
  Rat& far = add_rat({g.player.col + 2, g.player.row + 2});
  // A large attack timer keeps both rats from biting during the test, so the player's HP and the
  // frame count play no part.
  near.atk_timer = 1000;
  far.atk_timer = 1000;
  // The far rat is two tiles off on each axis and out of reach, so it keeps its 20 HP and the
  // click only raises the tooltip.
  step({press(tile_point({far.col, far.row}))});
  EXPECT_EQ(far.hp, 20);
  ASSERT_TRUE(g.tooltip);
  EXPECT_EQ(g.tooltip->lines, std::vector<std::string>{"Fuera de rango"});

  clock_->advance(1.0);  // no double click
  step({press(tile_point({near.col, near.row}))});
  // A blow of 15 takes the rat from 20 to 5 HP, shown as the floating text -15 with one hit
  // effect.
  EXPECT_EQ(near.hp, 5);
  EXPECT_EQ(g.player.atk_timer, 19);  // set to 20, counted down once this frame
  EXPECT_EQ(g.floats.back().text, "-15");
  EXPECT_EQ(g.effects.size(), 1u);
  g.tooltip.reset();
  // The player's attack timer is still running a second later, so this click lands no blow and
  // only shows the tooltip again.
  clock_->advance(1.0);
  step({press(tile_point({near.col, near.row}))});
  EXPECT_EQ(near.hp, 5);
  ASSERT_TRUE(g.tooltip);  // too soon

  // Twenty frames run the attack timer out, and the next blow of 15 on 5 HP kills the rat.
  run(20);
  clock_->advance(1.0);
  // The tile is copied now because the killed rat's object is freed inside the step, and near
  // dangles afterwards.
  const Tile near_tile{near.col, near.row};
  step({press(tile_point(near_tile))});
  // The dead rat left the list in the same frame (the reference is gone).
  ASSERT_EQ(g.rats.size(), 1u);
  EXPECT_EQ(g.rats[0].get(), &far);
  EXPECT_FALSE(g.occupied.count(near_tile));
  ASSERT_EQ(g.corpses.size(), 1u);
  EXPECT_EQ(g.stats.xp, 1);
  // Corpse gold is random, so the expected chat line is built from the amount the corpse actually
  // holds.
  const std::string line = "Rata eliminada! +1XP | " + format_int(g.corpses[0].gold) + " oro.";
  EXPECT_TRUE(chat_has(line)) << line;
}

// Builds each kind of creature beside the player, drops it to 0 HP and calls kill directly. It
// then checks the XP, the gold range on the corpse, one blood splatter and the chat line.
TEST_F(CombatItems, EveryKindOfKillGivesItsRewards) {
  struct Case {
    const char* kind;
    int xp;
    const char* line_start;
    int gold_min, gold_max;
  };
  const Case cases[] = {{"rat", 1, "Rata eliminada! +1XP | ", 0, 5},
                        {"orc", 3, "¡Orco eliminado! +3XP | ", 2, 12},
                        {"cow", 2, "Vaca cazada! +2XP", 0, 2}};
  for (const Case& c : cases) {
    for (int seed = 0; seed < 6; ++seed) {
      Game& g = start();
      // Six seeds give six gold rolls, and each must stay within gold_min..gold_max; for example,
      // an orc corpse must hold 2 to 12 coins.
      seed_rng(seed);
      const Tile t{g.player.col + 1, g.player.row};
      std::unique_ptr<Creature> victim;
      if (std::string(c.kind) == "rat") {
        victim = std::make_unique<Rat>(t.col, t.row, &assets_->rat_spr);
      } else if (std::string(c.kind) == "orc") {
        victim = std::make_unique<Orc>(t.col, t.row, &assets_->orc_walk, &assets_->orc_idle,
                                       &assets_->orc_attack);
      } else {
        victim = std::make_unique<Cow>(t.col, t.row, g.cow_sprite);
      }
      g.occupied.insert(t);
      victim->hp = 1;
      victim->take_damage(1);
      g.kill(*victim);
      EXPECT_EQ(g.stats.xp, c.xp) << c.kind;
      ASSERT_EQ(g.corpses.size(), 1u);
      EXPECT_GE(g.corpses[0].gold, c.gold_min);
      EXPECT_LE(g.corpses[0].gold, c.gold_max);
      EXPECT_EQ(g.blood_splatters.size(), 1u);
      bool found = false;
      // A substring search, because the rat and orc lines go on with the gold amount after the
      // text in line_start.
      for (const ChatLine& l : g.chat.msgs())
        found |= l.text.find(c.line_start) != std::string::npos;
      EXPECT_TRUE(found) << c.kind;
      if (std::string(c.kind) == "cow") {
        ASSERT_FALSE(g.floor_items.empty());
        EXPECT_EQ(g.floor_items[0].item->name, "Carne de Vaca");
        EXPECT_EQ(g.floor_items[0].item->qty(), 1);
        EXPECT_TRUE(chat_has("La vaca dejó Carne."));
      }
      // Any item a kill drops, such as the cow's meat, lies on the victim's own tile.
      for (const FloorItem& f : g.floor_items) {
        EXPECT_EQ(f.col, t.col);
        EXPECT_EQ(f.row, t.row);
      }
    }
  }
}

// Nine XP plus the rat's one makes 10 and level 2. The maxima grow by 5%, from 100 to 105 HP and
// from 80 to 84 mana, and both bars refill to the new maxima.
TEST_F(CombatItems, LevelUpRaisesMaximaByFivePercent) {
  Game& g = start();
  g.stats.xp = 9;
  Rat rat(g.player.col + 1, g.player.row, &assets_->rat_spr);
  rat.take_damage(100);
  g.kill(rat);
  EXPECT_EQ(g.stats.level, 2);
  EXPECT_EQ(g.player.max_hp, 105);
  EXPECT_EQ(g.player.max_mana, 84);
  EXPECT_EQ(g.player.hp, 105);
  EXPECT_EQ(g.player.mana, 84);
  EXPECT_TRUE(chat_has("¡NIVEL 2! HP/Mana +5%."));
}

TEST_F(CombatItems, LootingFromAfarAndIntoAFullInventory) {
  Game& g = start();
  step();
  // Three tiles off on both axes: looting a corpse works from further than a blow reaches.
  const Tile t{g.player.col + 3, g.player.row - 3};
  g.corpses.emplace_back(t.col, t.row, 5, assets_->rat_spr);
  step({press(tile_point(t))});
  EXPECT_TRUE(g.corpses[0].looted);
  EXPECT_TRUE(chat_has("Saqueás: +5 monedas de oro"));
  EXPECT_EQ(g.inventory.inv[0]->name, "Oro");
  EXPECT_EQ(g.inventory.inv[0]->qty(), 5);

  // No room at all: every coin is lost.
  for (auto& slot : g.inventory.inv) slot = clone_from_reg(*g.item_reg.get("Casco"));
  g.corpses.emplace_back(t.col, t.row, 5, assets_->rat_spr);
  // A second apart, so this press is not read as a double click, which would plan a walk instead.
  clock_->advance(1.0);
  step({press(tile_point(t))});
  EXPECT_TRUE(chat_has("Inventario lleno. 5 monedas perdidas."));

  // An empty corpse.
  g.corpses.clear();
  g.corpses.emplace_back(t.col, t.row, 0, assets_->rat_spr);
  clock_->advance(1.0);
  step({press(tile_point(t))});
  EXPECT_TRUE(chat_has("Vacío."));
}

TEST_F(CombatItems, HelmetFromTheFloorOntoTheHead) {
  Game& g = start();
  step();
  const Tile here{g.player.col, g.player.row};
  g.floor_items.emplace_back(clone_from_reg(*g.item_reg.get("Casco")), here.col, here.row);
  // Two tiles away it is out of reach.
  const Tile far{here.col + 2, here.row};
  g.floor_items.emplace_back(clone_from_reg(*g.item_reg.get("Casco")), far.col, far.row);
  // A press on an item out of reach only writes the chat line and starts no drag.
  step({press(tile_point(far))});
  EXPECT_TRUE(chat_has("Muy lejos para agarrar."));
  EXPECT_FALSE(g.drag.active());
  clock_->advance(1.0);
  // A press on the player's own tile picks the helmet up into the drag, taking it off the floor
  // list and leaving only the far one.
  step({press(tile_point(here))});
  ASSERT_TRUE(g.drag.active());
  EXPECT_EQ(g.drag.source_type, "floor");
  EXPECT_EQ(g.floor_items.size(), 1u);
  ASSERT_TRUE(g.panel._equip_rects[0]);
  const gfx::Point head = g.panel._equip_rects[0]->center();
  step({InputEvent::mouse_move(head)});
  step({unpress(head)});
  EXPECT_FALSE(g.drag.active());
  ASSERT_TRUE(g.inventory.equip.get("Cabeza"));
  EXPECT_EQ(g.inventory.equip.get("Cabeza")->name, "Casco");
}

TEST_F(CombatItems, WrongSlotSendsTheItemBack) {
  Game& g = start();
  step();
  g.inventory.inv[2] = clone_from_reg(*g.item_reg.get("Espada Hierro"));
  step();
  const gfx::Point from = g.panel.inv_rects(g.panel_x)[2].center();
  step({press(from)});
  ASSERT_TRUE(g.drag.active());
  ASSERT_TRUE(g.panel._equip_rects[4]);  // "M.Izq"
  const gfx::Point left_hand = g.panel._equip_rects[4]->center();
  // A sword dropped on the left-hand slot is refused and goes back to slot 2 instead of staying on
  // the cursor.
  step({unpress(left_hand)});
  EXPECT_FALSE(g.drag.active());
  ASSERT_TRUE(g.inventory.inv[2]);
  EXPECT_EQ(g.inventory.inv[2]->name, "Espada Hierro");
}

TEST_F(CombatItems, GoldMergesOntoAStackAndTheRestGoesBack) {
  Game& g = start();
  step();
  ItemRef a = clone_from_reg(*g.item_reg.get("Oro"));
  a->_qty = 80;
  ItemRef b = clone_from_reg(*g.item_reg.get("Oro"));
  b->_qty = 50;
  g.inventory.inv[0] = a;
  g.inventory.inv[5] = b;
  step();
  const auto rects = g.panel.inv_rects(g.panel_x);
  step({press(rects[0].center())});
  // Dragging 80 coins onto 50 fills that stack to 100, and the other 30 go back to slot 0 (130
  // less the stack's 100 is 30).
  step({unpress(rects[5].center())});
  EXPECT_EQ(g.inventory.inv[5]->qty(), 100);
  ASSERT_TRUE(g.inventory.inv[0]);
  EXPECT_EQ(g.inventory.inv[0]->qty(), 30);
}

TEST_F(CombatItems, WaterSwallowsTheItem) {
  auto s = shore();
  ASSERT_TRUE(s);
  Game& g = start(s->first);
  step();
  g.inventory.inv[0] = clone_from_reg(*g.item_reg.get("Casco"));
  step();
  step({press(g.panel.inv_rects(g.panel_x)[0].center())});
  ASSERT_TRUE(g.drag.active());
  // Released over the water tile, the helmet leaves slot 0 and is not placed on the floor either.
  step({unpress(tile_point(s->second))});
  EXPECT_FALSE(g.drag.active());
  EXPECT_FALSE(g.inventory.inv[0]);
  EXPECT_TRUE(g.floor_items.empty());
  EXPECT_TRUE(chat_has("El Casco cae al agua y se hunde..."));
}

TEST_F(CombatItems, PotionAtFullHealthStillUsedAndLeavesAFlask) {
  Game& g = start();
  step();
  ItemRef pot = clone_from_reg(*g.item_reg.get("Poción HP"));
  pot->_qty = 2;
  g.inventory.inv[0] = pot;
  step();
  // A right press on the slot uses one of the two potions. The heal at full health is +0, and an
  // empty flask appears in slot 1.
  step({press(g.panel.inv_rects(g.panel_x)[0].center(), kButtonRight)});
  EXPECT_EQ(g.inventory.inv[0]->qty(), 1);
  EXPECT_TRUE(chat_has("Usaste Poción HP. +0 HP."));
  ASSERT_TRUE(g.inventory.inv[1]);
  EXPECT_EQ(g.inventory.inv[1]->name, "Frasco Vacío");
}

TEST_F(CombatItems, BackpackOpensAndTakesItems) {
  Game& g = start();
  step();
  g.inventory.inv[0] = clone_from_reg(*g.item_reg.get("Mochila"));
  g.inventory.inv[1] = clone_from_reg(*g.item_reg.get("Poción MP"));
  step();
  const auto rects = g.panel.inv_rects(g.panel_x);
  // A press and a release of the right button in the same frame open the backpack as a window.
  step({press(rects[0].center(), kButtonRight), unpress(rects[0].center(), kButtonRight)});
  EXPECT_TRUE(chat_has("Abriste una mochila."));
  ASSERT_EQ(g.panel.open_bags.size(), 1u);
  // A potion dropped on the backpack goes into its first empty slot.
  step({press(rects[1].center())});
  step({unpress(rects[0].center())});
  EXPECT_FALSE(g.inventory.inv[1]);
  ASSERT_TRUE(g.inventory.inv[0]->_bag_contents);
  EXPECT_EQ((*g.inventory.inv[0]->_bag_contents)[0]->name, "Poción MP");
  // The backpack cannot go into its own window.
  step();
  const auto bag_rects = g.panel.bag_slot_rects(0);
  ASSERT_FALSE(bag_rects.empty());
  step({press(rects[0].center())});
  ASSERT_TRUE(g.drag.active());
  ItemRef bag = g.drag.item;
  // Released over slot 3 of its own window, the bag leaves that slot empty and the drag ends.
  step({unpress(bag_rects[3].center())});
  EXPECT_FALSE(g.drag.active());
  EXPECT_FALSE(bag->_bag_contents->at(3));
  // It lands on the map tile under the window instead (or back in its slot).
  const bool on_floor = !g.floor_items.empty() && g.floor_items.back().item == bag;
  EXPECT_TRUE(on_floor || g.inventory.inv[0] == bag);
}

TEST_F(CombatItems, SavedInventoryComesBack) {
  Game& g = start();
  ItemRef oro = clone_from_reg(*g.item_reg.get("Oro"));
  oro->_qty = 42;
  g.inventory.inv[3] = oro;
  g.inventory.equip.set("Cabeza", clone_from_reg(*g.item_reg.get("Casco")));
  // The saved record starts a fresh game, and the stack of 42 and the equipped helmet must come
  // back in the same places.
  const nlohmann::json rec = g.save_and_exit();
  Game& h = start(std::nullopt, false, rec);
  ASSERT_TRUE(h.inventory.inv[3]);
  EXPECT_EQ(h.inventory.inv[3]->qty(), 42);
  ASSERT_TRUE(h.inventory.equip.get("Cabeza"));
  EXPECT_EQ(h.inventory.equip.get("Cabeza")->name, "Casco");
}

}  // namespace
}  // namespace tv::testing
