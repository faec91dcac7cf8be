/*
 * Keeps a killed creature's tile, gold and its own copy of the picture. It draws them with a fixed
 * shading on the tile's corner, an extra darkening during the last second, and coins until looted.
 */
#include "engine/corpse.hpp"

#include <algorithm>

#include "engine/numbers.hpp"
#include "gfx/blit.hpp"
#include "gfx/draw.hpp"

namespace tv {

using gfx::Paint;
using gfx::Point;

RatCorpse::RatCorpse(int col, int row, int gold, const gfx::Surface& sprite)
    : col(col), row(row), gold(gold), sprite(sprite.valid() ? sprite.copy() : gfx::Surface()) {}

RatCorpse::RatCorpse(int col, int row, int gold, const gfx::Surface* sprite)
    : col(col),
      row(row),
      gold(gold),
      sprite(sprite && sprite->valid() ? sprite->copy() : gfx::Surface()) {}

int RatCorpse::coins_shown() const {
  if (looted || gold <= 0) return 0;
  return gold > 1 ? 2 : 1;
}

void RatCorpse::draw(gfx::Surface& dst, int cam_x, int cam_y) const {
  const int sx = x() - cam_x, sy = y() - cam_y;
  if (sprite.valid()) gfx::blit(dst, sprite, Point{sx, sy});

  // The shading covers the tile's top-left corner only, whatever the size
  // of the picture.
  const gfx::Rect shade{sx, sy, SHADE, SHADE};
  gfx::draw_rect(dst, gfx::Color(0, 0, 0, 110), shade, 0, 0, Paint::Blend);
  if (timer < FPS) {
    // Alpha grows as the timer runs out: timer 30 gives 220 × 0.5 = 110 on top of the fixed 110
    // shade, and timer 0 gives 220. Past zero, the clamp holds it at 255.
    const int a = std::clamp(trunc_int(220.0 * (1.0 - static_cast<double>(timer) / FPS)), 0, 255);
    gfx::draw_rect(dst, gfx::Color(0, 0, 0, a), shade, 0, 0, Paint::Blend);
  }

  const int coins = coins_shown();
  if (coins >= 1) {
    gfx::draw_circle(dst, C_GOLD, Point{sx + 22, sy + 6}, 5);
    gfx::draw_circle(dst, gfx::Color(200, 150, 0), Point{sx + 22, sy + 6}, 5, 1);
  }
  if (coins >= 2) gfx::draw_circle(dst, C_GOLD, Point{sx + 16, sy + 4}, 4);
}

}  // namespace tv
