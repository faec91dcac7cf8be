// The character record: a fresh record, restoring it into the game objects
// (with every default and the offline energy), and saving it back.
#include "engine/save.hpp"

#include <gtest/gtest.h>

#include "engine/clock.hpp"
#include "engine/inventory.hpp"
#include "engine/item_catalogue.hpp"
#include "engine/player.hpp"
#include "engine/stats.hpp"
#include "engine/world.hpp"

namespace tv {
namespace {

using json = Record;

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fonts_ = std::make_unique<gfx::Fonts>(*gfx::find_monospace());
    reg_ = build_item_catalogue(fonts_->font(), gfx::Surface(48, 48));
    clear_fog();
  }
  int restore(const json& rec) { return apply_save_to_game(rec, player_, stats_, &inv_, &reg_); }

  std::unique_ptr<gfx::Fonts> fonts_;
  ItemRegistry reg_;
  Inventory inv_;
  Player player_{0, 0};
  Stats stats_;
  ManualClock clock_{1'800'000'000.0};
};

TEST_F(SaveTest, NewCharacterHasTheStartValues) {
  const json c = new_character("Ána", "F", 4);
  EXPECT_EQ(c["name"], "Ána");
  EXPECT_EQ(c["color_idx"], 4);
  EXPECT_EQ(c["energy"], 720);
  EXPECT_EQ(c["col"], 3);
  EXPECT_EQ(c["inventory"].size(), 12u);
  EXPECT_EQ(c["equipment"].size(), 8u);
  EXPECT_TRUE(c["equipment"]["Botas"].is_null());
  EXPECT_FALSE(c.contains("hotkeys"));
  EXPECT_FALSE(c.contains("last_logout"));
}

TEST_F(SaveTest, MissingKeysTakeTheirDefaults) {
  EXPECT_EQ(restore(json::object()), 0);
  EXPECT_EQ(stats_.level, 1);
  EXPECT_EQ(stats_.xp_next, 10);
  EXPECT_EQ(stats_.energy, 720);
  EXPECT_EQ(player_.max_hp, 100);
  EXPECT_EQ(player_.hp, 100);
  EXPECT_EQ(player_.mana, 80);
  EXPECT_EQ(player_.col, 3);
  EXPECT_EQ(inv_.inv.size(), 12u);
  // Values of the wrong type count as missing.
  restore(json{{"level", "7"}, {"hp", nullptr}, {"gold", 2.5}});
  EXPECT_EQ(stats_.level, 1);
  EXPECT_EQ(player_.hp, 100);
}

TEST_F(SaveTest, HitPointsAtZeroComeBackAsHalf) {
  restore(json{{"hp", 0}, {"max_hp", 101}});
  EXPECT_EQ(player_.hp, 50);
  restore(json{{"max_hp", 90}});
  EXPECT_EQ(player_.hp, 90);
}

TEST_F(SaveTest, OfflineEnergyRecovery) {
  struct Case {
    json rec;
    int energy;
  };
  const double now = wall_time();
  const Case cases[] = {
      {json{{"energy", 700}}, 700},                                    // no last_logout
      {json{{"energy", 700}, {"last_logout", now - 90.5 * 60}}, 720},  // capped
      {json{{"energy", 500}, {"last_logout", now - 90.5 * 60}}, 590},  // 90.5 → 90
      {json{{"energy", 500}, {"last_logout", 0}}, 500},                // not > 0
      {json{{"energy", 500}, {"last_logout", now + 600}}, 490},        // a future time lowers it
  };
  for (const Case& c : cases) {
    restore(c.rec);
    EXPECT_EQ(stats_.energy, c.energy) << c.rec.dump();
  }
}

TEST_F(SaveTest, InventoryIsPaddedAndUnknownItemsDropped) {
  json inv = json::array({"Casco", json{{"name", "Oro"}, {"qty", 30}}, "Nada", nullptr, 17});
  restore(json{{"inventory", inv}, {"equipment", json{{"Cabeza", "Casco"}, {"Cola", "Casco"}}}});
  ASSERT_EQ(inv_.inv.size(), 12u);
  EXPECT_EQ(inv_.inv[0]->name, "Casco");
  EXPECT_EQ(inv_.inv[1]->qty(), 30);
  EXPECT_FALSE(inv_.inv[2]);
  EXPECT_FALSE(inv_.inv[4]);
  for (int i = 5; i < 12; ++i) EXPECT_FALSE(inv_.inv[i]);
  ASSERT_TRUE(inv_.equip.get("Cabeza"));
  EXPECT_EQ(inv_.equip.get("Cabeza")->name, "Casco");
}

TEST_F(SaveTest, ExploredCellsAreMarkedWithinTheMapOnly) {
  restore(json{{"fog_explored", json::array({0, 149, 150, 14399, -1, 14400, "x"})}});
  EXPECT_EQ(fog_explored(), (std::vector<int>{0, 149, 150, 14399}));
  EXPECT_EQ(fog_map()[95][149], 1);
}

TEST_F(SaveTest, SaveRoundTripsAndMergeKeepsCarriedKeys) {
  restore(json{{"level", 4}, {"xp", 12}, {"col", 20}, {"row", 30}, {"gold", 55}});
  inv_.inv[2] = clone_from_reg(*reg_.get("Mochila"));
  const json save = char_to_save(player_, stats_, &inv_, 55);
  EXPECT_EQ(save["level"], 4);
  EXPECT_EQ(save["gold"], 55);
  EXPECT_EQ(save["col"], 20);
  EXPECT_DOUBLE_EQ(save["last_logout"].get<double>(), wall_time());
  EXPECT_TRUE(save["fog_explored"].is_array());
  EXPECT_EQ(save["inventory"][2], (json{{"name", "Mochila"}, {"qty", 1}}));
  EXPECT_EQ(save["equipment"].size(), 8u);
  json rec{{"name", "Ana"}, {"_api_id", 9}, {"level", 1}};
  merge_record(rec, save);
  EXPECT_EQ(rec["name"], "Ana");
  EXPECT_EQ(rec["_api_id"], 9);
  EXPECT_EQ(rec["level"], 4);
}

}  // namespace
}  // namespace tv
