/*
 * Shows an NPC's shop stock as a scrolling list and buys one unit per clicked row. Row texts are
 * formatted into texts_ when the window opens, after a purchase, or when draw finds their count
 * differs from the stock list; drawing then only looks them up by entry index. Drawing can reuse
 * pixels. draw builds a key from everything each shown row displays, and when reuse is asked and
 * the kept pixels match, their opaque middles are pasted instead of repainted. add_covers hands
 * the same middles to a cover scope so the frame's fill knows where the rows paint opaque.
 */
#include "ui/shop_window.hpp"

#include <algorithm>

#include "engine/constants.hpp"
#include "engine/numbers.hpp"
#include "engine/save.hpp"
#include "engine/trade.hpp"
#include "gfx/blit.hpp"
#include "gfx/draw.hpp"

namespace tv {

int ShopWindow::_count_gold(const Inventory& inv) { return count_gold(inv); }
void ShopWindow::_remove_gold(Inventory& inv, int amount) { remove_gold(inv, amount); }

// Without an NPC the list is empty, so rows_shown, max_scroll and the scrollbar all see zero
// entries.
int ShopWindow::entry_count() const { return npc ? static_cast<int>(npc->shop_items.size()) : 0; }

// Entries left after the scroll, capped at the visible rows (314 / 50 = 6). With 12 items, scroll
// 3 gives 6 and scroll 9 gives 3.
int ShopWindow::rows_shown() const { return std::clamp(entry_count() - scroll, 0, visible_rows()); }

void ShopWindow::add_covers(gfx::CoverScope& covers) const {
  if (!active || !npc) return;
  for (int k = 0; k < rows_shown(); ++k) {
    covers.add(row_middle(k));
  }
}

void ShopWindow::open(NPC& n) {
  TradeWindow::open(n);
  _item_rects.clear();
  // Rebuilds the texts for the new NPC's stock, which also sets the title.
  refresh_texts();
}

void ShopWindow::refresh_texts() {
  texts_.clear();
  if (!npc) return;
  title_ = "Tienda: " + npc->name;
  for (const ShopEntry& e : npc->shop_items) {
    LineText t;
    t.price = format_int(e.price) + " oro";
    // A positive stock shows its count, a negative stock is unlimited ("∞"), and zero shows as
    // sold out.
    t.stock = e.stock > 0 ? "x" + format_int(e.stock) : e.stock < 0 ? "∞" : "Agotado";
    // An item the registry lacks still gets price and stock texts, with an empty description and
    // stats.
    if (ItemRef it = reg_->get(e.item)) {
      t.desc = cut_utf8(it->desc, 38);
      // Joins stat parts with two spaces and none before the first, so defence and weight alone
      // give two parts with one double-space gap.
      auto add = [&](const std::string& part) { t.stats += (t.stats.empty() ? "" : "  ") + part; };
      if (!it->defense.is_zero()) add("DEF+" + it->defense.text());
      if (!it->attack.is_zero()) add("ATK+" + it->attack.text());
      if (!it->weight.is_zero()) add(it->weight.text() + "kg");
    }
    texts_.push_back(std::move(t));
  }
}

std::optional<BackRequest> ShopWindow::handle_click(gfx::Point p, Inventory& inv, Chat& chat) {
  if (!active || !npc) return std::nullopt;
  bool used = false;
  auto back = click_buttons(p, used);
  if (used) return back;
  const int idx = entry_at(p);
  if (idx < 0) return std::nullopt;
  // A reference into the NPC's own list, passed to buy as is.
  ShopEntry& e = npc->shop_items[static_cast<std::size_t>(idx)];
  ItemRef tmpl = reg_->get(e.item);
  // A line whose item the registry doesn't know cannot be bought, so the press does nothing.
  if (!tmpl) return std::nullopt;
  switch (buy(inv, e, *tmpl)) {
    case TradeResult::SoldOut:
      set_message("Agotado.", 90, true);
      break;
    case TradeResult::NoMoney:
      set_message(
          "Necesitás " + format_int(e.price) + " oro (tenés " + format_int(count_gold(inv)) + ").",
          120, true);
      break;
    case TradeResult::NoRoom:
      set_message("Inventario lleno.", 90, true);
      break;
    // No message for this result.
    case TradeResult::Gone:
      break;
    case TradeResult::Done:
      set_message("Compraste " + e.item + "!", 90);
      chat.add("Compraste " + e.item + " por " + format_int(e.price) + " oro.", C_GOLD);
      // Only a completed purchase rebuilds the texts, since the stock shown may now differ.
      refresh_texts();
      break;
  }
  return std::nullopt;
}

void ShopWindow::draw(gfx::Surface& canvas, std::optional<gfx::Point> mouse, bool reuse) {
  if (!active || !npc) return;
  // A stock list whose length changed since the texts were made is reformatted before texts_ is
  // indexed by entry.
  if (texts_.size() != npc->shop_items.size()) refresh_texts();
  // Everything the rows show, as the key of their kept middles.
  kept_.start_key();
  middles_.clear();
  for (int k = 0; k < rows_shown(); ++k) {
    const std::size_t i = static_cast<std::size_t>(k) + static_cast<std::size_t>(scroll);
    const ShopEntry& e = npc->shop_items[i];
    const LineText& t = texts_[i];
    const gfx::Rect r = row_rect(k);
    const ItemRef it = reg_->get(e.item);
    // Hover, sold-out state, the sprite object and every text shown go into the key, so a change
    // to any of them makes the kept middles stop matching.
    kept_.add(mouse && r.contains(*mouse));
    kept_.add(e.stock == 0);
    kept_.add(it && it->sprite ? it->sprite.get() : nullptr);
    kept_.add_text(e.item);
    kept_.add_text(t.desc);
    kept_.add_text(t.price);
    kept_.add_text(t.stock);
    kept_.add_text(t.stats);
    // Only the part of a middle inside the canvas's current clip is kept; a middle clipped away
    // entirely adds nothing.
    const gfx::Rect middle = row_middle(k).intersect(canvas.clip());
    if (!middle.empty()) middles_.push_back(middle);
  }
  // A paste needs reuse, at least one visible middle, and a key equal to the one stored with the
  // kept pixels.
  const bool paste = reuse && !middles_.empty() && kept_.matches(middles_);
  {
    // The rows paint over most of the translucent background; pasted
    // middles are not drawn at all.
    gfx::CoverScope rows(canvas);
    add_covers(rows);
    draw_frame(canvas, title_, Color(100, 220, 255));
    // When pasting, the rows are drawn inside the scope, which leaves their middles unpainted, and
    // the kept pixels fill them afterwards.
    if (paste) draw_rows(canvas, mouse);
  }
  if (paste) {
    kept_.paste(canvas);
  } else {
    // Without a paste the rows are drawn in full. With reuse on, their middles are then kept under
    // the new key; otherwise the kept pixels are dropped.
    draw_rows(canvas, mouse);
    if (reuse && !middles_.empty())
      kept_.keep(canvas, middles_);
    else
      kept_.forget();
  }
  draw_scrollbar(canvas);
  draw_footer(canvas, mouse, msg_warn_ ? C_WARN : C_HEAL);
}

void ShopWindow::draw_rows(gfx::Surface& canvas, std::optional<gfx::Point> mouse) {
  // Rebuilt on each row draw, so clicks test the rows drawn last.
  _item_rects.clear();
  gfx::ClipScope clip(canvas, LIST_CLIP);
  for (int k = 0; k < rows_shown(); ++k) {
    const std::size_t i = static_cast<std::size_t>(k) + static_cast<std::size_t>(scroll);
    const ShopEntry& e = npc->shop_items[i];
    const LineText& t = texts_[i];
    const gfx::Rect r = row_rect(k);
    _item_rects.push_back(r);
    const bool hover = mouse && r.contains(*mouse);
    // Filled with ROW_RADIUS corners, the same radius row_middle trims off the top and bottom.
    gfx::draw_rect(canvas, hover ? Color(35, 30, 50) : Color(22, 20, 32), r, 0, ROW_RADIUS);
    gfx::draw_rect(canvas, C_SLOTBD, r, 1, ROW_RADIUS);
    // Text starts 48 pixels in, right of the 36-pixel sprite drawn 4 pixels from the edge.
    const int tx = r.x + 48, top = r.y;
    const ItemRef it = reg_->get(e.item);
    if (it && it->sprite) gfx::blit(canvas, it->sprite->scaled(36, 36), {r.x + 4, r.y + 5});
    // A stock of zero greys the name and the stock text.
    const bool out = e.stock == 0;
    gfx::draw_text(canvas, *font, e.item, out ? C_GRAY : C_WHITE, {tx, top + 4});
    gfx::draw_text(canvas, *font, t.desc, Color(100, 100, 120), {tx, top + 18});
    gfx::draw_text(canvas, *font, t.price, C_GOLD, {r.right() - 8 - font->width(t.price), top + 4});
    gfx::draw_text(canvas, *font, t.stock, out ? C_GRAY : Color(150, 200, 150),
                   {r.right() - 40, top + 20});
    // The stats line, at top + 32, is drawn only when the item has any stats.
    if (!t.stats.empty())
      gfx::draw_text(canvas, *font, t.stats, Color(80, 160, 80), {tx, top + 32});
  }
}

}  // namespace tv
