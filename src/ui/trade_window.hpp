#pragma once
// What the merchant's buy and sell windows share: the centred 440 × 380
// frame, the close and back buttons, the scrolling list with its thumb and
// the status line that counts down only while the window is drawn.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/events.hpp"
#include "engine/npc.hpp"
#include "gfx/surface.hpp"
#include "gfx/text.hpp"

namespace tv {

// The back button's request: reopen the dialog of this NPC.
using BackRequest = std::pair<std::string, NPC*>;  // ("back", npc)

class TradeWindow {
 public:
  static constexpr int W = 440;
  static constexpr int H = 380;
  static constexpr int HEADER = 36;
  static constexpr int FOOTER = 30;
  static constexpr int LIST_H = H - HEADER - FOOTER;  // 314
  static constexpr int OX = (1040 - W) / 2;           // 300
  static constexpr int OY = (640 - H) / 2;            // 130
  static constexpr gfx::Rect CLOSE_BTN{OX + 410, OY + 4, 24, 20};
  static constexpr gfx::Rect BACK_BTN{OX + 10, OY + H - FOOTER + 4, 70, 22};
  static constexpr gfx::Rect LIST_CLIP{OX + 2, OY + HEADER, W - 4, LIST_H};

  TradeWindow(gfx::Font& font, gfx::Font& font_big, int row_h)
      : font(&font), font_big(&font_big), row_h_(row_h) {}

  // Active on `n`, scrolled to the top. The status line stays.
  void open(NPC& n);
  void close();
  // One row per wheel notch, within the entries last listed.
  void handle_scroll(const InputEvent& e);
  int visible_rows() const { return LIST_H / row_h_; }
  int max_scroll() const;

  gfx::Font* font;
  gfx::Font* font_big;
  bool active = false;
  NPC* npc = nullptr;
  std::vector<gfx::Rect> _item_rects;
  int scroll = 0;
  std::string message;
  int msg_timer = 0;

 protected:
  // How many entries the list has now.
  virtual int entry_count() const = 0;
  void set_message(std::string text, int frames, bool warn = false);
  // A press on the buttons: "close" or "back" (the window is then closed),
  // else nothing. `back` receives the NPC for the back request.
  std::optional<BackRequest> click_buttons(gfx::Point p, bool& used);
  // The index of the entry under `p` (row + scroll), or -1.
  int entry_at(gfx::Point p) const;
  void draw_frame(gfx::Surface& canvas, std::string_view title, gfx::Color title_c) const;
  void draw_scrollbar(gfx::Surface& canvas) const;
  // The back button and, while its timer runs, the status line (counting
  // the timer down).
  void draw_footer(gfx::Surface& canvas, std::optional<gfx::Point> mouse, gfx::Color msg_c);
  bool msg_warn_ = false;

 private:
  int row_h_;
};

}  // namespace tv
