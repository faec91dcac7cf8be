#pragma once
// The merchant's buy window: his stock with pictures, prices and units
// left; one click buys one unit with the "Oro" coins of the inventory.

#include <optional>
#include <string>
#include <vector>

#include "engine/inventory.hpp"
#include "engine/items.hpp"
#include "ui/chat_box.hpp"
#include "ui/trade_window.hpp"

namespace tv {

class ShopWindow : public TradeWindow {
 public:
  static constexpr int ROW_H = 50;

  // `reg` gives the stock lines' items; it must outlive the window.
  ShopWindow(gfx::Font& font, gfx::Font& font_big, const ItemRegistry& reg)
      : TradeWindow(font, font_big, ROW_H), reg_(&reg) {}

  // Also forgets the rows of the last draw.
  void open(NPC& n);
  // A left press: the close and back buttons, else a row buys one unit of
  // its line (messages in the status line, the purchase also in the chat).
  // Returns the back request, or nothing.
  std::optional<BackRequest> handle_click(gfx::Point p, Inventory& inv, Chat& chat);
  void draw(gfx::Surface& canvas, std::optional<gfx::Point> mouse = std::nullopt);

  static int _count_gold(const Inventory& inv);
  static void _remove_gold(Inventory& inv, int amount);

 private:
  // The texts of one stock line, made when the window opens and after a
  // purchase, so drawing formats nothing.
  struct LineText {
    std::string desc, price, stock, stats;
  };
  int entry_count() const override;
  void refresh_texts();
  const ItemRegistry* reg_;
  std::vector<LineText> texts_;
  std::string title_;
};

}  // namespace tv
