/*
 * Drives the three monster kinds one update at a time against a FakeWorld, checking their
 * constants and when they hunt, bite, step, patrol and animate, then how they draw. The fixture
 * seeds the random generator with a fixed value so wandering is repeatable. It keeps the player at
 * (50, 50), keeps an occupied set that the monsters update as they move, and owns every placed
 * creature so references to them stay valid. A creature placed through the helpers has its tile in
 * occ; tests that retire one erase its tile and mark it dead. The two search functions are also
 * called directly, with a step bound of 18.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/bichito.hpp"
#include "engine/fake_world.hpp"
#include "engine/orc.hpp"
#include "engine/player.hpp"
#include "engine/random.hpp"
#include "engine/rat.hpp"
#include "gfx/text.hpp"

namespace tv {
namespace {

using testing::FakeWorld;

// One frame table with a single solid picture per facing.
FrameTable one_frame_table(int size, gfx::Color c, int frames = 1) {
  // Each facing in RANDOM_FACINGS gets `frames` identical solid pictures, so a pixel's colour
  // tells which list a monster drew from, though not which frame.
  FrameTable t;
  for (std::string_view f : RANDOM_FACINGS) {
    auto& list = t[std::string(f)];
    for (int i = 0; i < frames; ++i) list.push_back(testing::solid_surface(size, size, c));
  }
  return t;
}

class Monsters : public ::testing::Test {
 protected:
  // A fixed seed makes the random idle cooldowns and wander choices the same on every run.
  Monsters() { seed_rng(1234); }

  // Places a creature on the map: its tile joins the occupied set.
  template <typename T>
  T& place(std::unique_ptr<T> c) {
    // The tile is read before ownership moves into owned, whose unique_ptr keeps the returned
    // reference valid for the whole test.
    occ.insert(Tile{c->col, c->row});
    T& ref = *c;
    owned.push_back(std::move(c));
    return ref;
  }
  Rat& rat(int c, int r) { return place(std::make_unique<Rat>(c, r, &rat_spr)); }
  Orc& orc(int c, int r) {
    return place(std::make_unique<Orc>(c, r, &orc_walk, &orc_idle, &orc_attack));
  }
  Bichito& bichito(int c, int r) { return place(std::make_unique<Bichito>(c, r, &bichito_walk)); }
  // Moves the player and its occupied tile together, so monsters never see a stale player tile.
  void put_player(int c, int r) {
    occ.erase(Tile{player.col, player.row});
    player.col = c;
    player.row = r;
    occ.insert(Tile{c, r});
  }

  FakeWorld world;
  Player player{50, 50};
  // The player's starting tile is occupied from the start, matching player{50, 50}.
  OccupiedSet occ{{50, 50}};
  gfx::Surface rat_spr = testing::solid_surface(28, 28, gfx::Color(90, 90, 90));
  // Each list has its own colour and frame count (6 walking, 4 idle, 8 attacking), so tests can
  // tell the lists apart by colour and by where the frame index wraps.
  FrameTable orc_walk = one_frame_table(48, gfx::Color(10, 100, 10), 6);
  FrameTable orc_idle = one_frame_table(48, gfx::Color(10, 10, 100), 4);
  FrameTable orc_attack = one_frame_table(48, gfx::Color(100, 10, 10), 8);
  FrameTable bichito_walk = one_frame_table(56, gfx::Color(120, 0, 120), 4);
  std::vector<std::unique_ptr<Creature>> owned;
};

TEST_F(Monsters, ClassConstants) {
  struct Case {
    Creature* c;
    int hp_max, atk, delay;
    const char* name;
    const char* kind;
  };
  const Case cases[] = {
      {&rat(10, 10), 20, 3, 40, "Rata", "rat"},
      {&orc(12, 10), 80, 8, 58, "Orco", "orc"},
      {&bichito(14, 10), 120, 12, 45, "Bichito", "bichito"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(k.c->HP_MAX(), k.hp_max) << k.kind;
    EXPECT_EQ(k.c->hp, k.hp_max) << k.kind;
    EXPECT_EQ(k.c->ATK_DMG(), k.atk) << k.kind;
    EXPECT_EQ(k.c->MOVE_DELAY(), k.delay) << k.kind;
    EXPECT_EQ(k.c->enemy_name(), k.name) << k.kind;
    EXPECT_EQ(k.c->kind(), k.kind) << k.kind;
    EXPECT_EQ(k.c->state(), "idle") << k.kind;
    EXPECT_EQ(k.c->direction(), "frente") << k.kind;
    EXPECT_TRUE(k.c->alive);
  }
  // owned keeps creation order, so index 0 is the rat, 1 the orc and 2 the bichito from the table
  // above.
  const Rat& r = static_cast<Rat&>(*owned[0]);
  // Movement timers start at the move delay, while the idle cooldowns start at random values
  // within the ranges checked below.
  EXPECT_EQ(r.move_timer, 40);
  EXPECT_EQ(r.atk_timer, 70);
  EXPECT_GE(r._idle_wander_cd, 60);
  EXPECT_LE(r._idle_wander_cd, 180);
  EXPECT_GE(r._idle_turn_cd, 40);
  EXPECT_LE(r._idle_turn_cd, 120);
  const Orc& o = static_cast<Orc&>(*owned[1]);
  EXPECT_EQ(o.atk_timer, 104);
  EXPECT_EQ(o.anim_timer, 7);
  EXPECT_EQ(o.spawn_col, 12);
  const Bichito& b = static_cast<Bichito&>(*owned[2]);
  EXPECT_EQ(b.atk_timer, 80);
  EXPECT_EQ(b.anim_timer, 8);
}

TEST_F(Monsters, PanelPictures) {
  EXPECT_EQ(rat(1, 1).panel_spr(), &rat_spr);
  EXPECT_EQ(orc(3, 1).panel_spr(), &orc_idle.at("frente").front());
  EXPECT_EQ(bichito(5, 1).panel_spr(), &bichito_walk.at("frente").front());
  // Built without frame tables, these have no panel picture.
  EXPECT_EQ(Orc(7, 1, nullptr, nullptr, nullptr).panel_spr(), nullptr);
  EXPECT_EQ(Bichito(9, 1, nullptr).panel_spr(), nullptr);
}

TEST_F(Monsters, HuntingDistance) {
  struct Case {
    const char* kind;
    int distance;
    const char* state;
  };
  const Case cases[] = {
      {"rat", 12, "chase"}, {"rat", 13, "idle"},      {"orc", 12, "chase"},
      {"orc", 13, "idle"},  {"bichito", 14, "chase"}, {"bichito", 15, "idle"},
  };
  for (const Case& c : cases) {
    // Split the distance over both axes: Manhattan, not straight-line.
    const int dc = c.distance / 2, dr = c.distance - dc;
    Creature* k = std::string_view(c.kind) == "rat" ? static_cast<Creature*>(&rat(50 - dc, 50 - dr))
                  : std::string_view(c.kind) == "orc"
                      ? static_cast<Creature*>(&orc(50 - dc, 50 - dr))
                      : &bichito(50 - dc, 50 - dr);
    k->update(player, occ);
    EXPECT_EQ(k->state(), c.state) << c.kind << " at " << c.distance;
    // Each case retires its monster so it neither blocks nor hunts during the next case.
    occ.erase(Tile{k->col, k->row});
    k->alive = false;
  }
}

TEST_F(Monsters, RatNextToThePlayerBitesOnThe70thFrameThenEvery70) {
  Rat& r = rat(51, 50);
  std::vector<int> bites;
  // Adjacent from the start, the rat attacks on its 70-frame attack timer: bites at frames 70, 140
  // and 210, 3 hp each, 9 in all.
  for (int frame = 1; frame <= 210; ++frame) {
    if (auto d = r.update(player, occ)) {
      EXPECT_EQ(*d, 3);
      bites.push_back(frame);
    }
    EXPECT_EQ(r.state(), "attack");
  }
  EXPECT_EQ(bites, (std::vector<int>{70, 140, 210}));
  EXPECT_EQ(player.hp, 91);
  EXPECT_EQ(r.col, 51);  // never stepped
  EXPECT_EQ(r.row, 50);
}

TEST_F(Monsters, BiteNeverTakesHpBelowZero) {
  Orc& o = orc(51, 51);
  // With the timer at 1 the next update bites; 8 damage against 5 hp is clamped at 0.
  o.atk_timer = 1;
  player.hp = 5;
  EXPECT_EQ(o.update(player, occ), std::optional<int>(8));
  EXPECT_EQ(player.hp, 0);
}

TEST_F(Monsters, DiagonalNeighbourIsBittenNotApproached) {
  // All eight neighbours count as adjacent, diagonals included. With both timers at 1 the rat
  // bites rather than steps, yet its move timer still restarts at 40.
  for (const Step& d : DIRS8) {
    Rat& r = rat(50 + d.dc, 50 + d.dr);
    r.atk_timer = 1;
    r.move_timer = 1;
    EXPECT_EQ(r.update(player, occ), std::optional<int>(3));
    EXPECT_EQ(r.col, 50 + d.dc);
    EXPECT_EQ(r.row, 50 + d.dr);
    EXPECT_EQ(r.move_timer, 40);  // restarted though it did not move
    occ.erase(Tile{r.col, r.row});
    r.alive = false;
  }
  // Two tiles away diagonally is not adjacent, and neither is the creature's own tile.
  EXPECT_FALSE(rat(52, 52).is_adjacent_to(50, 50));
  EXPECT_FALSE(rat(54, 54).is_adjacent_to(54, 54));  // its own tile
}

TEST_F(Monsters, ChasingRatBitesOnTheFrameAfterSteppingNextToThePlayer) {
  // Three columns from the player, the rat steps at frames 40 and 80 and reaches column 49. Its
  // attack timer has counted down since frame 1 and is already at or below zero, so the first
  // update in which it is adjacent, frame 81, bites at once.
  Rat& r = rat(47, 50);
  int stepped_adjacent = 0, first_bite = 0;
  for (int frame = 1; frame <= 200 && first_bite == 0; ++frame) {
    const bool was_adjacent = r.is_adjacent_to(player.col, player.row);
    if (r.update(player, occ)) first_bite = frame;
    if (!was_adjacent && r.is_adjacent_to(player.col, player.row)) stepped_adjacent = frame;
  }
  EXPECT_EQ(stepped_adjacent, 80);  // steps on frames 40 and 80
  EXPECT_EQ(first_bite, 81);
  EXPECT_EQ(r.col, 49);
  // Each step moves the rat's entry in occ: the new tile is added and the old one removed.
  EXPECT_TRUE(occ.contains({49, 50}));
  EXPECT_FALSE(occ.contains({47, 50}));
  EXPECT_FALSE(occ.contains({48, 50}));
}

TEST_F(Monsters, IdleTimersStandStillAndHuntingTimersRunBelowZero) {
  Orc& o = orc(20, 20);  // 60 tiles away: idle
  // Far away the orc is idle, and neither of its timers counts down.
  for (int i = 0; i < 30; ++i) o.update(player, occ);
  EXPECT_EQ(o.move_timer, 58);
  EXPECT_EQ(o.atk_timer, 104);
  put_player(20, 24);
  o.move_timer = 1000;  // keep it from stepping
  // Four rows away the orc chases. Its attack timer keeps counting past zero, to 104 − 150 = −46,
  // but it attacks only once adjacent.
  for (int i = 0; i < 150; ++i) o.update(player, occ);
  EXPECT_EQ(o.atk_timer, 104 - 150);
  EXPECT_FALSE(o.is_attacking);
  EXPECT_EQ(o.state(), "chase");
}

TEST_F(Monsters, OrcPatrolStepsEndWithinSixTiles) {
  struct Case {
    int offset;  // columns east of the spawn tile
    const char* facing;
    int expected_col_offset;
    const char* facing_after;
  };
  const Case cases[] = {
      {7, "izquierda", 6, "izquierda"},  // back into the square
      {6, "derecha", 6, "izquierda"},    // would leave it: turns home instead
      {0, "derecha", 1, "derecha"},
      {0, "espalda", 0, "izquierda"},  // blocked on the spawn tile: faces "izquierda"
  };
  // (20, 19) is solid for the last case, which stays on the spawn tile and turns.
  world.solid = {{20, 19}};
  for (const Case& c : cases) {
    // A fresh orc with spawn (20, 20) is moved east by the offset. A wander cooldown of 1 makes
    // this single update try a step, and the turn cooldown is too high for a turn to come from it.
    Orc o(20, 20, nullptr, nullptr, nullptr);
    o.col = 20 + c.offset;
    occ.insert({o.col, o.row});
    o.facing = c.facing;
    o._idle_wander_cd = 1;
    o._idle_turn_cd = 1000;
    o.update(player, occ);
    EXPECT_EQ(o.col - 20, c.expected_col_offset) << c.offset << " " << c.facing;
    EXPECT_EQ(o.facing, c.facing_after) << c.offset << " " << c.facing;
    occ.erase({o.col, o.row});
  }
}

TEST_F(Monsters, IdleOrcFarFromItsSpawnNeverSteps) {
  // Each offset is 8 or 9 tiles from spawn, beyond the orc's six-tile square.
  for (const Step far : {Step{8, 0}, Step{0, -8}, Step{-9, 3}}) {
    Orc& o = orc(20, 20);
    occ.erase({20, 20});
    o.col += far.dc;
    o.row += far.dr;
    occ.insert({o.col, o.row});
    const Tile start{o.col, o.row};
    for (int frame = 0; frame < 5000; ++frame) {
      o.update(player, occ);
      ASSERT_EQ((Tile{o.col, o.row}), start) << "frame " << frame;
    }
    // After 5000 frames the orc faces back toward its spawn tile instead of walking there.
    EXPECT_EQ(o.facing, facing_toward(20 - o.col, 20 - o.row));
    occ.erase(start);
    o.alive = false;
  }
}

TEST_F(Monsters, IdleWanderingStaysInsideThePatrolSquare) {
  Bichito& b = bichito(30, 30);
  // 20000 frames of idle wandering, with the player far out of hunting range, never leave
  // PATROL_RANGE of (30, 30) on either axis.
  for (int frame = 0; frame < 20000; ++frame) {
    b.update(player, occ);
    ASSERT_LE(std::abs(b.col - 30), Bichito::PATROL_RANGE);
    ASSERT_LE(std::abs(b.row - 30), Bichito::PATROL_RANGE);
  }
  EXPECT_NE((Tile{b.col, b.row}), (Tile{30, 30}));  // it did wander
  // occ ends holding exactly the player's tile and the bichito's current one, so every step moved
  // its entry.
  EXPECT_EQ(occ, (OccupiedSet{{50, 50}, {b.col, b.row}}));
}

TEST_F(Monsters, RatWandersStraightAndTurnsWhenBlocked) {
  Rat& r = rat(20, 20);
  // With the facing set to one column east and the turn cooldown out of reach, the next wander
  // goes straight one column.
  r._facing = {1, 0};
  r._idle_turn_cd = 1000;
  r._idle_wander_cd = 1;
  r.update(player, occ);
  EXPECT_EQ(r.col, 21);
  // (22, 20) now blocks the straight step, so the rat stays where it is.
  world.solid = {{22, 20}};
  r._idle_wander_cd = 1;
  r.update(player, occ);
  EXPECT_EQ(r.col, 21);  // blocked: a new random facing instead
  EXPECT_EQ(occ, (OccupiedSet{{50, 50}, {21, 20}}));
}

TEST_F(Monsters, SearchBReachesAPlayerWalledOffOnItsSides) {
  // The four side neighbours of the player are walls; the corners are open.
  world.solid = {{49, 50}, {51, 50}, {50, 49}, {50, 51}};
  // Only diagonal moves reach the open corners around the player, so the side-step search finds
  // nothing.
  EXPECT_FALSE(search_first_step({46, 50}, {50, 50}, occ, 18, SIDE_DIRS));
  ASSERT_TRUE(search_first_step({46, 50}, {50, 50}, occ, 18, DIRS8));

  Orc& o = orc(46, 50);
  o.move_timer = 1;
  o.update(player, occ);
  // DIRS8 order: up-left first among the equally short ways.
  EXPECT_EQ((Tile{o.col, o.row}), (Tile{47, 49}));
  EXPECT_EQ(o.facing, "derecha");
  // Three more move delays bring the orc next to the player through a corner.
  for (int frame = 0; frame < 3 * 58; ++frame) o.update(player, occ);
  EXPECT_TRUE(o.is_adjacent_to(50, 50));
}

TEST_F(Monsters, SideStepSearchPrefersUpDownLeftRight) {
  // Straight line: the one shortest side path.
  EXPECT_EQ(search_first_step({40, 50}, {50, 50}, occ, 18, SIDE_DIRS), (Tile{41, 50}));
  // Diagonal offset: up is tried before left/right, so the path goes up first.
  EXPECT_EQ(search_first_step({45, 55}, {50, 50}, occ, 18, SIDE_DIRS), (Tile{45, 54}));
  // The bound: a goal beyond it is not reached.
  EXPECT_FALSE(search_first_step({30, 50}, {50, 50}, occ, 18, SIDE_DIRS));
  // A distance of 18 is within the bound of 18, while the distance of 20 above is beyond it.
  EXPECT_EQ(search_first_step({32, 50}, {50, 50}, occ, 18, SIDE_DIRS), (Tile{33, 50}));
  // A start equal to the goal yields no step.
  EXPECT_FALSE(search_first_step({50, 50}, {50, 50}, occ, 18, SIDE_DIRS));
}

TEST_F(Monsters, GreedyRatStepVersusOrcStandingStill) {
  world.ring(50, 50, 1);  // the player is sealed in
  // With the player sealed in by a ring of walls, the chase search finds no first step.
  EXPECT_FALSE(chase_first_step({50, 45}, {50, 50}, occ, 18));

  Rat& r = rat(47, 44);
  r.move_timer = 1;
  r.update(player, occ);
  EXPECT_EQ((Tile{r.col, r.row}), (Tile{48, 45}));  // diagonal first
  EXPECT_EQ(r._facing.dc, 0);                       // |dr| > |dc| before the step: faces down
  EXPECT_EQ(r._facing.dr, 1);

  world.solid.insert({49, 46});  // diagonal blocked: the column step
  r.move_timer = 1;
  r.update(player, occ);
  EXPECT_EQ((Tile{r.col, r.row}), (Tile{49, 45}));

  // The orc takes no greedy step. With no path it stays where it is, restarts its move timer and
  // faces "frente".
  Orc& o = orc(53, 44);
  o.move_timer = 1;
  o.update(player, occ);
  EXPECT_EQ((Tile{o.col, o.row}), (Tile{53, 44}));
  EXPECT_EQ(o.move_timer, 58);
  EXPECT_EQ(o.facing, "frente");
}

TEST_F(Monsters, NothingMovesBeforeTheWorldIsInstalled) {
  // With the world functions cleared, every tile is unfree and everything is lit, so the rat keeps
  // hunting but never moves.
  set_world_functions({}, {});
  Rat& r = rat(45, 50);
  for (int frame = 0; frame < 200; ++frame) r.update(player, occ);
  EXPECT_EQ((Tile{r.col, r.row}), (Tile{45, 50}));
  EXPECT_EQ(r.state(), "chase");
  EXPECT_FALSE(entities::tile_free(44, 50, OccupiedSet{}));
  EXPECT_TRUE(entities::is_lit(200, 200, player));
}

TEST_F(Monsters, TakeDamageMayLeaveNegativeHp) {
  Rat& r = rat(10, 10);
  // 20 − 15 = 5, then −10. Hp is not clamped, and the second hit kills the rat.
  r.take_damage(15);
  EXPECT_EQ(r.hp, 5);
  EXPECT_TRUE(r.alive);
  r.take_damage(15);
  EXPECT_EQ(r.hp, -10);
  EXPECT_FALSE(r.alive);
  r.atk_timer = 0;
  put_player(11, 10);
  EXPECT_EQ(r.update(player, occ), std::nullopt);
  EXPECT_EQ(r.atk_timer, 0);  // a dead creature does nothing
}

TEST_F(Monsters, AnimationAdvancesThroughTheListOfTheMoment) {
  Orc& o = orc(20, 20);
  o._idle_wander_cd = 100000;
  o._idle_turn_cd = 100000;
  // Idle: the idle list (4 frames), one step every 7 frames.
  for (int i = 0; i < 7 * 5; ++i) o.update(player, occ);
  EXPECT_EQ(o.anim_frame, 1);  // 5 ticks modulo 4
  // Attacking: the attack list (8 frames).
  put_player(21, 21);
  // With the timer at 1 this update advances the frame, and 7 + 1 wraps to 0 in the 8-frame attack
  // list.
  o.anim_timer = 1;
  o.anim_frame = 7;
  o.update(player, occ);
  EXPECT_TRUE(o.is_attacking);
  EXPECT_EQ(o.anim_frame, 0);
  // A missing list leaves the frame alone.
  Orc bare(30, 30, nullptr, nullptr, nullptr);
  bare.anim_timer = 1;
  bare.anim_frame = 3;
  bare.update(player, occ);
  EXPECT_EQ(bare.anim_frame, 3);
  EXPECT_EQ(bare.anim_timer, 7);
}

// ---- Drawing ---------------------------------------------------------------------------

class MonsterDraw : public Monsters {
 protected:
  // A background unlike any monster, bar or name colour, so untouched pixels can be recognised.
  static constexpr gfx::Color kBg{1, 2, 3};
  MonsterDraw() : target(160, 160) { target.fill(kBg); }

  // Loads the monospace face on first use only, so tests that draw without a name need no font. A
  // missing face throws, which fails the calling test.
  gfx::Font& font() {
    if (!fonts) {
      auto files = gfx::find_monospace();
      if (!files) throw std::runtime_error("no monospace face");
      fonts = std::make_unique<gfx::Fonts>(*files);
    }
    return fonts->font();
  }
  // Counts the pixels of exactly colour c inside r, excluding r's right and bottom edges.
  int count(gfx::Color c, gfx::Rect r) const {
    int n = 0;
    for (int y = r.y; y < r.bottom(); ++y)
      for (int x = r.x; x < r.right(); ++x) n += target.get_at(x, y) == c;
    return n;
  }

  gfx::Surface target;
  std::unique_ptr<gfx::Fonts> fonts;
};

TEST_F(MonsterDraw, LitOrcDrawsItsFrameBarAndName) {
  Orc& o = orc(3, 3);  // tile at (96, 96); camera puts it at (64, 64)
  // Half of 80 hp, so 16 px of the 32 px bar are filled.
  o.hp = 40;
  o.draw(target, 32, 32, &font(), &player);
  const gfx::Color idle(10, 10, 100);
  EXPECT_EQ(target.get_at(56, 70), idle);  // frame at (56, 56), 48 × 48
  EXPECT_EQ(target.get_at(103, 103), idle);
  EXPECT_EQ(target.get_at(104, 103), kBg);
  // HP bar (64, 55) 32 × 5: 16 px of fill, white outline.
  EXPECT_EQ(target.get_at(64, 55), C_WHITE);
  EXPECT_EQ(target.get_at(79, 57), gfx::Color(200, 80, 30));
  EXPECT_EQ(target.get_at(80, 57), C_BAR_BG);
  EXPECT_EQ(target.get_at(95, 59), C_WHITE);
  // Some pixels in the name colour appear above the bar.
  EXPECT_GT(count(gfx::Color(255, 160, 80), {40, 44, 80, 11}), 0);

  // Chasing switches the picture to the walk list and attacking to the attack list; their solid
  // colours tell them apart.
  o._state = "chase";
  o.draw(target, 32, 32);
  EXPECT_EQ(target.get_at(70, 70), gfx::Color(10, 100, 10));
  o.is_attacking = true;
  o.draw(target, 32, 32);
  EXPECT_EQ(target.get_at(70, 70), gfx::Color(100, 10, 10));
}

TEST_F(MonsterDraw, UnlitOrcIsAGreenOutlineAndAGreenName) {
  world.lit = false;
  Orc& o = orc(3, 3);
  o.draw(target, 32, 32, &font(), &player);
  // Outline 28 × 28 at (66, 66).
  EXPECT_EQ(target.get_at(66, 66), UNLIT_GREEN);
  EXPECT_EQ(target.get_at(93, 93), UNLIT_GREEN);
  EXPECT_EQ(target.get_at(80, 66), UNLIT_GREEN);
  EXPECT_EQ(target.get_at(80, 80), kBg);  // hollow, no picture
  EXPECT_EQ(target.get_at(94, 94), kBg);
  // Unlit, the orc draws no bar, no picture and no name in the lit colour.
  EXPECT_EQ(count(C_WHITE, target.rect()), 0);  // no bar
  EXPECT_EQ(count(gfx::Color(10, 10, 100), target.rect()), 0);
  EXPECT_GT(count(UNLIT_GREEN, {40, 44, 80, 16}), 0);  // the name
  EXPECT_EQ(count(gfx::Color(255, 160, 80), target.rect()), 0);

  // Without a player everything counts as lit.
  target.fill(kBg);
  o.draw(target, 32, 32);
  EXPECT_EQ(target.get_at(80, 80), gfx::Color(10, 10, 100));
}

TEST_F(MonsterDraw, RatAndNightCreaturePictures) {
  Rat& r = rat(3, 3);
  // 10 of 20 hp fills 14 of the rat bar's 28 px.
  r.hp = 10;
  r.draw(target, 32, 32);
  EXPECT_EQ(target.get_at(64, 64), gfx::Color(90, 90, 90));
  EXPECT_EQ(target.get_at(91, 91), gfx::Color(90, 90, 90));
  EXPECT_EQ(target.get_at(92, 92), kBg);
  // Bar (64, 57) 28 × 5, 14 px of fill.
  EXPECT_EQ(target.get_at(77, 59), C_RATCLR);
  EXPECT_EQ(target.get_at(78, 59), C_BAR_BG);

  world.lit = false;
  target.fill(kBg);
  r.draw(target, 32, 32, nullptr, &player);
  EXPECT_EQ(target.get_at(89, 89), UNLIT_GREEN);  // 24 × 24 at (66, 66)
  EXPECT_EQ(target.get_at(90, 90), kBg);

  world.lit = true;
  target.fill(kBg);
  // A second creature on the same tile, drawn lit. Its 56 px frames are centred on the tile,
  // starting at 64 + 16 − 28 = 52.
  Bichito& b = bichito(3, 3);
  b.draw(target, 32, 32, nullptr, &player);
  EXPECT_EQ(target.get_at(52, 52), gfx::Color(120, 0, 120));  // 56 × 56 at (52, 52)
  EXPECT_EQ(target.get_at(51, 70), kBg);
}

TEST_F(MonsterDraw, MissingFramesDrawAColouredSquare) {
  // With no frames at all, a 32 px square in a fallback colour fills the tile.
  Orc o(3, 3, nullptr, nullptr, nullptr);
  o.draw(target, 32, 32);
  EXPECT_EQ(target.get_at(64, 64), gfx::Color(180, 60, 30));
  EXPECT_EQ(target.get_at(95, 95), gfx::Color(180, 60, 30));
  EXPECT_EQ(target.get_at(63, 70), kBg);
  FrameTable empty;
  // operator[] creates an empty list under "frente", so the key exists but holds no picture, and
  // the bichito draws its own fallback colour.
  empty["frente"];
  Bichito b(3, 3, &empty);
  b.draw(target, 32, 32);
  EXPECT_EQ(target.get_at(64, 64), gfx::Color(200, 50, 50));
}

}  // namespace
}  // namespace tv
