/*
 * Moves the local player tile by tile and draws it. try_move turns the player and, when the target
 * tile is free, moves its entry in the shared occupied set and starts a glide. update then counts
 * the timers down each frame and moves the picture from the glide's start toward the new tile.
 * draw places the picture with its name and bars, and sync_visual ends a glide at once.
 */
#include "engine/player.hpp"

#include <string>
#include <utility>

#include "engine/creature.hpp"
#include "engine/numbers.hpp"
#include "gfx/blit.hpp"
#include "gfx/draw.hpp"

namespace tv {

namespace {
constexpr Color kBlack{0, 0, 0};
constexpr int kBarW = TILE_SIZE + 8;  // 40
}  // namespace

Player::Player(int col_, int row_, PlayerSprites sprites_)
    : col(col_),
      row(row_),
      sprites(std::move(sprites_)),
      _prev_vx(col_ * TILE_SIZE),
      _prev_vy(row_ * TILE_SIZE),
      visual_x(col_ * TILE_SIZE),
      visual_y(row_ * TILE_SIZE) {}

bool Player::try_move(int dc, int dr, OccupiedSet& occupied, int speed) {
  // While a step is still running, both the turn and the step are refused.
  if (move_timer > 0) return false;
  // Horizontal input is checked first, so a diagonal step faces sideways; (0, 0) keeps the current
  // facing.
  if (dc > 0)
    direction = "derecha";
  else if (dc < 0)
    direction = "izquierda";
  else if (dr > 0)
    direction = "frente";
  else if (dr < 0)
    direction = "espalda";
  const int tc = col + dc, tr = row + dr;
  // Only the target tile is tested: a diagonal step may pass between two
  // solid tiles that touch at a corner.
  if (!entities::tile_free(tc, tr, occupied)) return false;
  // The glide starts from where the picture is now, so a step begun mid-glide does not jump.
  _prev_vx = visual_x;
  _prev_vy = visual_y;
  _move_speed = speed;
  // The old tile's entry is moved to the new tile: a step allocates nothing.
  auto entry = occupied.extract(Tile{col, row});
  col = tc;
  row = tr;
  // When the old tile was not in the set, the new tile is simply inserted.
  if (entry) {
    entry.value() = Tile{col, row};
    occupied.insert(std::move(entry));
  } else {
    occupied.insert(Tile{col, row});
  }
  move_timer = speed;
  return true;
}

void Player::update() {
  if (move_timer > 0) --move_timer;
  if (atk_timer > 0) --atk_timer;
  // t runs from 0 to 1 as the timer counts down; for example with speed 8, after one update
  // move_timer is 7 and t = 0.125, and at zero the picture sits on the tile.
  const double t =
      (_move_speed > 0 && move_timer > 0) ? 1.0 - double(move_timer) / _move_speed : 1.0;
  visual_x = _prev_vx + (x() - _prev_vx) * t;
  visual_y = _prev_vy + (y() - _prev_vy) * t;
}

void Player::sync_visual() {
  visual_x = _prev_vx = x();
  visual_y = _prev_vy = y();
}

void Player::draw(gfx::Surface& surface, int cam_x, int cam_y, gfx::Font* font,
                  std::optional<std::string_view> char_name, bool gm) const {
  const int sx = trunc_int(visual_x) - cam_x;
  const int sy = trunc_int(visual_y) - cam_y;
  // Centres the larger sprite on the tile; a facing with no sprite draws no picture.
  constexpr int off = (SPRITE_SIZE - TILE_SIZE) / 2;
  if (auto it = sprites.find(direction); it != sprites.end())
    gfx::blit(surface, it->second, gfx::Point{sx - off, sy - off});
  if (font == nullptr) return;

  const int cx = sx + TILE_SIZE / 2;
  if (char_name && !char_name->empty()) {
    const std::string label = gm ? "GM " + std::string(*char_name) : std::string(*char_name);
    draw_label(surface, *font, label, gm ? GM_GOLD : C_WHITE, cx, sy - 44);
  }
  // Both bars are 40 pixels wide and centred on the tile: HP starts 32 pixels above the tile's
  // top, mana 5 pixels lower, and the name sits 44 above.
  draw_bar(surface, gfx::Rect{cx - kBarW / 2, sy - 32, kBarW, 4}, C_HP, hp, max_hp, kBlack);
  draw_bar(surface, gfx::Rect{cx - kBarW / 2, sy - 27, kBarW, 3}, C_MANA, mana, max_mana, kBlack);
}

}  // namespace tv
