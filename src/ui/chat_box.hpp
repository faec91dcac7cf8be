#pragma once
// The chat box under the game view: the game's messages to the player, each
// stamped with the in-game clock, and a one-line input for typing.
//
// The box only holds lines and the input text and draws itself; the game
// routes key presses and the mouse wheel to it and acts on the lines sent.

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "engine/constants.hpp"
#include "engine/events.hpp"
#include "gfx/surface.hpp"
#include "gfx/text.hpp"

namespace tv {

struct ChatLine {
  std::string text;  // as shown: "[HH:MM] message"
  gfx::Color color;
  // Drawing cache: how many bytes of `text` fit the width last drawn.
  mutable int fitted_w = -1;
  mutable std::size_t fitted_len = 0;
};

class Chat {
 public:
  static constexpr int MAX = 200;       // most lines kept
  static constexpr int LINE_H = 18;     // height of one line
  static constexpr int INPUT_MAX = 80;  // most characters in the input
  static constexpr int SCROLL_STEP = 3;

  // `font` must outlive the box (the game's 12-pixel font lives for the run).
  explicit Chat(gfx::Font& font) : font_(&font) {}

  // Stores "[HH:MM] text" in `color`, drops the oldest line beyond MAX and
  // brings the view back to the newest lines.
  void add(std::string_view text, gfx::Color color = C_GRAY);

  // Key presses: Return opens the input, or sends and closes it; while open,
  // Backspace and typed text edit it. Returns the sent line (trimmed, never
  // empty) when the event sends one.
  std::optional<std::string> handle_event(const InputEvent& e);

  // Mouse wheel over the box (x, y, w, h): three lines back (wheel up) or
  // forward (wheel down) per event, within the lines held. Returns whether
  // the view moved.
  bool handle_scroll(const InputEvent& e, int x, int y, int w, int h);
  // The same with the box's rectangle in the current layout.
  bool handle_scroll(const InputEvent& e);

  // Paints the box in the rectangle (x, y, w, h) of the canvas.
  void draw(gfx::Surface& canvas, int x, int y, int w, int h);
  // Paints the box in its rectangle of the current layout.
  void draw(gfx::Surface& canvas);
  // As draw, from a picture of the box kept between frames: painted again
  // only when the lines, the input, the scroll, the cursor's blink or the
  // rectangle changed, then copied (the box is opaque over its rectangle).
  void draw_kept(gfx::Surface& canvas, int x, int y, int w, int h);
  // Times the kept picture was painted (for tests).
  long repaints() const { return repaints_; }

  // The box's rectangle in the current layout: under the game view, as wide
  // as the view, CHAT_HEIGHT tall.
  static gfx::Rect rect();
  // Lines shown in a box of height h.
  static int visible_lines(int h);

  // The lines held, oldest first, as they are shown.
  const std::deque<ChatLine>& msgs() const { return msgs_; }
  const std::string& input() const { return input_; }
  bool active() const { return active_; }
  // Lines the view is scrolled back from the newest (0 = newest at bottom).
  int scroll() const { return scroll_; }

 private:
  gfx::Font* font_;
  std::deque<ChatLine> msgs_;
  std::string input_;
  bool active_ = false;
  int scroll_ = 0;
  // Raised by every change to the lines, the input or the scroll.
  unsigned version_ = 0;
  // The kept picture and what it was painted from.
  gfx::Surface kept_;
  unsigned kept_version_ = 0;
  bool kept_cursor_ = false;
  long repaints_ = 0;
};

// The game calls it the chat box.
using ChatBox = Chat;

}  // namespace tv
