#pragma once
// Trading with a merchant: money is the "Oro" coins in the 12 inventory
// slots. Buying pays from the earliest stacks and takes the payment back
// when the bought item does not fit; selling removes one unit and pays its
// price in coins. Every refused trade leaves the inventory and the stock as
// they were.

#include <string>
#include <vector>

#include "engine/inventory.hpp"
#include "engine/items.hpp"
#include "engine/npc.hpp"

namespace tv {

inline constexpr const char* GOLD_ITEM = "Oro";

// The player's money: the coins of every "Oro" item in the 12 inventory slots.
int count_gold(const Inventory& inv);
// Takes `amount` coins from the "Oro" stacks in slot order; emptied stacks
// leave their slot. Stops when nothing is owed (or no coins are left).
void remove_gold(Inventory& inv, int amount);

// One line of the sell list.
struct Sellable {
  int slot = 0;  // inventory slot
  ItemRef item;
  int qty = 1;
  int price = 1;  // per unit: max(1, value // 2)
};
// What the player could sell: every item in the 12 inventory slots except
// coins ("Oro", "Plata", "Bronce"), in slot order.
std::vector<Sellable> get_sellable(const Inventory& inv);
// The same into `out` (cleared first; its capacity is reused).
void get_sellable_into(const Inventory& inv, std::vector<Sellable>& out);
int sell_price(const Item& item);

enum class TradeResult { Done, SoldOut, NoMoney, NoRoom, Gone };

// Buys one unit of `entry` with a fresh copy of `tmpl`, paying `entry.price`
// coins. A positive stock falls by one; −1 stays unlimited.
TradeResult buy(Inventory& inv, ShopEntry& entry, const Item& tmpl);
// Sells one unit of `s` (as last listed) for `s.price` coins of `gold`.
// Gone: the slot no longer holds that item. NoRoom: the coins would not fit
// (only when one unit of a larger stack is sold into a full inventory);
// nothing changes then.
TradeResult sell(Inventory& inv, const Sellable& s, const ItemRef& gold);

}  // namespace tv
