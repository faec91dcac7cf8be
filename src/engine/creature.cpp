/*
 * Holds what the creature kinds share. The world's free-tile and lit tests are kept in one
 * function-local record, and every step and lighting check goes through the entities wrappers.
 * search_first_step is a bounded breadth-first search on a square grid of predecessor indices,
 * reused between calls. Hostile::update chooses each frame between wandering and hunting by
 * Manhattan distance, and calls virtual hooks that PatrolHostile fills with patrol steps, facing
 * words and frame animation.
 */
#include "engine/creature.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/numbers.hpp"
#include "engine/player.hpp"
#include "engine/random.hpp"
#include "gfx/blit.hpp"
#include "gfx/draw.hpp"

namespace tv {
namespace {

struct WorldFunctions {
  TileFreeFn tile_free;
  IsLitFn is_lit;
};

// A function-local static exists on first use whatever the order of static initialisation; until
// installed both functions are empty.
WorldFunctions& world_functions() {
  static WorldFunctions fns;
  return fns;
}

}  // namespace

// The table's transparent comparator lets find take a string_view without building a string. The
// pointer is into the table itself.
const std::vector<gfx::Surface>* frames_for(const FrameTable* table, std::string_view facing) {
  if (table == nullptr) return nullptr;
  auto it = table->find(facing);
  return it == table->end() ? nullptr : &it->second;
}

void set_world_functions(TileFreeFn tile_free, IsLitFn is_lit) {
  world_functions() = WorldFunctions{std::move(tile_free), std::move(is_lit)};
}

namespace entities {

bool tile_free(int col, int row, const OccupiedSet& occupied) {
  const auto& f = world_functions().tile_free;
  // An empty function answers false, so step_to refuses every move.
  return f ? f(col, row, occupied) : false;
}

bool is_lit(int col, int row, const Player& player) {
  const auto& f = world_functions().is_lit;
  return f ? f(col, row, player) : true;
}

}  // namespace entities

// ---- Geometry and random choices --------------------------------------------------

std::string_view random_facing() {
  return RANDOM_FACINGS[static_cast<std::size_t>(rand_int(0, int(RANDOM_FACINGS.size()) - 1))];
}

Step facing_step(std::string_view facing) {
  if (facing == "frente") return {0, 1};
  if (facing == "espalda") return {0, -1};
  if (facing == "derecha") return {1, 0};
  if (facing == "izquierda") return {-1, 0};
  return {0, 0};
}

std::string_view facing_toward(int dc, int dr) {
  // Ties go horizontal: (2, −2) gives "derecha", and (0, 0) gives "izquierda" because dc > 0 is
  // false.
  if (std::abs(dc) >= std::abs(dr)) return dc > 0 ? "derecha" : "izquierda";
  return dr > 0 ? "frente" : "espalda";
}

// ---- Path searches ------------------------------------------------------------------

std::optional<Tile> search_first_step(Tile from, Tile goal, const OccupiedSet& occupied, int bound,
                                      std::span<const Step> dirs) {
  if (from == goal || bound <= 0) return std::nullopt;
  // Every admitted tile lies within bound + 1 of the start on each axis (a
  // diagonal step from a tile at distance bound − 1), so a square grid
  // around the start indexes them all.
  const int radius = bound + 1;
  // E.g. bound 3: radius 4, side 9, 81 cells, and the start sits at the centre index 4 × 9 + 4 =
  // 40.
  const int side = 2 * radius + 1;
  auto index = [&](int c, int r) {
    return (r - from.row + radius) * side + (c - from.col + radius);
  };
  auto inside = [&](int c, int r) {
    return std::abs(c - from.col) <= radius && std::abs(r - from.row) <= radius;
  };
  constexpr int kUnseen = -1;
  // Kept between searches (creatures search every few frames): a search
  // allocates only when it needs a larger grid than any before it.
  thread_local std::vector<int> pred;
  thread_local std::vector<Tile> queue;
  // The grid is refilled with kUnseen on every call. The queue is read by the moving head, not
  // popped, so it keeps every tile seen.
  pred.assign(static_cast<std::size_t>(side) * side, kUnseen);
  queue.clear();
  std::size_t head = 0;
  // The start is its own predecessor: this marks it seen and stops the walk back.
  pred[index(from.col, from.row)] = index(from.col, from.row);
  queue.push_back(from);
  // A goal outside the grid can never be entered, so it then gets no exemption from the free test.
  const bool goal_reachable = inside(goal.col, goal.row);
  bool found = false;
  while (head < queue.size()) {
    const Tile cur = queue[head++];
    if (cur == goal) {
      found = true;
      break;
    }
    // The goal test runs on dequeue, before this cut, so a goal exactly bound away is still found.
    if (manhattan(cur.col, cur.row, from.col, from.row) >= bound) continue;
    for (const Step& d : dirs) {
      const int nc = cur.col + d.dc, nr = cur.row + d.dr;
      if (!inside(nc, nr)) continue;
      const int ni = index(nc, nr);
      // The first visit wins, so among equally short paths the one whose earlier tiles came first
      // in dirs order is kept.
      if (pred[ni] != kUnseen) continue;
      const bool is_goal = goal_reachable && nc == goal.col && nr == goal.row;
      if (!is_goal && !entities::tile_free(nc, nr, occupied)) continue;
      pred[ni] = index(cur.col, cur.row);
      queue.push_back(Tile{nc, nr});
    }
  }
  if (!found) return std::nullopt;
  // Walk back from the goal to the tile whose predecessor is the start.
  const int start = index(from.col, from.row);
  int at = index(goal.col, goal.row);
  while (pred[at] != start) at = pred[at];
  // E.g. side 9, radius 4, at 41: 41 % 9 − 4 = 1 column right, 41 / 9 − 4 = 0 rows.
  return Tile{from.col + at % side - radius, from.row + at / side - radius};
}

std::optional<Tile> chase_first_step(Tile from, Tile goal, const OccupiedSet& occupied, int bound) {
  // Diagonal paths are tried only when no side-step path exists within the bound.
  if (auto step = search_first_step(from, goal, occupied, bound, SIDE_DIRS)) return step;
  return search_first_step(from, goal, occupied, bound, DIRS8);
}

// ---- Drawing helpers --------------------------------------------------------------------

void draw_label(gfx::Surface& surface, gfx::Font& font, std::string_view text, Color color,
                int center_x, int top) {
  if (text.empty()) return;
  // floordiv halves the width: a 37-pixel text gets left = center_x − 18.
  const int left = center_x - floordiv(font.width(text), 2);
  // The shadow goes first so the coloured text is drawn over it.
  gfx::draw_text(surface, font, text, Color(0, 0, 0), gfx::Point{left + 1, top + 1});
  gfx::draw_text(surface, font, text, color, gfx::Point{left, top});
}

void draw_bar(gfx::Surface& surface, gfx::Rect r, Color fill, int value, int value_max,
              Color outline) {
  gfx::draw_rect(surface, C_BAR_BG, r);
  if (value_max != 0) {
    // E.g. width 32, hp 7 of 10: 22.4 truncates to 22 pixels. hp at or below 0 draws no fill, and
    // min keeps an overfull bar inside.
    const int w = trunc_int(double(r.w) * value / value_max);
    if (w > 0) gfx::draw_rect(surface, fill, gfx::Rect{r.x, r.y, std::min(w, r.w), r.h});
  }
  gfx::draw_rect(surface, outline, r, 1);
}

// ---- Creature ------------------------------------------------------------------------------

void Creature::take_damage(int dmg, int, int) {
  hp -= dmg;
  // hp can go below zero; a dead creature stays dead however it is hit later.
  alive = hp > 0;
}

bool Creature::is_adjacent_to(int c, int r) const {
  const int dc = std::abs(c - col), dr = std::abs(r - row);
  // E.g. a creature at (4, 4) is adjacent to (5, 5) and (4, 3) but not to (4, 4) or (6, 4).
  return dc <= 1 && dr <= 1 && (dc != 0 || dr != 0);
}

bool Creature::step_to(int c, int r, OccupiedSet& occupied) {
  if (!entities::tile_free(c, r, occupied)) return false;
  // The old tile's entry is moved to the new tile: a step allocates nothing.
  auto entry = occupied.extract(Tile{col, row});
  col = c;
  row = r;
  if (entry) {
    entry.value() = Tile{col, row};
    occupied.insert(std::move(entry));
  } else {
    occupied.insert(Tile{col, row});
  }
  return true;
}

// ---- Hostile -----------------------------------------------------------------------------------

Hostile::Hostile(int col_, int row_, const HostileTraits& traits)
    : Creature(col_, row_, traits.hp_max),
      move_timer(traits.move_delay),
      atk_timer(traits.atk_delay),
      _idle_wander_cd(rand_int(traits.wander_min, traits.wander_max)),
      _idle_turn_cd(rand_int(traits.turn_min, traits.turn_max)),
      traits_(&traits) {}

std::optional<int> Hostile::update(Player& player, OccupiedSet& occupied) {
  if (!alive) return std::nullopt;
  const HostileTraits& t = *traits_;
  const int d = manhattan(col, row, player.col, player.row);

  // At exactly hunt_range the creature hunts. In each mode the other mode's counters stay frozen.
  if (d > t.hunt_range) {
    // Far from the player: wander; the hunting timers stand still.
    _state = "idle";
    on_idle();
    --_idle_wander_cd;
    --_idle_turn_cd;
    if (_idle_turn_cd <= 0) {
      _idle_turn_cd = rand_int(t.turn_min, t.turn_max);
      idle_turn();
    }
    bool moved = false;
    if (_idle_wander_cd <= 0) {
      _idle_wander_cd = rand_int(t.wander_min, t.wander_max);
      moved = idle_step(occupied);
    }
    _tick_anim(moved);
    return std::nullopt;
  }

  // Hunting. Adjacency is judged before this frame's step, so a creature
  // that steps next to the player bites on a later frame.
  _state = "chase";
  --move_timer;
  --atk_timer;
  const bool adjacent = is_adjacent_to(player.col, player.row);
  on_contact(adjacent);
  std::optional<int> dealt;
  if (adjacent && atk_timer <= 0) {
    atk_timer = t.atk_delay;
    dealt = t.atk_dmg;
    // The player's hp floors at 0, while the full atk_dmg is still reported.
    player.hp = std::max(0, player.hp - t.atk_dmg);
  }
  bool moving = false;
  // The move delay restarts even when adjacent, and moving is reported for an attempt even if no
  // step was taken.
  if (move_timer <= 0) {
    move_timer = t.move_delay;
    if (!adjacent) {
      _move_toward(player.col, player.row, occupied);
      moving = true;
    }
  }
  _tick_anim(moving);
  return dealt;
}

void Hostile::_move_toward(int pc, int pr, OccupiedSet& occupied) {
  if (col == pc && row == pr) return;
  face_toward(pc, pr);
  if (auto step = chase_first_step(Tile{col, row}, Tile{pc, pr}, occupied, traits_->search_bound)) {
    // When the first tile is the chased tile itself, step_to still refuses it unless the free test
    // passes.
    step_to(step->col, step->row, occupied);
    return;
  }
  no_path_step(pc, pr, occupied);
}

void Hostile::draw(gfx::Surface& surface, int cam_x, int cam_y, gfx::Font* font,
                   const Player* player) const {
  const HostileTraits& t = *traits_;
  const int sx = x() - cam_x, sy = y() - cam_y;
  const bool lit = player == nullptr || entities::is_lit(col, row, *player);
  if (lit) {
    draw_picture(surface, sx, sy);
    draw_bar(surface, gfx::Rect{sx + t.bar.x, sy + t.bar.y, t.bar.w, t.bar.h}, t.bar_fill, hp,
             t.hp_max, C_WHITE);
  } else {
    gfx::draw_rect(surface, UNLIT_GREEN, gfx::Rect{sx + 2, sy + 2, t.unlit_size, t.unlit_size}, 1);
  }
  if (font != nullptr)
    draw_label(surface, *font, t.name, lit ? t.name_color : UNLIT_GREEN, sx + t.name_dx,
               sy + t.name_dy);
}

// ---- PatrolHostile ------------------------------------------------------------------------------

PatrolHostile::PatrolHostile(int col_, int row_, const HostileTraits& traits, int patrol_range,
                             int anim_speed)
    : Hostile(col_, row_, traits),
      spawn_col(col_),
      spawn_row(row_),
      anim_timer(anim_speed),
      patrol_range_(patrol_range),
      anim_speed_(anim_speed) {}

void PatrolHostile::_set_direction_toward(int tc, int tr) {
  facing = std::string(facing_toward(tc - col, tr - row));
}

void PatrolHostile::idle_turn() { facing = std::string(random_facing()); }

bool PatrolHostile::idle_step(OccupiedSet& occupied) {
  const Step s = facing_step(facing);
  const int nc = col + s.dc, nr = row + s.dr;
  const bool in_patrol =
      std::abs(nc - spawn_col) <= patrol_range_ && std::abs(nr - spawn_row) <= patrol_range_;
  // E.g. at spawn_col + 10 facing "derecha", the step would leave the square, so
  // facing_toward(−10, …) turns it to "izquierda" for the next try.
  if (in_patrol && step_to(nc, nr, occupied)) return true;
  // Blocked or outside the patrol square: look back toward home.
  _set_direction_toward(spawn_col, spawn_row);
  return false;
}

void PatrolHostile::_tick_anim(bool moving) {
  --anim_timer;
  if (anim_timer > 0) return;
  anim_timer = anim_speed_;
  const auto* frames = anim_list(moving);
  // The modulo keeps the index within the list chosen now, which can differ from the last one.
  if (frames != nullptr && !frames->empty())
    anim_frame = (anim_frame + 1) % static_cast<int>(frames->size());
}

void PatrolHostile::draw_frame(gfx::Surface& surface, const std::vector<gfx::Surface>* frames,
                               int sx, int sy, int off, Color fallback) const {
  if (frames == nullptr || frames->empty()) {
    gfx::draw_rect(surface, fallback, gfx::Rect{sx, sy, TILE_SIZE, TILE_SIZE});
    return;
  }
  // Clamping covers an anim_frame left over from a longer list.
  const int i = std::clamp(anim_frame, 0, static_cast<int>(frames->size()) - 1);
  gfx::blit(surface, (*frames)[static_cast<std::size_t>(i)], gfx::Point{sx - off, sy - off});
}

}  // namespace tv
