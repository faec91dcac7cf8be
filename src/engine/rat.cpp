/*
 * Fills the rat's traits and overrides Hostile's hooks. Idle movement keeps one of the four side
 * directions in _facing and walks it until blocked. Facing toward a target picks the dominant
 * axis. When no path exists, the rat takes a greedy step toward the player. Drawing falls back to
 * a plain rect when no sprite was given.
 */
#include "engine/rat.hpp"

#include <cstdlib>

#include "engine/random.hpp"
#include "gfx/blit.hpp"
#include "gfx/draw.hpp"

namespace tv {

constinit const HostileTraits Rat::TRAITS{
    .hp_max = 20,
    .atk_dmg = 3,
    .move_delay = RAT_MOVE_DELAY,
    .atk_delay = ATK_DELAY,
    .hunt_range = AGGRO_RADIUS,
    .wander_min = IDLE_WANDER_MIN,
    .wander_max = IDLE_WANDER_MAX,
    .turn_min = IDLE_TURN_MIN,
    .turn_max = IDLE_TURN_MAX,
    .search_bound = SEARCH_BOUND,
    .name = "Rata",
    .bar = gfx::Rect{0, -7, RAT_SIZE, 5},
    .bar_fill = C_RATCLR,
    .name_color = Color(255, 180, 180),
    .name_dx = 14,
    .name_dy = -18,
    .unlit_size = 24,
};

namespace {
Step random_wander_dir() {
  return Rat::WANDER_DIRS[static_cast<std::size_t>(rand_int(0, int(Rat::WANDER_DIRS.size()) - 1))];
}
}  // namespace

Rat::Rat(int col_, int row_, const gfx::Surface* sprite_)
    : Hostile(col_, row_, TRAITS), sprite(sprite_), _facing(random_wander_dir()) {}

void Rat::idle_turn() { _facing = random_wander_dir(); }

bool Rat::idle_step(OccupiedSet& occupied) {
  // The rat walks straight while it can. A blocked step draws a new random direction, which may be
  // the same one, and reports that it did not move.
  if (step_to(col + _facing.dc, row + _facing.dr, occupied)) return true;
  _facing = random_wander_dir();
  return false;
}

void Rat::face_toward(int tc, int tr) {
  const int dc = tc - col, dr = tr - row;
  // The larger axis wins and ties go to the column, so an offset of (3, -3) faces (1, 0).
  _facing = std::abs(dc) >= std::abs(dr) ? Step{sign(dc), 0} : Step{0, sign(dr)};
}

void Rat::no_path_step(int pc, int pr, OccupiedSet& occupied) {
  // No path at all: edge toward the player, diagonal first.
  const int sc = sign(pc - col), sr = sign(pr - row);
  // The diagonal comes first, then each axis alone. The first step that succeeds ends the loop; if
  // all three are blocked, the rat stays put.
  const Step tries[] = {{sc, sr}, {sc, 0}, {0, sr}};
  for (const Step& s : tries)
    if (step_to(col + s.dc, row + s.dr, occupied)) return;
}

void Rat::draw_picture(gfx::Surface& surface, int sx, int sy) const {
  // With no sprite, a rect in the rat colour is drawn in its place.
  if (sprite != nullptr)
    gfx::blit(surface, *sprite, gfx::Point{sx, sy});
  else
    gfx::draw_rect(surface, C_RATCLR, gfx::Rect{sx, sy, RAT_SIZE, RAT_SIZE});
}

}  // namespace tv
