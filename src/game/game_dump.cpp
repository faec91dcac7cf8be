// The game's state as JSON, for tests and demonstrations. Key names are
// stable: scripts and tests read them.
#include "game/game.hpp"

namespace tv {

namespace {

// Only the RGB channels are written; any alpha is dropped.
nlohmann::json color_json(Color c) { return nlohmann::json::array({c.r, c.g, c.b}); }

// Every creature kind is dumped with the same seven keys.
nlohmann::json creature_json(const Creature& c) {
  return {{"kind", c.kind()},
          {"col", c.col},
          {"row", c.row},
          {"hp", c.hp},
          {"alive", c.alive},
          {"state", c.state()},
          {"direction", c.direction()}};
}

}  // namespace

// The windows of the HUD and the trade: which are open, the merchant's stock
// and the hotkeys.
nlohmann::json Game::hud_json() const {
  using nlohmann::json;
  const Windows& w = windows;
  // A window's message is null once its timer has run out, so expired messages never show.
  json open = {{"shop", w.shop.active},
               {"sell", w.sell.active},
               {"hotkey_menu", w.hotkey_menu.visible},
               {"hotkey_bar", w.hotkey_menu.bar_visible},
               {"enemy_panel", w.enemy_panel.visible},
               {"character_sheet", w.sheet.visible},
               {"minimap", w.minimap.visible},
               {"minimap_pos", json::array({w.minimap.x, w.minimap.y})},
               {"minimap_zoom", w.minimap.zoom()},
               {"shop_message", w.shop.msg_timer > 0 ? json(w.shop.message) : json(nullptr)},
               {"sell_message", w.sell.msg_timer > 0 ? json(w.sell.message) : json(nullptr)}};
  // The stock is flattened into one entry per item, in NPC order then shop order, each naming its
  // NPC.
  json stock = json::array();
  for (const NPC& n : npcs)
    for (const ShopEntry& e : n.shop_items)
      stock.push_back({{"npc", n.name}, {"item", e.item}, {"price", e.price}, {"stock", e.stock}});
  json keys = json::object();
  // Keys are the F-key names in FNAMES, and an empty slot is null rather than an empty string.
  for (std::size_t i = 0; i < Hotkeys::SIZE; ++i) {
    const std::string_view sp = hotkeys.at(i);
    keys[std::string(FNAMES[i])] = sp.empty() ? json(nullptr) : json(std::string(sp));
  }
  return {{"windows", open}, {"shop", stock}, {"hotkeys", keys}};
}

nlohmann::json Game::dump() const {
  using nlohmann::json;
  json d;
  // The visual position is in pixels, and col and row give the logical tile.
  d["player"] = {{"col", player.col},
                 {"row", player.row},
                 {"hp", player.hp},
                 {"max_hp", player.max_hp},
                 {"mana", player.mana},
                 {"max_mana", player.max_mana},
                 {"direction", player.direction},
                 {"dead", player.dead},
                 {"visual_x", player.visual_x},
                 {"visual_y", player.visual_y},
                 {"name", char_name},
                 {"gm_mode", gm_mode}};
  d["stats"] = {{"level", stats.level},       {"xp", stats.xp},
                {"xp_next", stats.xp_next},   {"fuerza", stats.fuerza},
                {"destreza", stats.destreza}, {"caza", stats.caza},
                {"sueno", stats.sueno},       {"hambre", stats.hambre},
                {"energy", stats.energy}};
  d["gold"] = gold;
  json creatures = json::array();
  // Creatures are listed as rats, orcs, night creatures, then cows, the same order as
  // creature_list.
  for (const auto& r : rats) creatures.push_back(creature_json(*r));
  for (const auto& o : orcs) creatures.push_back(creature_json(*o));
  for (const auto& b : bichitos) creatures.push_back(creature_json(*b));
  for (const auto& c : cows) creatures.push_back(creature_json(*c));
  d["creatures"] = creatures;
  json corpse_list = json::array();
  for (const RatCorpse& c : corpses)
    corpse_list.push_back({{"col", c.col},
                           {"row", c.row},
                           {"gold", c.gold},
                           {"looted", c.looted},
                           {"timer", c.timer}});
  d["corpses"] = corpse_list;
  json lines = json::array();
  for (const ChatLine& l : chat.msgs())
    lines.push_back({{"text", l.text}, {"color", color_json(l.color)}});
  d["chat"] = {{"lines", lines}, {"input", chat.input()}, {"active", chat.active()}};
  const Layout& l = layout();
  d["layout"] = {{"right_panel_w", l.right_panel_w},
                 {"chat_height", l.chat_height},
                 {"game_width", l.game_width},
                 {"game_height", l.game_height}};
  json path = json::array();
  for (const Tile& t : auto_walk_path) path.push_back(json::array({t.col, t.row}));
  d["auto_walk_path"] = path;
  d["camera"] = {{"x", cam_x}, {"y", cam_y}};
  // The tooltip's text lines, or null when there is no tooltip.
  d["tooltip"] = tooltip ? json(tooltip->lines) : json(nullptr);
  d["windows"] = windows_json();
  const json hud = hud_json();
  // The HUD's window flags are merged over windows_json(), so a key present in both takes the
  // HUD's value.
  d["windows"].update(hud["windows"]);
  d["shop"] = hud["shop"];
  d["hotkeys"] = hud["hotkeys"];
  d["gm"] = gm_json();
  // The item state is added last, after every other key.
  add_item_state(d);
  return d;
}

}  // namespace tv
