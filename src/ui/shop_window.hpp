#pragma once
// The merchant's buy window: his stock with pictures, prices and units
// left; one click buys one unit with the "Oro" coins of the inventory.

#include <optional>
#include <string>
#include <vector>

#include "engine/inventory.hpp"
#include "engine/items.hpp"
#include "ui/chat_box.hpp"
#include "ui/kept_pixels.hpp"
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
  // With `reuse`, the rows' opaque middles are pasted from an earlier frame
  // while nothing they show has changed.
  void draw(gfx::Surface& canvas, std::optional<gfx::Point> mouse = std::nullopt,
            bool reuse = false);
  // Adds to `covers` what draw will paint opaque: the middle of every stock
  // row shown (without its rounded corner rows).
  void add_covers(gfx::CoverScope& covers) const;

  static int _count_gold(const Inventory& inv);
  static void _remove_gold(Inventory& inv, int amount);

 private:
  // The texts of one stock line, made when the window opens and after a
  // purchase, so drawing formats nothing.
  struct LineText {
    std::string desc, price, stock, stats;
  };
  int entry_count() const override;
  // How many stock rows are shown, and where the k-th is.
  int rows_shown() const;
  static gfx::Rect row_rect(int k) { return {OX + 10, OY + HEADER + ROW_H * k, 410, 46}; }
  static constexpr int ROW_RADIUS = 4;
  // The part of row k that its opaque fill covers whole (below the rounded
  // corners), within the list.
  static gfx::Rect row_middle(int k) {
    const gfx::Rect r = row_rect(k);
    return gfx::Rect{r.x, r.y + ROW_RADIUS, r.w, r.h - 2 * ROW_RADIUS}.intersect(LIST_CLIP);
  }
  void refresh_texts();
  void draw_rows(gfx::Surface& canvas, std::optional<gfx::Point> mouse);
  const ItemRegistry* reg_;
  std::vector<gfx::Rect> middles_;
  KeptPixels kept_;
  std::vector<LineText> texts_;
  std::string title_;
};

}  // namespace tv
