/*
 * Sells inventory items one unit per click. refresh caches the sellable entries, and draw lays out
 * the visible rows and records their rectangles. handle_click maps a press back through those
 * rectangles and the scroll offset to a cached entry. Only refresh rebuilds the cached list, and
 * handle_click calls it after every click that lands on a row. Until then, rows and clicks use the
 * list as it was last computed. Each visible row keeps its texts and reformats them only when the
 * item or count shown there changes.
 */
#include "ui/sell_window.hpp"

#include "engine/constants.hpp"
#include "engine/numbers.hpp"
#include "gfx/blit.hpp"
#include "gfx/draw.hpp"

namespace tv {

void SellWindow::refresh(const Inventory& inv) { get_sellable_into(inv, _cached_sellable); }

std::optional<BackRequest> SellWindow::handle_click(gfx::Point p, Inventory& inv,
                                                    const ItemRef& gold, Chat& chat) {
  // Inactive or without an NPC, a press does nothing, so no entry lookup runs.
  if (!active || !npc) return std::nullopt;
  bool used = false;
  // Presses on the close or back button end here. The back request, if any, is passed up and the
  // list is left untouched.
  auto back = click_buttons(p, used);
  if (used) return back;
  const int idx = entry_at(p);
  if (idx < 0) return std::nullopt;
  // Taken by value, so the message below can still use the item and price whatever the sale does
  // to the inventory.
  const Sellable s = _cached_sellable[static_cast<std::size_t>(idx)];
  switch (sell(inv, s, gold)) {
    case TradeResult::Done: {
      const std::string text = "Vendiste " + s.item->name + " por " + format_int(s.price) + " oro.";
      set_message(text, 90);
      chat.add(text, C_GOLD);
      break;
    }
    case TradeResult::NoRoom:
      // No room for the coins: the sale does not happen.
      set_message("Inventario lleno.", 90, true);
      break;
    // Any other result shows no message, but the list is still refreshed below.
    default:
      break;
  }
  // Selling the last unit removes an entry, so the scroll is clamped to the new maximum. For
  // example, 9 entries with 7 visible rows (314 / 40) allow scroll 2; with 8 entries only 1.
  refresh(inv);
  scroll = std::min(scroll, max_scroll());
  return std::nullopt;
}

void SellWindow::draw(gfx::Surface& canvas, std::optional<gfx::Point> mouse) {
  if (!active || !npc) return;
  draw_frame(canvas, "Vender ítems", Color(220, 180, 80));
  if (_cached_sellable.empty()) {
    // The rows of the last draw stay; a click on one finds no entry.
    gfx::draw_text(canvas, *font, "No tenés nada para vender.", C_GRAY, {OX + 16, OY + 46});
  } else {
    // Rebuilt on every draw that has entries, so entry_at tests the rows drawn last.
    _item_rects.clear();
    gfx::ClipScope clip(canvas, LIST_CLIP);
    const int n = entry_count();
    // rows_ only grows, up to visible_rows() slots. Its texts belong to a screen row, not an entry
    // index, so scrolling triggers reformatting where a row's item or count changes.
    if (rows_.size() < static_cast<std::size_t>(visible_rows()))
      rows_.resize(static_cast<std::size_t>(visible_rows()));
    // Row k shows entry k + scroll. The loop stops at the list end when less than a screenful
    // remains.
    for (int k = 0; k < visible_rows() && k + scroll < n; ++k) {
      const Sellable& s = _cached_sellable[static_cast<std::size_t>(k + scroll)];
      RowText& t = rows_[static_cast<std::size_t>(k)];
      // Keyed on the item object and count only; when either differs, the name (with an "x" count
      // suffix above one) and price texts are rebuilt together.
      if (t.item != s.item.get() || t.qty != s.qty) {
        t.item = s.item.get();
        t.qty = s.qty;
        t.name = s.qty > 1 ? s.item->name + " x" + format_int(s.qty) : s.item->name;
        t.price = "→ " + format_int(s.price) + " oro";
      }
      // Rows are ROW_H (40) apart but 36 tall, leaving a 4-pixel gap. Row 2 starts at OY + 36 + 80
      // = 246.
      const gfx::Rect r{OX + 10, OY + HEADER + ROW_H * k, 410, 36};
      _item_rects.push_back(r);
      const bool hover = mouse && r.contains(*mouse);
      gfx::draw_rect(canvas, hover ? Color(35, 30, 50) : Color(22, 20, 32), r, 0, 4);
      gfx::draw_rect(canvas, C_SLOTBD, r, 1, 4);
      const int tx = r.x + 40, top = r.y;
      // The sprite is scaled to 28 × 28 at the row's left, and the text starts 40 pixels in, past
      // it.
      if (s.item->sprite) gfx::blit(canvas, s.item->sprite->scaled(28, 28), {r.x + 4, r.y + 4});
      gfx::draw_text(canvas, *font, t.name, C_WHITE, {tx, top + 4});
      // The price is right-aligned 8 pixels inside the row's right edge, using its measured width.
      gfx::draw_text(canvas, *font, t.price, C_GOLD,
                     {r.right() - 8 - font->width(t.price), top + 4});
      gfx::draw_text(canvas, *font, "Click para vender", Color(100, 160, 100), {tx, top + 18});
    }
  }
  draw_scrollbar(canvas);
  draw_footer(canvas, mouse, msg_warn_ ? C_WARN : C_HEAL);
}

}  // namespace tv
