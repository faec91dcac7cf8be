#pragma once
// What the character carries: the 12 inventory slots and the 8 equipment
// slots. This is the model; the right panel is its view.

#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/constants.hpp"
#include "engine/items.hpp"

namespace tv {

// The eight equipment slots, in EQUIP_SLOTS order, addressed by label.
class Equipment {
 public:
  static constexpr std::size_t SIZE = EQUIP_SLOTS.size();

  // Position of a label in EQUIP_SLOTS, or -1 for any other word.
  static int index_of(std::string_view label);
  // The slot of a label of EQUIP_SLOTS, or nullptr for any other word.
  ItemRef* find(std::string_view label);
  const ItemRef* find(std::string_view label) const;
  // The item in that slot (nullptr when empty or not a slot label).
  ItemRef get(std::string_view label) const;
  // Puts `item` into the slot; false (and nothing changes) for a word that
  // is not a slot label.
  bool set(std::string_view label, ItemRef item);

  // By position in EQUIP_SLOTS.
  ItemRef& at(std::size_t i) { return slots_.at(i); }
  const ItemRef& at(std::size_t i) const { return slots_.at(i); }
  static std::string_view label(std::size_t i) { return EQUIP_SLOTS.at(i).label; }
  std::size_t size() const { return SIZE; }
  auto begin() { return slots_.begin(); }
  auto end() { return slots_.end(); }
  auto begin() const { return slots_.begin(); }
  auto end() const { return slots_.end(); }

  // Entries of a stored record under labels that are not slots (written by
  // another version of the game): kept as read and written back unchanged.
  std::vector<std::pair<std::string, nlohmann::ordered_json>> foreign;

 private:
  std::array<ItemRef, SIZE> slots_{};
};

class Inventory {
 public:
  static constexpr int INV_SLOTS = INV_ROWS * INV_COLS;  // 12

  Inventory() : inv(INV_SLOTS) {}

  // INV_SLOTS entries (nullptr = empty). Every rule here looks at the first
  // INV_SLOTS only.
  std::vector<ItemRef> inv;
  Equipment equip;

  // Puts `qty` units of `item` into the inventory and returns what did not
  // fit. A stackable item first fills same-named stacks up to its stack_max
  // in slot order, then starts new stacks (new copies, never `item` itself)
  // in the lowest empty slots. A non-stackable item goes itself into the
  // lowest empty slot (0 returned) or stays out (`qty` returned).
  int add_to_inv(const ItemRef& item, int qty = 1);
  // Carried weight in kg: inventory items × their quantity plus the plain
  // weight of each equipped item; bag contents weigh nothing.
  double _calc_weight() const;
  // "Peso: 12.5/100 kg" and whether it shows in the warning colour (above
  // 80 % of the limit).
  std::string weight_text() const;
  bool weight_warning() const;

  // How deep `bag` lies below the slots: 0 in an inventory or equipment
  // slot, 1 inside a bag there, and so on; -1 when it is not carried.
  int depth_of(const Item* bag) const;
  // Whether `item` may go into a slot of `bag` without building a chain of
  // bags deeper than the stored form keeps (MAX_BAG_DEPTH).
  bool fits_depth(const Item* bag, const Item& item) const;
};

}  // namespace tv
