// The WebSocket game channel of the real server, driven over loopback.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "server_harness.hpp"

namespace tv::server::testing {
namespace {

using namespace std::chrono_literals;

// Every case runs with one network thread (connections without strands) and
// with two (connections on strands, relays crossing threads).
class GameChannel : public ServerTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    open([](ServerSettings& s) { s.threads = GetParam(); });
    ana_ = account("ana");
    beto_ = account("beto");
    carla_ = account("carla");
    ana_id_ = character(ana_, "Ana");
    beto_id_ = character(beto_, "Beto");
    carla_id_ = character(carla_, "Carla");
  }
  std::string ana_, beto_, carla_;
  std::int64_t ana_id_ = 0, beto_id_ = 0, carla_id_ = 0;
};

json monsters(int n, int first_x = 10) {
  json list = json::array();
  for (int i = 0; i < n; ++i)
    list.push_back({{"idx", i},
                    {"type", i % 2 ? "orc" : "rat"},
                    {"x", first_x + i},
                    {"y", 5},
                    {"hp", 20},
                    {"max_hp", 20},
                    {"alive", true},
                    {"dir", "frente"}});
  return list;
}

TEST_P(GameChannel, AuthenticationIsRequiredFirst) {
  const json refused[] = {
      {{"token", "0000"}, {"char_id", ana_id_}, {"device", "pc"}},  // forged token
      {{"token", ana_}, {"char_id", beto_id_}, {"device", "pc"}},   // someone else's character
      {{"token", ana_}, {"char_id", 999999}, {"device", "pc"}},     // no such character
      {{"token", ana_}, {"char_id", std::to_string(ana_id_)}},      // id as text
      {{"type", "move"}, {"x", 1}, {"y", 1}},                       // no authentication
      json::array({ana_, ana_id_}),                                 // not an object
  };
  for (const json& first : refused) {
    WsClient ws(port_);
    ws.send(first);
    EXPECT_FALSE(ws.recv_type("connected", 2000ms)) << first.dump();
    EXPECT_TRUE(ws.closed()) << first.dump();
    EXPECT_EQ(ws.close_code(), 1008) << first.dump();
  }
  {
    WsClient ws(port_);
    ws.send_text("no es json");
    EXPECT_TRUE(ws.wait_closed());
    EXPECT_EQ(ws.close_code(), 1008);
  }
  // An expired token is refused too.
  now_ += 3600;
  WsClient late(port_);
  late.send({{"token", ana_}, {"char_id", ana_id_}, {"device", "pc"}});
  EXPECT_TRUE(late.wait_closed());
  EXPECT_EQ(server_->world().online(), 0u);
}

TEST_P(GameChannel, FirstIsHostAndRelaysFollowTheRules) {
  json state;
  auto a = join(ana_, ana_id_, &state);
  EXPECT_EQ(state["is_host"], true);
  EXPECT_EQ(state["players"], json::array());
  for (const char* key : {"monsters", "floor_items", "corpses"}) EXPECT_TRUE(state[key].is_array());

  auto b = join(beto_, beto_id_, &state);
  EXPECT_EQ(state["is_host"], false);
  ASSERT_EQ(state["players"].size(), 1u);
  EXPECT_EQ(state["players"][0]["char_id"], ana_id_);
  EXPECT_EQ(state["players"][0]["name"], "Ana");
  EXPECT_EQ(state["players"][0]["x"], 3);
  auto joined = a->recv_type("player_join");
  ASSERT_TRUE(joined);
  EXPECT_EQ((*joined)["char_id"], beto_id_);
  EXPECT_EQ((*joined)["name"], "Beto");

  // move -> player_move for the others only.
  b->send({{"type", "move"}, {"x", 7}, {"y", 9}, {"facing", "left"}});
  auto mv = a->recv();
  ASSERT_TRUE(mv);
  EXPECT_EQ(
      *mv,
      (json{
          {"type", "player_move"}, {"char_id", beto_id_}, {"x", 7}, {"y", 9}, {"facing", "left"}}));
  // A move off the map is dropped.
  b->send({{"type", "move"}, {"x", 150}, {"y", 9}, {"facing", "left"}});
  // stats -> player_stats.
  b->send({{"type", "stats"}, {"hp", 50}, {"max_hp", 100}, {"level", 2}});
  auto st = a->recv();
  ASSERT_TRUE(st);
  EXPECT_EQ((*st)["type"], "player_stats");
  EXPECT_EQ((*st)["hp"], 50);
  EXPECT_EQ((*st)["level"], 2);
  // chat goes to the others, never back to the sender.
  b->send({{"type", "chat"}, {"message", "hola a todos"}});
  auto chat = a->recv();
  ASSERT_TRUE(chat);
  EXPECT_EQ((*chat)["type"], "chat");
  EXPECT_EQ((*chat)["name"], "Beto");
  EXPECT_EQ((*chat)["message"], "hola a todos");
  EXPECT_FALSE(b->recv(300ms));
  b.reset();  // the connection ends; Ana sees Beto leave
  auto left = a->recv_type("player_leave");
  ASSERT_TRUE(left);
  EXPECT_EQ((*left)["char_id"], beto_id_);
  EXPECT_EQ((*left)["name"], "Beto");
}

TEST_P(GameChannel, MovesReachOnlyThePlayersInSight) {
  auto a = join(ana_, ana_id_);
  auto b = join(beto_, beto_id_);
  auto c = join(carla_, carla_id_);
  ASSERT_TRUE(a->recv_type("player_join"));
  ASSERT_TRUE(a->recv_type("player_join"));
  ASSERT_TRUE(b->recv_type("player_join"));
  auto expect_move = [](WsClient& to, std::int64_t who, int x) {
    auto m = to.recv();
    ASSERT_TRUE(m);
    EXPECT_EQ((*m)["type"], "player_move");
    EXPECT_EQ((*m)["char_id"], who);
    EXPECT_EQ((*m)["x"], x);
  };
  // Ana walks far away: the others, who saw her old tile, see her go.
  a->send({{"type", "move"}, {"x", 100}, {"y", 60}});
  expect_move(*b, ana_id_, 100);
  expect_move(*c, ana_id_, 100);
  // Out of everyone's sight, her next step reaches nobody. Her chat line,
  // which everyone gets, shows that the server has taken the step.
  a->send({{"type", "move"}, {"x", 101}, {"y", 60}});
  a->send({{"type", "chat"}, {"message", "lejos"}});
  for (WsClient* ws : {b.get(), c.get()}) {
    auto line = ws->recv();
    ASSERT_TRUE(line);
    EXPECT_EQ((*line)["type"], "chat");
  }
  // Carla steps beside Beto: he sees it, Ana does not.
  c->send({{"type", "move"}, {"x", 6}, {"y", 4}});
  expect_move(*b, carla_id_, 6);
  // Carla walks up to Ana: Ana sees her arrive, Beto sees her leave, and
  // Carla is told where Ana stands now.
  c->send({{"type", "move"}, {"x", 90}, {"y", 55}});
  expect_move(*a, carla_id_, 90);
  expect_move(*b, carla_id_, 90);
  expect_move(*c, ana_id_, 101);
  for (WsClient* ws : {a.get(), b.get(), c.get()}) EXPECT_FALSE(ws->recv(300ms));
  // Chat still reaches everyone.
  b->send({{"type", "chat"}, {"message", "¿dónde están?"}});
  EXPECT_TRUE(a->recv_type("chat"));
  EXPECT_TRUE(c->recv_type("chat"));
}

TEST_P(GameChannel, MonstersFlowFromTheHostAndHitsToIt) {
  auto a = join(ana_, ana_id_);
  auto b = join(beto_, beto_id_);
  ASSERT_TRUE(a->recv_type("player_join"));

  // Only the host's monster list is relayed, cleaned of unknown keys.
  json list = monsters(3);
  list[0]["secret"] = "x";
  list.push_back("basura");
  a->send({{"type", "monsters_sync"}, {"monsters", list}});
  auto sync = b->recv();
  ASSERT_TRUE(sync);
  EXPECT_EQ((*sync)["type"], "monsters_sync");
  EXPECT_EQ((*sync)["monsters"], monsters(3));
  b->send({{"type", "monsters_sync"}, {"monsters", monsters(1, 50)}});
  EXPECT_FALSE(a->recv(300ms));

  // A late joiner gets the last list with its world state.
  json state;
  auto c = join(carla_, carla_id_, &state);
  EXPECT_EQ(state["monsters"], monsters(3));

  // monster_hit from a client becomes remote_attack for the host alone.
  b->send({{"type", "monster_hit"}, {"monster_idx", 2}, {"damage", 7}});
  auto hit = a->recv_type("remote_attack");
  ASSERT_TRUE(hit);
  EXPECT_EQ((*hit)["monster_idx"], 2);
  EXPECT_EQ((*hit)["damage"], 7);
  EXPECT_EQ((*hit)["attacker_name"], "Beto");
  EXPECT_FALSE(c->recv_type("remote_attack", 300ms));
}

TEST_P(GameChannel, HostLeavingHandsOverWithTheLastMonsterList) {
  auto a = join(ana_, ana_id_);
  auto b = join(beto_, beto_id_);
  auto c = join(carla_, carla_id_);
  a->send({{"type", "monsters_sync"}, {"monsters", monsters(2)}});
  a->send({{"type", "monsters_sync"}, {"monsters", monsters(4, 30)}});
  // The first list may be superseded before it is written; the second comes.
  for (auto sync = b->recv_type("monsters_sync"); sync && (*sync)["monsters"] != monsters(4, 30);
       sync = b->recv_type("monsters_sync")) {
  }
  EXPECT_EQ(server_->world().host_char_id(), ana_id_);
  a.reset();

  // Beto, connected longest after Ana, becomes host with Ana's last list.
  auto handover = b->recv_type("you_are_host");
  ASSERT_TRUE(handover);
  EXPECT_EQ((*handover)["monsters"], monsters(4, 30));
  EXPECT_FALSE(c->recv_type("you_are_host", 300ms));
  EXPECT_EQ(server_->world().host_char_id(), beto_id_);

  // Now Beto's lists are relayed and Carla's hits reach Beto.
  b->send({{"type", "monsters_sync"}, {"monsters", monsters(1)}});
  auto sync = c->recv_type("monsters_sync");
  ASSERT_TRUE(sync);
  EXPECT_EQ((*sync)["monsters"], monsters(1));
  c->send({{"type", "monster_hit"}, {"monster_idx", 0}, {"damage", 3}});
  auto hit = b->recv_type("remote_attack");
  ASSERT_TRUE(hit);
  EXPECT_EQ((*hit)["attacker_name"], "Carla");
}

TEST_P(GameChannel, AClientThatDoesNotReadHoldsNobodyBack) {
  auto a = join(ana_, ana_id_);
  auto b = join(beto_, beto_id_);
  auto c = join(carla_, carla_id_);
  ASSERT_TRUE(b->recv_type("player_join"));
  constexpr std::size_t kListSize = 600;
  // The host sends large lists (about 55 kB each, within the frame limit);
  // Carla reads each one as it comes, Beto reads nothing for now.
  auto big_list = [&](int round) {
    json list = json::array();
    for (std::size_t i = 0; i < kListSize; ++i)
      list.push_back({{"idx", i},
                      {"type", "rat"},
                      {"x", i % 140},
                      {"y", i / 140},
                      {"hp", round},
                      {"max_hp", 100},
                      {"alive", true},
                      {"dir", "frente"}});
    return list;
  };
  constexpr int kRounds = 30;
  for (int round = 1; round <= kRounds; ++round) {
    a->send({{"type", "monsters_sync"}, {"monsters", big_list(round)}});
    auto sync = c->recv_type("monsters_sync");
    ASSERT_TRUE(sync) << round;
    EXPECT_EQ((*sync)["monsters"][0]["hp"], round);
    std::this_thread::sleep_for(20ms);
  }
  a->send({{"type", "chat"}, {"message", "fin"}});
  EXPECT_TRUE(c->recv_type("chat"));
  // Beto gets, in order and whole, at most every list and surely the newest
  // one before the chat line; older lists still waiting were dropped.
  int lists = 0, last_round = 0;
  for (;;) {
    auto m = b->recv();
    ASSERT_TRUE(m);
    if ((*m)["type"] == "chat") break;
    if ((*m)["type"] != "monsters_sync") continue;
    ++lists;
    ASSERT_EQ((*m)["monsters"].size(), kListSize);
    int round = (*m)["monsters"][0]["hp"];
    EXPECT_GT(round, last_round);
    last_round = round;
  }
  EXPECT_EQ(last_round, kRounds);
  EXPECT_LE(lists, kRounds);
  EXPECT_FALSE(b->closed());
}

TEST_P(GameChannel, ASecondConnectionReplacesTheFirst) {
  auto a1 = join(ana_, ana_id_);
  auto b = join(beto_, beto_id_);
  json state;
  auto a2 = join(ana_, ana_id_, &state);
  EXPECT_TRUE(a1->wait_closed());
  EXPECT_EQ(server_->world().online(), 2u);
  // Beto saw Ana leave and come back, and Beto is now the host.
  ASSERT_TRUE(b->recv_type("player_leave"));
  ASSERT_TRUE(b->recv_type("you_are_host"));
  auto back = b->recv_type("player_join");
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)["char_id"], ana_id_);
  EXPECT_EQ(state["is_host"], false);
  a2->send({{"type", "chat"}, {"message", "volví"}});
  auto chat = b->recv_type("chat");
  ASSERT_TRUE(chat);
  EXPECT_EQ((*chat)["message"], "volví");
}

TEST_P(GameChannel, BadFramesAreDroppedOrDisconnectWithoutHarmingOthers) {
  auto a = join(ana_, ana_id_);
  auto b = join(beto_, beto_id_);
  ASSERT_TRUE(a->recv_type("player_join"));
  // Frames that are not JSON objects are dropped; the connection stays.
  b->send_text("{no json");
  b->send_text("[1,2,3]");
  b->send_text("42");
  b->send_binary(std::string("\x00\x01\x02", 3));
  b->send({{"type", "desconocido"}});
  b->send({{"type", "chat"}, {"message", std::string(kMaxChatBytes + 1, 'x')}});
  b->send({{"type", "chat"}, {"message", "sigo aquí"}});
  auto chat = a->recv();
  ASSERT_TRUE(chat);
  EXPECT_EQ((*chat)["message"], "sigo aquí");

  // A frame over the limit ends that connection only.
  auto c = join(carla_, carla_id_);
  ASSERT_TRUE(a->recv_type("player_join"));
  c->try_send({{"type", "chat"}, {"message", std::string(kMaxFrameBytes + 100, 'x')}});
  EXPECT_TRUE(c->wait_closed());
  ASSERT_TRUE(a->recv_type("player_leave"));
  b->send({{"type", "chat"}, {"message", "todavía"}});
  chat = a->recv_type("chat");
  ASSERT_TRUE(chat);
  EXPECT_EQ((*chat)["message"], "todavía");
}

TEST_P(GameChannel, AFloodingClientIsDisconnected) {
  auto a = join(ana_, ana_id_);
  auto b = join(beto_, beto_id_);
  ASSERT_TRUE(a->recv_type("player_join"));
  for (int i = 0; i < 400 && b->try_send({{"type", "move"}, {"x", i % 100}, {"y", 1}}); ++i) {
  }
  EXPECT_TRUE(b->wait_closed());
  EXPECT_EQ(b->close_code(), 1008);
  ASSERT_TRUE(a->recv_type("player_leave", 5000ms));
  // Ana was not affected: she still hosts and talks.
  EXPECT_EQ(server_->world().host_char_id(), ana_id_);
  auto c = join(carla_, carla_id_);
  a->send({{"type", "chat"}, {"message", "ok"}});
  EXPECT_TRUE(c->recv_type("chat"));
}

TEST_P(GameChannel, PlayersAtTheGameRatesAreNotLimited) {
  auto a = join(ana_, ana_id_);
  auto b = join(beto_, beto_id_);
  ASSERT_TRUE(a->recv_type("player_join"));
  // Ten moves and six monster syncs a second for two seconds.
  int moves = 0;
  for (int frame = 0; frame < 120; ++frame) {
    if (frame % 6 == 0) a->send({{"type", "move"}, {"x", moves++ % 100}, {"y", 2}});
    if (frame % 10 == 0) a->send({{"type", "monsters_sync"}, {"monsters", monsters(5)}});
    std::this_thread::sleep_for(16ms);
  }
  int received = 0;
  while (b->recv(500ms)) ++received;
  EXPECT_EQ(received, 20 + 12);
  EXPECT_FALSE(a->closed());
}

// The database as the server sees it, except that looking up an account by
// name waits while the test holds it: a login that takes as long as the
// test likes, as a password hash does.
class HeldLookups final : public Storage {
 public:
  explicit HeldLookups(std::unique_ptr<Storage> inner) : inner_(std::move(inner)) {}

  void hold() {
    std::lock_guard lock(mu_);
    held_ = true;
  }
  void release() {
    {
      std::lock_guard lock(mu_);
      held_ = false;
    }
    cv_.notify_all();
  }
  // True once a lookup is waiting, within the timeout.
  bool wait_for_waiter(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, timeout, [&] { return waiting_ > 0; });
  }

  std::optional<Account> find_account_by_name(const std::string& username) override {
    {
      std::unique_lock lock(mu_);
      ++waiting_;
      cv_.notify_all();
      cv_.wait(lock, [&] { return !held_; });
      --waiting_;
    }
    return inner_->find_account_by_name(username);
  }

  std::optional<std::int64_t> create_account(const std::string& username, const std::string& email,
                                             const std::string& password_hash,
                                             std::int64_t now) override {
    return inner_->create_account(username, email, password_hash, now);
  }
  std::optional<Account> find_account(std::int64_t id) override { return inner_->find_account(id); }
  void store_token(std::int64_t account_id, TokenKind kind, const std::string& token_hash,
                   std::int64_t expires_at, std::int64_t now) override {
    inner_->store_token(account_id, kind, token_hash, expires_at, now);
  }
  std::optional<std::int64_t> find_token(TokenKind kind, const std::string& token_hash,
                                         std::int64_t now) override {
    return inner_->find_token(kind, token_hash, now);
  }
  void delete_token(const std::string& token_hash) override { inner_->delete_token(token_hash); }
  CreateResult create_character(CharacterRow& row, int limit) override {
    return inner_->create_character(row, limit);
  }
  std::vector<CharacterRow> list_characters(std::int64_t account_id) override {
    return inner_->list_characters(account_id);
  }
  std::optional<CharacterRow> find_character(std::int64_t account_id,
                                             std::int64_t char_id) override {
    return inner_->find_character(account_id, char_id);
  }
  bool delete_character(std::int64_t account_id, std::int64_t char_id) override {
    return inner_->delete_character(account_id, char_id);
  }
  bool store_state(std::int64_t account_id, std::int64_t char_id,
                   const StateRecord& state) override {
    return inner_->store_state(account_id, char_id, state);
  }

 private:
  std::unique_ptr<Storage> inner_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool held_ = false;
  int waiting_ = 0;
};

class SlowLogin : public GameChannel {
 protected:
  void SetUp() override {
    wrap_storage_ = [this](std::unique_ptr<Storage> inner) {
      auto held = std::make_unique<HeldLookups>(std::move(inner));
      lookups_ = held.get();
      return held;
    };
    GameChannel::SetUp();
  }
  HeldLookups* lookups_ = nullptr;
};

TEST_P(SlowLogin, DoesNotHoldUpTheRelay) {
  auto a = join(ana_, ana_id_);
  auto b = join(beto_, beto_id_);
  ASSERT_TRUE(a->recv_type("player_join"));

  // Carla's login stalls inside the server (as a slow password hash would),
  // once on each network thread when there are several.
  lookups_->hold();
  std::vector<std::thread> logins;
  std::vector<int> status(static_cast<std::size_t>(GetParam()), 0);
  logins.reserve(status.size());
  for (int& st : status)
    logins.emplace_back([&] {
      st = post("/api/v1/auth/login", {{"username", "carla"}, {"password", "secreto123"}}).status;
    });
  const bool stalled = lookups_->wait_for_waiter(5000ms);

  // Meanwhile the players' moves and chat still go through.
  std::optional<json> moved, said;
  if (stalled) {
    a->send({{"type", "move"}, {"x", 7}, {"y", 4}});
    moved = b->recv_type("player_move");
    b->send({{"type", "chat"}, {"message", "sigo aca"}});
    said = a->recv_type("chat");
  }
  lookups_->release();
  for (auto& t : logins) t.join();

  ASSERT_TRUE(stalled);
  ASSERT_TRUE(moved);
  EXPECT_EQ((*moved)["x"], 7);
  ASSERT_TRUE(said);
  EXPECT_EQ((*said)["message"], "sigo aca");
  // And the logins end as they would have.
  for (int st : status) EXPECT_EQ(st, 200);
}

INSTANTIATE_TEST_SUITE_P(NetworkThreads, SlowLogin, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::to_string(i.param) + "_threads";
                         });

INSTANTIATE_TEST_SUITE_P(NetworkThreads, GameChannel, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::to_string(i.param) + "_threads";
                         });

}  // namespace
}  // namespace tv::server::testing
