#include "engine/save.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/clock.hpp"
#include "engine/constants.hpp"
#include "engine/items.hpp"
#include "engine/numbers.hpp"
#include "engine/player.hpp"
#include "engine/stats.hpp"
#include "engine/world.hpp"
#include "ui/right_panel.hpp"

namespace tv {

namespace {

using nlohmann::json;

}  // namespace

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

namespace {

// Inventory and equipment of the panel, in their serialized form.
void save_panel_into(json& out, const RightPanel* panel) {
  if (!panel) return;
  json inv = json::array();
  for (const ItemRef& it : panel->inv) inv.push_back(json(serialize_item(it)));
  out["inventory"] = inv;
  json equip = json::object();
  for (std::size_t i = 0; i < panel->equip.size(); ++i)
    equip[std::string(Equipment::label(i))] = json(serialize_item(panel->equip.at(i)));
  out["equipment"] = equip;
}

void restore_panel_from(const json& rec, RightPanel* panel, const ItemRegistry* reg) {
  if (!panel || !reg) return;
  std::vector<ItemRef> inv;
  auto it = rec.find("inventory");
  if (it != rec.end() && it->is_array())
    for (const json& entry : *it) inv.push_back(deserialize_item(entry, *reg));
  if (inv.size() < static_cast<std::size_t>(RightPanel::INV_SLOTS))
    inv.resize(static_cast<std::size_t>(RightPanel::INV_SLOTS));
  panel->inv = std::move(inv);
  auto eq = rec.find("equipment");
  if (eq != rec.end() && eq->is_object())
    for (auto e = eq->begin(); e != eq->end(); ++e)
      panel->equip.set(e.key(), deserialize_item(e.value(), *reg));
}

void save_hotkeys_into(json& out, const HotkeyMenu* hotkeys) {
  if (!hotkeys) return;
}

void restore_hotkeys_from(const json& rec, HotkeyMenu* hotkeys) {
  if (!hotkeys) return;
}

}  // namespace

json new_character(const std::string& name, const std::string& sex, int color_idx) {
  json equip = json::object();
  for (const EquipSlot& s : EQUIP_SLOTS) equip[std::string(s.label)] = nullptr;
  json inv = json::array();
  for (int i = 0; i < INV_ROWS * INV_COLS; ++i) inv.push_back(nullptr);
  return json{{"name", name},
              {"sex", sex},
              {"color_idx", color_idx},
              {"level", 1},
              {"xp", 0},
              {"xp_next", 10},
              {"hp", 100},
              {"max_hp", 100},
              {"mana", 80},
              {"max_mana", 80},
              {"fuerza", 5},
              {"destreza", 5},
              {"caza", 1},
              {"sueno", 100},
              {"hambre", 100},
              {"energy", ENERGY_MAX},
              {"gold", 0},
              {"col", 3},
              {"row", 3},
              {"inventory", inv},
              {"equipment", equip}};
}

json char_to_save(const Player& player, const Stats& stats, const RightPanel* panel, int gold,
                  const HotkeyMenu* hotkeys) {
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
  save_panel_into(out, panel);
  save_hotkeys_into(out, hotkeys);
  out["fog_explored"] = fog_explored();
  return out;
}

int apply_save_to_game(const json& rec_in, Player& player, Stats& stats, RightPanel* panel,
                       const ItemRegistry* reg, HotkeyMenu* hotkeys) {
  static const json kEmpty = json::object();
  const json& rec = rec_in.is_object() ? rec_in : kEmpty;
  // 1. Statistics.
  stats.level = record_int(rec, "level", 1);
  stats.xp = record_int(rec, "xp", 0);
  stats.xp_next = record_int(rec, "xp_next", 10);
  stats.fuerza = record_int(rec, "fuerza", 5);
  stats.destreza = record_int(rec, "destreza", 5);
  stats.caza = record_int(rec, "caza", 1);
  stats.sueno = record_int(rec, "sueno", 100);
  stats.hambre = record_int(rec, "hambre", 100);
  stats.energy = record_int(rec, "energy", ENERGY_MAX);
  // 2. Energy regained while logged out (a stored time in the future lowers it).
  auto lo = rec.find("last_logout");
  if (lo != rec.end() && lo->is_number()) {
    const double last = lo->get<double>();
    if (std::isfinite(last) && last > 0) {
      const double minutes = (wall_time() - last) / 60.0;
      const int recovery = trunc_int(minutes * ENERGY_RECOVER_RATE);
      const std::int64_t e = std::int64_t(stats.energy) + recovery;
      stats.energy = static_cast<int>(std::clamp<std::int64_t>(e, INT32_MIN, ENERGY_MAX));
    }
  }
  // 3. The player.
  player.max_hp = record_int(rec, "max_hp", 100);
  player.max_mana = record_int(rec, "max_mana", 80);
  player.hp = record_int(rec, "hp", player.max_hp);
  if (player.hp <= 0) player.hp = floordiv(player.max_hp, 2);
  player.mana = record_int(rec, "mana", 80);
  player.col = record_int(rec, "col", 3);
  player.row = record_int(rec, "row", 3);
  // 4–6. Inventory, equipment and hotkeys.
  restore_panel_from(rec, panel, reg);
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
  return record_int(rec, "gold", 0);
}

void merge_record(json& rec, const json& save) {
  if (!rec.is_object()) rec = json::object();
  if (!save.is_object()) return;
  for (auto it = save.begin(); it != save.end(); ++it) rec[it.key()] = it.value();
}

}  // namespace tv
