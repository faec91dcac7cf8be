/*
 * Draws and handles the menu widgets. UIButton highlights under the pointer and reports a left
 * press inside its rectangle. UIInput takes or loses focus on mouse presses and edits its text
 * through the UTF-8 helpers of text_edit. draw_title_bg paints the shared menu backdrop. Text is
 * centred by floor division of its measured size.
 */
#include "ui/widgets.hpp"

#include "engine/clock.hpp"
#include "engine/numbers.hpp"
#include "gfx/draw.hpp"
#include "ui/text_edit.hpp"

namespace tv {

using gfx::Color;
using gfx::Point;
using gfx::Rect;

void draw_text_centered(gfx::Surface& dst, gfx::Font& f, std::string_view text, Color c, int cx,
                        int y) {
  // Half the width, rounded down: a 41-pixel-wide text starts 20 pixels left of cx.
  gfx::draw_text(dst, f, text, c, Point{cx - floordiv(f.width(text), 2), y});
}

void UIButton::draw(gfx::Surface& dst, Point mouse) const {
  const bool hover = rect.contains(mouse);
  gfx::draw_rect(dst, hover ? Color(30, 25, 45) : Color(18, 15, 28), rect, 0, 5);
  gfx::draw_rect(dst, hover ? C_YELLOW : color, rect, 2, 5);
  // The caption is centred on both axes using the measured width and height.
  const Point sz = font->size(text);
  const Point c = rect.center();
  gfx::draw_text(dst, *font, text, hover ? C_YELLOW : text_color,
                 Point{c.x - floordiv(sz.x, 2), c.y - floordiv(sz.y, 2)});
}

bool UIButton::clicked(Point pos, const InputEvent& e) const {
  return e.type == EventType::MouseDown && e.button == kButtonLeft && rect.contains(pos);
}

void UIInput::handle_event(const InputEvent& e, Point pos) {
  if (e.type == EventType::MouseDown) {
    // Every press sets the focus to whether it landed inside, so clicking elsewhere drops it.
    active = rect.contains(pos);
    return;
  }
  if (e.type != EventType::KeyDown || !active) return;
  if (e.key == SDLK_BACKSPACE) {
    erase_last_char(text);
    return;
  }
  // These keys return before any text they carry is appended.
  if (e.key == SDLK_RETURN || e.key == SDLK_KP_ENTER || e.key == SDLK_ESCAPE || e.key == SDLK_TAB)
    return;
  // The typed text comes with the key event. max_len limits characters, not bytes.
  append_typed(text, e.text, max_len);
}

std::string UIInput::shown_text() const {
  // One asterisk per character, not per byte, so a two-byte "ñ" shows a single "*".
  return password ? std::string(utf8_char_count(text), '*') : text;
}

void UIInput::draw(gfx::Surface& dst, Point mouse) const {
  gfx::draw_rect(dst, Color(12, 10, 20), rect, 0, 4);
  const Color border = active ? C_YELLOW : rect.contains(mouse) ? C_COPPER : C_SLOTBD;
  gfx::draw_rect(dst, border, rect, 1, 4);
  const std::string shown = shown_text();
  std::string line;
  Color c = C_WHITE;
  // A focused box shows its text and caret even when empty; an unfocused empty box shows the
  // placeholder instead.
  if (!shown.empty() || active) {
    line = shown;
    // The caret blinks: shown for 500 ms, then hidden for the next 500.
    if (active && (ticks_ms() / 500) % 2 == 0) line += "|";
  } else {
    line = placeholder;
    c = C_PLACEHOLDER;
  }
  // The text is centred vertically on the box's centre using the font height.
  const int top = rect.center().y - floordiv(font->height(), 2);
  gfx::draw_text(dst, *font, line, c, Point{rect.x + 8, top});
}

void draw_title_bg(gfx::Surface& dst, gfx::Font& title_font, gfx::Font& /*small_font*/) {
  dst.fill(C_MENU_BG);
  const Color grid(12, 10, 20);
  // Grid lines every 40 pixels: horizontal at y = 0 to 600, vertical at x = 0 to 1000, each
  // spanning the whole logical canvas.
  for (int y = 0; y <= 600; y += 40)
    gfx::draw_line(dst, grid, Point{0, y}, Point{LOGICAL_W - 1, y});
  for (int x = 0; x <= 1000; x += 40)
    gfx::draw_line(dst, grid, Point{x, 0}, Point{x, LOGICAL_H - 1});
  draw_text_centered(dst, title_font, "TOLVANE: La Llama Errante", C_YELLOW, LOGICAL_W / 2, 30);
  gfx::draw_line(dst, C_BORDER, Point{100, 62}, Point{940, 62});
}

}  // namespace tv
