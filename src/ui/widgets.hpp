#pragma once
// The two widgets of the menu screens, a push button and a one-line text
// input, and the background every menu screen but the splash paints first.
// Positions are logical canvas pixels; handed-in pointer positions are
// already mapped onto the canvas.

#include <cstddef>
#include <string>

#include "engine/constants.hpp"
#include "engine/events.hpp"
#include "gfx/surface.hpp"
#include "gfx/text.hpp"

namespace tv {

class UIButton {
 public:
  UIButton(int x, int y, int w, int h, std::string text, gfx::Font& font,
           gfx::Color color = C_BORDER, gfx::Color text_color = C_WHITE)
      : rect{x, y, w, h},
        text(std::move(text)),
        font(&font),
        color(color),
        text_color(text_color) {}

  // Hovered (the pointer inside `rect`): yellow border and caption.
  void draw(gfx::Surface& dst, gfx::Point mouse) const;
  // A press of the left button inside `rect`; a release never counts.
  bool clicked(gfx::Point pos, const InputEvent& e) const;

  gfx::Rect rect;
  std::string text;
  gfx::Font* font;
  gfx::Color color;  // border when not hovered; may change after construction
  gfx::Color text_color;
};

class UIInput {
 public:
  UIInput(int x, int y, int w, int h, gfx::Font& font, std::string placeholder = {},
          bool password = false, std::size_t max_len = 30)
      : rect{x, y, w, h},
        font(&font),
        placeholder(std::move(placeholder)),
        password(password),
        max_len(max_len) {}

  // Any mouse press gives or takes the focus; keys edit while focused.
  // Return, Escape and Tab are left to the screen.
  void handle_event(const InputEvent& e, gfx::Point pos);
  void draw(gfx::Surface& dst, gfx::Point mouse) const;
  // What the box shows: the text, or one "*" per character of a password.
  std::string shown_text() const;

  gfx::Rect rect;
  gfx::Font* font;
  std::string placeholder;
  bool password;
  std::size_t max_len;  // in characters
  std::string text;
  bool active = false;
};

// Colour of the placeholder hint.
inline constexpr gfx::Color C_PLACEHOLDER{55, 50, 70};

// The common menu background: the dark fill, the grid, the title and its rule.
void draw_title_bg(gfx::Surface& dst, gfx::Font& title_font, gfx::Font& small_font);

// Draws `text` centred horizontally on `cx` with its top at `y`.
void draw_text_centered(gfx::Surface& dst, gfx::Font& f, std::string_view text, gfx::Color c,
                        int cx, int y);

}  // namespace tv
