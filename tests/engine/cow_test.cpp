/*
 * Drives Cow through the fixture's FakeWorld, Player and OccupiedSet to check its start values,
 * grazing inside a square around its spawn, fleeing, dying and drawing. The cow never attacks.
 * take_damage records the attacker's tile and starts a 180-frame flight. During flight, update
 * steps the cow away from that tile every 30 frames, trying fallback tiles in a fixed order and
 * keeping the occupied set in step with its tile.
 */
#include "engine/cow.hpp"

#include <gtest/gtest.h>

#include <set>

#include "engine/fake_world.hpp"
#include "engine/player.hpp"
#include "engine/random.hpp"
#include "gfx/text.hpp"

namespace tv {
namespace {

using testing::FakeWorld;

class CowTest : public ::testing::Test {
 protected:
  // A fixed seed makes the random idle counters and facing the same on every run.
  CowTest() { seed_rng(99); }

  // Builds a cow that shares the fixture's sprite and marks its tile as taken, because flight and
  // grazing read and update the occupied set.
  Cow& cow(int c, int r) {
    cows.push_back(std::make_unique<Cow>(c, r, sprite));
    occ.insert(Tile{c, r});
    return *cows.back();
  }

  FakeWorld world;
  Player player{80, 80};
  // The player's tile (80, 80) starts out occupied.
  OccupiedSet occ{{80, 80}};
  std::shared_ptr<const gfx::Surface> sprite =
      std::make_shared<const gfx::Surface>(create_cow_sprite());
  std::vector<std::unique_ptr<Cow>> cows;
};

TEST_F(CowTest, StartValues) {
  Cow& c = cow(10, 12);
  EXPECT_EQ(c.hp, 50);
  EXPECT_EQ(c.HP_MAX(), 50);
  EXPECT_EQ(c.ATK_DMG(), 0);
  EXPECT_EQ(c.MOVE_DELAY(), 0);
  EXPECT_EQ(c.enemy_name(), "Vaca");
  EXPECT_EQ(c.kind(), "cow");
  EXPECT_EQ(c.state(), "idle");
  EXPECT_EQ(c.spawn_col, 10);
  EXPECT_EQ(c.spawn_row, 12);
  EXPECT_EQ(c.move_timer, 70);
  EXPECT_EQ(c._flee_timer, 0);
  EXPECT_GE(c._idle_wander_cd, 100);
  EXPECT_LE(c._idle_wander_cd, 300);
  EXPECT_GE(c._idle_turn_cd, 60);
  EXPECT_LE(c._idle_turn_cd, 200);
  EXPECT_NE(std::find(RANDOM_FACINGS.begin(), RANDOM_FACINGS.end(), c.facing),
            RANDOM_FACINGS.end());
  EXPECT_EQ(c.direction(), c.facing);
  EXPECT_EQ(c.panel_spr(), sprite.get());
  // Without a picture the cow draws its own.
  const Cow own(1, 1);
  ASSERT_NE(own.panel_spr(), nullptr);
  EXPECT_EQ(own.panel_spr()->width(), 40);
}

TEST_F(CowTest, NeverAttacks) {
  Cow& c = cow(81, 80);
  for (int i = 0; i < 500; ++i) EXPECT_EQ(c.update(player, occ), std::nullopt);
  EXPECT_EQ(player.hp, 100);
}

TEST_F(CowTest, FlightTriesItsOffsetsInOrder) {
  Cow& c = cow(10, 10);
  // The attacker at (9, 10) is west of the cow, so flight heads east.
  c.take_damage(5, 9, 10);  // from the west
  world.everything_blocked = true;
  world.asked.clear();
  c._flee_move(occ);
  // The exact sequence of tiles the world is asked about is pinned, and with every tile blocked
  // the cow stays put.
  const std::vector<Tile> expected = {{11, 10}, {11, 10}, {10, 10}, {10, 11}, {10, 9}};
  EXPECT_EQ(world.asked, expected);
  EXPECT_EQ((Tile{c.col, c.row}), (Tile{10, 10}));

  // Each candidate in turn, with the ones before it blocked.
  struct Case {
    std::set<Tile> blocked;
    Tile to;
    const char* facing;
  };
  // Candidates are tried in this order: straight away (east, "derecha"), then south ("frente"),
  // then north ("espalda"). Tiles are written relative to (10, 10) and shifted by 10 for a cow at
  // (20, 20).
  const Case cases[] = {
      {{}, {11, 10}, "derecha"},
      {{{11, 10}}, {10, 11}, "frente"},
      {{{11, 10}, {10, 11}}, {10, 9}, "espalda"},
  };
  world.everything_blocked = false;
  for (const Case& k : cases) {
    Cow& d = cow(20, 20);
    d.take_damage(5, 19, 20);
    world.solid.clear();
    for (Tile t : k.blocked) world.solid.insert({t.col + 10, t.row + 10});
    d._flee_move(occ);
    EXPECT_EQ((Tile{d.col, d.row}), (Tile{k.to.col + 10, k.to.row + 10})) << k.facing;
    EXPECT_EQ(d.facing, k.facing);
    // A move frees the old tile in the occupied set and takes the new one.
    EXPECT_TRUE(occ.contains({d.col, d.row}));
    EXPECT_FALSE(occ.contains({20, 20}));
    // Frees the tile so that the next case's cow does not find it taken.
    occ.erase({d.col, d.row});
  }
}

TEST_F(CowTest, DiagonalAttackerSendsItDiagonallyAway) {
  Cow& c = cow(10, 10);
  // The attacker is one step south-east, so the cow steps one tile north-west to (9, 9).
  c.take_damage(5, 11, 11);
  c._flee_move(occ);
  EXPECT_EQ((Tile{c.col, c.row}), (Tile{9, 9}));
  EXPECT_EQ(c.facing, "izquierda");  // |dc| ≥ |dr|: horizontal wins
}

TEST_F(CowTest, AttackerOnItsOwnTileSendsItEastOrWest) {
  std::set<int> columns;
  for (std::uint32_t seed = 0; seed < 40; ++seed) {
    seed_rng(seed);
    Cow c(10, 10, sprite);
    OccupiedSet o{{10, 10}};
    c.take_damage(5, 10, 10);
    c._flee_move(o);
    EXPECT_EQ(c.row, 10);
    columns.insert(c.col);
  }
  // With the attacker on the cow's own tile, the direction is random between east and west. Both
  // appear over 40 seeds, and the row never changes.
  EXPECT_EQ(columns, (std::set<int>{9, 11}));
}

TEST_F(CowTest, DefaultAttackerTileIsTheOrigin) {
  Cow& c = cow(10, 10);
  // With no attacker tile given, (0, 0) is used, so a cow at (10, 10) flees away from the origin
  // to (11, 11).
  c.take_damage(5);
  EXPECT_EQ(c._flee_from, (Tile{0, 0}));
  c._flee_move(occ);
  EXPECT_EQ((Tile{c.col, c.row}), (Tile{11, 11}));
}

TEST_F(CowTest, FlightLastsAndRestartsOnASecondHit) {
  Cow& c = cow(40, 40);
  c.take_damage(10, 39, 40);
  EXPECT_EQ(c.state(), "flee");
  EXPECT_EQ(c._flee_timer, 180);
  // The flight timer drops by one on each update: 180 − 100 leaves 80.
  for (int i = 0; i < 100; ++i) c.update(player, occ);
  EXPECT_EQ(c._flee_timer, 80);
  c.take_damage(10, c.col, c.row + 1);  // now from the south
  EXPECT_EQ(c._flee_timer, 180);
  EXPECT_EQ(c._flee_from, (Tile{c.col, c.row + 1}));
  // The second hit reset the timer and the attacker tile. After 179 updates the cow still flees,
  // and the 180th update returns it to idle. Two hits of 10 leave 30 of its 50 hp.
  for (int i = 0; i < 179; ++i) c.update(player, occ);
  EXPECT_EQ(c.state(), "flee");
  c.update(player, occ);
  EXPECT_EQ(c.state(), "idle");
  EXPECT_EQ(c._flee_timer, 0);
  EXPECT_EQ(c.hp, 30);
}

TEST_F(CowTest, FlightStepsEvery30FramesAndFreezesGrazing) {
  Cow& c = cow(40, 40);
  c.move_timer = 70;
  const int wander = c._idle_wander_cd, turn = c._idle_turn_cd;
  c.take_damage(1, 39, 40);
  std::vector<int> step_frames;
  for (int frame = 1; frame <= 179; ++frame) {
    const int before = c.col;
    c.update(player, occ);
    if (c.col != before) step_frames.push_back(frame);
  }
  // The move timer first runs out from 70, then restarts at 30.
  EXPECT_EQ(step_frames, (std::vector<int>{70, 100, 130, 160}));
  // Four steps east take column 40 to 44. The grazing counters do not run during flight.
  EXPECT_EQ(c.col, 44);
  EXPECT_EQ(c.facing, "derecha");
  EXPECT_EQ(c._idle_wander_cd, wander);
  EXPECT_EQ(c._idle_turn_cd, turn);
}

TEST_F(CowTest, DeathEndsEverything) {
  Cow& c = cow(40, 40);
  // 60 damage on 50 hp leaves -10. The dead cow neither flees nor counts down its move timer.
  c.take_damage(60, 39, 40);
  EXPECT_FALSE(c.alive);
  EXPECT_EQ(c.hp, -10);
  EXPECT_EQ(c.state(), "idle");  // a dead cow does not flee
  const int timer = c.move_timer;
  c.update(player, occ);
  EXPECT_EQ(c.move_timer, timer);
}

TEST_F(CowTest, GrazingStepsInItsFacingWithinTheSquare) {
  Cow& c = cow(40, 40);
  // "espalda" steps one row up, and a turn counter of 1000 keeps the facing from changing.
  c.facing = "espalda";
  c.move_timer = 1;
  c._idle_wander_cd = 1;
  c._idle_turn_cd = 1000;
  // Both counters at 1 run out on this update, so the cow steps, the move timer restarts at 70 and
  // the wander counter is re-rolled to at least 100.
  c.update(player, occ);
  EXPECT_EQ((Tile{c.col, c.row}), (Tile{40, 39}));
  EXPECT_EQ(c.move_timer, 70);
  EXPECT_GE(c._idle_wander_cd, 100);
  // The wander counter ran out but the move timer has not: no step yet.
  c._idle_wander_cd = 1;
  c.update(player, occ);
  EXPECT_EQ(c.row, 39);
  // At the edge of the square the step is refused.
  c.row = 30;
  occ = {{80, 80}, {40, 30}};
  c.facing = "espalda";
  c.move_timer = 1;
  c._idle_wander_cd = 1;
  c.update(player, occ);
  EXPECT_EQ(c.row, 30);
}

TEST_F(CowTest, FarFromItsSpawnOnlyFlightMovesIt) {
  Cow& c = cow(40, 40);
  occ.erase({40, 40});
  // Column 52 is 12 columns from spawn, and 6000 idle frames never move the cow from there.
  c.col = 52;
  occ.insert({52, 40});
  for (int frame = 0; frame < 6000; ++frame) {
    c.update(player, occ);
    ASSERT_EQ((Tile{c.col, c.row}), (Tile{52, 40})) << frame;
  }
  // Hit from the west, the cow is carried east past column 52 within 179 frames.
  c.take_damage(1, 51, 40);
  for (int frame = 0; frame < 179; ++frame) c.update(player, occ);
  EXPECT_GT(c.col, 52);  // flight ignores the square
}

// ---- Drawing ---------------------------------------------------------------------------

TEST(CowSprite, Shapes) {
  // Probes fixed pixels of the 40 × 40 cow picture by colour. The corners and the gap between the
  // legs stay fully transparent.
  const gfx::Surface s = create_cow_sprite();
  ASSERT_EQ(s.width(), 40);
  ASSERT_EQ(s.height(), 40);
  struct Probe {
    int x, y;
    gfx::Color c;
    const char* what;
  };
  const Probe probes[] = {
      {0, 0, gfx::Color(0, 0, 0, 0), "transparent corner"},
      {39, 0, gfx::Color(0, 0, 0, 0), "transparent corner"},
      {0, 39, gfx::Color(0, 0, 0, 0), "transparent corner"},
      {30, 28, gfx::Color(160, 120, 80), "body"},
      {8, 18, gfx::Color(170, 130, 90), "head"},
      {4, 7, gfx::Color(140, 100, 60), "left horn"},
      {12, 7, gfx::Color(140, 100, 60), "right horn"},
      {6, 13, gfx::Color(40, 30, 20), "left eye"},
      {10, 13, gfx::Color(40, 30, 20), "right eye"},
      {19, 18, gfx::Color(240, 230, 220), "big spot"},
      {29, 21, gfx::Color(240, 230, 220), "small spot"},
      {11, 32, gfx::Color(120, 90, 60), "front leg"},
      {27, 33, gfx::Color(120, 90, 60), "back leg"},
      {19, 37, gfx::Color(60, 50, 40), "hoof"},
      {16, 34, gfx::Color(0, 0, 0, 0), "between the legs"},
  };
  for (const Probe& p : probes) EXPECT_EQ(s.get_at(p.x, p.y), p.c) << p.what;
  // The tail is only counted (at least 6 leg-coloured pixels in the strip x 34–39, y 9–17), so
  // only its presence there is pinned.
  int tail = 0;
  for (int y = 9; y <= 17; ++y)
    for (int x = 34; x <= 39; ++x) tail += s.get_at(x, y) == gfx::Color(120, 90, 60);
  EXPECT_GE(tail, 6);
}

class CowDraw : public CowTest {
 protected:
  // An unusual background colour makes any pixel the cow draws show up as a change.
  static constexpr gfx::Color kBg{1, 2, 3};
  CowDraw() : target(160, 160) { target.fill(kBg); }
  // Loads the monospace face on first use and throws if none is found, so tests that draw no label
  // need no font.
  gfx::Font& font() {
    if (!fonts) {
      auto files = gfx::find_monospace();
      if (!files) throw std::runtime_error("no monospace face");
      fonts = std::make_unique<gfx::Fonts>(*files);
    }
    return fonts->font();
  }
  gfx::Surface target;
  std::unique_ptr<gfx::Fonts> fonts;
};

TEST_F(CowDraw, PictureMirroredWhenFacingLeftAndBar) {
  Cow& c = cow(3, 3);  // screen (64, 64) with the camera at (32, 32)
  c.facing = "derecha";
  // Half of 50 hp fills 16 of the bar's 32 pixels, x 64 to 79.
  c.hp = 25;
  c.draw(target, 32, 32);
  // Picture at (60, 60): the head circle's pixel (8, 18) lands at (68, 78).
  EXPECT_EQ(target.get_at(68, 78), gfx::Color(170, 130, 90));
  EXPECT_EQ(target.get_at(60, 60), kBg);
  // Bar (64, 57) 32 × 4: 16 px of fill, white outline.
  EXPECT_EQ(target.get_at(64, 57), C_WHITE);
  EXPECT_EQ(target.get_at(79, 58), gfx::Color(80, 180, 80));
  EXPECT_EQ(target.get_at(80, 58), C_BAR_BG);

  target.fill(kBg);
  c.facing = "izquierda";
  c.draw(target, 32, 32);
  // Facing left mirrors the picture, so its column 8 lands at 60 + 39 − 8.
  EXPECT_EQ(target.get_at(60 + 39 - 8, 78), gfx::Color(170, 130, 90));
  EXPECT_NE(target.get_at(68, 78), gfx::Color(170, 130, 90));
}

TEST_F(CowDraw, LitWithoutAPlayerAtAnyHour) {
  // With the world unlit, the cow is still drawn normally when no player is passed. With a player,
  // it becomes a plain UNLIT_GREEN 28 × 28 square 2 pixels inside its tile, with no picture or
  // bar.
  world.lit = false;
  Cow& c = cow(3, 3);
  c.facing = "derecha";
  c.draw(target, 32, 32, nullptr, nullptr);
  EXPECT_EQ(target.get_at(68, 78), gfx::Color(170, 130, 90));

  target.fill(kBg);
  c.draw(target, 32, 32, nullptr, &player);
  EXPECT_EQ(target.get_at(66, 66), UNLIT_GREEN);  // 28 × 28 at (66, 66)
  EXPECT_EQ(target.get_at(93, 93), UNLIT_GREEN);
  EXPECT_EQ(target.get_at(68, 78), kBg);
  EXPECT_EQ(target.get_at(64, 57), kBg);  // no bar
}

TEST_F(CowDraw, LabelShowsTheFlight) {
  Cow& c = cow(3, 3);
  // The label rows above the bar hold nothing else, so they can be compared
  // with the label drawn alone.
  auto label_rows_match = [&](std::string_view text) {
    gfx::Surface ref(160, 160);
    ref.fill(kBg);
    // The label is drawn at (80, 46): x is the tile's middle, 64 + 16, and y is above the bar at
    // row 57.
    draw_label(ref, font(), text, gfx::Color(180, 160, 100), 80, 46);
    for (int y = 46; y < 57; ++y)
      for (int x = 0; x < 160; ++x)
        if (ref.get_at(x, y) != target.get_at(x, y)) return false;
    return true;
  };
  c.draw(target, 32, 32, &font());
  EXPECT_TRUE(label_rows_match("Vaca"));
  EXPECT_FALSE(label_rows_match("Vaca (huyendo)"));

  // Any hit starts flight, after which the label gains " (huyendo)".
  c.take_damage(1, 2, 3);
  target.fill(kBg);
  c.draw(target, 32, 32, &font());
  EXPECT_TRUE(label_rows_match("Vaca (huyendo)"));
}

}  // namespace
}  // namespace tv
