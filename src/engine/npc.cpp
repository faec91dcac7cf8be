/*
 * Drives an NPC's idle behaviour and its drawing. update runs once per frame: it advances the bob
 * timer, then either turns the NPC toward an adjacent player or, when its random countdown runs
 * out, picks a random facing. draw then reads that facing and the bob offset to choose and place
 * the picture, with the name and a marker above it.
 */
#include "engine/npc.hpp"

#include <cmath>

#include "engine/constants.hpp"
#include "engine/numbers.hpp"
#include "engine/random.hpp"
#include "gfx/blit.hpp"
#include "gfx/draw.hpp"

namespace tv {

// The first random turn comes after a random count of frames between 120 and 300, so NPCs built
// together do not start in step.
NPC::NPC(std::string name_, int col_, int row_, Sprite sprite_, DialogTree tree, std::string type,
         std::vector<ShopEntry> shop)
    : name(std::move(name_)),
      col(col_),
      row(row_),
      sprite(std::move(sprite_)),
      npc_type(std::move(type)),
      dialog_tree(std::move(tree)),
      shop_items(std::move(shop)),
      _turn_cd(rand_int(120, 300)) {}

bool NPC::is_adjacent_to(int c, int r) const {
  const int dc = c - col, dr = r - row;
  // Diagonals count as adjacent but the NPC's own tile does not; for example (col+1, row-1) is
  // adjacent and (col+2, row) is not.
  return std::abs(dc) <= 1 && std::abs(dr) <= 1 && !(dc == 0 && dr == 0);
}

void NPC::update(std::optional<std::pair<int, int>> player) {
  ++_idle_timer;
  // The bob swings ±1.5 pixels, with one full cycle about every 126 frames (2π / 0.05).
  _bob_offset = std::sin(_idle_timer * 0.05) * 1.5;
  if (player && is_adjacent_to(player->first, player->second)) {
    const int dc = player->first - col, dr = player->second - row;
    // The larger axis decides the facing, and a diagonal tie picks the horizontal one; for example
    // dc = 1, dr = -1 gives derecha.
    if (std::abs(dc) >= std::abs(dr))
      _facing = dc > 0 ? "derecha" : "izquierda";
    else
      _facing = dr > 0 ? "frente" : "espalda";
    // While a player stands next to the NPC, the random-turn countdown does not tick.
    return;
  }
  if (--_turn_cd <= 0) {
    _turn_cd = rand_int(120, 300);
    static const char* const kFacings[] = {"frente", "espalda", "derecha", "izquierda"};
    _facing = kFacings[rand_int(0, 3)];
  }
}

void NPC::draw(gfx::Surface& surface, int cam_x, int cam_y, gfx::Font& font) const {
  const int sx = x() - cam_x;
  // The bob offset is truncated toward zero, so the picture only shifts by -1, 0 or +1 pixel.
  const int sy = y() - cam_y + trunc_int(_bob_offset);
  const gfx::Surface* pic = nullptr;
  if (const auto* one = std::get_if<std::shared_ptr<const gfx::Surface>>(&sprite)) {
    pic = one->get();
  } else {
    const auto& table = std::get<1>(sprite);
    auto it = table.find(_facing);
    // An unknown facing falls back to the table's first entry. An empty table draws no picture,
    // but the name and marker are still drawn.
    if (it == table.end()) it = table.begin();
    if (it != table.end()) pic = it->second.get();
  }
  int oy = 0;
  if (pic) {
    // A picture larger than the tile is centred on it; for example a 64-pixel picture is shifted
    // 16 pixels left and up.
    const int ox = floordiv(pic->width() - 32, 2);
    oy = floordiv(pic->height() - 32, 2);
    gfx::blit(surface, *pic, {sx - ox, sy - oy});
  }
  const int cx = sx + 16;
  const Color name_color = is_merchant() ? Color(100, 220, 255) : Color(150, 255, 150);
  const int nx = cx - floordiv(font.width(name), 2);
  // The name sits 14 pixels above the picture's top edge, or above the tile when there is no
  // picture, and the marker sits above the name.
  const int ny = sy - oy - 14;
  // A black copy offset by one pixel gives the name its shadow.
  gfx::draw_text(surface, font, name, Color(0, 0, 0), {nx + 1, ny + 1});
  gfx::draw_text(surface, font, name, name_color, {nx, ny});
  if (is_merchant()) {
    gfx::draw_circle(surface, C_GOLD, {cx, ny - 6}, 4);
  } else {
    const gfx::Point tri[] = {{cx, ny - 10}, {cx - 4, ny - 4}, {cx + 4, ny - 4}};
    gfx::draw_polygon(surface, Color(150, 255, 150), tri);
  }
}

gfx::Surface create_merchant_sprite() {
  gfx::Surface s(32, 32);
  gfx::draw_rect(s, Color(60, 45, 130), {8, 10, 16, 18}, 0, 3);
  gfx::draw_circle(s, Color(220, 180, 140), {16, 8}, 7);
  gfx::draw_rect(s, Color(100, 60, 20), {9, 0, 14, 5}, 0, 2);
  gfx::draw_rect(s, Color(100, 60, 20), {6, 4, 20, 3});
  gfx::draw_circle(s, Color(160, 130, 50), {24, 22}, 5);
  gfx::draw_circle(s, Color(120, 100, 30), {24, 22}, 5, 1);
  return s;
}

}  // namespace tv
