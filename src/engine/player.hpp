#pragma once
// The local player's character on the map: its tile, facing, hit points and
// mana, the step and attack timers, the smooth glide of its picture from
// tile to tile, and its drawing with name and bars.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/constants.hpp"
#include "engine/world.hpp"
#include "gfx/surface.hpp"
#include "gfx/text.hpp"

namespace tv {

// One 64 × 64 picture per facing word, already tinted with the character's
// colour; the player owns its copies.
using PlayerSprites = std::map<std::string, gfx::Surface, std::less<>>;

class Player {
 public:
  // A player standing still on (col, row), picture on the tile.
  Player(int col, int row, PlayerSprites sprites = {});

  int col;
  int row;
  PlayerSprites sprites;
  std::string direction = "frente";
  int hp = 100;
  int max_hp = 100;
  int mana = 80;
  int max_mana = 80;
  int move_timer = 0;  // frames until the next step may start
  int atk_timer = 0;   // frames until the next blow may land
  bool dead = false;
  std::optional<int> xp_lost;  // experience taken at the last death
  double _prev_vx;             // where the current glide started
  double _prev_vy;
  double visual_x;  // where the picture is drawn
  double visual_y;
  int _move_speed = 1;  // frames of the current glide

  // Pixel position of the tile's top-left corner.
  int x() const { return col * TILE_SIZE; }
  int y() const { return row * TILE_SIZE; }

  // Tries one step by (dc, dr), each −1, 0 or +1, taking `speed` frames.
  // While the step timer runs nothing happens. Otherwise the player turns
  // (a horizontal component decides the facing) and steps when the target
  // tile is free; true when it stepped. Free tiles are judged by the
  // free-tile test installed with set_world_functions (creature.hpp), the
  // same one the creatures use.
  bool try_move(int dc, int dr, OccupiedSet& occupied, int speed);
  // Once per frame, after the movement input: count the timers down and
  // glide the picture toward the tile.
  void update();
  // Puts the picture on the current tile at once, ending any glide (the
  // step timer keeps running). For placement, revival and teleport.
  void sync_visual();
  // Draws the picture centred on the tile; with a font also the name (when
  // given and not empty; "GM name" in gold in game-master mode) and the HP
  // and mana bars.
  void draw(gfx::Surface& surface, int cam_x, int cam_y, gfx::Font* font = nullptr,
            std::optional<std::string_view> char_name = std::nullopt, bool gm = false) const;
};

}  // namespace tv
