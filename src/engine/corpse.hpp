#pragma once
// The corpse a killed creature leaves on its tile. It holds the creature's
// gold until the player loots it, darkens over its last second and is
// dropped by the game loop when its 30 seconds are over.

#include "engine/constants.hpp"
#include "gfx/surface.hpp"

namespace tv {

class RatCorpse {
 public:
  static constexpr int LIFETIME = 30 * FPS;
  static constexpr int SHADE = RAT_SIZE;  // edge of the shading square

  // `sprite` is the dead creature's picture; the corpse keeps its own copy,
  // so the picture may come from anywhere. An empty surface draws no
  // picture (the shading and the coins still show).
  RatCorpse(int col, int row, int gold, const gfx::Surface& sprite);
  // The same with a picture that may be missing (null: no picture).
  RatCorpse(int col, int row, int gold, const gfx::Surface* sprite);

  RatCorpse(RatCorpse&&) noexcept = default;
  RatCorpse& operator=(RatCorpse&&) noexcept = default;

  void update() { --timer; }
  void draw(gfx::Surface& dst, int cam_x, int cam_y) const;

  // World pixel position of the tile's top-left corner.
  int x() const { return col * TILE_SIZE; }
  int y() const { return row * TILE_SIZE; }
  // How many coins the picture shows: none once looted or without gold,
  // else one, or two for more than one coin.
  int coins_shown() const;

  int col, row;
  int gold;
  bool looted = false;
  gfx::Surface sprite;
  int timer = LIFETIME;
};

}  // namespace tv
