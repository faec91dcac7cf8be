#pragma once
// The rat: the weakest hostile creature. It wanders in straight lines with no
// patrol square, hunts the player within 12 tiles and, when no path leads
// to the player, still edges toward it greedily.

#include <array>

#include "engine/creature.hpp"

namespace tv {

class Rat : public Hostile {
 public:
  static constexpr int ATK_DELAY = RAT_ATK_DELAY;
  static constexpr int IDLE_WANDER_MIN = 60, IDLE_WANDER_MAX = 180;
  static constexpr int IDLE_TURN_MIN = 40, IDLE_TURN_MAX = 120;
  static constexpr int SEARCH_BOUND = 18;
  // Idle walking directions: up, down, left, right.
  static constexpr std::array<Step, 4> WANDER_DIRS = {{{0, -1}, {0, 1}, {-1, 0}, {1, 0}}};
  static const HostileTraits TRAITS;

  // `sprite` (28 × 28) belongs to the assets and must outlive the rat.
  Rat(int col, int row, const gfx::Surface* sprite);

  const gfx::Surface* sprite;
  Step _facing;  // one of WANDER_DIRS

  const gfx::Surface* panel_spr() const override { return sprite; }
  std::string_view kind() const override { return "rat"; }

 protected:
  void idle_turn() override;
  bool idle_step(OccupiedSet& occupied) override;
  void on_contact(bool adjacent) override { _state = adjacent ? "attack" : "chase"; }
  void face_toward(int tc, int tr) override;
  void no_path_step(int pc, int pr, OccupiedSet& occupied) override;
  void draw_picture(gfx::Surface& surface, int sx, int sy) const override;
};

}  // namespace tv
