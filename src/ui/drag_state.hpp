#pragma once
// The item in hand while the player drags it with the left mouse button
// between the floor, the inventory, the equipment slots and bag windows.
//
// While an item is in hand it belongs to no container: its source was
// emptied when the drag started, and only a successful drop or a cancel
// puts it somewhere again.

#include <optional>
#include <string>
#include <vector>

#include "engine/items.hpp"
#include "engine/world.hpp"
#include "gfx/surface.hpp"
#include "gfx/text.hpp"
#include "ui/right_panel.hpp"

namespace tv {

// Where an item came from or goes to: a floor tile, an inventory slot, an
// equipment slot label, or a (bag window, slot) pair.
struct DragRef {
  Tile tile{};
  int slot = -1;
  std::string label;
  int bi = -1, si = -1;

  static DragRef floor(Tile t) { return DragRef{t, -1, {}, -1, -1}; }
  static DragRef inv(int slot) { return DragRef{{}, slot, {}, -1, -1}; }
  static DragRef equip(std::string label) { return DragRef{{}, -1, std::move(label), -1, -1}; }
  static DragRef bag(int bi, int si) { return DragRef{{}, -1, {}, bi, si}; }
};

class DragState {
 public:
  ItemRef item;
  std::string source_type;  // "floor", "inv", "equip", "bag"; empty when idle
  DragRef source_ref;
  gfx::Point pos{0, 0};

  bool active() const { return item != nullptr; }

  // Takes `it` in hand; the caller empties the source at the same moment.
  void start(ItemRef it, std::string type, DragRef ref, gfx::Point p);

  // Puts the item back into its source and goes idle; nothing when idle.
  // When the source is gone or taken (a bag window closed during the drag,
  // a slot filled meanwhile), the item goes into the inventory and what does
  // not fit onto `fallback_tile`. Says where the item went.
  enum class Returned { Nothing, Source, Inventory, Floor };
  Returned cancel(std::vector<FloorItem>& floor_items, RightPanel& panel, Tile fallback_tile);

  // Tries to put the item at a target: "floor" (always), "inv" (an empty
  // slot), "equip" (an empty slot of the item's type). On success the drag
  // goes idle.
  bool place(std::string_view target_type, const DragRef& ref, std::vector<FloorItem>& floor_items,
             RightPanel& panel);

  // The item's picture (32 × 32) centred on `pos` and its name under it.
  void draw(gfx::Surface& canvas, gfx::Font& font) const;

  void clear();
};

// Moves units from `hand` onto `slot_item` (same stackable item): the number
// moved, min(hand quantity, stack_max − slot quantity), or 0.
int merge_stack(Item& slot_item, Item& hand);

}  // namespace tv
