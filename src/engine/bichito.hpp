#pragma once
// The night creature: comes out only at night, patrols a wider square than
// the orc, hunts the player from 14 tiles and bites hardest. Animated from
// its walk frames alone.

#include "engine/creature.hpp"

namespace tv {

class Bichito : public PatrolHostile {
 public:
  static constexpr int ATK_DELAY = 80;
  static constexpr int AGGRO_RANGE = 14;
  static constexpr int IDLE_WANDER_MIN = 80, IDLE_WANDER_MAX = 200;
  static constexpr int IDLE_TURN_MIN = 40, IDLE_TURN_MAX = 120;
  static constexpr int PATROL_RANGE = 8;
  static constexpr int SEARCH_BOUND = 20;
  static constexpr int ANIM_SPEED = 8;
  static const HostileTraits TRAITS;

  // `walk_frames` belongs to the assets and must outlive the creature; it
  // may be null (drawn as a plain square).
  Bichito(int col, int row, const FrameTable* walk_frames);

  const FrameTable* walk_frames;

  // The first walk frame facing down.
  const gfx::Surface* panel_spr() const override;
  std::string_view kind() const override { return "bichito"; }

 protected:
  const std::vector<gfx::Surface>* anim_list(bool) const override {
    return frames_for(walk_frames, facing);
  }
  void draw_picture(gfx::Surface& surface, int sx, int sy) const override;
};

}  // namespace tv
