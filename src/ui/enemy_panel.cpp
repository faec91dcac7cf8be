/*
 * Lists every living creature whose position falls inside the game view, draws one row per
 * creature, and lets a click toggle the selection. Both handle_click and draw rebuild listed_ from
 * the camera through list_into, so entry i of listed_ lines up with _row_rects[i] as recorded by
 * the last draw_all. draw builds a key from everything the rows show. With reuse on and a matching
 * key, it covers the rows' opaque middles and pastes them from an earlier frame, while draw_all
 * paints the rest. Row texts and 36 × 36 pictures are cached between frames.
 */
#include "ui/enemy_panel.hpp"

#include <algorithm>
#include <cmath>

#include "engine/clock.hpp"
#include "engine/constants.hpp"
#include "engine/numbers.hpp"
#include "gfx/blit.hpp"
#include "gfx/draw.hpp"
#include "ui/label_text.hpp"

namespace tv {

void EnemyPanel::toggle() {
  visible = !visible;
  selected = nullptr;
}

// Only the creature's own x, y point is tested. With cam_x 480, a creature at x 500 gives sx 20
// and is listed; one at x 470 gives -10 and is left out, even if part of it shows.
void EnemyPanel::list_into(std::span<Creature* const> creatures, int cam_x, int cam_y) {
  listed_.clear();
  const Layout& l = layout();
  for (const Creature* c : creatures) {
    // Null entries and dead creatures never get a row.
    if (!c || !c->alive) continue;
    const int sx = c->x() - cam_x, sy = c->y() - cam_y;
    if (sx >= 0 && sx < l.game_width && sy >= 0 && sy < l.game_height) listed_.push_back(c);
  }
}

// Relisting with the current camera keeps the indices in step with the rows as drawn. n is the
// smaller count because _row_rects comes from the last draw while listed_ is rebuilt now.
bool EnemyPanel::handle_click(gfx::Point p, std::span<Creature* const> creatures, int cam_x,
                              int cam_y) {
  if (!visible) return false;
  list_into(creatures, cam_x, cam_y);
  const std::size_t n = std::min(listed_.size(), _row_rects.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (!_row_rects[i].contains(p)) continue;
    // A click on the selected row clears the selection; a click on any other row moves it there.
    selected = selected == listed_[i] ? nullptr : listed_[i];
    return true;
  }
  return false;
}

// Scaled copies are found by the source sprite's address, so each sprite is scaled to 36 × 36 once
// and reused on later frames.
const gfx::Surface& EnemyPanel::picture(const gfx::Surface& spr) {
  for (const auto& [src, scaled] : pictures_)
    if (src == &spr) return scaled;
  pictures_.emplace_back(&spr, gfx::scale(spr, 36, 36));
  return pictures_.back().second;
}

void EnemyPanel::draw(gfx::Surface& canvas, std::span<Creature* const> creatures, int cam_x,
                      int cam_y, const Player* player, bool reuse) {
  if (!visible) return;
  list_into(creatures, cam_x, cam_y);
  // A selected creature that died or left the view is no longer listed, so it loses the selection
  // here.
  if (selected && std::find(listed_.begin(), listed_.end(), selected) == listed_.end())
    selected = nullptr;
  const int n = static_cast<int>(listed_.size());
  // The rows' texts, and everything the rows show as the key of their kept
  // middles.
  if (rows_.size() < listed_.size()) rows_.resize(listed_.size());
  middles_.clear();
  // The key starts with whether a player is given, since the state line is drawn only then.
  kept_.start_key();
  kept_.add(player != nullptr);
  for (int i = 0; i < n; ++i) {
    const Creature& c = *listed_[static_cast<std::size_t>(i)];
    RowText& t = rows_[static_cast<std::size_t>(i)];
    // The three strings are rebuilt only when the row's creature, its place in the list or its hit
    // points differ from what they were formatted for.
    if (t.who != &c || t.number != i || t.hp != c.hp) {
      t.who = &c;
      t.number = i;
      t.hp = c.hp;
      format_into(t.title, "#{} {}", i + 1, c.enemy_name());
      format_into(t.hp_text, "{}/{}", c.hp, c.HP_MAX());
      format_into(t.info, "ATK:{}  VEL:{}t  Tipo:{}", c.ATK_DMG(), c.MOVE_DELAY(), c.enemy_name());
    }
    kept_.add(selected == &c);
    kept_.add(player && c.is_adjacent_to(player->col, player->row));
    kept_.add(c.panel_spr());
    kept_.add(c.hp);
    kept_.add(c.HP_MAX());
    kept_.add_text(t.title);
    kept_.add_text(t.hp_text);
    kept_.add_text(t.info);
    // Rows run past the canvas when many are listed: only what shows is kept.
    const gfx::Rect middle =
        gfx::Rect{ROW_X, ROW_Y + ROW_H * i + ROW_RADIUS, ROW_W, ROW_RECT_H - 2 * ROW_RADIUS}
            .intersect(canvas.clip());
    // For row 0 the middle spans y 33 to 79: the row's 52 pixels less 3 at the top and 3 at the
    // bottom for the rounded corners.
    if (!middle.empty()) middles_.push_back(middle);
  }
  // Pasting needs reuse, at least one visible middle, and a kept key that matches this frame's.
  const bool paste = reuse && !middles_.empty() && kept_.matches(middles_);
  {
    // Pasted middles are covered: only what lies around them is drawn.
    gfx::CoverScope covers(canvas);
    // Covered middles make draw_all skip those pixels, so the pasted copy lands on canvas that
    // draw_all left untouched.
    if (paste)
      for (const gfx::Rect& m : middles_) covers.add(m);
    draw_all(canvas, player);
  }
  // After drawing, a paste puts the kept pixels back. Otherwise, with reuse on, this frame's fresh
  // middles are kept for the next frame; in the remaining cases the kept copy is dropped.
  if (paste)
    kept_.paste(canvas);
  else if (reuse && !middles_.empty())
    kept_.keep(canvas, middles_);
  else
    kept_.forget();
}

void EnemyPanel::draw_all(gfx::Surface& canvas, const Player* player) {
  const int n = static_cast<int>(listed_.size());
  const gfx::Rect box{PX, PY, PW, height(n)};
  // The translucent background, except where a row's opaque fill (below
  // its rounded corners) will cover it anyway: the same pixels for less
  // blending.
  const Color bg(10, 8, 18, 220);
  // The background goes in strips: the full width above each row's middle, thin columns left and
  // right of the middle, and the rest below the last row. With one row that is y 8 to 33 at full
  // width, then x 48 to 52 and 292 to 296 over y 33 to 79, then y 79 to 98.
  auto band = [&](int x0, int x1, int y0, int y1) {
    if (x1 > x0 && y1 > y0)
      gfx::draw_rect(canvas, bg, {x0, y0, x1 - x0, y1 - y0}, 0, 0, gfx::Paint::Blend);
  };
  int band_top = box.y;
  for (int i = 0; i < n; ++i) {
    const int top = ROW_Y + ROW_H * i + ROW_RADIUS, bottom = top + ROW_RECT_H - 2 * ROW_RADIUS;
    band(box.x, box.x + box.w, band_top, top);
    band(box.x, ROW_X, top, bottom);
    band(ROW_X + ROW_W, box.x + box.w, top, bottom);
    band_top = bottom;
  }
  band(box.x, box.x + box.w, band_top, box.y + box.h);
  gfx::draw_rect(canvas, C_BORDER, box, 1, 4);
  gfx::draw_text(canvas, *font, "── Enemigos [Tab] ──", C_YELLOW, {56, 13});
  // The rectangles are rebuilt on every draw, so with no rows listed a click finds nothing.
  _row_rects.clear();
  if (n == 0) {
    gfx::draw_text(canvas, *font, "(ninguno visible)", C_GRAY, {56, 30});
    return;
  }
  for (int i = 0; i < n; ++i) {
    const Creature& c = *listed_[static_cast<std::size_t>(i)];
    const RowText& t = rows_[static_cast<std::size_t>(i)];
    const int ey = ROW_Y + ROW_H * i;
    const gfx::Rect r{ROW_X, ey, ROW_W, ROW_RECT_H};
    _row_rects.push_back(r);
    const bool sel = selected == &c;
    gfx::draw_rect(canvas, sel ? Color(55, 15, 15) : Color(30, 10, 10), r, 0, ROW_RADIUS);
    if (sel) gfx::draw_rect(canvas, Color(200, 50, 50), r, 1, ROW_RADIUS);
    // Text starts at x 56 when there is no picture and at x 98 when the 36-pixel picture at 56
    // takes the room.
    int tx = 56;
    if (const gfx::Surface* spr = c.panel_spr()) {
      gfx::blit(canvas, picture(*spr), {56, ey + 8});
      tx = 98;
    }
    gfx::draw_text(canvas, *font, t.title, sel ? Color(255, 180, 180) : Color(220, 150, 150),
                   {tx, ey + 3});
    gfx::draw_text(canvas, *font, t.hp_text, C_GRAY,
                   {PX + PW - 10 - font->width(t.hp_text), ey + 3});
    gfx::draw_text(canvas, *font, t.info, Color(100, 100, 130), {tx, ey + 17});
    if (player) {
      const bool attacking = c.is_adjacent_to(player->col, player->row);
      gfx::draw_text(canvas, *font, attacking ? "Estado: ¡Atacando!" : "Estado: Persiguiendo",
                     attacking ? Color(220, 80, 80) : Color(120, 120, 200), {tx, ey + 30});
    }
    draw_bar(canvas, {56, ey + 43, 228, 7}, C_RATCLR, c.hp, c.HP_MAX(), Color(80, 80, 80));
  }
}

// The frame size comes from the creature's kind; any other kind returns without drawing.
void draw_selection_mark(gfx::Surface& view, const Creature& c, int cam_x, int cam_y) {
  int size = 0;
  if (c.kind() == "rat")
    size = RAT_SIZE;
  else if (c.kind() == "orc")
    size = ORC_SIZE;
  else if (c.kind() == "bichito")
    size = BICHITO_SIZE;
  else
    return;
  // p swings between 0 and 1 with a period of about 628 ms, so the green channel pulses between 40
  // and 220.
  const double p = std::abs(std::sin(static_cast<double>(ticks_ms()) * 0.005));
  const int sx = c.x() - cam_x, sy = c.y() - cam_y;
  // The frame reaches 4 pixels past the creature on the left, right and bottom, and 10 pixels
  // above it.
  gfx::draw_rect(view, Color(255, trunc_int(40 + 180 * p), 40),
                 {sx - 4, sy - 10, size + 8, size + 14}, 2);
}

}  // namespace tv
