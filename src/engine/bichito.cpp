/*
 * Gives the night creature its fixed traits and its pictures. Patrol and hunting come from
 * PatrolHostile, fed with TRAITS and the class constants, while this class picks frames by facing
 * from its walk table.
 */
#include "engine/bichito.hpp"

namespace tv {

// constinit requires this whole table to be built at compile time, so every value in it must be a
// constant expression.
constinit const HostileTraits Bichito::TRAITS{
    .hp_max = 120,
    .atk_dmg = 12,
    .move_delay = 45,
    .atk_delay = ATK_DELAY,
    .hunt_range = AGGRO_RANGE,
    .wander_min = IDLE_WANDER_MIN,
    .wander_max = IDLE_WANDER_MAX,
    .turn_min = IDLE_TURN_MIN,
    .turn_max = IDLE_TURN_MAX,
    .search_bound = SEARCH_BOUND,
    .name = "Bichito",
    .bar = gfx::Rect{0, -9, TILE_SIZE, 5},
    .bar_fill = Color(200, 40, 60),
    .name_color = Color(255, 100, 100),
    .name_dx = 16,
    .name_dy = -20,
    .unlit_size = 28,
};

namespace {
constexpr Color kMissingFrame{200, 50, 50};
}

Bichito::Bichito(int col_, int row_, const FrameTable* walk)
    : PatrolHostile(col_, row_, TRAITS, PATROL_RANGE, ANIM_SPEED), walk_frames(walk) {}

const gfx::Surface* Bichito::panel_spr() const {
  // Null when frames_for finds no "frente" list or that list is empty.
  const auto* frames = frames_for(walk_frames, "frente");
  return frames != nullptr && !frames->empty() ? &frames->front() : nullptr;
}

void Bichito::draw_picture(gfx::Surface& surface, int sx, int sy) const {
  // The fifth argument works out to (56 − 32) / 2 = 12, half of how much larger the creature's
  // picture is than a tile.
  draw_frame(surface, frames_for(walk_frames, facing), sx, sy, (BICHITO_SIZE - TILE_SIZE) / 2,
             kMissingFrame);
}

}  // namespace tv
