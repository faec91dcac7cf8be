#pragma once
// The merchant's sell window: what the inventory holds apart from coins,
// with the price of one unit; one click sells one unit for "Oro" coins.

#include <optional>
#include <string>
#include <vector>

#include "engine/inventory.hpp"
#include "engine/items.hpp"
#include "engine/trade.hpp"
#include "ui/chat_box.hpp"
#include "ui/trade_window.hpp"

namespace tv {

class SellWindow : public TradeWindow {
 public:
  static constexpr int ROW_H = 40;

  SellWindow(gfx::Font& font, gfx::Font& font_big) : TradeWindow(font, font_big, ROW_H) {}

  // The sellable entries of `inv` (slot order, coins left out).
  static std::vector<Sellable> _get_sellable(const Inventory& inv) { return get_sellable(inv); }
  // Recomputes _cached_sellable from the inventory (reusing its storage).
  void refresh(const Inventory& inv);
  // A left press: the close and back buttons, else a row sells one unit of
  // its entry (as last computed) for coins of `gold`. Returns the back
  // request, or nothing.
  std::optional<BackRequest> handle_click(gfx::Point p, Inventory& inv, const ItemRef& gold,
                                          Chat& chat);
  void draw(gfx::Surface& canvas, std::optional<gfx::Point> mouse = std::nullopt);

  std::vector<Sellable> _cached_sellable;

 private:
  // The texts of a shown row, remade only when its item or count changes.
  struct RowText {
    const Item* item = nullptr;
    int qty = -1;
    std::string name, price;
  };
  int entry_count() const override { return static_cast<int>(_cached_sellable.size()); }
  std::vector<RowText> rows_;
};

}  // namespace tv
