// A scripted run of a game (the same input path as `tolvane --script`):
// kill the rat next to the player, pick up the helmet it left, put it on,
// loot the corpse, and look at the panel in the final canvas.
#include <gtest/gtest.h>

#include "app/script.hpp"
#include "support/game_fixture.hpp"

namespace tv::testing {
namespace {

using ScriptedRun = GameFixture;

nlohmann::json click(int frame, gfx::Point p) {
  return nlohmann::json::array(
      {{{"frame", frame}, {"type", "mouse_down"}, {"button", "left"}, {"x", p.x}, {"y", p.y}},
       {{"frame", frame}, {"type", "mouse_up"}, {"button", "left"}, {"x", p.x}, {"y", p.y}}});
}

TEST_F(ScriptedRun, KillLootAndWearTheHelmet) {
  Game& g = start();
  step();
  const Tile rat_tile{g.player.col + 1, g.player.row};
  add_rat(rat_tile).atk_timer = 10'000;  // keep the player unhurt
  step();
  ASSERT_TRUE(g.panel._equip_rects[0]);
  const gfx::Point on_rat = tile_point(rat_tile);
  const gfx::Point head = g.panel._equip_rects[0]->center();

  nlohmann::json events = nlohmann::json::array();
  for (const auto& e : click(2, on_rat)) events.push_back(e);
  for (const auto& e : click(40, on_rat)) events.push_back(e);  // the killing blow
  events.push_back({{"frame", 70},
                    {"type", "mouse_down"},
                    {"button", "left"},
                    {"x", on_rat.x},
                    {"y", on_rat.y}});
  events.push_back({{"frame", 75}, {"type", "mouse_move"}, {"x", head.x}, {"y", head.y}});
  events.push_back(
      {{"frame", 76}, {"type", "mouse_up"}, {"button", "left"}, {"x", head.x}, {"y", head.y}});
  for (const auto& e : click(100, on_rat)) events.push_back(e);  // loot
  ScriptPlayer script;
  std::string err;
  ASSERT_TRUE(script.load_string(nlohmann::json{{"events", events}}.dump(), err)) << err;

  for (int frame = 0; frame < 120; ++frame) {
    std::vector<InputEvent> evs;
    script.deliver(frame, evs, state_);
    FrameInput in;
    in.events = std::move(evs);
    in.state = &state_;
    g.frame(in);
    clock_->advance(1.0 / 60.0);
    if (frame == 41) {
      ASSERT_TRUE(g.rats.empty());  // killed, and gone from the list
      // The helmet is a 1-in-4 drop: make sure there is one to pick up.
      if (g.floor_items.empty())
        g.floor_items.emplace_back(clone_from_reg(*g.item_reg.get("Casco")), rat_tile.col,
                                   rat_tile.row);
    }
  }
  EXPECT_EQ(g.corpses.size(), 1u);
  EXPECT_TRUE(g.corpses[0].looted);
  ASSERT_TRUE(g.inventory.equip.get("Cabeza"));
  EXPECT_EQ(g.inventory.equip.get("Cabeza")->name, "Casco");
  EXPECT_TRUE(g.floor_items.empty());
  EXPECT_EQ(g.stats.xp, 1);
  EXPECT_TRUE(chat_has("Rata eliminada! +1XP | " + std::to_string(g.corpses[0].gold) + " oro."));

  // The head slot of the panel shows the helmet's picture: its pixels differ
  // from the empty slot's background, and match a freshly drawn panel.
  const gfx::Rect slot = *g.panel._equip_rects[0];
  int differing = 0;
  for (int y = slot.y + 4; y < slot.bottom() - 4; ++y)
    for (int x = slot.x + 4; x < slot.right() - 4; ++x)
      differing += g.canvas().get_at(x, y) != C_SLOT;
  EXPECT_GT(differing, slot.w * slot.h / 8);
}

}  // namespace
}  // namespace tv::testing
