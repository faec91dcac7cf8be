/*
 * Shows one node of an NPC's dialog tree as a window sized to its wrapped text and options. `draw`
 * rebuilds `_option_rects` every frame. `handle_click` hit-tests those rectangles against the
 * options of the current node, so clicks act on the layout last drawn. `open` starts at node 0 and
 * drops old rectangles.
 */
#include "ui/dialog_window.hpp"

#include <algorithm>

#include "engine/constants.hpp"
#include "engine/numbers.hpp"
#include "gfx/draw.hpp"

namespace tv {

// Greedy wrapping: each word joins the current line if the joined text still fits, else it starts
// a new line. Empty text gives no lines. Runs of spaces produce empty words, so the extra spaces
// stay inside a line.
std::vector<std::string> wrap_text(const std::string& text, gfx::Font& font, int max_w) {
  std::vector<std::string> lines;
  std::string cur;
  std::size_t start = 0;
  // The condition `<=` lets the last word, after the final space, be handled. At the end `sp`
  // equals `text.size()`, so `start` becomes `size + 1` and the loop stops.
  while (start <= text.size()) {
    std::size_t sp = text.find(' ', start);
    if (sp == std::string::npos) sp = text.size();
    const std::string word = text.substr(start, sp - start);
    const std::string test = cur.empty() ? word : cur + " " + word;
    if (font.width(test) <= max_w) {
      cur = test;
    } else {
      // When `cur` is empty, a word wider than `max_w` becomes the whole line.
      if (!cur.empty()) lines.push_back(cur);
      cur = word;
    }
    start = sp + 1;
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

void DialogWindow::open(NPC& n) {
  npc = &n;
  active = true;
  node_id = 0;
  _option_rects.clear();
}

void DialogWindow::close() {
  active = false;
  npc = nullptr;
}

// With 2 lines and 2 options: 40 + 36 + 14 + 56 + 10 = 156. With 1 line and no options, 82 is
// raised to the floor of 120.
int DialogWindow::height(int lines, int options) {
  return std::max(40 + 18 * lines + 14 + 28 * options + 10, 120);
}

// Horizontally centred. Vertically, the centre is pushed 60 pixels down, but capped so the bottom
// edge stays 10 pixels above the logical screen's bottom.
gfx::Point DialogWindow::origin(int h) {
  return {floordiv(LOGICAL_W - W, 2),
          std::min(floordiv(LOGICAL_H - h, 2) + 60, LOGICAL_H - h - 10)};
}

std::optional<std::string> DialogWindow::handle_click(gfx::Point p) {
  if (!active || !npc) return std::nullopt;
  auto node = npc->dialog_tree.find(node_id);
  if (node == npc->dialog_tree.end()) return std::nullopt;
  for (std::size_t i = 0; i < _option_rects.size(); ++i) {
    if (!_option_rects[i].contains(p)) continue;
    // Rectangles left from a node with more options return nothing.
    if (i >= node->second.options.size()) return std::nullopt;
    const DialogAction& action = node->second.options[i].action;
    // An `int` action moves to another node. The rectangles stay until the next `draw` rebuilds
    // them.
    if (const int* next = std::get_if<int>(&action)) {
      node_id = *next;
      return "next";
    }
    const std::string& word = std::get<std::string>(action);
    // Any other string leaves the window open and returns nothing.
    if (word == "close" || word == "shop" || word == "sell") {
      close();
      return word;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

void DialogWindow::draw(gfx::Surface& canvas, std::optional<gfx::Point> mouse) {
  if (!active || !npc) return;
  auto node_it = npc->dialog_tree.find(node_id);
  // A missing node closes the window instead of drawing.
  if (node_it == npc->dialog_tree.end()) {
    close();
    return;
  }
  const DialogNode& node = node_it->second;
  const auto lines = wrap_text(node.text, *font, W - 40);
  const int L = static_cast<int>(lines.size());
  const int n = static_cast<int>(node.options.size());
  const int H = height(L, n);
  const gfx::Point o = origin(H);
  gfx::draw_rect(canvas, Color(12, 10, 20, 240), {o.x, o.y, W, H}, 0, 0, gfx::Paint::Blend);
  gfx::draw_rect(canvas, C_BORDER, {o.x, o.y, W, H}, 2, 6);
  const Color title = npc->is_merchant() ? Color(100, 220, 255) : Color(150, 255, 150);
  gfx::draw_text(canvas, *font_big, npc->name, title, {o.x + 16, o.y + 8});
  for (int k = 0; k < L; ++k)
    gfx::draw_text(canvas, *font, lines[k], C_WHITE, {o.x + 20, o.y + 36 + 18 * k});
  _option_rects.clear();
  // Option rows are 24 pixels tall on a 28-pixel step, starting 10 pixels below the last text
  // line.
  int y = o.y + 46 + 18 * L;
  for (const DialogOption& opt : node.options) {
    const gfx::Rect r{o.x + 16, y, 448, 24};
    _option_rects.push_back(r);
    const bool hover = mouse && r.contains(*mouse);
    gfx::draw_rect(canvas, hover ? Color(40, 35, 60) : Color(25, 22, 38), r, 0, 4);
    gfx::draw_rect(canvas, hover ? C_YELLOW : Color(60, 50, 80), r, 1, 4);
    gfx::draw_text(canvas, *font, "  " + opt.label, hover ? C_YELLOW : Color(180, 170, 200),
                   {r.x + 4, r.y + 4});
    y += 28;
  }
}

}  // namespace tv
