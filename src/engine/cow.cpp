/*
 * Gives the cow its grazing, its flight and its look. update runs once per frame: while _state is
 * "flee" and _flee_timer runs, it steps away from _flee_from every COW_FLEE_DELAY frames;
 * otherwise two random counters turn the cow and step it inside the square around its spawn tile.
 * Here take_damage alone enters "flee", update alone leaves it, and draw shows the same state word
 * in the label.
 */
#include "engine/cow.hpp"

#include <cstdlib>

#include "engine/numbers.hpp"
#include "engine/random.hpp"
#include "gfx/blit.hpp"
#include "gfx/draw.hpp"

namespace tv {

namespace {
constexpr Color kHpFill{80, 180, 80};
constexpr Color kLabel{180, 160, 100};

// The picture mirrored for "izquierda". The cows share one picture, so one
// mirrored copy serves them all; it is made again only when the picture is
// another one.
const gfx::Surface& mirrored(const std::shared_ptr<const gfx::Surface>& picture) {
  // Holding `source` keeps the compared picture alive, so no other picture can reuse its address
  // and be mistaken for it.
  static std::shared_ptr<const gfx::Surface> source, flipped;
  if (source != picture) {
    flipped = std::make_shared<const gfx::Surface>(gfx::flip_x(*picture));
    source = picture;
  }
  return *flipped;
}

}  // namespace

gfx::Surface create_cow_sprite() {
  using gfx::Point;
  using gfx::Rect;
  gfx::Surface s(COW_SIZE, COW_SIZE);
  gfx::draw_ellipse(s, Color(160, 120, 80), Rect{4, 12, 32, 20});  // body
  gfx::draw_circle(s, Color(170, 130, 90), Point{8, 14}, 7);       // head
  const Color horn(140, 100, 60);
  gfx::draw_circle(s, horn, Point{4, 8}, 3);
  gfx::draw_circle(s, horn, Point{12, 8}, 3);
  const Color eye(40, 30, 20);
  gfx::draw_circle(s, eye, Point{6, 13}, 2);
  gfx::draw_circle(s, eye, Point{10, 13}, 2);
  const Color spot(240, 230, 220);
  gfx::draw_ellipse(s, spot, Rect{14, 14, 10, 8});
  gfx::draw_ellipse(s, spot, Rect{26, 18, 7, 6});
  const Color leg(120, 90, 60), hoof(60, 50, 40);
  for (int lx : {10, 18, 26}) {
    gfx::draw_rect(s, leg, Rect{lx, 30, 4, 8});
    gfx::draw_rect(s, hoof, Rect{lx, 36, 4, 3});
  }
  gfx::draw_line(s, leg, Point{35, 16}, Point{38, 10}, 2);  // tail
  return s;
}

// Without a picture the cow draws its own unshared one. Random starting counters keep cows made on
// one frame from turning together.
Cow::Cow(int col_, int row_, std::shared_ptr<const gfx::Surface> sprite_)
    : Creature(col_, row_, COW_HP),
      spawn_col(col_),
      spawn_row(row_),
      sprite(sprite_ ? std::move(sprite_)
                     : std::make_shared<const gfx::Surface>(create_cow_sprite())),
      facing(random_facing()),
      _idle_wander_cd(rand_int(IDLE_WANDER_MIN, IDLE_WANDER_MAX)),
      _idle_turn_cd(rand_int(IDLE_TURN_MIN, IDLE_TURN_MAX)) {}

void Cow::take_damage(int dmg, int attacker_col, int attacker_row) {
  Creature::take_damage(dmg);
  // A dead cow keeps its state. Each hit on a living cow resets the timer and the flee-from tile,
  // even mid-flight.
  if (!alive) return;
  _state = "flee";
  _flee_timer = FLEE_DURATION;
  _flee_from = Tile{attacker_col, attacker_row};
}

std::optional<int> Cow::update(Player&, OccupiedSet& occupied) {
  if (!alive) return std::nullopt;
  --move_timer;

  if (_state == "flee" && _flee_timer > 0) {
    // Fleeing: the grazing counters stand still.
    if (--_flee_timer == 0) {
      _state = "idle";
      return std::nullopt;
    }
    // move_timer also runs down while grazing and may already be below zero, so flight can start
    // on the first frame.
    if (move_timer <= 0) {
      move_timer = COW_FLEE_DELAY;
      _flee_move(occupied);
    }
    return std::nullopt;
  }

  --_idle_wander_cd;
  --_idle_turn_cd;
  if (_idle_turn_cd <= 0) {
    _idle_turn_cd = rand_int(IDLE_TURN_MIN, IDLE_TURN_MAX);
    facing = std::string(random_facing());
  }
  if (move_timer <= 0 && _idle_wander_cd <= 0) {
    _idle_wander_cd = rand_int(IDLE_WANDER_MIN, IDLE_WANDER_MAX);
    move_timer = COW_MOVE_DELAY;
    const Step s = facing_step(facing);
    const int nc = col + s.dc, nr = row + s.dr;
    // With PATROL_RANGE 10 the pasture is a 21 × 21 square. An outside or taken tile costs the
    // step and draws a new facing, possibly the same one.
    const bool in_pasture =
        std::abs(nc - spawn_col) <= PATROL_RANGE && std::abs(nr - spawn_row) <= PATROL_RANGE;
    if (!(in_pasture && step_to(nc, nr, occupied))) facing = std::string(random_facing());
  }
  return std::nullopt;
}

void Cow::_flee_move(OccupiedSet& occupied) {
  int dc = sign(col - _flee_from.col);
  const int dr = sign(row - _flee_from.row);
  if (dc == 0 && dr == 0) dc = rand_int(0, 1) == 0 ? -1 : 1;
  // Straight away first, then each axis alone, then at right angles.
  const Step candidates[] = {{dc, dr}, {dc, 0}, {0, dr}, {-dr, dc}, {dr, -dc}};
  // E.g. cow (5, 3), attacker (2, 3): it tries (1, 0) twice, then (0, 0), (0, 1), (0, −1). If none
  // is accepted, the cow keeps its tile and facing.
  for (const Step& s : candidates) {
    if (step_to(col + s.dc, row + s.dr, occupied)) {
      facing = std::string(facing_toward(s.dc, s.dr));
      return;
    }
  }
}

void Cow::draw(gfx::Surface& surface, int cam_x, int cam_y, gfx::Font* font,
               const Player* player) const {
  const int sx = x() - cam_x, sy = y() - cam_y;
  const bool lit = player == nullptr || entities::is_lit(col, row, *player);
  if (lit) {
    if (sprite) {
      const gfx::Surface* pic = facing == "izquierda" ? &mirrored(sprite) : sprite.get();
      // Centres the picture on the tile: a 40-pixel picture on a 32-pixel tile gives off 4.
      const int off = (COW_SIZE - TILE_SIZE) / 2;
      gfx::blit(surface, *pic, gfx::Point{sx - off, sy - off});
    }
    draw_bar(surface, gfx::Rect{sx, sy - 7, TILE_SIZE, 4}, kHpFill, hp, COW_HP, C_WHITE);
  } else {
    // Unlit cows show only an outline, no picture or bar.
    gfx::draw_rect(surface, UNLIT_GREEN, gfx::Rect{sx + 2, sy + 2, 28, 28}, 1);
  }
  if (font != nullptr) {
    const std::string label = _state == "flee" ? "Vaca (huyendo)" : "Vaca";
    draw_label(surface, *font, label, lit ? kLabel : UNLIT_GREEN, sx + TILE_SIZE / 2, sy - 18);
  }
}

}  // namespace tv
