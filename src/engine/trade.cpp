/*
 * Implements buying and selling over the first INV_SLOTS inventory slots. Both trades snapshot
 * those slots, change them in place, and restore the snapshot if adding the result to the
 * inventory leaves anything over. A refusal therefore leaves every slot's reference and quantity
 * as before. Shop stock is lowered only after a successful buy.
 */
#include "engine/trade.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "engine/numbers.hpp"

namespace tv {

namespace {

// Slots beyond INV_SLOTS are ignored, and a shorter list bounds every loop.
std::size_t slot_count(const Inventory& inv) {
  return std::min<std::size_t>(inv.inv.size(), Inventory::INV_SLOTS);
}

bool is_coin(const std::string& name) {
  return name == "Oro" || name == "Plata" || name == "Bronce";
}

// The 12 slots as they are, to put back after a trade that cannot finish.
class SlotsSnapshot {
 public:
  // Copies each ref and its item's _qty. Restore must undo both the slot changes and the quantity
  // edits made to the items the refs point to.
  explicit SlotsSnapshot(const Inventory& inv) : n_(slot_count(inv)) {
    for (std::size_t i = 0; i < n_; ++i) {
      refs_[i] = inv.inv[i];
      if (refs_[i]) qty_[i] = refs_[i]->_qty;
    }
  }
  void restore(Inventory& inv) const {
    for (std::size_t i = 0; i < n_; ++i) {
      inv.inv[i] = refs_[i];
      if (refs_[i]) refs_[i]->_qty = qty_[i];
    }
  }

 private:
  std::size_t n_;
  std::array<ItemRef, Inventory::INV_SLOTS> refs_{};
  std::array<std::optional<int>, Inventory::INV_SLOTS> qty_{};
};

}  // namespace

int count_gold(const Inventory& inv) {
  // The sum runs in long long and is capped at INT32_MAX, so many large stacks cannot overflow.
  long long total = 0;
  for (std::size_t i = 0; i < slot_count(inv); ++i)
    if (inv.inv[i] && inv.inv[i]->name == GOLD_ITEM) total += inv.inv[i]->qty();
  return static_cast<int>(std::min<long long>(total, INT32_MAX));
}

void remove_gold(Inventory& inv, int amount) {
  for (std::size_t i = 0; i < slot_count(inv) && amount > 0; ++i) {
    ItemRef& it = inv.inv[i];
    if (!it || it->name != GOLD_ITEM) continue;
    // With stacks of 30 and 50 paying 40, the first stack empties and leaves its slot, and the
    // second keeps 10.
    const int take = std::min(it->qty(), amount);
    amount -= take;
    const int left = it->qty() - take;
    if (left <= 0)
      it.reset();
    else
      it->_qty = left;
  }
}

// Half the value rounded down, at least 1: value 7 gives 3 and value 1 gives 1.
int sell_price(const Item& item) { return std::max(1, floordiv(item.value, 2)); }

void get_sellable_into(const Inventory& inv, std::vector<Sellable>& out) {
  out.clear();
  for (std::size_t i = 0; i < slot_count(inv); ++i) {
    const ItemRef& it = inv.inv[i];
    if (!it || is_coin(it->name)) continue;
    out.push_back(Sellable{static_cast<int>(i), it, it->qty(), sell_price(*it)});
  }
}

std::vector<Sellable> get_sellable(const Inventory& inv) {
  std::vector<Sellable> out;
  get_sellable_into(inv, out);
  return out;
}

TradeResult buy(Inventory& inv, ShopEntry& entry, const Item& tmpl) {
  if (entry.stock == 0) return TradeResult::SoldOut;
  if (count_gold(inv) < entry.price) return TradeResult::NoMoney;
  const SlotsSnapshot before(inv);
  remove_gold(inv, entry.price);
  if (inv.add_to_inv(_clone_item(tmpl), 1) > 0) {
    before.restore(inv);
    return TradeResult::NoRoom;
  }
  if (entry.stock > 0) --entry.stock;
  return TradeResult::Done;
}

TradeResult sell(Inventory& inv, const Sellable& s, const ItemRef& gold) {
  // The index and the item's identity are checked against the live inventory, because the sell
  // list may be stale.
  if (s.slot < 0 || static_cast<std::size_t>(s.slot) >= slot_count(inv)) return TradeResult::Gone;
  ItemRef& slot = inv.inv[static_cast<std::size_t>(s.slot)];
  if (!slot || slot != s.item) return TradeResult::Gone;
  const SlotsSnapshot before(inv);
  const int q = slot->qty();
  if (slot->stackable && q > 1)
    slot->_qty = q - 1;
  else
    slot.reset();
  // A null gold ref pays nothing, but the sale still completes.
  if (gold && inv.add_to_inv(gold, s.price) > 0) {
    before.restore(inv);
    return TradeResult::NoRoom;
  }
  return TradeResult::Done;
}

}  // namespace tv
