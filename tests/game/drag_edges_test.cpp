// Drops and paths at their edges: a full stack in a bag window, chains of
// bags too deep to save, a cancelled drag whose source is gone, and a walk
// that outlives a death.
#include <gtest/gtest.h>

#include "engine/constants.hpp"
#include "support/game_fixture.hpp"

namespace tv::testing {
namespace {

// `n` bags, each inside the one before; the outermost is returned.
ItemRef bag_chain(const Game& g, int n) {
  ItemRef outer = clone_from_reg(*g.item_reg.get("Mochila"));
  ItemRef cur = outer;
  for (int i = 1; i < n; ++i) {
    ItemRef inner = clone_from_reg(*g.item_reg.get("Mochila"));
    ensure_bag_contents(*cur)[0] = inner;
    cur = inner;
  }
  return outer;
}

class DragEdges : public GameFixture {
 protected:
  // Opens the bag in inventory slot 0 and returns its window's slot rectangles.
  std::vector<gfx::Rect> open_first_bag(Game& g) {
    step();
    const gfx::Point p = g.panel.inv_rects(g.panel_x)[0].center();
    step({press(p, kButtonRight), unpress(p, kButtonRight)});
    step();
    return g.panel.bag_slot_rects(0);
  }
};

int gold_on_floor(const Game& g) {
  int n = 0;
  for (const FloorItem& f : g.floor_items)
    if (f.item->name == "Oro") n += f.item->qty();
  return n;
}

TEST_F(DragEdges, AFullStackInABagWindowLetsTheDropGoOn) {
  Game& g = start();
  g.inventory.inv[0] = clone_from_reg(*g.item_reg.get("Mochila"));
  for (int have : {100, 120}) {  // full, and above its maximum (an old save)
    ItemRef full = clone_from_reg(*g.item_reg.get("Oro"));
    full->_qty = have;
    ensure_bag_contents(*g.inventory.inv[0])[0] = full;
    ItemRef hand = clone_from_reg(*g.item_reg.get("Oro"));
    hand->_qty = 30;
    g.inventory.inv[1] = hand;
    g.floor_items.clear();
    const auto bag_slots = open_first_bag(g);
    ASSERT_FALSE(bag_slots.empty());
    step({press(g.panel.inv_rects(g.panel_x)[1].center())});
    ASSERT_TRUE(g.drag.active());
    step({unpress(bag_slots[0].center())});
    // Not stuck to the mouse: the coins went to the tile under the window,
    // or back to their slot when that tile is solid.
    EXPECT_FALSE(g.drag.active()) << have;
    EXPECT_EQ(full->qty(), have);
    const int back = g.inventory.inv[1] ? g.inventory.inv[1]->qty() : 0;
    EXPECT_EQ(back + gold_on_floor(g), 30) << have;
    g.panel.close_bag(0);
  }
}

TEST_F(DragEdges, BagChainsDeeperThanTheSavedFormAreRefused) {
  Game& g = start();
  g.inventory.inv[0] = clone_from_reg(*g.item_reg.get("Mochila"));
  const auto bag_slots = open_first_bag(g);
  ASSERT_FALSE(bag_slots.empty());

  // 40 bags into a carried bag: refused with a warning, and not lost.
  ItemRef deep = bag_chain(g, 40);
  g.inventory.inv[1] = deep;
  step({press(g.panel.inv_rects(g.panel_x)[1].center())});
  step({unpress(bag_slots[0].center())});
  EXPECT_FALSE(g.drag.active());
  EXPECT_FALSE(ensure_bag_contents(*g.inventory.inv[0])[0]);
  EXPECT_TRUE(chat_has("No caben más mochilas una dentro de otra."));
  const bool kept =
      g.inventory.inv[1] == deep || (!g.floor_items.empty() && g.floor_items.back().item == deep);
  EXPECT_TRUE(kept);

  // The deepest chain that is accepted survives a save and a load whole.
  g.floor_items.clear();
  ItemRef fits = bag_chain(g, MAX_BAG_DEPTH);
  g.inventory.inv[1] = fits;
  step({press(g.panel.inv_rects(g.panel_x)[1].center())});
  step({unpress(bag_slots[0].center())});
  ASSERT_EQ(ensure_bag_contents(*g.inventory.inv[0])[0], fits);
  EXPECT_EQ(bag_height(*g.inventory.inv[0]), MAX_BAG_DEPTH);
  const Record rec = g.save_and_exit();
  Game& h = start(std::nullopt, false, rec);
  ASSERT_TRUE(h.inventory.inv[0]);
  EXPECT_EQ(bag_height(*h.inventory.inv[0]), MAX_BAG_DEPTH);
}

TEST_F(DragEdges, ACancelSaysWhereTheItemWent) {
  Game& g = start();
  step();
  g.inventory.inv[0] = clone_from_reg(*g.item_reg.get("Espada Hierro"));
  step({press(g.panel.inv_rects(g.panel_x)[0].center())});
  ASSERT_TRUE(g.drag.active());
  // Meanwhile every slot fills up: the sword can only go to the floor.
  for (ItemRef& slot : g.inventory.inv) slot = clone_from_reg(*g.item_reg.get("Casco"));
  const gfx::Point chat_area{LEFT_BORDER_W + 20, LOGICAL_H - 10};
  step({unpress(chat_area)});
  EXPECT_FALSE(g.drag.active());
  ASSERT_EQ(g.floor_items.size(), 1u);
  EXPECT_EQ(g.floor_items[0].item->name, "Espada Hierro");
  EXPECT_TRUE(chat_has("El objeto cayó al suelo."));
  EXPECT_FALSE(chat_has("El objeto volvió a tu inventario."));
}

TEST_F(DragEdges, DeathEndsTheWalkAndAFarStepNeverJumps) {
  Game& g = start();
  step();
  const Tile home{g.player.col, g.player.row};
  g.auto_walk_path = {Tile{home.col + 1, home.row}, Tile{home.col + 2, home.row}};
  g.player.hp = 0;
  g.die();
  EXPECT_TRUE(g.auto_walk_path.empty());

  // A path whose next step is not beside the player ends instead of jumping.
  g.player.dead = false;
  g.player.hp = g.player.max_hp;
  g.auto_walk_path = {Tile{home.col + 5, home.row}};
  run(30);
  EXPECT_EQ(g.player.col, home.col);
  EXPECT_EQ(g.player.row, home.row);
  EXPECT_TRUE(g.auto_walk_path.empty());
}

}  // namespace
}  // namespace tv::testing
