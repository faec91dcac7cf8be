/*
 * Converts between the live game objects and the character record, an ordered JSON object.
 * new_character builds a fresh record, and char_to_save writes the fields that change in play.
 * merge_record folds that save into the stored record. apply_save_to_game reads any record back:
 * it falls back per key, clamps numbers into the RECORD_MAX ranges, and keeps unknown equipment
 * slots so they can be written back unchanged. Its order matters: stats come before the energy
 * recovery, and max_hp and max_mana come before hp and mana, which they bound.
 */
#include "engine/save.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/json_reader.hpp"
#include "engine/clock.hpp"
#include "engine/constants.hpp"
#include "engine/hotkeys.hpp"
#include "engine/inventory.hpp"
#include "engine/items.hpp"
#include "engine/numbers.hpp"
#include "engine/player.hpp"
#include "engine/stats.hpp"
#include "engine/world.hpp"

namespace tv {

using json = Record;

// The deepest item the game can build must fit the JSON reader's limit even
// inside the accounts file: accounts, account, characters, record,
// inventory, item, then a bag array and an item for each bag level, and the
// deepest bag's own slot array.
static_assert(6 + 2 * MAX_BAG_DEPTH + 1 <= JSON_MAX_DEPTH);

// Unsigned integers above INT32_MAX cap there, and signed ones clamp into the int range. A float
// counts only when it is finite and whole, so 7.0 gives 7, while 7.5, NaN, strings or null give
// fallback.
int record_int(const json& rec, const char* key, int fallback) {
  auto it = rec.find(key);
  if (it == rec.end()) return fallback;
  if (it->is_number_integer()) {
    if (it->is_number_unsigned())
      return static_cast<int>(std::min<std::uint64_t>(it->get<std::uint64_t>(), INT32_MAX));
    return static_cast<int>(
        std::clamp<std::int64_t>(it->get<std::int64_t>(), INT32_MIN, INT32_MAX));
  }
  if (it->is_number_float()) {
    const double d = it->get<double>();
    if (std::isfinite(d) && std::trunc(d) == d) return trunc_int(d);
  }
  return fallback;
}

// Counts lead bytes. The lead byte of character max_chars + 1 is where the cut falls, so a
// sequence is never split: "añb" with 2 keeps "añ" (3 bytes). A limit at or above the count, or a
// negative one, returns s whole.
std::string cut_utf8(const std::string& s, int max_chars) {
  int chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A byte that does not continue a sequence starts a new character.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == max_chars)
      return s.substr(0, i);
  }
  return s;
}

namespace {

// The fallback is clamped too, so a default outside [lo, hi] cannot slip through.
int record_in(const json& rec, const char* key, int fallback, int lo, int hi) {
  return std::clamp(record_int(rec, key, fallback), lo, hi);
}

// Known slots are written under their labels. Foreign entries kept from an earlier load follow
// them unchanged, so a slot this build does not know survives a round trip.
void save_inventory_into(json& out, const Inventory* inventory) {
  if (!inventory) return;
  json inv = json::array();
  for (const ItemRef& it : inventory->inv) inv.push_back(serialize_item<json>(it));
  out["inventory"] = std::move(inv);
  json equip = json::object();
  for (std::size_t i = 0; i < inventory->equip.size(); ++i)
    equip[std::string(Equipment::label(i))] = serialize_item<json>(inventory->equip.at(i));
  for (const auto& [label, entry] : inventory->equip.foreign) equip[label] = entry;
  out["equipment"] = std::move(equip);
}

void restore_inventory_from(const json& rec, Inventory* inventory, const ItemRegistry* reg) {
  if (!inventory || !reg) return;
  std::vector<ItemRef> inv;
  auto it = rec.find("inventory");
  if (it != rec.end() && it->is_array()) {
    inv.reserve(it->size());
    for (const json& entry : *it) inv.push_back(deserialize_item(entry, *reg));
  }
  // A short or missing list is padded with empty refs up to INV_SLOTS; a longer one is kept whole.
  if (inv.size() < static_cast<std::size_t>(Inventory::INV_SLOTS))
    inv.resize(static_cast<std::size_t>(Inventory::INV_SLOTS));
  inventory->inv = std::move(inv);
  auto eq = rec.find("equipment");
  if (eq != rec.end() && eq->is_object())
    for (auto e = eq->begin(); e != eq->end(); ++e) {
      if (!inventory->equip.set(e.key(), deserialize_item(e.value(), *reg))) {
        // Another version's slot: kept as stored, written back unchanged.
        auto& foreign = inventory->equip.foreign;
        // Replacing the entry with the same key keeps foreign free of duplicates when a record is
        // loaded more than once.
        auto same = std::find_if(foreign.begin(), foreign.end(),
                                 [&](const auto& f) { return f.first == e.key(); });
        if (same != foreign.end())
          same->second = e.value();
        else
          foreign.emplace_back(e.key(), e.value());
      }
    }
}

void save_hotkeys_into(json& out, const Hotkeys* hotkeys) {
  if (!hotkeys) return;
  json keys = json::object();
  for (std::size_t i = 0; i < Hotkeys::SIZE; ++i) {
    const std::string_view spell = hotkeys->at(i);
    // An unbound key is saved as null rather than as an empty string.
    keys[std::string(FNAMES[i])] = spell.empty() ? json(nullptr) : json(std::string(spell));
  }
  out["hotkeys"] = std::move(keys);
}

// Only names of the spell table are kept; anything else clears the key.
// Pairs under other names than "F1" … "F12" are skipped.
void restore_hotkeys_from(const json& rec, Hotkeys* hotkeys) {
  if (!hotkeys) return;
  auto it = rec.find("hotkeys");
  if (it == rec.end() || !it->is_object()) return;
  for (auto e = it->begin(); e != it->end(); ++e) {
    auto name = std::find(FNAMES.begin(), FNAMES.end(), e.key());
    if (name == FNAMES.end()) continue;
    const auto i = static_cast<std::size_t>(name - FNAMES.begin());
    const json& v = e.value();
    if (v.is_string() && !v.get_ref<const std::string&>().empty() &&
        find_spell(v.get_ref<const std::string&>()))
      hotkeys->set(i, v.get_ref<const std::string&>());
    else
      hotkeys->clear(i);
  }
}

}  // namespace

// Equipment labels start null and the inventory holds INV_ROWS × INV_COLS nulls. The other values
// equal the restore defaults of apply_save_to_game, and the insertion order fixes the key order in
// the files.
json new_character(const std::string& name, const std::string& sex, int color_idx) {
  json equip = json::object();
  for (const EquipSlot& s : EQUIP_SLOTS) equip[std::string(s.label)] = nullptr;
  json inv = json::array();
  for (int i = 0; i < INV_ROWS * INV_COLS; ++i) inv.push_back(nullptr);
  json r = json::object();
  r["name"] = name;
  r["sex"] = sex;
  r["color_idx"] = color_idx;
  r["level"] = 1;
  r["xp"] = 0;
  r["xp_next"] = 10;
  r["hp"] = 100;
  r["max_hp"] = 100;
  r["mana"] = 80;
  r["max_mana"] = 80;
  r["fuerza"] = 5;
  r["destreza"] = 5;
  r["caza"] = 1;
  r["sueno"] = 100;
  r["hambre"] = 100;
  r["energy"] = ENERGY_MAX;
  r["gold"] = 0;
  r["col"] = 3;
  r["row"] = 3;
  r["inventory"] = std::move(inv);
  r["equipment"] = std::move(equip);
  return r;
}

// last_logout stamps wall_time so the next restore can credit the energy regained while away.
// fog_explored comes from the process-wide fog, not from the arguments.
json char_to_save(const Player& player, const Stats& stats, const Inventory* inventory, int gold,
                  const Hotkeys* hotkeys) {
  json out = json::object();
  out["level"] = stats.level;
  out["xp"] = stats.xp;
  out["xp_next"] = stats.xp_next;
  out["hp"] = player.hp;
  out["max_hp"] = player.max_hp;
  out["mana"] = player.mana;
  out["max_mana"] = player.max_mana;
  out["fuerza"] = stats.fuerza;
  out["destreza"] = stats.destreza;
  out["caza"] = stats.caza;
  out["sueno"] = stats.sueno;
  out["hambre"] = stats.hambre;
  out["energy"] = stats.energy;
  out["last_logout"] = wall_time();
  out["gold"] = gold;
  out["col"] = player.col;
  out["row"] = player.row;
  save_inventory_into(out, inventory);
  save_hotkeys_into(out, hotkeys);
  out["fog_explored"] = fog_explored();
  return out;
}

int apply_save_to_game(const json& rec_in, Player& player, Stats& stats, Inventory* inventory,
                       const ItemRegistry* reg, Hotkeys* hotkeys) {
  // A record that is not an object is read as an empty one, so every key takes its default.
  static const json kEmpty = json::object();
  const json& rec = rec_in.is_object() ? rec_in : kEmpty;
  constexpr int kPoints = RECORD_MAX_POINTS, kAttr = RECORD_MAX_ATTRIBUTE;
  // 1. Statistics.
  stats.level = record_in(rec, "level", 1, 1, RECORD_MAX_LEVEL);
  // xp may be restored at or above xp_next; no level is granted until the next xp_gain.
  stats.xp_next = record_in(rec, "xp_next", 10, 1, kPoints);
  stats.xp = record_in(rec, "xp", 0, 0, kPoints);
  stats.fuerza = record_in(rec, "fuerza", 5, 0, kAttr);
  stats.destreza = record_in(rec, "destreza", 5, 0, kAttr);
  stats.caza = record_in(rec, "caza", 1, 0, kAttr);
  stats.sueno = record_in(rec, "sueno", 100, 0, 100);
  stats.hambre = record_in(rec, "hambre", 100, 0, 100);
  stats.energy = record_in(rec, "energy", ENERGY_MAX, 0, ENERGY_MAX);
  // 2. Energy regained while logged out. A stored time in the future lowers
  // it, but never below 0: a clock set wrong must not leave a character that
  // can never walk again.
  auto lo = rec.find("last_logout");
  if (lo != rec.end() && lo->is_number()) {
    const double last = lo->get<double>();
    if (std::isfinite(last) && last > 0) {
      // If the rate were 2 per minute, 90 minutes away would add 180 before the clamp. The sum is
      // taken in 64 bits so it cannot overflow int.
      const double minutes = (wall_time() - last) / 60.0;
      const int recovery = trunc_int(minutes * ENERGY_RECOVER_RATE);
      const std::int64_t e = std::int64_t(stats.energy) + recovery;
      stats.energy = static_cast<int>(std::clamp<std::int64_t>(e, 0, ENERGY_MAX));
    }
  }
  // 3. The player.
  player.max_hp = record_in(rec, "max_hp", 100, 1, kPoints);
  player.max_mana = record_in(rec, "max_mana", 80, 1, kPoints);
  player.hp = std::min(record_int(rec, "hp", player.max_hp), player.max_hp);
  // A stored hp of zero or less restarts at half of max_hp, so a max of 101 gives 50.
  if (player.hp <= 0) player.hp = floordiv(player.max_hp, 2);
  player.mana = record_in(rec, "mana", 80, 0, player.max_mana);
  // col and row are not clamped, so off-map values pass through as stored.
  player.col = record_int(rec, "col", 3);
  player.row = record_int(rec, "row", 3);
  // 4–6. Inventory, equipment and hotkeys.
  restore_inventory_from(rec, inventory, reg);
  restore_hotkeys_from(rec, hotkeys);
  // 7. Explored cells (nothing is cleared first).
  auto fog = rec.find("fog_explored");
  if (fog != rec.end() && fog->is_array()) {
    std::vector<std::int64_t> cells;
    cells.reserve(fog->size());
    for (const json& n : *fog)
      if (n.is_number_integer()) cells.push_back(n.get<std::int64_t>());
    mark_fog_explored(cells);
  }
  // 8. Gold.
  return record_in(rec, "gold", 0, 0, kPoints);
}

// Existing keys are overwritten where they stand, keeping their position in the ordered record. A
// non-object rec is replaced by an empty object first, and a non-object save changes nothing
// further.
void merge_record(json& rec, const json& save) {
  if (!rec.is_object()) rec = json::object();
  if (!save.is_object()) return;
  for (auto it = save.begin(); it != save.end(); ++it) rec[it.key()] = it.value();
}

}  // namespace tv
