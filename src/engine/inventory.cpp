/*
 * Looks up equipment slots by label through a linear search of EQUIP_SLOTS. It adds items, weighs
 * the load and measures bag nesting over the inventory's first INV_SLOTS entries and the equipment
 * slots. add_to_inv changes slots in place; the weight and depth queries only read.
 */
#include "engine/inventory.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace tv {

int Equipment::index_of(std::string_view label) {
  for (std::size_t i = 0; i < EQUIP_SLOTS.size(); ++i)
    if (EQUIP_SLOTS[i].label == label) return static_cast<int>(i);
  return -1;
}

ItemRef* Equipment::find(std::string_view label) {
  const int i = index_of(label);
  return i < 0 ? nullptr : &slots_[static_cast<std::size_t>(i)];
}

const ItemRef* Equipment::find(std::string_view label) const {
  const int i = index_of(label);
  return i < 0 ? nullptr : &slots_[static_cast<std::size_t>(i)];
}

ItemRef Equipment::get(std::string_view label) const {
  const ItemRef* s = find(label);
  return s ? *s : nullptr;
}

bool Equipment::set(std::string_view label, ItemRef item) {
  ItemRef* s = find(label);
  if (!s) return false;
  *s = std::move(item);
  return true;
}

int Inventory::add_to_inv(const ItemRef& item, int qty) {
  if (!item) return 0;
  const std::size_t n = std::min<std::size_t>(inv.size(), INV_SLOTS);
  if (!item->stackable) {
    for (std::size_t i = 0; i < n; ++i)
      if (!inv[i]) {
        inv[i] = item;
        return 0;
      }
    return qty;
  }
  // A stack maximum below 1 would never make progress; treat it as 1.
  const int cap = std::max(1, item->stack_max);
  // Top-up pass: with a cap of 100, adding 10 Oro to a slot holding 95 puts 5 there, and the other
  // 5 go to the new-stack loop below.
  for (std::size_t i = 0; i < n && qty > 0; ++i) {
    Item* slot = inv[i].get();
    if (!slot || slot->name != item->name) continue;
    const int add = std::min(qty, cap - slot->qty());
    if (add > 0) {
      slot->_qty = slot->qty() + add;
      qty -= add;
    }
  }
  while (qty > 0) {
    std::size_t i = 0;
    while (i < n && inv[i]) ++i;
    if (i == n) return qty;
    // Each new stack is a fresh copy from the template, so two slots never share one stack object.
    ItemRef stack = clone_from_reg(*item);
    const int put = std::min(qty, cap);
    stack->_qty = put;
    inv[i] = std::move(stack);
    qty -= put;
  }
  return 0;
}

double Inventory::_calc_weight() const {
  double total = 0;
  const std::size_t n = std::min<std::size_t>(inv.size(), INV_SLOTS);
  for (std::size_t i = 0; i < n; ++i)
    if (inv[i]) total += inv[i]->weight.value() * inv[i]->qty();
  for (const ItemRef& it : equip)
    if (it) total += it->weight.value();
  return total;
}

std::string Inventory::weight_text() const {
  return fmt::format("Peso: {:.1f}/{} kg", _calc_weight(), MAX_CARRY_WEIGHT);
}

bool Inventory::weight_warning() const { return _calc_weight() > 0.8 * MAX_CARRY_WEIGHT; }

int Inventory::depth_of(const Item* bag) const {
  std::vector<std::pair<const Item*, int>> todo;
  for (const ItemRef& it : inv)
    if (it) todo.emplace_back(it.get(), 0);
  for (const ItemRef& it : equip)
    if (it) todo.emplace_back(it.get(), 0);
  std::unordered_set<const Item*> seen;
  while (!todo.empty()) {
    auto [it, depth] = todo.back();
    todo.pop_back();
    if (it == bag) return depth;
    // The seen set stops a bag that is reachable twice, or that lies inside itself, from being
    // walked again. The match test comes first, so a repeated bag is still found.
    if (!seen.insert(it).second || !it->_bag_contents) continue;
    for (const ItemRef& inner : *it->_bag_contents)
      if (inner) todo.emplace_back(inner.get(), depth + 1);
  }
  return -1;
}

bool Inventory::fits_depth(const Item* bag, const Item& item) const {
  // A bag that is not carried counts as depth 0. Example: a bag at depth 1 and an item of height 1
  // give 1 + 1 + 1 = 3, which must not exceed MAX_BAG_DEPTH.
  const int bag_depth = std::max(0, depth_of(bag));
  return bag_depth + 1 + bag_height(item) <= MAX_BAG_DEPTH;
}

}  // namespace tv
