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

// Each test gets a new fixture, so player_, stats_ and inv_ start from their constructors.
// Restores within one test reuse the same objects, so each restore writes over what the one before
// left.
class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The item catalogue is built from this font and a 48 by 48 surface, so fonts_ has to exist
    // before reg_ is filled.
    fonts_ = std::make_unique<gfx::Fonts>(*gfx::find_monospace());
    reg_ = build_item_catalogue(fonts_->font(), gfx::Surface(48, 48));
    // Fog state lives outside the fixture and is read through free functions. Without this clear,
    // cells marked by one test would show up in fog_explored() of the next.
    clear_fog();
  }
  // Restores into the fixture's own player, stats and inventory, looking item names up in reg_.
  // The int it returns is 0 for an empty object.
  int restore(const json& rec) { return apply_save_to_game(rec, player_, stats_, &inv_, &reg_); }

  std::unique_ptr<gfx::Fonts> fonts_;
  ItemRegistry reg_;
  Inventory inv_;
  Player player_{0, 0};
  Stats stats_;
  // A clock fixed at this value, so wall_time() read by the test and by the save code can match
  // exactly, as the last_logout check below relies on.
  ManualClock clock_{1'800'000'000.0};
};

TEST_F(SaveTest, NewCharacterHasTheStartValues) {
  // The fresh record has no last_logout, so on its first restore no offline energy is added, as in
  // the first OfflineEnergyRecovery case.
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
  // hp 0 with max_hp 101 comes back as 101 / 2 truncated, 50. With hp missing altogether, hp takes
  // max_hp, 90.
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
  // The numbers show one energy point per whole minute since last_logout. 90.5 minutes gives 90,
  // so 500 + 90 = 590, while 700 + 90 is capped at 720. A stamp 600 s ahead gives -10 minutes, so
  // 500 becomes 490.
  const Case cases[] = {
      {json{{"energy", 700}}, 700},                                    // no last_logout
      {json{{"energy", 700}, {"last_logout", now - 90.5 * 60}}, 720},  // capped
      {json{{"energy", 500}, {"last_logout", now - 90.5 * 60}}, 590},  // 90.5 → 90
      {json{{"energy", 500}, {"last_logout", 0}}, 500},                // not > 0
      {json{{"energy", 500}, {"last_logout", now + 600}}, 490},        // a future time lowers it
  };
  for (const Case& c : cases) {
    // Each case sets its own energy, so what the case before left in stats_ does not affect it.
    restore(c.rec);
    EXPECT_EQ(stats_.energy, c.energy) << c.rec.dump();
  }
}

TEST_F(SaveTest, InventoryIsPaddedAndUnknownItemsDropped) {
  // A bare name, a name with qty, an unknown name, null and a number. Slot 0 takes Casco and slot
  // 1 takes Oro with 30. The unknown name in slot 2 and the number in slot 4 leave their slots
  // empty, and the list is padded to 12.
  json inv = json::array({"Casco", json{{"name", "Oro"}, {"qty", 30}}, "Nada", nullptr, 17});
  // Only Cabeza is checked here. The later test shows that a slot outside the standard eight, such
  // as Cola, is carried through to the save.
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
  // The map is 150 columns by 96 rows, so valid indices run 0 to 14399 = 95 * 150 + 149, the cell
  // checked below at row 95, column 149. -1, 14400 and the string are dropped.
  restore(json{{"fog_explored", json::array({0, 149, 150, 14399, -1, 14400, "x"})}});
  EXPECT_EQ(fog_explored(), (std::vector<int>{0, 149, 150, 14399}));
  EXPECT_EQ(fog_map()[95][149], 1);
}

TEST_F(SaveTest, SaveRoundTripsAndMergeKeepsCarriedKeys) {
  restore(json{{"level", 4}, {"xp", 12}, {"col", 20}, {"row", 30}, {"gold", 55}});
  // The bag is placed after the restore, so the save must read the live inventory. It is written
  // as a name and qty object with qty 1.
  inv_.inv[2] = clone_from_reg(*reg_.get("Mochila"));
  const json save = char_to_save(player_, stats_, &inv_, 55);
  EXPECT_EQ(save["level"], 4);
  EXPECT_EQ(save["gold"], 55);
  EXPECT_EQ(save["col"], 20);
  EXPECT_DOUBLE_EQ(save["last_logout"].get<double>(), wall_time());
  EXPECT_TRUE(save["fog_explored"].is_array());
  EXPECT_EQ(save["inventory"][2], (json{{"name", "Mochila"}, {"qty", 1}}));
  EXPECT_EQ(save["equipment"].size(), 8u);
  // name and _api_id are not produced by the save, so merge_record leaves them. level exists in
  // both and takes the save's 4.
  json rec{{"name", "Ana"}, {"_api_id", 9}, {"level", 1}};
  merge_record(rec, save);
  EXPECT_EQ(rec["name"], "Ana");
  EXPECT_EQ(rec["_api_id"], 9);
  EXPECT_EQ(rec["level"], 4);
}

TEST_F(SaveTest, ForeignEquipmentAndOddQuantitiesSurviveASave) {
  // The extra "gema" key is not part of an item here; the check at the end shows the whole object
  // is written back unchanged.
  const json foreign = json{{"name", "Casco"}, {"qty", 1}, {"gema", "roja"}};
  json equip = json::object();
  equip["Cabeza"] = "Casco";
  equip["Cola"] = foreign;  // a slot of another version of the game
  equip["Ala"] = nullptr;
  restore(json{{"inventory", json::array({json{{"name", "Espada Hierro"}, {"qty", 0}},
                                          json{{"name", "Oro"}, {"qty", -3}},
                                          json{{"name", "Oro"}, {"qty", "muchos"}}})},
               {"equipment", equip}});
  // qty 0, -3 and a non-number each come back as 1, and the save writes that 1 back.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(inv_.inv[i]) << i;
    EXPECT_EQ(inv_.inv[i]->qty(), 1) << i;
  }
  const json save = char_to_save(player_, stats_, &inv_, 0);
  EXPECT_EQ(save["inventory"][0], (json{{"name", "Espada Hierro"}, {"qty", 1}}));
  EXPECT_EQ(save["equipment"]["Cola"], foreign);
  EXPECT_TRUE(save["equipment"].contains("Ala"));
  // The eight standard slots plus Cola and Ala make 10; the null Ala slot is kept as a key.
  EXPECT_EQ(save["equipment"].size(), 10u);
}

TEST_F(SaveTest, SavedObjectsKeepTheirKeyOrder) {
  // The order checks below depend on Record iterating in insertion order rather than sorted by
  // key.
  auto keys = [](const json& o) {
    std::vector<std::string> k;
    for (auto it = o.begin(); it != o.end(); ++it) k.push_back(it.key());
    return k;
  };
  const std::vector<std::string> fresh = {
      "name",   "sex",    "color_idx", "level",  "xp",       "xp_next",   "hp",
      "max_hp", "mana",   "max_mana",  "fuerza", "destreza", "caza",      "sueno",
      "hambre", "energy", "gold",      "col",    "row",      "inventory", "equipment"};
  const json rec = new_character("Ana", "F", 1);
  EXPECT_EQ(keys(rec), fresh);
  EXPECT_EQ(keys(rec["equipment"]),
            (std::vector<std::string>{"Cabeza", "Collar", "Cuerpo", "Espalda", "M.Izq", "M.Der",
                                      "Piernas", "Botas"}));
  inv_.inv[0] = clone_from_reg(*reg_.get("Mochila"));
  // This gives the bag a "bag" key, which the save writes third, after name and qty.
  ensure_bag_contents(*inv_.inv[0]);
  const json save = char_to_save(player_, stats_, &inv_, 0);
  // The save leaves out name, sex and color_idx. It puts last_logout right after energy and
  // fog_explored last.
  EXPECT_EQ(keys(save), (std::vector<std::string>{
                            "level", "xp",       "xp_next",   "hp",          "max_hp",
                            "mana",  "max_mana", "fuerza",    "destreza",    "caza",
                            "sueno", "hambre",   "energy",    "last_logout", "gold",
                            "col",   "row",      "inventory", "equipment",   "fog_explored"}));
  EXPECT_EQ(keys(save["inventory"][0]), (std::vector<std::string>{"name", "qty", "bag"}));
  // A merge keeps the record's order and adds new keys at the end.
  json merged = rec;
  merge_record(merged, save);
  EXPECT_EQ(keys(merged).front(), "name");
  EXPECT_EQ(keys(merged).back(), "fog_explored");
}

TEST_F(SaveTest, HugeValuesComeBackWithinPlayableRanges) {
  const std::int64_t big = 2147483647, small = -2147483648LL;
  // Each field gets an int32 extreme. They come back clamped: level to RECORD_MAX_LEVEL, xp and
  // hit points to RECORD_MAX_POINTS, fuerza to RECORD_MAX_ATTRIBUTE, sueno to 100, and the
  // negative mana, hambre and energy to 0.
  restore(json{{"level", big},
               {"xp", big},
               {"xp_next", big},
               {"hp", big},
               {"max_hp", big},
               {"mana", small},
               {"max_mana", big},
               {"fuerza", big},
               {"destreza", big},
               {"caza", big},
               {"sueno", big},
               {"hambre", small},
               {"energy", small},
               {"gold", 1e300}});
  EXPECT_EQ(stats_.level, RECORD_MAX_LEVEL);
  EXPECT_EQ(stats_.xp, RECORD_MAX_POINTS);
  EXPECT_EQ(player_.max_hp, RECORD_MAX_POINTS);
  EXPECT_EQ(player_.hp, RECORD_MAX_POINTS);
  EXPECT_EQ(player_.mana, 0);
  EXPECT_EQ(stats_.fuerza, RECORD_MAX_ATTRIBUTE);
  EXPECT_EQ(stats_.sueno, 100);
  EXPECT_EQ(stats_.hambre, 0);
  EXPECT_EQ(stats_.energy, 0);
  // The arithmetic that grows from here stays defined (the sanitizer build
  // stops on any signed overflow).
  for (int i = 0; i < 3; ++i) stats_.xp_gain(2147483647);
  EXPECT_GT(stats_.attack_damage(), 0);
  EXPECT_GT(stats_.xp_next, 0);
  // A logout stamped far in the future leaves no negative energy.
  restore(json{{"energy", 700}, {"last_logout", wall_time() + 1e12}});
  EXPECT_EQ(stats_.energy, 0);
}

TEST(CutUtf8, CutsAtCharactersNotBytes) {
  // Ñ and ú take two bytes each in UTF-8, so keeping 3 characters keeps "Ñan", which is 4 bytes.
  EXPECT_EQ(cut_utf8("Ñandú", 3), "Ñan");
  EXPECT_EQ(cut_utf8("Ñandú", 5), "Ñandú");
  EXPECT_EQ(cut_utf8("Ñandú", 10), "Ñandú");
  // ASCII letters are one byte each, so the 64-byte size is also the character count
  // MAX_NAME_CHARS allows.
  EXPECT_EQ(cut_utf8(std::string(100000, 'a'), MAX_NAME_CHARS).size(), 64u);
}

}  // namespace
}  // namespace tv
