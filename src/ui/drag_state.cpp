/*
 * Moves a dragged item back to where it came from, or onto a drop target. `start` records the item
 * and its source. `place` tries a target, and `cancel` returns the item to its source or falls
 * back to the inventory or the floor. Both call `clear` once the item lands. `merge_stack` is a
 * separate helper that moves units between two stacks.
 */
#include "ui/drag_state.hpp"

#include <algorithm>
#include <cctype>

#include "engine/constants.hpp"
#include "engine/numbers.hpp"
#include "gfx/blit.hpp"

namespace tv {

namespace {

// Compares byte by byte with ASCII case folding, so "ab" matches "AB" but texts of different
// lengths never match.
bool same_letters_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

void DragState::start(ItemRef it, std::string type, DragRef ref, gfx::Point p) {
  item = std::move(it);
  source_type = std::move(type);
  source_ref = std::move(ref);
  pos = p;
}

void DragState::clear() {
  item.reset();
  source_type.clear();
  source_ref = DragRef{};
}

DragState::Returned DragState::cancel(std::vector<FloorItem>& floor_items, RightPanel& panel,
                                      Tile fallback_tile) {
  // While idle, no container is touched.
  if (!active()) return Returned::Nothing;
  bool placed = false;
  if (source_type == "floor") {
    // The floor always takes the item back at its source tile.
    floor_items.emplace_back(item, source_ref.tile.col, source_ref.tile.row);
    placed = true;
  } else if (source_type == "inv") {
    const int s = source_ref.slot;
    // Only an existing, empty slot takes the item back; otherwise the fallback below runs.
    if (s >= 0 && s < static_cast<int>(panel.model.inv.size()) && !panel.model.inv[s]) {
      panel.model.inv[s] = item;
      placed = true;
    }
  } else if (source_type == "equip") {
    ItemRef* slot = panel.model.equip.find(source_ref.label);
    if (slot && !*slot) {
      *slot = item;
      placed = true;
    }
  } else if (source_type == "bag") {
    const int bi = source_ref.bi, si = source_ref.si;
    if (bi >= 0 && bi < static_cast<int>(panel.open_bags.size())) {
      auto& contents = panel.open_bags[bi].contents();
      if (si >= 0 && si < static_cast<int>(contents.size()) && !contents[si]) {
        contents[si] = item;
        placed = true;
      }
    }
  }
  Returned where = Returned::Source;
  if (!placed) {
    // The source is gone or taken: the inventory, else the player's tile.
    where = Returned::Inventory;
    // `add_to_inv` returns the units it could not add. With 10 in hand and 7 added, the 3 left
    // over are written into a stackable item before it goes to the fallback tile.
    const int qty = item->qty();
    const int left = panel.model.add_to_inv(item, qty);
    if (left > 0) {
      if (item->stackable) item->_qty = left;
      floor_items.emplace_back(item, fallback_tile.col, fallback_tile.row);
      where = Returned::Floor;
    }
  }
  // Whatever the outcome, the hand is emptied.
  clear();
  return where;
}

bool DragState::place(std::string_view target_type, const DragRef& ref,
                      std::vector<FloorItem>& floor_items, RightPanel& panel) {
  if (!active()) return false;
  if (target_type == "floor") {
    floor_items.emplace_back(item, ref.tile.col, ref.tile.row);
  } else if (target_type == "inv") {
    if (ref.slot < 0 || ref.slot >= static_cast<int>(panel.model.inv.size()) ||
        panel.model.inv[ref.slot])
      return false;
    panel.model.inv[ref.slot] = item;
  } else if (target_type == "equip") {
    ItemRef* slot = panel.model.equip.find(ref.label);
    // The slot must exist, be empty, and have a label equal to the item's type ignoring case.
    if (!slot || *slot || !same_letters_ignoring_case(item->item_type, ref.label)) return false;
    *slot = item;
  } else {
    // Other targets, such as "bag", are refused and the drag stays active.
    return false;
  }
  clear();
  return true;
}

void DragState::draw(gfx::Surface& canvas, gfx::Font& font) const {
  if (!active()) return;
  // The sprite is optional; only the name is drawn when there is none.
  if (item->sprite) gfx::blit(canvas, item->sprite->scaled(32, 32), {pos.x - 16, pos.y - 16});
  const gfx::Surface& name = font.render(item->name, C_YELLOW);
  // The name is centred under the picture, 18 pixels below `pos`.
  gfx::blit(canvas, name, {pos.x - floordiv(name.width(), 2), pos.y + 18});
}

int merge_stack(Item& slot_item, Item& hand) {
  const int in_hand = hand.qty();
  // With `stack_max` 20, 15 in the slot and 8 in hand, 5 move: the slot becomes 20 and the hand 3.
  // A full slot or an empty hand gives 0 and changes nothing.
  const int transfer = std::min(in_hand, hand.stack_max - slot_item.qty());
  if (transfer <= 0) return 0;
  slot_item._qty = slot_item.qty() + transfer;
  hand._qty = in_hand - transfer;
  return transfer;
}

}  // namespace tv
