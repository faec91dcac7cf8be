#pragma once
// The cow: peaceful prey. It grazes inside a square around its spawn tile,
// never attacks, and when struck runs away from the attacker for three
// seconds. Its picture is drawn, not loaded.

#include <memory>

#include "engine/creature.hpp"

namespace tv {

// A new 40 × 40 cow picture (head on the left) on a transparent background.
gfx::Surface create_cow_sprite();

class Cow : public Creature {
 public:
  static constexpr int IDLE_WANDER_MIN = 100, IDLE_WANDER_MAX = 300;
  static constexpr int IDLE_TURN_MIN = 60, IDLE_TURN_MAX = 200;
  static constexpr int PATROL_RANGE = 10;
  static constexpr int FLEE_DURATION = 180;

  // `sprite` is shared by the cows the game creates; without one the cow
  // draws its own.
  Cow(int col, int row, std::shared_ptr<const gfx::Surface> sprite = nullptr);

  int spawn_col;
  int spawn_row;
  std::shared_ptr<const gfx::Surface> sprite;
  int move_timer = COW_MOVE_DELAY;
  std::string facing;
  int _idle_wander_cd;
  int _idle_turn_cd;
  std::string _state = "idle";
  int _flee_timer = 0;
  Tile _flee_from{0, 0};

  // Grazes or flees; never deals damage, so always absent. The player is
  // not consulted.
  std::optional<int> update(Player& player, OccupiedSet& occupied) override;
  // A hit on a living cow makes it flee from the attacker's tile for
  // FLEE_DURATION frames; a new hit restarts the flight.
  void take_damage(int dmg, int attacker_col = 0, int attacker_row = 0) override;
  void draw(gfx::Surface& surface, int cam_x, int cam_y, gfx::Font* font = nullptr,
            const Player* player = nullptr) const override;
  // One flight step away from _flee_from.
  void _flee_move(OccupiedSet& occupied);

  int HP_MAX() const override { return COW_HP; }
  int ATK_DMG() const override { return 0; }
  int MOVE_DELAY() const override { return 0; }
  std::string_view enemy_name() const override { return "Vaca"; }
  const gfx::Surface* panel_spr() const override { return sprite.get(); }
  std::string_view direction() const override { return facing; }
  std::string_view kind() const override { return "cow"; }
  std::string_view state() const override { return _state; }
};

}  // namespace tv
