/*
 * Holds the state and drawing shared by the trade windows. open and close set the NPC and the
 * active flag, and scroll is bounded by the subclass's entry_count. The status message counts down
 * once per draw_footer call. Row clicks are resolved through the rectangles a subclass put in
 * _item_rects on its last draw.
 */
#include "ui/trade_window.hpp"

#include <algorithm>

#include "engine/constants.hpp"
#include "engine/numbers.hpp"
#include "gfx/draw.hpp"

namespace tv {

void TradeWindow::open(NPC& n) {
  npc = &n;
  active = true;
  scroll = 0;
}

void TradeWindow::close() {
  active = false;
  // Clearing npc makes the subclasses' draw and click handlers return at once.
  npc = nullptr;
}

// With 10 entries and 7 visible rows the largest scroll is 3; fewer entries than rows give 0.
int TradeWindow::max_scroll() const { return std::max(0, entry_count() - visible_rows()); }

void TradeWindow::handle_scroll(const InputEvent& e) {
  // One row per event whatever the wheel amount: up scrolls toward the top, down toward
  // max_scroll.
  if (e.wheel > 0) scroll = std::max(0, scroll - 1);
  if (e.wheel < 0) scroll = std::min(max_scroll(), scroll + 1);
}

void TradeWindow::set_message(std::string text, int frames, bool warn) {
  message = std::move(text);
  msg_timer = frames;
  msg_warn_ = warn;
}

std::optional<BackRequest> TradeWindow::click_buttons(gfx::Point p, bool& used) {
  used = false;
  if (CLOSE_BTN.contains(p)) {
    close();
    used = true;
    return std::nullopt;
  }
  if (BACK_BTN.contains(p)) {
    // Saved before close clears npc, so the back request can still name the NPC.
    NPC* n = npc;
    close();
    used = true;
    return BackRequest{"back", n};
  }
  return std::nullopt;
}

int TradeWindow::entry_at(gfx::Point p) const {
  for (std::size_t i = 0; i < _item_rects.size(); ++i) {
    if (!_item_rects[i].contains(p)) continue;
    // Rectangle i is visible row i, so the entry is i + scroll. A row past the current end, after
    // the list shrank since the draw, gives -1.
    const int idx = static_cast<int>(i) + scroll;
    return idx < entry_count() ? idx : -1;
  }
  return -1;
}

void TradeWindow::draw_frame(gfx::Surface& canvas, std::string_view title,
                             gfx::Color title_c) const {
  const gfx::Rect box{OX, OY, W, H};
  gfx::draw_rect(canvas, Color(14, 12, 22, 245), box, 0, 0, gfx::Paint::Blend);
  gfx::draw_rect(canvas, C_BORDER, box, 2, 6);
  gfx::draw_text(canvas, *font_big, title, title_c, {OX + 16, OY + 8});
  gfx::draw_rect(canvas, Color(60, 30, 30), CLOSE_BTN, 0, 3);
  gfx::draw_text(canvas, *font, "X", C_WHITE, {CLOSE_BTN.x + 7, CLOSE_BTN.y + 2});
}

void TradeWindow::draw_scrollbar(gfx::Surface& canvas) const {
  const int n = entry_count(), v = visible_rows();
  // No scrollbar when every entry fits.
  if (n <= v) return;
  gfx::draw_rect(canvas, Color(30, 30, 40), {OX + 426, OY + 38, 8, 310}, 0, 3);
  // The thumb is the visible share of the 310-pixel track, at least 12 tall. 7 visible of 14
  // entries give 155.
  const int th = std::max(12, trunc_int(310.0 * v / n));
  // Its top moves over the rest of the track in proportion to scroll. With 14 entries and 7
  // visible, scroll 7 puts it 310 - 155 = 155 below the track start.
  const int ty = OY + 38 + trunc_int(static_cast<double>(310 - th) * scroll / std::max(1, n - v));
  gfx::draw_rect(canvas, Color(80, 70, 110), {OX + 426, ty, 8, th}, 0, 3);
}

void TradeWindow::draw_footer(gfx::Surface& canvas, std::optional<gfx::Point> mouse,
                              gfx::Color msg_c) {
  const bool hover = mouse && BACK_BTN.contains(*mouse);
  gfx::draw_rect(canvas, hover ? Color(40, 35, 55) : Color(25, 22, 38), BACK_BTN, 0, 4);
  gfx::draw_rect(canvas, hover ? C_YELLOW : C_SLOTBD, BACK_BTN, 1, 4);
  gfx::draw_text(canvas, *font, "← Volver", hover ? C_YELLOW : C_GRAY,
                 {BACK_BTN.x + 6, BACK_BTN.y + 3});
  if (msg_timer > 0) {
    // The timer only counts down on frames where the footer is drawn.
    --msg_timer;
    gfx::draw_text(canvas, *font, message, msg_c, {OX + 90, OY + 357});
  }
}

}  // namespace tv
