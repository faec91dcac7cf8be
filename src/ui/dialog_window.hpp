#pragma once
// The modal conversation window: the NPC's words, wrapped to the window's
// width, and its options as clickable rows.

#include <optional>
#include <string>
#include <vector>

#include "engine/npc.hpp"
#include "gfx/surface.hpp"
#include "gfx/text.hpp"

namespace tv {

// Splits `text` at single spaces into lines no wider than `max_w` (a word
// wider than that stands alone on its line).
std::vector<std::string> wrap_text(const std::string& text, gfx::Font& font, int max_w);

class DialogWindow {
 public:
  static constexpr int W = 480;

  DialogWindow(gfx::Font& font, gfx::Font& font_big) : font(&font), font_big(&font_big) {}

  void open(NPC& n);
  void close();
  // "close", "shop", "sell", "next" or nothing.
  std::optional<std::string> handle_click(gfx::Point p);
  void draw(gfx::Surface& canvas, std::optional<gfx::Point> mouse = std::nullopt);

  // Height and top-left corner of the window for a node with `lines` text
  // lines and `options` options.
  static int height(int lines, int options);
  static gfx::Point origin(int h);

  gfx::Font* font;
  gfx::Font* font_big;
  bool active = false;
  NPC* npc = nullptr;
  int node_id = 0;
  std::vector<gfx::Rect> _option_rects;
};

}  // namespace tv
