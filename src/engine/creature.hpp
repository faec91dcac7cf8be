#pragma once
// What every creature on the map shares: the common interface the game loop,
// the enemy list and the monster sync use (Rat, Orc, Bichito, Cow), the two
// world questions the creatures ask (is a tile free, is a tile lit), the
// chase searches, and the idle wandering helpers.
//
// The creatures do not depend on the world unit: the game installs the
// world's free-tile and lit tests once with set_world_functions before it
// creates any creature. Until then no creature (and no player) can step and
// every creature is drawn lit.

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/constants.hpp"
#include "engine/world.hpp"
#include "gfx/surface.hpp"
#include "gfx/text.hpp"

namespace tv {

class Player;

// Frames of an animated creature: facing word → list of pictures. The
// tables belong to the assets record, which lives for the whole run;
// creatures only point at them.
using FrameTable = std::map<std::string, std::vector<gfx::Surface>, std::less<>>;

// The frame list of a facing; nullptr when the table or the entry is missing.
const std::vector<gfx::Surface>* frames_for(const FrameTable* table, std::string_view facing);

// ---- World functions ---------------------------------------------------------------

using TileFreeFn = std::function<bool(int col, int row, const OccupiedSet& occupied)>;
using IsLitFn = std::function<bool(int col, int row, const Player& player)>;

// Installs the world's free-tile and lit tests. Empty functions uninstall
// them (tests use this to start over).
void set_world_functions(TileFreeFn tile_free, IsLitFn is_lit);

namespace entities {
// The installed free-tile test; false while none is installed, so nothing
// moves. Creatures and the player step only through this test.
bool tile_free(int col, int row, const OccupiedSet& occupied);
// The installed lit test; true while none is installed.
bool is_lit(int col, int row, const Player& player);
}  // namespace entities

// ---- Shared geometry and random choices -------------------------------------------

// The four facing words in the order random facings are drawn from.
inline constexpr std::array<std::string_view, 4> RANDOM_FACINGS = {"frente", "espalda", "derecha",
                                                                   "izquierda"};
// A uniformly chosen facing word.
std::string_view random_facing();
// The one-tile offset of a facing: "frente" down, "espalda" up, "derecha"
// right, "izquierda" left; (0, 0) for an unknown word.
Step facing_step(std::string_view facing);
// The facing toward an offset: horizontal when |dc| ≥ |dr| ("derecha" for
// dc > 0, else "izquierda"), otherwise "frente" for dr > 0, else "espalda".
std::string_view facing_toward(int dc, int dr);

constexpr int sign(int v) { return (v > 0) - (v < 0); }
constexpr int manhattan(int c1, int r1, int c2, int r2) {
  return (c1 > c2 ? c1 - c2 : c2 - c1) + (r1 > r2 ? r1 - r2 : r2 - r1);
}

// Side neighbours in search order: up, down, left, right.
inline constexpr std::array<Step, 4> SIDE_DIRS = {{{0, -1}, {0, 1}, {-1, 0}, {1, 0}}};

// Breadth-first search from `from` to `goal` through free tiles (the goal
// itself is admitted even though someone stands on it). Neighbours are
// visited in the order of `dirs`; a tile `bound` or more (Manhattan) from
// `from` is not expanded. Returns the first tile of the path found, or
// absent when the goal was not reached (or `from` is the goal).
std::optional<Tile> search_first_step(Tile from, Tile goal, const OccupiedSet& occupied, int bound,
                                      std::span<const Step> dirs);
// The chase: search A with side steps only; when it fails, search B with
// the eight neighbours of DIRS8 (diagonals taken without looking at the two
// tiles beside them).
std::optional<Tile> chase_first_step(Tile from, Tile goal, const OccupiedSet& occupied, int bound);

// ---- Shared drawing ------------------------------------------------------------------

// Colour of a creature seen outside the player's light.
inline constexpr Color UNLIT_GREEN{40, 180, 60};

// A text centred on `center_x` with its top at `top`, over a black copy of
// itself one pixel down and right.
void draw_label(gfx::Surface& surface, gfx::Font& font, std::string_view text, Color color,
                int center_x, int top);
// A health bar: `C_BAR_BG` over the whole rectangle, a fill of the whole part
// of (width × hp / hp_max) pixels when above 0, then a 1-pixel outline.
void draw_bar(gfx::Surface& surface, gfx::Rect r, Color fill, int value, int value_max,
              Color outline);

// ---- The creature interface -----------------------------------------------------------

class Creature {
 public:
  virtual ~Creature() = default;

  int col = 0;
  int row = 0;
  int hp = 0;
  bool alive = true;

  // Pixel position of the tile's top-left corner.
  int x() const { return col * TILE_SIZE; }
  int y() const { return row * TILE_SIZE; }

  // One frame of behaviour; the damage dealt to the player (already taken
  // from the player's hp), or absent.
  virtual std::optional<int> update(Player& player, OccupiedSet& occupied) = 0;
  // Lowers hp; the creature dies at 0 or below. Only the cow cares about
  // the attacker's tile.
  virtual void take_damage(int dmg, int attacker_col = 0, int attacker_row = 0);
  // True for the eight tiles around the creature (not its own tile).
  bool is_adjacent_to(int c, int r) const;
  // Draws on the game view; `player` decides the lighting (none: lit).
  virtual void draw(gfx::Surface& surface, int cam_x, int cam_y, gfx::Font* font = nullptr,
                    const Player* player = nullptr) const = 0;

  virtual int HP_MAX() const = 0;
  virtual int ATK_DMG() const = 0;
  // Frames between chase steps; 0 for a creature without one (the cow).
  virtual int MOVE_DELAY() const = 0;
  virtual std::string_view enemy_name() const = 0;
  // The picture of the enemy list; nullptr when there is none.
  virtual const gfx::Surface* panel_spr() const = 0;
  // Facing word; creatures without a facing word answer "frente".
  virtual std::string_view direction() const { return "frente"; }
  // "rat", "orc", "bichito" or "cow".
  virtual std::string_view kind() const = 0;
  // The behaviour state word ("idle", "chase", "attack", "flee").
  virtual std::string_view state() const = 0;

 protected:
  Creature(int col_, int row_, int hp_) : col(col_), row(row_), hp(hp_) {}
  Creature(const Creature&) = default;
  Creature& operator=(const Creature&) = default;
  // Moves to (c, r) if that tile is free, keeping the occupied set right.
  bool step_to(int c, int r, OccupiedSet& occupied);
};

// ---- Hostile creatures ------------------------------------------------------------------

// The numbers and looks that tell the hostile kinds apart.
struct HostileTraits {
  int hp_max;
  int atk_dmg;
  int move_delay;
  int atk_delay;
  int hunt_range;  // Manhattan distance within which the player is hunted
  int wander_min, wander_max;
  int turn_min, turn_max;
  int search_bound;
  std::string_view name;
  gfx::Rect bar;  // HP bar, relative to the tile's screen position
  Color bar_fill;
  Color name_color;
  int name_dx, name_dy;  // label centre and top, relative to the tile
  int unlit_size;        // edge of the outline drawn when unlit
};

// A creature that wanders while the player is far, hunts the player within
// its range and bites on a fixed delay while standing next to the player.
class Hostile : public Creature {
 public:
  int move_timer;
  int atk_timer;
  int _idle_wander_cd;
  int _idle_turn_cd;
  std::string _state = "idle";

  std::optional<int> update(Player& player, OccupiedSet& occupied) override;
  void draw(gfx::Surface& surface, int cam_x, int cam_y, gfx::Font* font = nullptr,
            const Player* player = nullptr) const override;

  int HP_MAX() const override { return traits_->hp_max; }
  int ATK_DMG() const override { return traits_->atk_dmg; }
  int MOVE_DELAY() const override { return traits_->move_delay; }
  std::string_view enemy_name() const override { return traits_->name; }
  std::string_view state() const override { return _state; }
  const HostileTraits& traits() const { return *traits_; }

  // One chase step toward the tile (pc, pr): turn toward it, search a path
  // and take its first step when that tile is free.
  void _move_toward(int pc, int pr, OccupiedSet& occupied);

 protected:
  Hostile(int col_, int row_, const HostileTraits& traits);
  Hostile(const Hostile&) = default;
  Hostile& operator=(const Hostile&) = default;

  // Idle mode has begun (again) this frame.
  virtual void on_idle() {}
  // The idle turn counter ran out: pick a new facing.
  virtual void idle_turn() = 0;
  // The idle wander counter ran out: try a step; true when one was taken.
  virtual bool idle_step(OccupiedSet& occupied) = 0;
  // Hunting this frame; whether the player stands next to the creature.
  virtual void on_contact(bool adjacent) = 0;
  // Turn toward the tile being chased.
  virtual void face_toward(int tc, int tr) = 0;
  // What to do when both searches fail.
  virtual void no_path_step(int pc, int pr, OccupiedSet& occupied) {}
  // One animation tick.
  virtual void _tick_anim(bool moving) {}
  // The picture at the tile's screen position (lit only).
  virtual void draw_picture(gfx::Surface& surface, int sx, int sy) const = 0;

 private:
  const HostileTraits* traits_;
};

// The orc and the night creature: a facing word, a patrol square around the
// spawn tile for idle steps, and animation frames.
class PatrolHostile : public Hostile {
 public:
  int spawn_col;
  int spawn_row;
  std::string facing = "frente";
  int anim_frame = 0;
  int anim_timer;
  bool is_attacking = false;

  std::string_view direction() const override { return facing; }
  int patrol_range() const { return patrol_range_; }
  // Faces the tile (tc, tr) by the facing rule.
  void _set_direction_toward(int tc, int tr);

 protected:
  PatrolHostile(int col_, int row_, const HostileTraits& traits, int patrol_range, int anim_speed);
  PatrolHostile(const PatrolHostile&) = default;
  PatrolHostile& operator=(const PatrolHostile&) = default;

  void on_idle() override { is_attacking = false; }
  void idle_turn() override;
  bool idle_step(OccupiedSet& occupied) override;
  void on_contact(bool adjacent) override { is_attacking = adjacent; }
  void face_toward(int tc, int tr) override { _set_direction_toward(tc, tr); }
  void _tick_anim(bool moving) override;
  // The frame list the animation advances through.
  virtual const std::vector<gfx::Surface>* anim_list(bool moving) const = 0;
  // Draws frame min(anim_frame, n − 1) of `frames` at (sx − off, sy − off),
  // or a 32 × 32 square of `fallback` when the list is missing or empty.
  void draw_frame(gfx::Surface& surface, const std::vector<gfx::Surface>* frames, int sx, int sy,
                  int off, Color fallback) const;

 private:
  int patrol_range_;
  int anim_speed_;
};

}  // namespace tv
