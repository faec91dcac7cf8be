#pragma once
// The orc: patrols a square around its spawn tile, hunts the player within
// 12 tiles and bites hard but slowly. Animated from walk, idle and attack
// frame tables.

#include "engine/creature.hpp"

namespace tv {

class Orc : public PatrolHostile {
 public:
  static constexpr int ATK_DELAY = 104;
  static constexpr int IDLE_WANDER_MIN = 90, IDLE_WANDER_MAX = 250;
  static constexpr int IDLE_TURN_MIN = 50, IDLE_TURN_MAX = 150;
  static constexpr int PATROL_RANGE = 6;
  static constexpr int SEARCH_BOUND = 18;
  static constexpr int ANIM_SPEED = 7;
  static const HostileTraits TRAITS;

  // The frame tables belong to the assets and must outlive the orc; any of
  // them may be null (drawn as a plain square).
  Orc(int col, int row, const FrameTable* walk_frames, const FrameTable* idle_frames,
      const FrameTable* attack_frames);

  const FrameTable* walk_frames;
  const FrameTable* idle_frames;
  const FrameTable* attack_frames;

  // The first idle frame facing down.
  const gfx::Surface* panel_spr() const override;
  std::string_view kind() const override { return "orc"; }

 protected:
  const std::vector<gfx::Surface>* anim_list(bool moving) const override;
  void draw_picture(gfx::Surface& surface, int sx, int sy) const override;
};

}  // namespace tv
