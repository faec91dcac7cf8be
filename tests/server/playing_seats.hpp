#pragma once
// Players' programs for tests against a real server on loopback: each seat
// logs in and fetches its character through the REST client, then runs a
// headless game whose game-channel client talks to the server.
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
inline json creature_places(const Game& g) {
  json out = json::array();
  for (const Creature* c : g.numbered_creatures()) out.push_back({c->col, c->row, c->hp});
  return out;
}

// The mirrored monsters as records, for comparison with what the host sent.
inline json mirrored_records(const MultiplayerClient& mp) {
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

inline json living(const json& records) {
  json out = json::array();
  for (const json& r : records)
    if (r.value("alive", false)) out.push_back(r);
  return out;
}

inline bool says(const Game& g, std::string_view text) {
  for (const ChatLine& l : g.chat.msgs())
    if (l.text.size() >= text.size() &&
        l.text.compare(l.text.size() - text.size(), text.size(), text) == 0)
      return true;
  return false;
}

class PlayingSeats : public tv::testing::GameFixture {
 protected:
  // The port of the server the seats talk to.
  std::uint16_t seats_port_ = 0;

  // Registers an account, logs in, creates a character and fetches it, all
  // through the REST client.
  std::unique_ptr<Seat> sign_up(const std::string& user, const std::string& name) {
    auto s = std::make_unique<Seat>();
    s->user = user;
    ApiConfig cfg;
    cfg.api_base = "http://127.0.0.1:" + std::to_string(seats_port_) + "/api/v1";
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
    o.url = "ws://127.0.0.1:" + std::to_string(seats_port_) + "/ws/game";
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
};

}  // namespace tv::server::testing
