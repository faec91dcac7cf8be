// Two players' programs against the real server on loopback: each logs in
// and fetches its character through the REST client, then runs a headless
// game whose game-channel client talks to the server. The first to join
// hosts the monsters, the other mirrors them and sees the host walk and
// talk; when the host leaves, the other takes over the monsters.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/api_client.hpp"
#include "engine/creature.hpp"
#include "engine/multiplayer.hpp"
#include "server_harness.hpp"
#include "support/game_fixture.hpp"

namespace tv::server::testing {
namespace {

using namespace std::chrono_literals;
using tv::testing::open_tile;

// One player's program: its REST session, game channel and game.
struct Seat {
  std::unique_ptr<ApiClient> api;
  std::unique_ptr<MultiplayerClient> mp;
  std::unique_ptr<Game> game;
  InputState input;
  std::string user;
  long long char_id = 0;
};

// Tile and hit points of every creature of a game, in record order.
json creature_places(const Game& g) {
  json out = json::array();
  for (const Creature* c : g.numbered_creatures()) out.push_back({c->col, c->row, c->hp});
  return out;
}

// The mirrored monsters as records, for comparison with what the host sent.
json mirrored_records(const MultiplayerClient& mp) {
  return mp.with_tables([](const MpTables& t) {
    json out = json::array();
    for (const ServerMonster& m : t.server_monsters)
      out.push_back({{"idx", m.idx},
                     {"type", m.mtype},
                     {"x", m.col},
                     {"y", m.row},
                     {"hp", m.hp},
                     {"max_hp", m.max_hp},
                     {"alive", m.alive},
                     {"dir", m.direction}});
    return out;
  });
}

json living(const json& records) {
  json out = json::array();
  for (const json& r : records)
    if (r.value("alive", false)) out.push_back(r);
  return out;
}

bool says(const Game& g, std::string_view text) {
  for (const ChatLine& l : g.chat.msgs())
    if (l.text.size() >= text.size() &&
        l.text.compare(l.text.size() - text.size(), text.size(), text) == 0)
      return true;
  return false;
}

class TwoClients : public tv::testing::GameFixture, protected LoopbackServer {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    open();
  }
  void TearDown() override {
    ana_.reset();
    beto_.reset();
    close();
    GameFixture::TearDown();
  }

  // Registers an account, logs in, creates a character and fetches it, all
  // through the REST client.
  std::unique_ptr<Seat> sign_up(const std::string& user, const std::string& name) {
    auto s = std::make_unique<Seat>();
    s->user = user;
    ApiConfig cfg;
    cfg.api_base = "http://127.0.0.1:" + std::to_string(port_) + "/api/v1";
    s->api = std::make_unique<ApiClient>(cfg);
    EXPECT_TRUE(s->api->register_account(user + "@example.com", user, "secreto123").ok());
    const ApiOutcome login = s->api->login(user, "secreto123");
    EXPECT_TRUE(login.ok()) << login.error;
    const ApiOutcome made = s->api->create_character(name, 2);
    EXPECT_TRUE(made.ok()) << made.error;
    if (made.ok()) s->char_id = made.response->value("id", 0LL);
    const Json mine = s->api->get_my_characters();
    EXPECT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine.empty() ? 0LL : mine[0].value("id", 0LL), s->char_id);
    EXPECT_EQ(s->api->get_character(s->char_id).value("name", ""), name);
    return s;
  }

  // Enters the world with the seat's character on `where`: the game
  // connects its game channel with the REST session's token.
  void enter(Seat& s, Tile where) {
    const std::optional<Json> c = s.api->connect_character(s.char_id);
    ASSERT_TRUE(c);
    Record rec = api_char_to_game(*c);
    rec["col"] = where.col;
    rec["row"] = where.row;
    MultiplayerOptions o;
    o.url = "ws://127.0.0.1:" + std::to_string(port_) + "/ws/game";
    o.reconnect_delay = 100ms;
    s.mp = std::make_unique<MultiplayerClient>(o);
    ASSERT_TRUE(s.api->access_token());
    GameResources res{*fonts_, *assets_, {}, "", s.mp.get(), *s.api->access_token(), s.api.get()};
    s.game = std::make_unique<Game>(res, rec, s.user);
  }

  static void frame(Seat& s, std::vector<InputEvent> events = {}) {
    FrameInput in;
    in.events = std::move(events);
    in.state = &s.input;
    s.game->frame(in);
  }

  // Rounds of one frame for each seat, the clock moving 1/60 s a round,
  // until `done` holds; false when it does not within the time limit. The
  // rounds are a few milliseconds apart so that no client comes near the
  // server's message rate limit, however fast the frames run.
  bool run_until(const std::vector<Seat*>& seats, const std::function<bool()>& done,
                 std::chrono::seconds limit = 90s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      for (Seat* s : seats) frame(*s);
      clock_->advance(1.0 / 60.0);
      std::this_thread::sleep_for(4ms);
    }
    return true;
  }

  // Runs the host until its next monster sync goes out, then only the
  // guest until its mirror holds the living monsters of that sync.
  void expect_mirrored(Seat& host, Seat& guest) {
    ASSERT_TRUE(host.mp->is_host());
    ASSERT_TRUE(run_until({&host}, [&] { return host.game->_mp_monster_timer >= 9; }));
    const json sent = host.game->_build_monsters_data();
    frame(host);
    ASSERT_EQ(host.game->_mp_monster_timer, 0);  // it went out this frame
    ASSERT_FALSE(living(sent).empty());
    EXPECT_TRUE(run_until({&guest}, [&] { return mirrored_records(*guest.mp) == living(sent); }))
        << mirrored_records(*guest.mp).dump() << "\n"
        << living(sent).dump();
  }

  // Holds a movement key towards a free neighbour until the player stands
  // on it; returns the key.
  KeyCode walk_one_tile(Seat& s, const std::vector<Seat*>& seats) {
    const struct {
      KeyCode key;
      int dc, dr;
    } dirs[] = {{SDLK_RIGHT, 1, 0}, {SDLK_DOWN, 0, 1}, {SDLK_LEFT, -1, 0}, {SDLK_UP, 0, -1}};
    const Player& p = s.game->player;
    const Tile from{p.col, p.row};
    for (const auto& d : dirs) {
      if (s.game->occupied.count(Tile{from.col + d.dc, from.row + d.dr})) continue;
      s.input.held_keys.insert(d.key);
      const bool moved =
          run_until(seats, [&] { return p.col == from.col + d.dc && p.row == from.row + d.dr; });
      s.input.held_keys.erase(d.key);
      EXPECT_TRUE(moved);
      return d.key;
    }
    ADD_FAILURE() << "no free tile beside the player";
    return 0;
  }

  void type_line(Seat& s, const std::string& text) {
    frame(s, {InputEvent::key_down(SDLK_RETURN)});
    std::vector<InputEvent> typed;
    for (char c : text) typed.push_back(InputEvent::key_down(0, std::string(1, c)));
    frame(s, typed);
    frame(s, {InputEvent::key_down(SDLK_RETURN)});
  }

  std::unique_ptr<Seat> ana_, beto_;
};

TEST_F(TwoClients, HostMirrorsWalksTalksAndHandsOver) {
  ana_ = sign_up("ana", "Ana");
  beto_ = sign_up("beto", "Beto");
  Seat& ana = *ana_;
  Seat& beto = *beto_;

  // Ana is alone: she hosts the world and runs her creatures.
  const Tile ana_tile = open_tile();
  enter(ana, ana_tile);
  ASSERT_TRUE(run_until(
      {&ana}, [&] { return ana.mp->connected() && says(*ana.game, "Sos el host del mundo."); }));
  ASSERT_FALSE(ana.game->numbered_creatures().empty());

  // Beto joins as a guest.
  enter(beto, open_tile(ana_tile.col + 2, ana_tile.row));
  ASSERT_TRUE(run_until({&ana, &beto}, [&] {
    return beto.mp->connected() && says(*beto.game, "Mundo sincronizado.") &&
           says(*ana.game, "Beto se conectó.") && !beto.game->_is_world_host;
  }));
  EXPECT_FALSE(beto.mp->is_host());
  const json beto_creatures = creature_places(*beto.game);

  // Beto mirrors Ana's monsters.
  expect_mirrored(ana, beto);

  // Ana walks a tile; Beto sees her arrive there, the drawn position glided
  // all the way.
  const KeyCode key = walk_one_tile(ana, {&ana, &beto});
  const char* facing = key == SDLK_RIGHT  ? "right"
                       : key == SDLK_DOWN ? "down"
                       : key == SDLK_LEFT ? "left"
                                          : "up";
  const auto ana_seen = [&] {
    return beto.mp->with_tables([&](const MpTables& t) {
      auto it = t.players.find(static_cast<int>(ana.char_id));
      if (it == t.players.end()) return false;
      const OtherPlayer& p = it->second;
      return p.name == "Ana" && p.col == ana.game->player.col && p.row == ana.game->player.row &&
             p.facing == facing && p.visual_x == p.col * 32 && p.visual_y == p.row * 32;
    });
  };
  EXPECT_TRUE(run_until({&ana, &beto}, ana_seen));

  // Ana talks; Beto reads it.
  type_line(ana, "hola Beto");
  EXPECT_TRUE(run_until({&ana, &beto}, [&] { return says(*beto.game, "Ana: hola Beto"); }));

  // As a guest Beto ran none of his own creatures.
  EXPECT_EQ(creature_places(*beto.game), beto_creatures);

  // Ana leaves the game as the application does; Beto takes over.
  const Record saved = ana.game->save_and_exit();
  ana.api->disconnect_character(ana.char_id, record_state_to_api(saved));
  ana.api->stop_auto_sync();
  ana.game.reset();
  ana.mp.reset();
  ASSERT_TRUE(run_until({&beto}, [&] {
    return beto.mp->is_host() && says(*beto.game, "Ana se desconectó.") &&
           says(*beto.game, "Ahora sos el host del mundo.");
  }));
  EXPECT_TRUE(run_until({&beto}, [&] { return creature_places(*beto.game) != beto_creatures; }))
      << "the new host's creatures never moved";

  // Ana comes back as a guest and mirrors what Beto now runs.
  enter(ana, ana_tile);
  ASSERT_TRUE(run_until({&ana, &beto}, [&] {
    return ana.mp->connected() && says(*ana.game, "Mundo sincronizado.");
  }));
  EXPECT_FALSE(ana.mp->is_host());
  expect_mirrored(beto, ana);
  EXPECT_EQ(server_->world().host_char_id(), beto.char_id);
}

}  // namespace
}  // namespace tv::server::testing
