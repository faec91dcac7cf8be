// The hotkey table and its place in the character record.
#include "engine/hotkeys.hpp"

#include <gtest/gtest.h>

#include "engine/player.hpp"
#include "engine/save.hpp"
#include "engine/stats.hpp"
#include "engine/world.hpp"

namespace tv {
namespace {

TEST(Hotkeys, KeysByCodeAndIndex) {
  Hotkeys h;
  h.set(2, "exura");
  EXPECT_EQ(h.get_spell(SDLK_F3), "exura");
  EXPECT_EQ(h.get_spell(SDLK_F4), "");
  EXPECT_EQ(h.get_spell(SDLK_a), "");
  h.set(12, "exura");  // no such key: ignored
  EXPECT_EQ(h.at(12), "");
  h.clear(2);
  EXPECT_EQ(h.get_spell(SDLK_F3), "");
}

TEST(Hotkeys, RestoreKeepsOnlySpellsUnderFKeyNames) {
  clear_fog();
  Player p(3, 3);
  Stats s;
  Hotkeys h;
  h.set(3, "exura");  // F4, cleared by the record
  h.set(5, "exura");  // F6, not named by the record: kept
  Record rec = Record::object();
  rec["hotkeys"] = {{"F3", "exura"}, {"F4", "fuego"}, {"F13", "exura"}, {"F1", nullptr}, {"F2", 5}};
  apply_save_to_game(rec, p, s, nullptr, nullptr, &h);
  EXPECT_EQ(h.at(2), "exura");
  EXPECT_EQ(h.at(3), "");
  EXPECT_EQ(h.at(5), "exura");
  EXPECT_EQ(h.at(0), "");
  EXPECT_EQ(h.at(1), "");
  // A record without hotkeys, or with something else under the key, changes nothing.
  apply_save_to_game(Record{{"hotkeys", "exura"}}, p, s, nullptr, nullptr, &h);
  EXPECT_EQ(h.at(2), "exura");
}

TEST(Hotkeys, SaveWritesAllTwelveInOrder) {
  clear_fog();
  Player p(3, 3);
  Stats s;
  Hotkeys h;
  h.set(2, "exura");
  const Record out = char_to_save(p, s, nullptr, 0, &h);
  const Record& keys = out.at("hotkeys");
  ASSERT_EQ(keys.size(), 12u);
  int i = 0;
  for (auto it = keys.begin(); it != keys.end(); ++it, ++i) {
    EXPECT_EQ(it.key(), std::string(FNAMES[i]));
    EXPECT_EQ(*it, i == 2 ? Record("exura") : Record(nullptr));
  }
  EXPECT_FALSE(char_to_save(p, s, nullptr, 0).contains("hotkeys"));
}

}  // namespace
}  // namespace tv
