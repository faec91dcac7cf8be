/*
 * Defines the orc's fixed stats and how it picks its frames. The constructor passes TRAITS, the
 * patrol range and the animation speed to PatrolHostile. The animation and drawing overrides
 * choose the attack, walk or idle table and look up the current facing in it.
 */
#include "engine/orc.hpp"

namespace tv {

constinit const HostileTraits Orc::TRAITS{
    .hp_max = 80,
    .atk_dmg = 8,
    .move_delay = 58,
    .atk_delay = ATK_DELAY,
    .hunt_range = AGGRO_RADIUS,
    .wander_min = IDLE_WANDER_MIN,
    .wander_max = IDLE_WANDER_MAX,
    .turn_min = IDLE_TURN_MIN,
    .turn_max = IDLE_TURN_MAX,
    .search_bound = SEARCH_BOUND,
    .name = "Orco",
    .bar = gfx::Rect{0, -9, TILE_SIZE, 5},
    .bar_fill = Color(200, 80, 30),
    .name_color = Color(255, 160, 80),
    .name_dx = 16,
    .name_dy = -20,
    .unlit_size = 28,
};

namespace {
// Colour handed to draw_frame for use when no frame list is found.
constexpr Color kMissingFrame{180, 60, 30};
}

Orc::Orc(int col_, int row_, const FrameTable* walk, const FrameTable* idle,
         const FrameTable* attack)
    : PatrolHostile(col_, row_, TRAITS, PATROL_RANGE, ANIM_SPEED),
      walk_frames(walk),
      idle_frames(idle),
      attack_frames(attack) {}

const gfx::Surface* Orc::panel_spr() const {
  const auto* frames = frames_for(idle_frames, "frente");
  return frames != nullptr && !frames->empty() ? &frames->front() : nullptr;
}

const std::vector<gfx::Surface>* Orc::anim_list(bool moving) const {
  // Attacking takes priority over moving, and the same facing indexes whichever table is chosen.
  const FrameTable* table = is_attacking ? attack_frames : moving ? walk_frames : idle_frames;
  return frames_for(table, facing);
}

void Orc::draw_picture(gfx::Surface& surface, int sx, int sy) const {
  // Unlike anim_list, drawing picks walk frames by the chase state, not by whether the orc is
  // moving.
  const FrameTable* table = is_attacking        ? attack_frames
                            : _state == "chase" ? walk_frames
                                                : idle_frames;
  // The offset centres an ORC_SIZE picture on its tile.
  draw_frame(surface, frames_for(table, facing), sx, sy, (ORC_SIZE - TILE_SIZE) / 2, kMissingFrame);
}

}  // namespace tv
