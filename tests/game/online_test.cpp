// The game linked to the game channel: what it sends and when, what each
// event does, what a guest does not simulate and what it draws instead.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/multiplayer.hpp"
#include "support/game_fixture.hpp"
#include "support/ws_test_server.hpp"

namespace tv::testing {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;

// Reply handler for the loopback server: whatever string it is given, it answers with a single
// connected frame.
std::vector<std::string> say_connected(const std::string&) { return {R"({"type":"connected"})"}; }

// Fixture that owns a multiplayer client, and for served tests a loopback server, in addition to
// the game.
class OnlineGame : public GameFixture {
 protected:
  // A game whose client talks to `url`; the game connects it only for a
  // server character.
  Game& start_online(std::string url, bool server_character = true) {
    MultiplayerOptions o;
    o.url = std::move(url);
    // A short reconnect delay, so tests that fail to connect retry quickly.
    o.reconnect_delay = 50ms;
    mp_ = std::make_unique<MultiplayerClient>(o);
    Record rec = new_character("Tester", "M", 0);
    const Tile t = open_tile();
    rec["col"] = t.col;
    rec["row"] = t.row;
    // The _api_id marks a server character; only then does the game connect the client.
    if (server_character) rec["_api_id"] = 7;
    // The game takes a raw pointer to mp_, so the client must outlive the game; TearDown resets
    // them in that order.
    GameResources res{*fonts_, *assets_, {"admin"}, "gm", mp_.get(), "tok"};
    game_ = std::make_unique<Game>(res, rec, "player");
    // The rats, orcs and cows are cleared and the occupied set is rebuilt from the player and the
    // NPCs, so each test adds its own monsters; night creatures are not cleared here.
    game_->rats.clear();
    game_->orcs.clear();
    game_->cows.clear();
    game_->occupied.clear();
    game_->occupied.insert(Tile{game_->player.col, game_->player.row});
    for (const NPC& n : game_->npcs) game_->occupied.insert(Tile{n.col, n.row});
    return *game_;
  }
  // A game connected to a loopback server that says "connected".
  Game& start_served() {
    srv_ = std::make_unique<WsTestServer>(WsTestServer::Mode::Normal, say_connected);
    Game& g = start_online(srv_->url());
    // Polls until the client reports the connected state, which the server's first reply sets.
    EXPECT_TRUE(eventually([&] { return mp_->connected(); }));
    return g;
  }
  // The connected guest of a world: a client that never opens a socket
  // (the game does not connect it), fed with frames by the test.
  Game& start_guest() {
    // Nothing listens on port 1 and the game never connects this client; frames reach it only
    // through handle_frame.
    Game& g = start_online("ws://127.0.0.1:1/ws/game", /*server_character=*/false);
    mp_->handle_frame(R"({"type":"connected"})");
    // World state with is_host false makes this game a guest rather than the world host.
    mp_->handle_frame(R"({"type":"world_state","is_host":false})");
    return g;
  }
  void TearDown() override {
    // The game goes first because it holds the client pointer, then the client, then the server.
    game_.reset();
    mp_.reset();
    srv_.reset();
    GameFixture::TearDown();
  }
  // Parses every frame the server has received and keeps the ones whose type field matches; a
  // frame with no type counts as the empty type.
  std::vector<json> sent(const std::string& type) const {
    std::vector<json> out;
    for (const std::string& f : srv_->received()) {
      json j = json::parse(f);
      if (j.value("type", "") == type) out.push_back(j);
    }
    return out;
  }
  void type_line(const std::string& text) {
    step({InputEvent::key_down(SDLK_RETURN)});
    std::vector<InputEvent> typed;
    // Characters are sent with key code 0 and only the text, so they act purely as typed letters.
    for (char c : text) typed.push_back(InputEvent::key_down(0, std::string(1, c)));
    step(typed);
    step({InputEvent::key_down(SDLK_RETURN)});
  }

  std::unique_ptr<WsTestServer> srv_;
  std::unique_ptr<MultiplayerClient> mp_;
};

TEST_F(OnlineGame, FacingWordsMapBothWays) {
  const std::pair<const char*, const char*> pairs[] = {
      {"frente", "down"}, {"espalda", "up"}, {"izquierda", "left"}, {"derecha", "right"}};
  for (const auto& [game, wire] : pairs) {
    EXPECT_EQ(protocol_facing(game), wire);
    EXPECT_EQ(game_facing(wire), game);
  }
  // Unknown words fall back: an unrecognised game word becomes "down", and an unrecognised wire
  // word becomes "frente".
  EXPECT_EQ(protocol_facing("arriba"), "down");
  EXPECT_EQ(game_facing("north"), "frente");
}

TEST_F(OnlineGame, OfflineGamesNeverConnect) {
  Game& g = start();  // no client at all
  run(30);
  EXPECT_FALSE(chat_has("Conectando al mundo..."));
  EXPECT_FALSE(chat_has("Conectado al mundo!"));
  // With no client at all, the game runs as its own world host.
  EXPECT_TRUE(g._is_world_host);

  // Without _api_id the client's thread never starts and the game stays host.
  start_online("ws://127.0.0.1:1/ws/game", /*server_character=*/false);
  run(30);
  EXPECT_FALSE(mp_->thread_running());
  EXPECT_FALSE(chat_has("Conectando al mundo..."));
  EXPECT_TRUE(game_->_is_world_host);
}

TEST_F(OnlineGame, ConnectingAndWorldEventsBecomeChatLines) {
  start_served();
  EXPECT_TRUE(chat_has("Conectando al mundo..."));
  srv_->send(R"({"type":"world_state","is_host":false})");
  srv_->send(R"({"type":"player_join","char_id":3,"name":"Ana","x":1,"y":1})");
  srv_->send(R"({"type":"chat","name":"Ana","message":"hola a todos"})");
  srv_->send(R"({"type":"player_leave","char_id":3,"name":"Ana"})");
  srv_->send(R"({"type":"you_are_host","monsters":[]})");
  srv_->send(R"({"type":"world_state","is_host":true})");
  // Each poll runs one frame, so queued events turn into chat lines; the last event's line ends
  // the wait.
  ASSERT_TRUE(eventually([&] {
    step();
    return chat_has("Sos el host del mundo.");
  }));
  const char* lines[] = {"Conectado al mundo!", "Mundo sincronizado.",
                         "Ana se conectó.",     "Ana: hola a todos",
                         "Ana se desconectó.",  "Ahora sos el host del mundo."};
  // Every event gives exactly one line, including "Ahora sos el host del mundo." from
  // you_are_host, which differs from the world_state line awaited above.
  for (const char* l : lines) EXPECT_EQ(chat_count(l), 1) << l;
}

TEST_F(OnlineGame, PositionGoesOutOnTheSixthFrameAndOnlyWhenItChanges) {
  Game& g = start_served();
  run(5);
  // The sleep gives any send time to reach the server before asserting that nothing was sent.
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(sent("move").empty());
  run(1);
  ASSERT_TRUE(eventually([&] { return sent("move").size() == 1; }));
  EXPECT_EQ(sent("move")[0],
            (json{{"type", "move"}, {"x", g.player.col}, {"y", g.player.row}, {"facing", "down"}}));

  // Standing still: nothing more.
  run(60);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(sent("move").size(), 1u);

  // Walking a tile every 15 frames: each tile goes out within 6 frames.
  for (int i = 1; i <= 3; ++i) {
    // Each step moves one tile right; 6 frames to send plus 9 frames idle makes one tile every 15
    // frames.
    g.player.try_move(1, 0, g.occupied, 0);
    run(6);
    ASSERT_TRUE(eventually([&] { return sent("move").size() == 1u + i; })) << "tile " << i;
    EXPECT_EQ(sent("move").back()["x"], g.player.col);
    EXPECT_EQ(sent("move").back()["facing"], "right");
    run(9);
  }
}

TEST_F(OnlineGame, MonsterRecordsNumberRatsOrcsCowsThenNightCreatures) {
  Game& g = start_guest();
  const Tile p{g.player.col, g.player.row};
  // Records come in this order: rats at indices 0-2, orcs at 3-4, cows at 5-8 and night creatures
  // at 9-10, 11 in all.
  for (int i = 0; i < 3; ++i) add_rat({p.col - 3 + i, p.row - 3});
  for (int i = 0; i < 2; ++i)
    g.orcs.push_back(std::make_unique<Orc>(p.col + i, p.row - 3, &assets_->orc_walk,
                                           &assets_->orc_idle, &assets_->orc_attack));
  for (int i = 0; i < 4; ++i) g.cows.push_back(std::make_unique<Cow>(p.col - 3 + i, p.row + 3));
  for (int i = 0; i < 2; ++i)
    g.bichitos.push_back(std::make_unique<Bichito>(
        p.col + 3, p.row - 1 + i, assets_->bichito_frames ? &*assets_->bichito_frames : nullptr));
  // The night creatures' tiles are marked occupied so that the killing blow below has a tile to
  // free.
  for (const auto& b : g.bichitos) g.occupied.insert(Tile{b->col, b->row});

  const json recs = g._build_monsters_data();
  ASSERT_EQ(recs.size(), 11u);
  EXPECT_EQ(recs[5]["type"], "cow");
  EXPECT_EQ(recs[5]["idx"], 5);
  EXPECT_EQ(recs[5]["max_hp"], 50);
  EXPECT_EQ(recs[9]["type"], "bichito");
  EXPECT_EQ(recs[9]["max_hp"], 120);
  EXPECT_EQ(recs[0]["dir"], "frente");
  EXPECT_EQ(recs[0]["alive"], true);
  EXPECT_EQ(recs[9]["y"], p.row - 1);

  // A remote attack on index 9 hits that night creature; 40 is out of range.
  Bichito& b = *g.bichitos[0];
  const int hp = b.hp;
  // Index 9 is the first night creature; index 40 lies past the 11 records.
  mp_->handle_frame(
      R"({"type":"remote_attack","monster_idx":9,"damage":15,"attacker_name":"Ana"})");
  mp_->handle_frame(R"({"type":"remote_attack","monster_idx":40,"damage":15})");
  step();
  EXPECT_EQ(b.hp, hp - 15);
  EXPECT_EQ(chat_count("Ana ataca (15 daño)."), 1);
  EXPECT_EQ(chat_count("ataca (15 daño)."), 1);

  // A killing blow frees the tile at once; a creature at 0 HP takes no more.
  mp_->handle_frame(R"({"type":"remote_attack","monster_idx":9,"damage":1000})");
  step();
  EXPECT_FALSE(g.occupied.count(Tile{b.col, b.row}));
  mp_->handle_frame(
      R"({"type":"remote_attack","monster_idx":9,"damage":3,"attacker_name":"Beto"})");
  step();
  EXPECT_FALSE(chat_has("Beto ataca (3 daño)."));
}

TEST_F(OnlineGame, AGuestRunsNoMonstersAndDrawsTheHostsInstead) {
  Game& g = start_guest();
  const Tile p{g.player.col, g.player.row};
  Rat& rat = add_rat({p.col + 1, p.row});
  const int hp = g.player.hp;
  mp_->handle_frame(
      json{{"type", "world_state"},
           {"is_host", false},
           {"monsters", {{{"idx", 0}, {"type", "bichito"}, {"x", p.col - 2}, {"y", p.row}}}},
           {"players", {{{"char_id", 3}, {"name", "Ana"}, {"x", p.col + 2}, {"y", p.row + 2}}}}}
          .dump());
  // A dead rat stays in the list while this game is a guest, because only the host's creature
  // phase clears it.
  Rat& dead = add_rat({p.col - 1, p.row - 1});
  dead.hp = 0;
  dead.alive = false;
  run(120);
  EXPECT_FALSE(g._is_world_host);
  EXPECT_EQ(g.player.hp, hp) << "the guest's rat does not bite";
  EXPECT_EQ(rat.col, p.col + 1);
  EXPECT_EQ(g.rats.size(), 2u) << "nor is the dead one cleared away";

  auto at = [&](Tile t, int dx, int dy) {
    // Reads a game-surface pixel at the tile's top-left corner, relative to the camera, plus the
    // given offset.
    return g.game_surf.get_at(t.col * TILE_SIZE - g.cam_x + dx, t.row * TILE_SIZE - g.cam_y + dy);
  };
  EXPECT_EQ(at({p.col - 2, p.row}, 16, 16), Color(100, 50, 150)) << "the mirrored night creature";
  // 5 pixels above the other player's tile is where the green HP bar is checked.
  EXPECT_EQ(at({p.col + 2, p.row + 2}, 1, -5), Color(0, 200, 0)) << "the other player's HP bar";

  // Once host, the local creatures run and are drawn again.
  mp_->handle_frame(R"({"type":"you_are_host"})");
  run(1);
  EXPECT_TRUE(g._is_world_host);
  // After one frame as host, the dead rat is cleared and one rat is left.
  EXPECT_EQ(g.rats.size(), 1u) << "the host's creature phase runs";
  EXPECT_NE(at({p.col - 2, p.row}, 16, 16), Color(100, 50, 150));
}

TEST_F(OnlineGame, ANewHostSendsItsFirstSyncOnTheNextFrame) {
  Game& g = start_served();
  add_rat({g.player.col + 3, g.player.row + 3});
  srv_->send(R"({"type":"world_state","is_host":false})");
  run(100);
  // During 100 frames as a guest no monster sync goes out.
  EXPECT_TRUE(sent("monsters_sync").empty());
  srv_->send(R"({"type":"you_are_host"})");
  ASSERT_TRUE(eventually([&] { return mp_->is_host(); }));
  // The first sync goes out on the frame after becoming host, and it matches the game's own
  // monster records.
  run(1);
  ASSERT_TRUE(eventually([&] { return sent("monsters_sync").size() == 1; }));
  EXPECT_EQ(sent("monsters_sync")[0]["monsters"], g._build_monsters_data());
  run(9);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(sent("monsters_sync").size(), 1u);
  // The second sync comes 10 frames after the first: none after 9 more frames, one after the
  // tenth.
  run(1);
  EXPECT_TRUE(eventually([&] { return sent("monsters_sync").size() == 2; }));
}

TEST_F(OnlineGame, ChatLinesGoOutBeforeTheyAreCommands) {
  start_served();
  type_line("noche");
  ASSERT_TRUE(eventually([&] { return sent("chat").size() == 1; }));
  // The typed line reaches the server as a chat message with the same text.
  EXPECT_EQ(sent("chat")[0]["message"], "noche");
  EXPECT_FALSE(chat_has("GM: Transición a NOCHE..."));
}

TEST_F(OnlineGame, LeavingTheGameClosesTheConnection) {
  Game& g = start_served();
  // Saving and leaving disconnects the client and stops its thread; the server sees exactly one
  // close.
  g.save_and_exit();
  EXPECT_FALSE(mp_->connected());
  EXPECT_FALSE(mp_->thread_running());
  EXPECT_TRUE(eventually([&] { return srv_->closed() == 1; }));
}

}  // namespace
}  // namespace tv::testing
