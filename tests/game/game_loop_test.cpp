// A whole game driven frame by frame: setup, movement, creatures biting,
// survival rules, death and revival, the border drags and the chat.
#include <gtest/gtest.h>

#include "support/game_fixture.hpp"

namespace tv::testing {
namespace {

using GameLoop = GameFixture;

TEST_F(GameLoop, SetupWritesWelcomeLinesAndPlacesCreaturesAwayFromThePlayer) {
  // keep_creatures keeps the creatures the game spawned, so their counts and distances can be
  // checked.
  Game& g = start(std::nullopt, /*keep_creatures=*/true);
  ASSERT_EQ(g.chat.msgs().size(), 3u);
  EXPECT_TRUE(chat_has("Bienvenido, Tester!"));
  EXPECT_TRUE(chat_has("WASD: mover  |  Clic: atacar/recoger  |  Tab: enemigos"));
  EXPECT_EQ(g.rats.size(), 3u);
  EXPECT_EQ(g.orcs.size(), 3u);
  EXPECT_EQ(g.cows.size(), 4u);
  EXPECT_TRUE(g.bichitos.empty());
  for (const auto* list : {static_cast<const void*>(&g.rats)}) (void)list;
  // A Manhattan distance of at least 8 tiles from the player.
  auto far = [&](const Creature& c) {
    return std::abs(c.col - g.player.col) + std::abs(c.row - g.player.row) >= 8;
  };
  for (const auto& r : g.rats) EXPECT_TRUE(far(*r));
  for (const auto& o : g.orcs) EXPECT_TRUE(far(*o));
  for (const auto& c : g.cows) EXPECT_TRUE(far(*c));
  EXPECT_EQ(g.occupied.size(), 12u);  // player, merchant, 10 creatures
  EXPECT_EQ(g.item_reg.size(), 17u);
}

TEST_F(GameLoop, RecordWithoutNameOrWalkableTile) {
  nlohmann::json rec = nlohmann::json::object();
  rec["col"] = 200;
  rec["row"] = 5;
  GameResources res{*fonts_, *assets_, {}, ""};
  // Built directly from a record holding only col and row. With no name, the character is called
  // Héroe, and the stored position is not used.
  Game g(res, rec, "x");
  EXPECT_EQ(g.char_name, "Héroe");
  // The first walkable tile in reading order from (1, 1).
  std::optional<Tile> first;
  // Searches rows 1 to 94 and columns 1 to 148 in reading order, the same search the game must
  // make for the start tile.
  for (int r = 1; r <= 94 && !first; ++r)
    for (int c = 1; c <= 148 && !first; ++c)
      if (!is_solid_class(world_map()[r][c])) first = Tile{c, r};
  ASSERT_TRUE(first);
  EXPECT_EQ(g.player.col, first->col);
  EXPECT_EQ(g.player.row, first->row);
}

TEST_F(GameLoop, HeldKeysFollowTheirPriority) {
  struct Case {
    std::vector<KeyCode> keys;
    int dc, dr;
  };
  // When several keys are held, one wins: keypad 7 over D gives (-1, -1), W over S gives up, and
  // keypad 3 gives the (1, 1) diagonal.
  const Case cases[] = {
      {{SDLK_KP_7, SDLK_d}, -1, -1},
      {{SDLK_w, SDLK_s}, 0, -1},
      {{SDLK_RIGHT}, 1, 0},
      {{SDLK_KP_3}, 1, 1},
  };
  for (const Case& c : cases) {
    Game& g = start();
    const Tile from{g.player.col, g.player.row};
    for (KeyCode k : c.keys) hold(k);
    // The first frame with a key held moves the player one tile at once.
    step();
    release_all();
    EXPECT_EQ(g.player.col, from.col + c.dc);
    EXPECT_EQ(g.player.row, from.row + c.dr);
  }
}

TEST_F(GameLoop, HeldKeyWalksOneTilePerStepTime) {
  Game& g = start();
  const int col = g.player.col;
  // Speed is counted in frames per tile, and it is 14 outside Game Master mode.
  const int speed = g.stats.speed(false);
  ASSERT_EQ(speed, 14);
  hold(SDLK_d);
  step();
  EXPECT_EQ(g.player.col, col + 1);
  // Frames 2 to 14 keep the player on the new tile while the drawn position reaches 32 pixels per
  // column; frame 15 moves again.
  run(speed - 1);
  EXPECT_EQ(g.player.col, col + 1);
  EXPECT_DOUBLE_EQ(g.player.visual_x, (col + 1) * 32.0);
  step();
  EXPECT_EQ(g.player.col, col + 2);
}

TEST_F(GameLoop, DoubleClickWalksThereAndSlowClicksShowOutOfRange) {
  Game& g = start();
  step();  // the camera follows the player
  const Tile target{g.player.col + 2, g.player.row + 1};
  const gfx::Point p = tile_point(target);
  step({press(p)});
  EXPECT_EQ(g.tooltip->lines, std::vector<std::string>{"Fuera de rango"});
  clock_->advance(0.3);
  // A press 0.3 s after the first is a double click, which plans a walk to the tile instead of
  // showing the tooltip.
  step({press(p)});
  // Three side steps; the first is taken in the same frame.
  EXPECT_EQ(g.auto_walk_path.size(), 2u);
  // Sixty frames cover the remaining two steps at 14 frames each.
  run(60);
  EXPECT_EQ(g.player.col, target.col);
  EXPECT_EQ(g.player.row, target.row);
  EXPECT_TRUE(g.auto_walk_path.empty());

  // 500 ms apart: two single clicks.
  const gfx::Point q = tile_point({g.player.col - 2, g.player.row});
  step({press(q)});
  clock_->advance(0.5);
  g.tooltip.reset();
  // Half a second is too slow for a double click, so the tooltip comes back and no path is
  // planned.
  step({press(q)});
  ASSERT_TRUE(g.tooltip);
  EXPECT_EQ(g.tooltip->lines, std::vector<std::string>{"Fuera de rango"});
  EXPECT_TRUE(g.auto_walk_path.empty());
}

TEST_F(GameLoop, ArrowKeyDropsTheWalkingPath) {
  Game& g = start();
  g.auto_walk_path = {{g.player.col + 1, g.player.row}, {g.player.col + 2, g.player.row}};
  hold(SDLK_DOWN);
  // A held arrow key takes over movement and clears the planned path.
  step();
  EXPECT_TRUE(g.auto_walk_path.empty());
}

TEST_F(GameLoop, PathIntoATakenTileIsDropped) {
  Game& g = start();
  const Tile next{g.player.col + 1, g.player.row};
  g.auto_walk_path = {next, {g.player.col + 2, g.player.row}};
  g.occupied.insert(next);
  // The first step's tile is taken, so the whole path is dropped and the player stays put.
  step();
  EXPECT_TRUE(g.auto_walk_path.empty());
  EXPECT_EQ(g.player.col, next.col - 1);
}

TEST_F(GameLoop, RatNextToThePlayerBitesFirstOnFrame70) {
  Game& g = start();
  add_rat({g.player.col + 1, g.player.row + 1});
  // The rat's first bite lands on frame 70. After 69 frames HP is still 100, the 70th frame takes
  // 3, and 70 more frames take another 3, leaving 94.
  run(69);
  EXPECT_EQ(g.player.hp, 100);
  step();
  EXPECT_EQ(g.player.hp, 97);
  ASSERT_FALSE(g.floats.empty());
  EXPECT_EQ(g.floats.back().text, "-3");
  run(70);
  EXPECT_EQ(g.player.hp, 94);
}

TEST_F(GameLoop, GameMasterTakesNoDamageAndKeepsEnergy) {
  nlohmann::json rec = new_character("GM", "M", 0);
  GameResources res{*fonts_, *assets_, {"admin"}, "gm"};
  const Tile t = open_tile();
  rec["col"] = t.col;
  rec["row"] = t.row;
  // A game built from these resources is an admin, as checked below, which lets the G key switch
  // Game Master mode on.
  game_ = std::make_unique<Game>(res, rec, "Admin");
  Game& g = *game_;
  // The game is built without start, so the creatures it spawned are removed here.
  g.rats.clear();
  g.orcs.clear();
  g.cows.clear();
  ASSERT_TRUE(g.is_admin);
  step({InputEvent::key_down(SDLK_g, "g")});
  EXPECT_TRUE(g.gm_mode);
  EXPECT_TRUE(chat_has("Game Master: ON"));
  add_rat({g.player.col + 1, g.player.row});
  // An energy timer of 1 would drain energy on the next frame. In GM mode energy stays at
  // ENERGY_MAX, the adjacent rat does no damage over 70 frames, and a tile takes 2 frames.
  g.energy_timer = 1;
  run(70);
  EXPECT_EQ(g.player.hp, 100);
  EXPECT_EQ(g.stats.energy, ENERGY_MAX);
  EXPECT_EQ(g.stats.speed(g.gm_mode), 2);
}

TEST_F(GameLoop, DeathTakesExperienceAndReviveRestoresHalf) {
  Game& g = start();
  g.stats.xp = 25;
  g.player.max_hp = 105;
  g.player.hp = 2;
  Rat& rat = add_rat({g.player.col, g.player.row + 1});
  // Attack timer 1 makes the rat bite on the next frame, and its 3 damage on 2 HP kills the
  // player.
  rat.atk_timer = 1;
  step();
  EXPECT_TRUE(g.player.dead);
  // 25 XP loses 2, leaving 23, and the loss is kept in xp_lost for the death message.
  EXPECT_EQ(g.stats.xp, 23);
  EXPECT_EQ(g.player.xp_lost, 2);
  EXPECT_TRUE(chat_has("¡Has muerto! Perdiste 2 XP."));
  // Monsters stand still while the player is dead.
  const int hp = g.player.hp;
  run(200);
  EXPECT_EQ(g.player.hp, hp);

  // The overlay: the box and the OK button are drawn over everything.
  EXPECT_EQ(g.canvas().get_at(361, 300), Color(180, 40, 40));
  EXPECT_EQ(g.canvas().get_at(400, 300), Color(20, 10, 10));
  // A press outside the button does nothing.
  step({press({100, 100})});
  EXPECT_TRUE(g.player.dead);
  // The OK button revives the player with half the maxima: 105 / 2 rounded down is 52 HP, and mana
  // comes back at 40.
  step({press({470, 360})});
  EXPECT_FALSE(g.player.dead);
  EXPECT_EQ(g.player.hp, 52);
  EXPECT_EQ(g.player.mana, 40);
  EXPECT_TRUE(chat_has("Reviviste con 52 HP."));
}

TEST_F(GameLoop, DeathWithLittleExperience) {
  struct Case {
    int xp, lost, left;
  };
  // 5 XP loses 1, leaving 4. At 0 XP the loss is still recorded as 1, but XP stays at 0.
  for (const Case& c : {Case{5, 1, 4}, Case{0, 1, 0}}) {
    Game& g = start();
    g.stats.xp = c.xp;
    g.die();
    EXPECT_EQ(g.player.xp_lost, c.lost);
    EXPECT_EQ(g.stats.xp, c.left);
  }
}

TEST_F(GameLoop, NeedsAndEnergyWarnOnce) {
  Game& g = start();
  // Sleep at 26 and hunger at 27 each lose one per need tick. A warning is written once, when the
  // value reaches 25.
  g.stats.sueno = 26;
  g.stats.hambre = 27;
  g.need_timer = 1;
  step();
  EXPECT_EQ(g.stats.sueno, 25);
  EXPECT_EQ(chat_count("Tenés sueño (-DMG -VEL)."), 1);
  EXPECT_EQ(chat_count("Tenés hambre (-DMG)."), 0);
  g.need_timer = 1;
  step();
  // The need timer restarts at NEED_TICK after each tick.
  EXPECT_EQ(g.need_timer, NEED_TICK);
  EXPECT_EQ(g.stats.sueno, 24);
  EXPECT_EQ(chat_count("Tenés sueño (-DMG -VEL)."), 1);
  EXPECT_EQ(chat_count("Tenés hambre (-DMG)."), 1);

  struct Case {
    int from;
    const char* msg;
  };
  // The energy warnings come at 360, 180 and 0, each reached by one drain tick from the value just
  // above.
  for (const Case& c : {Case{361, "Empezás a sentir cansancio... (-VEL)"},
                        Case{181, "Estás muy cansado. Descansá pronto."},
                        Case{1, "Agotado. Tu velocidad está muy reducida."}}) {
    g.stats.energy = c.from;
    g.energy_timer = 1;
    step();
    EXPECT_EQ(g.stats.energy, c.from - 1);
    EXPECT_TRUE(chat_has(c.msg)) << c.msg;
  }
  const auto lines = g.chat.msgs().size();
  // At 0 energy a tick leaves energy at 0, restarts the timer and writes nothing.
  g.energy_timer = 1;
  step();
  EXPECT_EQ(g.stats.energy, 0);
  EXPECT_EQ(g.energy_timer, ENERGY_DRAIN_TICK);
  EXPECT_EQ(g.chat.msgs().size(), lines);
}

TEST_F(GameLoop, RatsRespawnUpToEight) {
  Game& g = start();
  for (int i = 0; i < 8; ++i)
    add_rat(random_free_tile(g.occupied, Tile{g.player.col, g.player.row}));
  // Eight rats is the limit, so this spawn tick adds none and restarts the timer at
  // SPAWN_INTERVAL.
  g.spawn_timer = 1;
  step();
  EXPECT_EQ(g.rats.size(), 8u);
  EXPECT_EQ(g.spawn_timer, SPAWN_INTERVAL);
  // One rat is dropped to 0 HP and its tile freed; the next tick brings the count back to 8 and
  // writes the spawn line.
  g.rats.front()->take_damage(100);
  g.occupied.erase(Tile{g.rats.front()->col, g.rats.front()->row});
  g.spawn_timer = 1;
  step();
  EXPECT_EQ(g.rats.size(), 8u);
  EXPECT_TRUE(chat_has("Una rata aparece..."));
}

TEST_F(GameLoop, NightCreaturesComeWithTheNightAndLeaveAtDay) {
  if (!assets_->bichito_frames) GTEST_SKIP() << "no night-creature picture";
  Game& g = start();
  gm_force_time(1.0);
  run(60);
  EXPECT_TRUE(g.bichitos.empty());  // the blend is half-way dark at most
  // Ten seconds later the blend is dark enough for two night creatures to spawn, each on a tile
  // marked occupied.
  clock_->advance(10.0);
  step();
  ASSERT_EQ(g.bichitos.size(), 2u);
  EXPECT_TRUE(chat_has("Algo se mueve en la oscuridad..."));
  for (const auto& b : g.bichitos) EXPECT_TRUE(g.occupied.count(Tile{b->col, b->row}));
  // The clock then follows the wall clock again: it is day, they vanish.
  step();
  EXPECT_TRUE(g.bichitos.empty());
  EXPECT_FALSE(g._bichitos_spawned);
}

TEST_F(GameLoop, BorderDragsChangeTheLiveLayout) {
  Game& g = start();
  step();
  // A press two pixels below the game view grabs the chat border.
  step({press({300, layout().game_height + 2})});
  EXPECT_EQ(g.resize_drag, "chat");
  step({InputEvent::mouse_move({300, 100})});
  // The live layout changes during the drag, before the release: moving to y=100 gives a chat 300
  // high, and moving to y=620 gives one 60 high.
  EXPECT_EQ(layout().chat_height, 300);
  step({InputEvent::mouse_move({300, 620})});
  EXPECT_EQ(layout().chat_height, 60);
  step({unpress({300, 620})});
  EXPECT_TRUE(g.resize_drag.empty());

  // A press just right of panel_x grabs the panel border. Dragged to x=1000, the panel is 140 wide
  // and the game view 860 wide, and the game surface is rebuilt at 860 by 580.
  step({press({g.panel_x + 1, 50})});
  EXPECT_EQ(g.resize_drag, "panel");
  step({InputEvent::mouse_move({1000, 50})});
  step({unpress({1000, 50})});
  EXPECT_EQ(layout().right_panel_w, 140);
  EXPECT_EQ(layout().game_width, 860);
  EXPECT_EQ(g.game_surf.width(), 860);
  EXPECT_EQ(g.game_surf.height(), 580);
  EXPECT_EQ(g.panel_x, 900);
}

TEST_F(GameLoop, ChatCommandsAndEscape) {
  Game& g = start();
  // Return opens the chat input, and the next Return sends the typed word; with nobody near, it
  // gets the reply checked below.
  step({InputEvent::key_down(SDLK_RETURN)});
  EXPECT_TRUE(g.chat.active());
  std::vector<InputEvent> typed;
  for (char c : std::string("hola")) typed.push_back(InputEvent::key_down(c, std::string(1, c)));
  step(typed);
  // C types a letter while the chat input is active.
  step({InputEvent::key_down(SDLK_RETURN)});
  EXPECT_TRUE(chat_has("No hay nadie cerca para hablar."));
  // A spell by name.
  g.player.mana = 80;
  g.player.hp = 50;
  step({InputEvent::key_down(SDLK_RETURN)});
  std::vector<InputEvent> spell;
  // Each character is sent with key code 0 and text only. EXURA heals 30 for 5 mana, taking HP
  // from 50 to 80 and mana from 80 to 75.
  for (char c : std::string("EXURA ")) spell.push_back(InputEvent::key_down(0, std::string(1, c)));
  step(spell);
  step({InputEvent::key_down(SDLK_RETURN)});
  EXPECT_EQ(g.player.hp, 80);
  EXPECT_EQ(g.player.mana, 75);
  EXPECT_TRUE(chat_has("Exura! +30 HP  (-5 mana)."));
  // ESC leaves, even while typing.
  step({InputEvent::key_down(SDLK_RETURN)});
  EXPECT_EQ(step({InputEvent::key_down(SDLK_ESCAPE)}), FrameOutcome::Leave);
}

TEST_F(GameLoop, WindowCloseEndsTheProgram) {
  start();
  InputEvent quit = InputEvent::quit();
  // A window close event ends the frame with Quit rather than Leave.
  EXPECT_EQ(step({quit}), FrameOutcome::Quit);
}

TEST_F(GameLoop, FrameShowsTheLeftBorderTheMapAndTheChat) {
  Game& g = start();
  run(2);
  const gfx::Surface& c = g.canvas();
  // The left border picture at the left edge.
  EXPECT_EQ(c.get_at(5, 300), assets_->left_border.get_at(5, 300));
  // The player's own tile, in the middle of the view, shows its map picture
  // under the player; a tile two to the left shows the tile picture itself.
  const Tile t{g.player.col - 3, g.player.row};
  // The expected colour is the centre pixel (16, 16) of the tile picture that tile_key chooses
  // from the map class and the position.
  const int cls = world_map()[t.row][t.col];
  const auto it = assets_->tspr.find(std::string(tile_key(cls, t.col, t.row)));
  ASSERT_NE(it, assets_->tspr.end());
  const gfx::Point p = tile_point(t);
  EXPECT_EQ(c.get_at(p.x, p.y), it->second.get_at(16, 16));
  // The chat box background under the view.
  EXPECT_EQ(c.get_at(LEFT_BORDER_W + 300, layout().game_height + 60), C_CHAT);
}

TEST_F(GameLoop, SaveKeepsCarriedKeysAndMergesTheRest) {
  nlohmann::json rec = new_character("Tester", "F", 3);
  rec["_api_id"] = 77;
  rec["xp"] = 4;
  Game& g = start(std::nullopt, false, rec);
  g.stats.xp = 9;
  const nlohmann::json out = g.save_and_exit();
  EXPECT_EQ(out["_api_id"], 77);
  EXPECT_EQ(out["sex"], "F");
  EXPECT_EQ(out["xp"], 9);
  // The saved record keeps _api_id and sex from the loaded record and takes XP from the live
  // stats. It also writes 12 inventory entries and the explored fog as an array.
  EXPECT_EQ(out["inventory"].size(), 12u);
  EXPECT_TRUE(out["fog_explored"].is_array());
}

}  // namespace
}  // namespace tv::testing

namespace tv::testing {
namespace {

TEST_F(GameLoop, HolaNearTheMerchantOpensHisDialogAndEscClosesItFirst) {
  // A walkable tile two steps from the merchant.
  std::optional<Tile> near;
  // Candidate tiles around the merchant's tile (75, 10); the first walkable one is used.
  for (const Tile t : {Tile{77, 10}, Tile{73, 10}, Tile{75, 12}, Tile{75, 8}, Tile{76, 11}})
    if (!is_solid_class(world_map()[t.row][t.col])) {
      near = t;
      break;
    }
  ASSERT_TRUE(near);
  Game& g = start(near);
  ASSERT_EQ(g.npcs.size(), 1u);
  EXPECT_TRUE(g.occupied.count(Tile{75, 10}));
  step({InputEvent::key_down(SDLK_RETURN)});
  std::vector<InputEvent> typed;
  for (char c : std::string("hola")) typed.push_back(InputEvent::key_down(c, std::string(1, c)));
  step(typed);
  // Saying hola near the merchant opens his dialog and names him in the chat.
  step({InputEvent::key_down(SDLK_RETURN)});
  EXPECT_TRUE(g.windows.dialog.active);
  EXPECT_TRUE(chat_has("Hablás con Aldric."));
  // While the dialog is open, C does nothing and ESC closes it; then ESC leaves.
  EXPECT_EQ(step({InputEvent::key_down(SDLK_ESCAPE)}), FrameOutcome::Continue);
  EXPECT_FALSE(g.windows.dialog.active);
  EXPECT_EQ(step({InputEvent::key_down(SDLK_ESCAPE)}), FrameOutcome::Leave);
}

TEST_F(GameLoop, MerchantFacesAPlayerNextToHim) {
  Game& g = start();
  NPC& m = g.npcs[0];
  struct Case {
    int dc, dr;
    const char* facing;
  };
  for (const Case& c : {Case{1, 1, "derecha"}, Case{0, -1, "espalda"}, Case{-1, 0, "izquierda"},
                        Case{0, 1, "frente"}}) {
    // update gets the player's tile. The diagonal (1, 1) turns the merchant to derecha, a tile
    // above to espalda, one to the left to izquierda and one below to frente.
    m.update(std::make_pair(m.col + c.dc, m.row + c.dr));
    EXPECT_EQ(m._facing, c.facing);
  }
}

}  // namespace
}  // namespace tv::testing
