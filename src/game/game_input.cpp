// The input chain: every event passes through one fixed sequence of steps;
// the first step that claims it ends its way.
#include "game/game_input.hpp"

#include <algorithm>
#include <array>

#include "engine/clock.hpp"
#include "engine/multiplayer.hpp"
#include "engine/numbers.hpp"
#include "engine/text_util.hpp"
#include "game/game.hpp"
#include "game/placement.hpp"

namespace tv {

namespace {

// True only for a mouse-down of that button; a release or a move with the same button number does
// not count.
bool is_press(const InputEvent& e, int button) {
  return e.type == EventType::MouseDown && e.button == button;
}

}  // namespace

// Removes the left border, adds the camera offset and floor-divides by TILE_SIZE. Floor division
// keeps points left of or above the map negative: one pixel left of column 0 gives -1, not 0. A
// tile always comes back, so callers check in_map themselves.
std::optional<Tile> Game::clicked_tile(gfx::Point p) const {
  return Tile{floordiv(p.x - LEFT_BORDER_W + cam_x, TILE_SIZE), floordiv(p.y + cam_y, TILE_SIZE)};
}

// The tooltip is placed at Game::mouse, which frame copies from the input state before any event
// is handled, rather than at a position passed in.
void Game::show_tooltip(std::string_view text, int timer) {
  tooltip.emplace(text, mouse.x, mouse.y, res.fonts.font(), timer);
}

// ---- The steps -------------------------------------------------------------

StepResult InputChain::window_close(Game& g, const InputEvent& e, const InputState&) {
  // The game is saved before Quit is returned, so the save happens even though the rest of the
  // frame is skipped.
  if (e.type != EventType::Quit) return StepResult::Pass;
  g.save_and_exit();
  return StepResult::Quit;
}

StepResult InputChain::revive(Game& g, const InputEvent& e, const InputState&) {
  // While the player is dead, every left press is claimed whether or not try_revive acts on it, so
  // world clicks never happen in that state.
  if (!g.player.dead || !is_press(e, kButtonLeft)) return StepResult::Pass;
  g.try_revive(e.pos);
  return StepResult::Claimed;
}

StepResult InputChain::dialog_click(Game& g, const InputEvent& e, const InputState&) {
  Windows& w = g.windows;
  if (!w.dialog.active || !is_press(e, kButtonLeft)) return StepResult::Pass;
  // The NPC is read before handle_click runs. The shop or sell window opens only for a merchant
  // and only on the results "shop" or "sell". Any left press is claimed while the dialog is
  // active.
  NPC* npc = w.dialog.npc;
  const auto result = w.dialog.handle_click(e.pos);
  if (npc && npc->is_merchant() && result == "shop") w.shop.open(*npc);
  if (npc && npc->is_merchant() && result == "sell") {
    w.sell.open(*npc);
    // The sell window is filled from the inventory as it opens, so it lists what the player
    // carries now.
    w.sell.refresh(g.inventory);
  }
  return StepResult::Claimed;
}

StepResult InputChain::shop_click(Game& g, const InputEvent& e, const InputState&) {
  Windows& w = g.windows;
  if (!w.shop.active || !is_press(e, kButtonLeft)) return StepResult::Pass;
  // A result whose second member points to an NPC reopens that NPC's dialog, which is the way back
  // from the shop.
  if (auto back = w.shop.handle_click(e.pos, g.inventory, g.chat); back && back->second)
    w.dialog.open(*back->second);
  return StepResult::Claimed;
}

StepResult InputChain::sell_click(Game& g, const InputEvent& e, const InputState&) {
  Windows& w = g.windows;
  if (!w.sell.active || !is_press(e, kButtonLeft)) return StepResult::Pass;
  // Refreshed before each click so the slots the click is matched against reflect the inventory as
  // it stands.
  w.sell.refresh(g.inventory);
  if (auto back = w.sell.handle_click(e.pos, g.inventory, g.item_reg.get(GOLD_ITEM), g.chat);
      back && back->second)
    w.dialog.open(*back->second);
  return StepResult::Claimed;
}

// Every event goes to the open game-master panel. Items it asks for are made
// at once; the Enter that asked for them and every left press stay with the
// panel, so they neither open the chat line nor act on the world under it.
StepResult InputChain::gm_panel(Game& g, const InputEvent& e, const InputState&) {
  GMItemPanel& panel = g.windows.gm_item_panel;
  if (!panel.active) return StepResult::Pass;
  const GMPanelResult r = panel.handle_event(e, e.pos);
  if (r.kind == GMPanelResult::Kind::Items && r.item) {
    g.gm_make_items(*r.item, r.qty);
    return StepResult::Claimed;
  }
  // Other events the panel did not turn into items pass on. The wheel step relies on this, since
  // it skips scrolling while the panel is open.
  return is_press(e, kButtonLeft) ? StepResult::Claimed : StepResult::Pass;
}

StepResult InputChain::escape_closes(Game& g, const InputEvent& e, const InputState&) {
  // Closes one window per press, in the order dialog, shop, sell. If none is open, Escape passes
  // on to keys, where it makes the chain return Leave.
  if (e.type != EventType::KeyDown || e.key != SDLK_ESCAPE) return StepResult::Pass;
  Windows& w = g.windows;
  if (w.dialog.active)
    w.dialog.close();
  else if (w.shop.active)
    w.shop.close();
  else if (w.sell.active)
    w.sell.close();
  else
    return StepResult::Pass;
  return StepResult::Claimed;
}

StepResult InputChain::modal_claims(Game& g, const InputEvent&, const InputState&) {
  // While a trade is open, every event that reaches this step is claimed whatever its type, so
  // resizing, keys, chat and world clicks stop. The steps before it in the chain still run: quit,
  // revive, dialog, shop, sell, GM panel, Escape and wheel.
  return g.windows.trade_open() ? StepResult::Claimed : StepResult::Pass;
}

StepResult InputChain::wheel(Game& g, const InputEvent& e, const InputState&) {
  // Scrolls the shop if it is open, else the sell window, else the chat. The wheel is never
  // claimed, so later steps still see it.
  if (e.type != EventType::Wheel) return StepResult::Pass;
  Windows& w = g.windows;
  if (w.gm_item_panel.active) return StepResult::Pass;  // it scrolled itself
  if (w.shop.active)
    w.shop.handle_scroll(e);
  else if (w.sell.active)
    w.sell.handle_scroll(e);
  else
    g.chat.handle_scroll(e);
  return StepResult::Pass;
}

StepResult InputChain::border_press(Game& g, const InputEvent& e, const InputState&) {
  // The chat border is tested before the panel border. Example with game_height 400: a press at y
  // 396 gives |396-400| = 4 and starts a chat drag, while y 395 gives 5 and does not.
  if (!is_press(e, kButtonLeft)) return StepResult::Pass;
  const Layout& l = layout();
  const bool over_view = e.pos.x >= LEFT_BORDER_W && e.pos.x < LEFT_BORDER_W + l.game_width;
  if (over_view && std::abs(e.pos.y - l.game_height) < 5) {
    g.resize_drag = "chat";
    return StepResult::Claimed;
  }
  if (std::abs(e.pos.x - g.panel_x) < 5) {
    g.resize_drag = "panel";
    return StepResult::Claimed;
  }
  return StepResult::Pass;
}

StepResult InputChain::border_release(Game& g, const InputEvent& e, const InputState&) {
  // Ends a resize only on a left release; the mode string is cleared so the motion step stops
  // acting.
  if (g.resize_drag.empty() || e.type != EventType::MouseUp || e.button != kButtonLeft)
    return StepResult::Pass;
  g.resize_drag.clear();
  return StepResult::Claimed;
}

StepResult InputChain::border_motion(Game& g, const InputEvent& e, const InputState&) {
  // Every move during a resize is claimed, so the minimap and item-drag steps after it see no
  // motion until the release.
  if (g.resize_drag.empty() || e.type != EventType::MouseMove) return StepResult::Pass;
  Layout& l = layout();
  bool changed = false;
  if (g.resize_drag == "chat") {
    // The new size is the cursor's distance from the logical bottom or right edge, clamped.
    // Example: a cursor at LOGICAL_H - 150 asks for a chat height of 150 if that lies within the
    // limits.
    const int h = std::clamp(LOGICAL_H - e.pos.y, CHAT_HEIGHT_MIN, CHAT_HEIGHT_MAX);
    changed = h != l.chat_height;
    l.chat_height = h;
  } else {
    const int w = std::clamp(LOGICAL_W - e.pos.x, RIGHT_PANEL_W_MIN, RIGHT_PANEL_W_MAX);
    changed = w != l.right_panel_w;
    l.right_panel_w = w;
  }
  // The layout is recalculated and panel_x moved only when the clamped size actually changed.
  if (changed) {
    _recalc_layout();
    g.panel_x = LEFT_BORDER_W + l.game_width;
  }
  return StepResult::Claimed;
}

StepResult InputChain::minimap_motion(Game& g, const InputEvent& e, const InputState&) {
  // Only moves and releases are seen here; a press on the minimap is handled in left_click. A
  // result of ClickMap starts a walk, and the event still passes on.
  if (e.type != EventType::MouseMove && e.type != EventType::MouseUp) return StepResult::Pass;
  if (g.windows.minimap.handle_event(e, e.pos) == MinimapResult::ClickMap) g.minimap_walk(e.pos);
  return StepResult::Pass;
}

StepResult InputChain::hotkey_window(Game& g, const InputEvent& e, const InputState&) {
  // The hotkey window decides by its return value whether it used the event.
  return g.windows.hotkey_menu.handle_event(e, e.pos) ? StepResult::Claimed : StepResult::Pass;
}

StepResult InputChain::drag_motion(Game& g, const InputEvent& e, const InputState&) {
  // The dragged item follows the cursor, and the move still passes on to later steps.
  if (e.type == EventType::MouseMove && g.drag.active()) g.drag.pos = e.pos;
  return StepResult::Pass;
}

StepResult InputChain::drag_release(Game& g, const InputEvent& e, const InputState&) {
  // Drops only on a left release during a drag. This step comes after keys and chat but before
  // inspect and the world clicks.
  if (e.type != EventType::MouseUp || e.button != kButtonLeft || !g.drag.active())
    return StepResult::Pass;
  g.drop_dragged(e.pos);
  return StepResult::Claimed;
}

StepResult InputChain::keys(Game& g, const InputEvent& e, const InputState&) {
  if (e.type != EventType::KeyDown) return StepResult::Pass;
  // Escape reaching this step means escape_closes found no window to close, so it leaves the game.
  if (e.key == SDLK_ESCAPE) return StepResult::Leave;
  // While the chat line is active, keys pass straight on to chat_box and toggle nothing.
  if (g.chat.active()) return StepResult::Pass;
  Windows& w = g.windows;
  // These are separate ifs, not a chain, and a key that toggles a window still reaches the spell
  // lookup below.
  if (e.key == SDLK_c) w.sheet.toggle();
  if (e.key == SDLK_k) w.hotkey_menu.toggle();
  if (e.key == SDLK_TAB) w.enemy_panel.toggle();
  if (e.key == SDLK_m) w.minimap.visible = !w.minimap.visible;
  // Game-master mode can be switched only by an admin, and the item panel opens only while that
  // mode is on.
  if (e.key == SDLK_g && g.is_admin) {
    g.gm_mode = !g.gm_mode;
    g.chat.add(g.gm_mode ? "Game Master: ON" : "Game Master: OFF", GM_GOLD);
  }
  if (e.key == SDLK_i && g.gm_mode) w.gm_item_panel.toggle(g.item_reg, Game::gm_monsters());
  // This check runs after the toggles above, so it sees the sheet as this same key left it.
  if (!w.sheet.visible) {
    const std::string_view spell = g.hotkeys.get_spell(e.key);
    if (!spell.empty()) g.cast_spell(spell);
  }
  return StepResult::Pass;
}

StepResult InputChain::chat_box(Game& g, const InputEvent& e, const InputState&) {
  if (e.type != EventType::KeyDown) return StepResult::Pass;
  // A value comes back only when a line was submitted. It is sent to the other players, when
  // connected, before it runs here. The key itself always passes on.
  if (auto line = g.chat.handle_event(e)) {
    // Every submitted line goes to the other players, commands included.
    if (g.res.mp) g.res.mp->send_chat(*line);
    g.run_chat_command(*line);
  }
  return StepResult::Pass;
}

StepResult InputChain::inspect(Game& g, const InputEvent& e, const InputState& st) {
  // Both buttons must be held at the time of a press, so only the second press of the pair
  // inspects. The first press passes on to the ordinary click steps.
  if (e.type != EventType::MouseDown || (e.button != kButtonLeft && e.button != kButtonRight))
    return StepResult::Pass;
  if (!st.button_held(kButtonLeft) || !st.button_held(kButtonRight)) return StepResult::Pass;
  g.inspect_at(e.pos);
  return StepResult::Claimed;
}

StepResult InputChain::left_click(Game& g, const InputEvent& e, const InputState&) {
  if (!is_press(e, kButtonLeft) || g.chat.active() || g.windows.sheet.visible)
    return StepResult::Pass;
  // Game::left_click returns false only for the menu's quit action, which becomes Leave.
  if (!g.left_click(e.pos)) return StepResult::Leave;
  return StepResult::Claimed;
}

StepResult InputChain::right_click(Game& g, const InputEvent& e, const InputState&) {
  // Right presses are ignored while the chat line is active or the character sheet is shown.
  if (!is_press(e, kButtonRight) || g.chat.active() || g.windows.sheet.visible)
    return StepResult::Pass;
  g.right_click(e.pos);
  return StepResult::Claimed;
}

// The chain, in order.
const std::array<InputChain::Step, 21>& InputChain::steps() {
  // The order here decides which step wins an event: moving an entry changes behaviour. The array
  // is built once, on the first call.
  static const std::array<Step, 21> chain = {
      &window_close,   &revive,      &dialog_click,  &shop_click,   &sell_click,     &gm_panel,
      &escape_closes,  &wheel,       &modal_claims,  &border_press, &border_release, &border_motion,
      &minimap_motion, &drag_motion, &hotkey_window, &keys,         &chat_box,       &drag_release,
      &inspect,        &left_click,  &right_click,
  };
  return chain;
}

FrameOutcome Game::handle_event(const InputEvent& e, const InputState& st) {
  // The first result other than Pass decides the outcome. An event that every step passes ends as
  // Continue.
  for (InputChain::Step step : InputChain::steps()) {
    switch (step(*this, e, st)) {
      case StepResult::Pass:
        continue;
      case StepResult::Claimed:
        return FrameOutcome::Continue;
      case StepResult::Leave:
        return FrameOutcome::Leave;
      case StepResult::Quit:
        return FrameOutcome::Quit;
    }
  }
  return FrameOutcome::Continue;
}

// ---- Chat commands -----------------------------------------------------------

void Game::run_chat_command(const std::string& line) {
  // Trimmed and lowercased first, so "  HOLA " matches "hola". A spell name takes precedence over
  // the fixed words, and unknown lines do nothing here.
  const std::string cmd = lower_text(trim_space(line));
  if (find_spell(cmd)) {
    cast_spell(cmd);
  } else if (cmd == "hola") {
    for (NPC& n : npcs) {
      // The first NPC in list order within Manhattan distance 3 is chosen. Example: dx 2, dy 1
      // gives 3 and qualifies; dx 2, dy 2 gives 4 and does not.
      if (std::abs(n.col - player.col) + std::abs(n.row - player.row) <= 3) {
        windows.dialog.open(n);
        chat.add("Hablás con " + n.name + ".", Color(255, 220, 50));
        return;
      }
    }
    chat.add("No hay nadie cerca para hablar.", Color(130, 130, 130));
  } else if (cmd == "dia" && gm_mode) {
    gm_force_time(0.0);
    chat.add("GM: Transición a DÍA...", GM_GOLD);
  } else if (cmd == "noche" && gm_mode) {
    gm_force_time(1.0);
    chat.add("GM: Transición a NOCHE...", GM_GOLD);
  }
}

void Game::minimap_walk(gfx::Point p) {
  const Tile t = windows.minimap.get_map_pos(p, player);
  // The target must be on the map and not solid, both for a teleport and for a walk.
  if (!in_map(t.col, t.row) || is_solid_class(world_map()[t.row][t.col])) return;
  if (gm_mode) {
    // A teleport moves the player's entry in occupied from the old tile to the new one. It syncs
    // the drawn position so there is no slide, and drops any walk in progress.
    occupied.erase(Tile{player.col, player.row});
    player.col = t.col;
    player.row = t.row;
    occupied.insert(t);
    player.sync_visual();
    auto_walk_path.clear();
    chat.add("GM: Teletransporte a (" + format_int(t.col) + "," + format_int(t.row) + ")", GM_GOLD);
    return;
  }
  // Replaces any current walk. The limit passed is 200 here and 120 for a double click in
  // left_click.
  auto_walk_path = bfs_path(player.col, player.row, t.col, t.row, occupied, 200);
}

// ---- Clicks in the world -------------------------------------------------------

bool Game::left_click(gfx::Point p) {
  // 1–2. The hotkey bar's buttons, the enemy list.
  if (windows.hotkey_menu.handle_bar_click({p.x - LEFT_BORDER_W, p.y}, layout().game_height))
    return true;
  // Each handler that used the click ends it with true. The first to accept the click wins, in the
  // numbered order.
  if (windows.enemy_panel.handle_click(p, creature_list(), cam_x, cam_y)) return true;
  // 3–5. The panel's own buttons.
  if (panel.handle_bag_click(p)) return true;
  if (panel.handle_inv_toggle(p)) return true;
  // The action opens or closes a window; "quit" alone returns false.
  if (auto action = panel.handle_menu_click(p)) {
    if (*action == "quit") return false;
    if (*action == "monsters") windows.enemy_panel.toggle();
    if (*action == "hotkeys") windows.hotkey_menu.toggle();
    if (*action == "charsheet") windows.sheet.toggle();
    return true;
  }
  // 6. The minimap: zoom buttons, the start of moving it.
  if (windows.minimap.handle_event(InputEvent::mouse_down(kButtonLeft, p), p) !=
      MinimapResult::Unused)
    return true;
  // 7. Picking up from a bag window, the inventory or the equipment.
  if (pick_up_from_container(p)) return true;
  // 8. Outside the game view nothing more happens.
  if (!in_game_view(p)) return true;
  // clicked_tile always yields a tile, so it is dereferenced directly.
  const Tile t = *clicked_tile(p);
  // 9. Double click: walk there.
  const std::uint64_t now = ticks_ms();
  // A double click is two presses on the same tile within DOUBLE_CLICK_MS. Time and tile are
  // recorded on every press in the view, the second one included.
  const bool dbl =
      now - last_click_time < static_cast<std::uint64_t>(DOUBLE_CLICK_MS) && last_click_tile == t;
  last_click_time = now;
  last_click_tile = t;
  // A double click on water-free open ground walks there. On a solid or off-map tile it is handled
  // like a single click.
  if (dbl && in_map(t.col, t.row) && !is_solid_class(world_map()[t.row][t.col])) {
    auto_walk_path = bfs_path(player.col, player.row, t.col, t.row, occupied, 120);
    return true;
  }
  // 10–12. Floor items, corpses, blows.
  if (pick_up_from_floor(t)) return true;
  if (try_loot(p, t)) return true;
  // A click that picked nothing up and looted nothing becomes an attack on the tile. A refused
  // attack shows a tooltip.
  if (!try_attack(t.col, t.row)) show_tooltip("Fuera de rango");
  return true;
}

void Game::right_click(gfx::Point p) {
  // Any point at or right of the panel's edge, whatever its y, goes to item use.
  if (p.x >= panel_x) {
    use_inventory_item(p);
    return;
  }
  if (!in_game_view(p)) return;
  const Tile t = *clicked_tile(p);
  // With a monster chosen in the game-master panel, a right click on open ground places it instead
  // of showing a tooltip.
  if (gm_mode && windows.gm_item_panel.spawn_monster && in_map(t.col, t.row) &&
      !is_solid_class(world_map()[t.row][t.col])) {
    gm_place_monster(*windows.gm_item_panel.spawn_monster, t);
    return;
  }
  // The tooltip shows the first match: a live rat, then a corpse, then the tile's class name.
  for (const auto& r : rats)
    if (r->alive && r->col == t.col && r->row == t.row) {
      show_tooltip("Rata\nHP: " + format_int(r->hp) + "/" + format_int(r->HP_MAX()));
      return;
    }
  for (const RatCorpse& c : corpses)
    if (c.col == t.col && c.row == t.row) {
      show_tooltip(std::string("Cuerpo\n") +
                   (c.looted ? std::string("(saqueado)") : format_int(c.gold) + " oro"));
      return;
    }
  if (in_map(t.col, t.row)) {
    const int cls = world_map()[t.row][t.col];
    // A class outside the table shows "?".
    show_tooltip(cls >= 0 && cls < NUM_TILE_CLASSES ? std::string(TILE_NAMES[cls]) : "?");
  }
}

// Inside the view, the order is a live rat, a live orc, a corpse, a floor item, then the tile.
// Outside the view, the panel's items are looked up.
void Game::inspect_at(gfx::Point p) {
  std::vector<std::string> lines;
  if (in_game_view(p)) {
    const Tile t = *clicked_tile(p);
    auto on = [&](const auto& c) { return c->alive && c->col == t.col && c->row == t.row; };
    auto rat = std::find_if(rats.begin(), rats.end(), on);
    auto orc = std::find_if(orcs.begin(), orcs.end(), on);
    auto corpse = std::find_if(corpses.begin(), corpses.end(), [&](const RatCorpse& c) {
      return c.col == t.col && c.row == t.row;
    });
    if (rat != rats.end()) {
      lines = {"Rata (viva)", "Criatura pequeña y agresiva.",
               "HP: " + format_int((*rat)->hp) + "/" + format_int((*rat)->HP_MAX()),
               "Ataque: " + format_int((*rat)->ATK_DMG()), "Tipo: Enemigo"};
    } else if (orc != orcs.end()) {
      lines = {"Orco (vivo)", "Guerrero brutal de las sombras.",
               "HP: " + format_int((*orc)->hp) + "/" + format_int((*orc)->HP_MAX()),
               "Ataque: " + format_int((*orc)->ATK_DMG()), "Tipo: Enemigo"};
    } else if (corpse != corpses.end()) {
      lines = {"Cadáver", "Restos de una criatura derrotada.",
               corpse->looted ? std::string("Ya saqueado.") : "Oro: " + format_int(corpse->gold)};
    } else if (auto floor = inspect_floor_item(t)) {
      lines = {*floor};
    } else if (in_map(t.col, t.row)) {
      const int cls = world_map()[t.row][t.col];
      const bool known = cls >= 0 && cls < NUM_TILE_CLASSES;
      lines = {known ? std::string(TILE_NAMES[cls]) : "Desconocido",
               known ? std::string(TILE_DESC[cls]) : "Sin descripción.",
               "Pos: (" + format_int(t.col) + "," + format_int(t.row) + ")"};
    }
  } else if (auto text = inspect_panel_item(p)) {
    lines = {*text};
  }
  // Nothing found means no tooltip.
  if (lines.empty()) return;
  std::string text;
  // Lines are joined with newlines, with none at the end.
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  // Shown with a timer of 300 rather than show_tooltip's default.
  show_tooltip(text, 300);
}

}  // namespace tv
