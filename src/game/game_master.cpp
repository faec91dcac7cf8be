// What the game does for the game master: items from the panel laid on the
// floor, monsters placed by a right press, and the mode's state for dumps.
#include "engine/clock.hpp"
#include "engine/constants.hpp"
#include "engine/numbers.hpp"
#include "game/assets.hpp"
#include "game/game.hpp"

namespace tv {

// Builds the list once, on the first call, and returns the same reference from then on. Each entry
// pairs the label shown in chat with the type string that gm_place_monster matches.
const std::vector<MonsterEntry>& Game::gm_monsters() {
  static const std::vector<MonsterEntry> kinds = {
      {"Rata", "rat"}, {"Orco", "orc"}, {"Bichito", "bichito"}, {"Vaca", "cow"}};
  return kinds;
}

// Each of the qty copies becomes its own floor entry on the player's current tile. A stackable
// copy is reset to a count of 1, so qty 3 gives three entries of one each, not one stack of three.
// A qty of zero or less makes no copies but still posts the chat line.
void Game::gm_make_items(const Item& tmpl, int qty) {
  for (int i = 0; i < qty; ++i) {
    ItemRef copy = _clone_item(tmpl);
    if (copy->stackable) copy->_qty = 1;
    floor_items.emplace_back(std::move(copy), player.col, player.row);
  }
  chat.add("GM: Generados " + format_int(qty) + "x " + tmpl.name + " en el piso.", GM_GOLD);
}

void Game::gm_place_monster(const MonsterEntry& kind, Tile t) {
  // The label only fills the chat line; the type alone picks the branch.
  const auto& [label, type] = kind;
  // Rata and Vaca are feminine words, the others masculine.
  const char* verb = "GM: Spawneado ";
  if (type == "rat") {
    rats.push_back(std::make_unique<Rat>(t.col, t.row, &res.assets.rat_spr));
    verb = "GM: Spawneada ";
  } else if (type == "orc") {
    orcs.push_back(std::make_unique<Orc>(t.col, t.row, &res.assets.orc_walk, &res.assets.orc_idle,
                                         &res.assets.orc_attack));
  } else if (type == "bichito" && res.assets.bichito_frames) {
    bichitos.push_back(std::make_unique<Bichito>(t.col, t.row, &*res.assets.bichito_frames));
  } else if (type == "cow") {
    cows.push_back(std::make_unique<Cow>(t.col, t.row, cow_sprite));
    verb = "GM: Spawneada ";
  } else {
    return;  // no night-creature frames: nothing placed, nothing said
  }
  // The tile joins the occupied set only after a creature was made, so the early return leaves the
  // set unchanged.
  occupied.insert(t);
  chat.add(verb + label + " en (" + format_int(t.col) + "," + format_int(t.row) + ")", GM_GOLD);
}

// Collects the mode's state as one JSON object. forced_time is null unless forced_time() yields a
// value; its elapsed field is wall_time() minus that value's start. spawn_monster becomes a
// two-element array of the pair, or null. The selected item appears by name only.
nlohmann::json Game::gm_json() const {
  using nlohmann::json;
  const GMItemPanel& p = windows.gm_item_panel;
  const GameTime gt = peek_game_time();
  json forced = nullptr;
  if (const auto f = forced_time())
    forced = {{"target", f->target},
              {"elapsed", wall_time() - f->start},
              {"start_darkness", f->start_darkness},
              {"duration", f->duration}};
  json spawn = p.spawn_monster ? json::array({p.spawn_monster->first, p.spawn_monster->second})
                               : json(nullptr);
  return {{"is_admin", is_admin},
          {"gm_mode", gm_mode},
          {"panel_open", p.active},
          {"panel_tab", p.tab},
          {"panel_selected", p.selected ? json(p.selected->name) : json(nullptr)},
          {"panel_qty", p.qty_input},
          {"spawn_monster", spawn},
          {"forced_time", forced},
          {"is_night", gt.is_night},
          {"darkness", gt.darkness}};
}

}  // namespace tv
