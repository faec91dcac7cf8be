#pragma once
// The enemy list (Tab): every living creature whose tile corner lies in the
// game view, one row each with picture, name, hit points, attack, delay,
// state word and health bar. A click selects a row (or clears it); the game
// marks the selected creature on the map.

#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/creature.hpp"
#include "engine/player.hpp"
#include "gfx/surface.hpp"
#include "gfx/text.hpp"
#include "ui/kept_pixels.hpp"

namespace tv {

class EnemyPanel {
 public:
  static constexpr int PW = 248;
  static constexpr int ROW_H = 54;
  // Each creature's row: an opaque rounded rectangle.
  static constexpr int ROW_X = 52, ROW_Y = 30, ROW_W = 240, ROW_RECT_H = 52, ROW_RADIUS = 3;
  static constexpr int PX = 48;  // LEFT_BORDER_W + 8
  static constexpr int PY = 8;

  explicit EnemyPanel(gfx::Font& font) : font(&font) {}

  // Shows or hides the list; either way the selection is cleared.
  void toggle();
  // A left press: true when it selected or unselected a row.
  bool handle_click(gfx::Point p, std::span<Creature* const> creatures, int cam_x, int cam_y);
  // With `reuse`, the rows' opaque middles are pasted from an earlier frame
  // while nothing they show has changed.
  void draw(gfx::Surface& canvas, std::span<Creature* const> creatures, int cam_x, int cam_y,
            const Player* player = nullptr, bool reuse = false);
  // The panel's height for n listed creatures.
  static int height(int n) { return 28 + std::max(1, n) * ROW_H + 8; }

  gfx::Font* font;
  bool visible = false;
  // Only compared, never followed: a creature that has gone simply stops
  // matching and the next draw clears it.
  const Creature* selected = nullptr;
  std::vector<gfx::Rect> _row_rects;

 private:
  struct RowText {
    const Creature* who = nullptr;
    int number = -1, hp = -1;
    std::string title, hp_text, info;
  };
  void list_into(std::span<Creature* const> creatures, int cam_x, int cam_y);
  // The panel and its rows as listed.
  void draw_all(gfx::Surface& canvas, const Player* player);
  const gfx::Surface& picture(const gfx::Surface& spr);
  std::vector<const Creature*> listed_;
  std::vector<RowText> rows_;
  std::vector<std::pair<const gfx::Surface*, gfx::Surface>> pictures_;
  std::vector<gfx::Rect> middles_;  // each row without its rounded corner rows
  KeptPixels kept_;
};

// The pulsing frame around the selected rat, orc or night creature on the
// game view (cows get none).
void draw_selection_mark(gfx::Surface& view, const Creature& c, int cam_x, int cam_y);

}  // namespace tv
