// Items in the game: picking up, dropping, using and showing them.
#include <algorithm>

#include "engine/numbers.hpp"
#include "game/game.hpp"
#include "game/placement.hpp"
#include "gfx/blit.hpp"

namespace tv {

namespace {

// Index of the first rectangle containing p, or -1.
int first_hit(const std::vector<gfx::Rect>& rects, gfx::Point p) {
  for (std::size_t i = 0; i < rects.size(); ++i)
    if (rects[i].contains(p)) return static_cast<int>(i);
  return -1;
}

}  // namespace

// A fresh copy of the name and bar values, built on each draw_panel_layers call.
PanelStats Game::panel_stats() const {
  PanelStats s;
  s.name = char_name;
  s.level = stats.level;
  s.hp = player.hp;
  s.max_hp = player.max_hp;
  s.mana = player.mana;
  s.max_mana = player.max_mana;
  s.xp = stats.xp;
  s.xp_next = stats.xp_next;
  return s;
}

bool Game::pick_up_from_container(gfx::Point p) {
  // No new pickup while something is already held. Returning false lets left_click go on to later
  // steps.
  if (drag.active()) return false;
  // Bag windows, in list order.
  for (int bi = 0; bi < static_cast<int>(panel.open_bags.size()); ++bi) {
    const auto rects = panel.bag_slot_rects(bi);
    auto& contents = panel.open_bags[bi].contents();
    for (int si = 0; si < static_cast<int>(rects.size()); ++si) {
      if (!rects[si].contains(p) || si >= static_cast<int>(contents.size()) || !contents[si])
        continue;
      // The DragRef records the bag window and slot, so a cancelled drop can return the item
      // there. The slot is reset explicitly after the move.
      drag.start(std::move(contents[si]), "bag", DragRef::bag(bi, si), p);
      contents[si].reset();
      return true;
    }
  }
  // A press left of the panel that hit no bag slot returns false, so it can still reach the game
  // view.
  if (p.x < panel_x) return false;
  // The panel: inventory slots, then equipment slots. The press ends here.
  const auto inv_rects = panel.inv_rects(panel_x);
  for (int i = 0; i < static_cast<int>(inv_rects.size()); ++i) {
    if (!inv_rects[i].contains(p) || i >= static_cast<int>(inventory.inv.size()) ||
        !inventory.inv[i])
      continue;
    drag.start(std::move(inventory.inv[i]), "inv", DragRef::inv(i), p);
    inventory.inv[i].reset();
    return true;
  }
  // Equipment slots without a laid-out rectangle are skipped.
  for (std::size_t i = 0; i < EQUIP_SLOTS.size(); ++i) {
    const auto r = panel._equip_rects[i];
    ItemRef& slot = inventory.equip.at(i);
    if (!r || !r->contains(p) || !slot) continue;
    drag.start(std::move(slot), "equip", DragRef::equip(std::string(EQUIP_SLOTS[i].label)), p);
    slot.reset();
    return true;
  }
  // A press on the panel returns true even when it hit no item, so left_click stops here and the
  // click never reaches the world.
  return true;
}

bool Game::pick_up_from_floor(Tile t) {
  auto it = std::find_if(floor_items.begin(), floor_items.end(),
                         [&](const FloorItem& f) { return f.col == t.col && f.row == t.row; });
  if (it == floor_items.end()) return false;
  // Out of reach means more than one tile away on either axis. The click is still claimed, with a
  // message.
  if (std::abs(t.col - player.col) > 1 || std::abs(t.row - player.row) > 1) {
    chat.add("Muy lejos para agarrar.", C_GRAY);
    return true;
  }
  if (drag.active()) return true;
  // The item is copied out before it is erased from floor_items, and the drag starts at the stored
  // mouse position.
  ItemRef item = it->item;
  floor_items.erase(it);
  drag.start(std::move(item), "floor", DragRef::floor(t), mouse);
  return true;
}

void Game::drop_dragged(gfx::Point p) {
  // The player's own tile is where cancel may drop the item if its source is gone.
  const Tile fallback{player.col, player.row};
  // 1. Bag window slots.
  for (int bi = 0; bi < static_cast<int>(panel.open_bags.size()) && drag.active(); ++bi) {
    const auto rects = panel.bag_slot_rects(bi);
    const int si = first_hit(rects, p);
    if (si < 0) continue;
    const OpenBag& window = panel.open_bags[bi];
    auto& contents = window.contents();
    if (si >= static_cast<int>(contents.size())) continue;
    ItemRef& slot = contents[si];
    if (!slot) {
      // Never a bag into itself, directly or through the bags it holds.
      if (!can_put_in_bag(*window.bag, *drag.item)) continue;
      if (!bag_depth_allows(window.bag.get())) continue;
      slot = drag.item;
      drag.clear();
      return;
    }
    // A full stack (or one above its maximum) takes nothing: the search goes on.
    if (slot->stackable && slot->name == drag.item->name && slot != drag.item &&
        merge_stack(*slot, *drag.item) > 0) {
      // If the held stack is used up, the drag ends. A remainder stays in hand, and the drop ends
      // anyway.
      if (drag.item->qty() <= 0) drag.clear();
      return;
    }
  }
  if (!drag.active()) return;
  const bool in_panel = p.x >= panel_x;
  // 2. A backpack in the inventory.
  if (in_panel) {
    const auto rects = panel.inv_rects(panel_x);
    for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
      if (!rects[i].contains(p) || i >= static_cast<int>(inventory.inv.size())) continue;
      const ItemRef& bag = inventory.inv[i];
      if (!bag || !bag->is_bag() || bag == drag.item) continue;
      if (!can_put_in_bag(*bag, *drag.item)) continue;
      if (!bag_depth_allows(bag.get())) continue;
      auto& contents = ensure_bag_contents(*bag);
      auto empty = std::find(contents.begin(), contents.end(), nullptr);
      if (empty == contents.end()) continue;
      *empty = drag.item;
      drag.clear();
      return;
    }
  }
  // 3. A map tile in the game view.
  if (in_game_view(p)) {
    const Tile t = *clicked_tile(p);
    if (in_map(t.col, t.row)) {
      const int cls = world_map()[t.row][t.col];
      // Class 1 tiles destroy the item with the sinking message. Other non-solid tiles take it as
      // a floor item.
      if (cls == 1) {
        chat.add("El " + drag.item->name + " cae al agua y se hunde...", C_GRAY);
        drag.clear();
        return;
      }
      // If the floor refuses it, the drop falls through to the panel and finally to cancel.
      if (!is_solid_class(cls) && drag.place("floor", DragRef::floor(t), floor_items, panel))
        return;
    }
  }
  // 4. An inventory slot, else an equipment slot.
  if (in_panel) {
    const auto rects = panel.inv_rects(panel_x);
    const int i = first_hit(rects, p);
    if (i >= 0 && i < static_cast<int>(inventory.inv.size())) {
      const ItemRef& slot = inventory.inv[i];
      // A stack with a remainder after merging is sent back through cancel, unlike in a bag
      // window, where it stays in hand.
      if (slot && slot->stackable && slot->name == drag.item->name && slot != drag.item) {
        if (merge_stack(*slot, *drag.item) > 0) {
          if (drag.item->qty() > 0)
            report_return(drag.cancel(floor_items, panel, fallback));
          else
            drag.clear();
          return;
        }
      } else if (drag.place("inv", DragRef::inv(i), floor_items, panel)) {
        return;
      }
    } else if (i < 0) {
      // Equipment is tried only when no inventory rectangle was hit. A refused place ends the
      // search, and the item goes back.
      for (std::size_t k = 0; k < EQUIP_SLOTS.size(); ++k) {
        const auto r = panel._equip_rects[k];
        if (!r || !r->contains(p)) continue;
        if (drag.place("equip", DragRef::equip(std::string(EQUIP_SLOTS[k].label)), floor_items,
                       panel))
          return;
        break;
      }
    }
  }
  // 5. Back where it came from.
  report_return(drag.cancel(floor_items, panel, fallback));
}

// Needs an active drag; a refusal is reported in the chat.
bool Game::bag_depth_allows(const Item* bag) {
  if (inventory.fits_depth(bag, *drag.item)) return true;
  chat.add("No caben más mochilas una dentro de otra.", C_WARN);
  return false;
}

void Game::report_return(DragState::Returned where) {
  // Only a detour is news; an item back in its own slot needs no line.
  if (where == DragState::Returned::Inventory)
    chat.add("El objeto volvió a tu inventario.", C_GRAY);
  else if (where == DragState::Returned::Floor)
    chat.add("El objeto cayó al suelo.", C_GRAY);
}

void Game::use_inventory_item(gfx::Point p) {
  // Only the first occupied slot under the point is used.
  const auto rects = panel.inv_rects(panel_x);
  for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
    if (!rects[i].contains(p) || i >= static_cast<int>(inventory.inv.size()) || !inventory.inv[i])
      continue;
    ItemRef item = inventory.inv[i];
    // Takes one from the stack or empties the slot, then adds one "Frasco Vacío" to the inventory
    // if the registry knows it. The local ItemRef keeps the item reachable after its slot is
    // reset.
    auto use_one = [&] {
      if (item->qty() > 1)
        item->_qty = item->qty() - 1;
      else
        inventory.inv[i].reset();
      if (ItemRef flask = item_reg.get("Frasco Vacío")) inventory.add_to_inv(flask, 1);
    };
    // The two potions: HP or mana, up to the maximum.
    struct Potion {
      const char* name;
      int amount;
      int Player::*value;
      int Player::*max;
      const char* unit;
      Color color;
    };
    // Matched by exact name: HP potions restore 40 and MP potions restore 30.
    static const Potion kPotions[] = {
        {"Poción HP", 40, &Player::hp, &Player::max_hp, "HP", Color(80, 255, 120)},
        {"Poción MP", 30, &Player::mana, &Player::max_mana, "MP", Color(30, 80, 220)},
    };
    const Potion* potion = nullptr;
    for (const Potion& pt : kPotions)
      if (item->name == pt.name) potion = &pt;
    if (potion) {
      int& value = player.*(potion->value);
      const int max = player.*(potion->max);
      // gained is the real increase. Example: hp 90 of 100 with 40 gives gained 10 and hp 100. At
      // full, the potion is still used and shows +0.
      const int gained = std::min(potion->amount, max - value);
      value = std::min(max, value + potion->amount);
      use_one();
      const std::string amount = format_int(gained);
      floats.emplace_back("+" + amount + potion->unit, player.x() + 16, player.y() - 10,
                          potion->color, res.fonts.font());
      chat.add(std::string("Usaste ") + potion->name + ". +" + amount + " " + potion->unit + ".",
               potion->color);
    } else if (item->is_bag()) {
      // The message appears only if open_bag reports that a window was opened.
      if (panel.open_bag(i)) chat.add("Abriste una mochila.", C_GRAY);
    } else {
      // Any other item just shows its inspect text.
      show_tooltip(item->inspect_text(item->qty()));
    }
    return;
  }
}

std::optional<std::string> Game::inspect_floor_item(Tile t) const {
  // Only the first floor item on the tile is described.
  for (const FloorItem& f : floor_items)
    if (f.col == t.col && f.row == t.row) return f.item->inspect_text(f.item->qty());
  return std::nullopt;
}

std::optional<std::string> Game::inspect_panel_item(gfx::Point p) const {
  // Inventory slots are checked before equipment; a point left of the panel finds nothing.
  if (p.x < panel_x) return std::nullopt;
  const auto rects = panel.inv_rects(panel_x);
  for (int i = 0; i < static_cast<int>(rects.size()); ++i)
    if (rects[i].contains(p) && i < static_cast<int>(inventory.inv.size()) && inventory.inv[i])
      return inventory.inv[i]->inspect_text(inventory.inv[i]->qty());
  for (std::size_t k = 0; k < EQUIP_SLOTS.size(); ++k) {
    const auto r = panel._equip_rects[k];
    const ItemRef& slot = inventory.equip.at(k);
    if (r && r->contains(p) && slot) return slot->inspect_text(slot->qty());
  }
  return std::nullopt;
}

void Game::draw_floor_items(gfx::Surface& gs) {
  for (const FloorItem& f : floor_items) f.draw(gs, cam_x, cam_y);
}

void Game::draw_panel_layers() {
  // The panel is drawn whole or only in its kept parts, depending on draw_everything. The dragged
  // item is drawn last so it sits above everything.
  if (draw_everything)
    panel.draw(logical, panel_stats());
  else
    panel.draw_kept(logical, panel_stats());
  draw_hud_under_bags();
  panel.draw_bag_windows(logical);
  draw_hud_over_bags();
  drag.draw(logical, res.fonts.font());
}

nlohmann::json Game::windows_json() const {
  // Lists each open bag window's inventory slot and minimized flag, along with which other windows
  // are open.
  nlohmann::json bags = nlohmann::json::array();
  for (const OpenBag& b : panel.open_bags)
    bags.push_back({{"inv_slot", b.inv_slot}, {"minimized", b.minimized}});
  return {{"bags", bags},
          {"inventory_minimized", panel.inv_minimized},
          {"chat_input", chat.active()},
          {"dialog", windows.dialog.active},
          {"gm_panel", windows.gm_item_panel.active},
          {"tooltip", tooltip.has_value()},
          {"dragging", drag.active()}};
}

void Game::add_item_state(nlohmann::json& d) const {
  nlohmann::json inv = nlohmann::json::array();
  // Equipment is keyed by slot label. Floor items carry their tile, and drag is null when nothing
  // is held.
  for (const ItemRef& it : inventory.inv) inv.push_back(nlohmann::json(serialize_item(it)));
  d["inventory"] = inv;
  nlohmann::json equip = nlohmann::json::object();
  for (std::size_t k = 0; k < EQUIP_SLOTS.size(); ++k)
    equip[std::string(EQUIP_SLOTS[k].label)] =
        nlohmann::json(serialize_item(inventory.equip.at(k)));
  d["equipment"] = equip;
  nlohmann::json floor = nlohmann::json::array();
  for (const FloorItem& f : floor_items)
    floor.push_back(
        {{"col", f.col}, {"row", f.row}, {"item", nlohmann::json(serialize_item(f.item))}});
  d["floor_items"] = floor;
  d["drag"] = drag.active() ? nlohmann::json{{"item", nlohmann::json(serialize_item(drag.item))},
                                             {"source", drag.source_type}}
                            : nlohmann::json(nullptr);
}

}  // namespace tv
