// The game channel's client against a WebSocket server on the loopback
// interface: the connection's life, the senders, the dispatch of incoming
// messages, the event queue and the glide.
#include "engine/multiplayer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/ws_test_server.hpp"

namespace tv {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
using testing::eventually;
using testing::WsTestServer;

// The frame the client waits for before it counts as connected and lets the senders through.
const std::string kConnected = R"({"type":"connected"})";

// Answers every connection's first frame with "connected".
std::vector<std::string> say_connected(const std::string&) { return {kConnected}; }

// Shortens the reconnect delay and the handshake timeout so that retries happen within the tests'
// eventually() waits; tests that need other timings take these options and override single fields
// afterwards.
MultiplayerOptions fast_options(const std::string& url) {
  MultiplayerOptions o;
  o.url = url;
  o.reconnect_delay = 50ms;
  o.handshake_timeout = 500ms;
  o.stop_wait = 3000ms;
  return o;
}

// The frames the server received, parsed, with the given "type" ("" for the
// first message of a connection, which has none).
std::vector<json> received_of(const WsTestServer& srv, const std::string& type) {
  std::vector<json> out;
  for (const std::string& f : srv.received()) {
    // json::parse throws on a frame that is not JSON, which fails the test, so every frame the
    // client sends is expected to be JSON.
    json j = json::parse(f);
    if (j.value("type", "") == type) out.push_back(j);
  }
  return out;
}

std::size_t chat_count(const MultiplayerClient& mp) {
  // with_tables hands the tables to the callback and returns whatever the callback returns.
  return mp.with_tables([](const MpTables& t) { return t.chat_messages.size(); });
}

// Sends `frames`, then a chat line, and waits until that line arrived: the
// frames before it have been applied by then.
void deliver(WsTestServer& srv, const MultiplayerClient& mp,
             const std::vector<std::string>& frames) {
  // The line count before sending is needed because a "mark" from an earlier call may already be
  // last; only a grown list shows that the new marker arrived.
  const std::size_t before = chat_count(mp);
  for (const std::string& f : frames) srv.send(f);
  srv.send(R"({"type":"chat","name":"srv","message":"mark"})");
  // Once the list is full, as the flood test shows at 50 lines, it cannot grow, so a last line of
  // "mark" must do. ASSERT_TRUE here returns only from this helper, not from the calling test.
  ASSERT_TRUE(eventually([&] {
    return mp.with_tables([&](const MpTables& t) {
      return !t.chat_messages.empty() && t.chat_messages.back().second == "mark" &&
             (t.chat_messages.size() > before || before == MultiplayerClient::MAX_CHAT);
    });
  }));
}

// The ids come back in list order, and the tests compare that order.
std::vector<int> monster_ids(const MultiplayerClient& mp) {
  return mp.with_tables([](const MpTables& t) {
    std::vector<int> ids;
    for (const ServerMonster& m : t.server_monsters) ids.push_back(m.idx);
    return ids;
  });
}

// The server and client are held by unique_ptr so that each test can build them with its own
// options; TearDown only resets them, so a test that leaves them null is fine.
class MultiplayerTest : public ::testing::Test {
 protected:
  // A server that answers "connected" and a client connected to it.
  void start_connected() {
    // say_connected answers the first frame of every connection, including the connections made
    // after a reconnect.
    srv_ = std::make_unique<WsTestServer>(WsTestServer::Mode::Normal, say_connected);
    mp_ = std::make_unique<MultiplayerClient>(fast_options(srv_->url()));
    // The token and character id go into the first frame, as the test of that frame checks.
    mp_->connect("tok", 7);
    ASSERT_TRUE(eventually([&] { return mp_->connected(); }));
    // Draining the "connected" event here means that later event checks see only what the test
    // itself caused.
    mp_->poll_events();
  }
  void TearDown() override {
    mp_.reset();  // the client goes before its server
    srv_.reset();
  }

  std::unique_ptr<WsTestServer> srv_;
  std::unique_ptr<MultiplayerClient> mp_;
};

TEST(WsUrl, Parses) {
  struct Case {
    const char* url;
    bool ok;
    bool secure;
    const char* host;
    const char* port;
    const char* target;
  };
  // Expected results: wss defaults to port 443 and ws to 80; a missing path becomes "/" and a bare
  // query gets "/" in front of it; IPv6 brackets are stripped. Other schemes, an empty host, a
  // port that is out of range or not numeric, user info, and an empty string are all rejected.
  const Case cases[] = {
      {"ws://127.0.0.1:8000/ws/game", true, false, "127.0.0.1", "8000", "/ws/game"},
      {"wss://juego.example/ws/game", true, true, "juego.example", "443", "/ws/game"},
      {"ws://host", true, false, "host", "80", "/"},
      {"ws://host?x=1", true, false, "host", "80", "/?x=1"},
      {"wss://[::1]:9443/ws/game", true, true, "::1", "9443", "/ws/game"},
      {"http://host/ws/game", false, false, "", "", ""},
      {"ws://:80/x", false, false, "", "", ""},
      {"ws://host:99999/x", false, false, "", "", ""},
      {"ws://host:8a/x", false, false, "", "", ""},
      {"ws://user:pw@host/x", false, false, "", "", ""},
      {"", false, false, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto u = parse_ws_url(c.url);
    ASSERT_EQ(u.has_value(), c.ok);
    // The fields of rejected cases are left empty and never checked.
    if (!c.ok) continue;
    EXPECT_EQ(u->secure, c.secure);
    EXPECT_EQ(u->host, c.host);
    EXPECT_EQ(u->port, c.port);
    EXPECT_EQ(u->target, c.target);
  }
}

TEST(Glide, OneTileTakesThirteenMovesAndLandsOnTheFourteenth) {
  double v = 0;
  for (int i = 1; i <= 13; ++i) {
    v = glide_step(v, 32, 4);
    EXPECT_NE(v, 32.0) << "step " << i;
  }
  EXPECT_EQ(glide_step(v, 32, 4), 32.0);
  // A change of one pixel or less snaps at once, either way.
  EXPECT_EQ(glide_step(31.0, 32, 4), 32.0);
  EXPECT_EQ(glide_step(33.0, 32, 4), 32.0);
  EXPECT_EQ(glide_step(64.0, 32, 4), 56.0);
}

TEST_F(MultiplayerTest, FirstMessageThenNothingGoesOutBeforeConnected) {
  WsTestServer srv;  // does not say "connected" by itself
  // srv is declared before mp, so it is destroyed after mp, the same order TearDown keeps.
  MultiplayerClient mp(fast_options(srv.url()));
  mp.connect("secreto", 42);
  // Exactly one frame, the first message, is expected while "connected" has not arrived.
  ASSERT_TRUE(eventually([&] { return srv.received().size() == 1; }));
  const json first = json::parse(srv.received()[0]);
  EXPECT_EQ(first, (json{{"token", "secreto"}, {"char_id", 42}, {"device", "pc"}}));

  // The socket is open but the server has not said "connected": dropped.
  mp.send_chat("temprano");
  mp.send_position(3, 3, "up");
  EXPECT_FALSE(mp.connected());

  srv.send(kConnected);
  ASSERT_TRUE(eventually([&] { return mp.connected(); }));
  // The dropped position still counts as the last one given.
  mp.send_position(3, 3, "up");
  mp.send_chat("tarde");
  // Checking that the second frame is the chat proves that the repeated position was not sent,
  // because it was the same as the dropped one.
  ASSERT_TRUE(eventually([&] { return srv.received().size() == 2; }));
  EXPECT_EQ(json::parse(srv.received()[1]), (json{{"type", "chat"}, {"message", "tarde"}}));
  // Only "connected" is queued; the senders add no events.
  const auto events = mp.poll_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, "connected");
}

TEST_F(MultiplayerTest, PositionIsSentOnlyWhenItChangesEvenAcrossAReconnect) {
  start_connected();
  mp_->send_position(0, 0, "down");  // the starting triple: nothing to send
  mp_->send_position(1, 0, "down");
  // Only the change to (1, 0) produces a move frame.
  ASSERT_TRUE(eventually([&] { return received_of(*srv_, "move").size() == 1; }));

  // The client notices the drop, waits reconnect_delay (50 ms here) and opens a second connection,
  // which the server counts in opened().
  srv_->drop();
  ASSERT_TRUE(eventually([&] { return !mp_->connected(); }));
  ASSERT_TRUE(eventually([&] { return srv_->opened() == 2 && mp_->connected(); }));
  EXPECT_EQ(received_of(*srv_, "").size(), 2u) << "each connection starts with the first message";

  mp_->send_position(1, 0, "down");  // unchanged: not re-sent after the reconnect
  mp_->send_position(1, 0, "left");  // turning is a change
  // If the unchanged position had been re-sent, the second move would face "down" and the check on
  // moves[1] would fail.
  ASSERT_TRUE(eventually([&] { return received_of(*srv_, "move").size() == 2; }));
  const auto moves = received_of(*srv_, "move");
  EXPECT_EQ(moves[0], (json{{"type", "move"}, {"x", 1}, {"y", 0}, {"facing", "down"}}));
  EXPECT_EQ(moves[1], (json{{"type", "move"}, {"x", 1}, {"y", 0}, {"facing", "left"}}));
}

TEST_F(MultiplayerTest, HostOnlySendersWaitForTheHostFlag) {
  start_connected();
  const json recs = json::array({json{{"idx", 0}, {"type", "rat"}}});
  mp_->send_monsters_sync(recs);
  mp_->send_monster_spawned(recs[0]);
  mp_->send_monster_died(0, "rat", 1, 2, json::array());
  mp_->send_stats(50, 100, 3);  // not host-only
  // The stats frame is sent after the three host-only calls, so waiting for it gives them time to
  // arrive had they been sent.
  ASSERT_TRUE(eventually([&] { return received_of(*srv_, "stats").size() == 1; }));
  EXPECT_TRUE(received_of(*srv_, "monsters_sync").empty());

  // The monsters carried by you_are_host come back as the data of the became_host event.
  srv_->send(R"({"type":"you_are_host","monsters":[{"idx":3}]})");
  ASSERT_TRUE(eventually([&] { return mp_->is_host(); }));
  mp_->send_monsters_sync(recs);
  ASSERT_TRUE(eventually([&] { return received_of(*srv_, "monsters_sync").size() == 1; }));
  EXPECT_EQ(received_of(*srv_, "monsters_sync")[0]["monsters"], recs);
  const auto events = mp_->poll_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, "became_host");
  EXPECT_EQ(events[0].data, json::parse(R"([{"idx":3}])"));
}

TEST_F(MultiplayerTest, WorldStateAsGuestReplacesMonstersAsHostKeepsThem) {
  start_connected();
  // The second player has no x or y, monster 1 is dead, and the floor item 7 is not an object.
  // Each of these is expected to be left out of the tables.
  deliver(*srv_, *mp_, {R"({"type":"world_state","is_host":false,
      "players":[{"char_id":5,"name":"Ana","x":2,"y":3,"skin_color":4},
                 {"char_id":6,"name":"Sin posición"},
                 {"char_id":8,"name":"Beto","x":1,"y":1}],
      "monsters":[{"idx":0,"type":"orc","x":4,"y":4,"hp":80,"max_hp":80},
                  {"idx":1,"alive":false},
                  {"idx":2,"type":"cow","x":9,"y":9}],
      "floor_items":[{"id":1,"item_name":"Oro","quantity":3,"x":1,"y":1}, 7],
      "corpses":[{"id":"c1","loot":[1]}]})"});
  EXPECT_FALSE(mp_->is_host());
  EXPECT_EQ(monster_ids(*mp_), (std::vector<int>{0, 2}));
  mp_->with_tables([](const MpTables& t) {
    ASSERT_EQ(t.players.size(), 2u);  // the entry without a tile is left out
    const OtherPlayer& ana = t.players.at(5);
    EXPECT_EQ(ana.name, "Ana");
    EXPECT_EQ(ana.facing, "down");
    // Missing keys take defaults: facing "down" and hp 100. Positions are tiles × 32: x 2 gives 64
    // and y 3 gives 96.
    EXPECT_EQ(ana.hp, 100);
    EXPECT_EQ(ana.skin_color, 4);
    EXPECT_EQ(ana.visual_x, 64.0);
    EXPECT_EQ(ana.target_y, 96);
    EXPECT_EQ(t.floor_items.size(), 1u);
    EXPECT_EQ(t.server_corpses.size(), 1u);
  });

  // As host, the incoming monster 9 is ignored, but the player list is still replaced, here with
  // an empty one.
  deliver(*srv_, *mp_,
          {R"({"type":"world_state","is_host":true,"players":[],"monsters":[{"idx":9}]})"});
  EXPECT_TRUE(mp_->is_host());
  EXPECT_EQ(monster_ids(*mp_), (std::vector<int>{0, 2})) << "a host keeps its list";
  mp_->with_tables([](const MpTables& t) { EXPECT_TRUE(t.players.empty()); });

  std::vector<json> states;
  for (const MpEvent& e : mp_->poll_events())
    if (e.type == "world_state") states.push_back(e.data);
  // Each world_state event carries only its is_host flag, not the rest of the message.
  EXPECT_EQ(states, (std::vector<json>{{{"is_host", false}}, {{"is_host", true}}}));
}

TEST_F(MultiplayerTest, MonstersSyncRebuildsTheMirrorOnAGuestOnly) {
  start_connected();
  // The world_state sets monsters 0 and 1 first. The sync then updates 0, drops 1 because it is
  // absent, adds 2 and skips the dead 3.
  deliver(*srv_, *mp_,
          {R"({"type":"world_state","monsters":[{"idx":0,"x":1,"y":1},{"idx":1,"x":5,"y":5}]})",
           R"({"type":"monsters_sync","monsters":[
               {"idx":0,"type":"rat","x":2,"y":1,"hp":7},
               {"idx":2,"type":"orc","x":6,"y":6,"dir":"izquierda"},
               {"idx":3,"type":"cow","alive":false}]})"});
  EXPECT_EQ(monster_ids(*mp_), (std::vector<int>{0, 2}));
  mp_->with_tables([](const MpTables& t) {
    const ServerMonster& rat = t.server_monsters[0];
    EXPECT_EQ(rat.hp, 7);
    // x 2 gives a target of 64, while the picture stays at 32, from the old x of 1.
    EXPECT_EQ(rat.target_x, 64);
    EXPECT_EQ(rat.visual_x, 32.0) << "an updated monster glides from where it was";
    const ServerMonster& orc = t.server_monsters[1];
    EXPECT_EQ(orc.mtype, "orc");
    EXPECT_EQ(orc.direction, "izquierda");
    // 6 × 32 = 192.
    EXPECT_EQ(orc.visual_x, 192.0) << "a new one starts on its tile";
  });

  // On the host a sync changes nothing; a spawned monster is still added.
  deliver(*srv_, *mp_,
          {R"({"type":"you_are_host"})", R"({"type":"monsters_sync","monsters":[]})",
           R"({"type":"monster_spawned","monster":{"idx":11,"type":"bichito"}})",
           R"({"type":"monster_spawned","monster":{"idx":12,"alive":false}})"});
  // The empty sync leaves the list as it was; the dead spawn, 12, is not added.
  EXPECT_EQ(monster_ids(*mp_), (std::vector<int>{0, 2, 11}));

  deliver(*srv_, *mp_,
          {R"({"type":"monster_died","monster_idx":2,"corpse":{"id":"k"}})",
           R"({"type":"corpse_looted","corpse_id":"k"})"});
  // monster_died removes monster 2; corpse_looted keeps corpse "k" but empties its loot.
  EXPECT_EQ(monster_ids(*mp_), (std::vector<int>{0, 11}));
  mp_->with_tables([](const MpTables& t) {
    ASSERT_EQ(t.server_corpses.size(), 1u);
    EXPECT_EQ(t.server_corpses[0]["loot"], json::array());
  });
}

TEST_F(MultiplayerTest, PlayersJoinWalkGlideAndLeave) {
  start_connected();
  // A move for an unknown id is ignored, yet a leave for it still produces an event. Move and
  // stats messages produce no events; the trailing "chat" comes from the marker that deliver
  // sends.
  deliver(*srv_, *mp_,
          {R"({"type":"player_move","char_id":99,"x":4,"y":4})",
           R"({"type":"player_leave","char_id":99,"name":"Nadie"})",
           R"({"type":"player_join","char_id":3,"name":"Ana","x":10,"y":10,"facing":"up"})",
           R"({"type":"player_move","char_id":3,"x":11,"y":10,"facing":"right"})",
           R"({"type":"player_stats","char_id":3,"hp":40})",
           R"({"type":"item_drop","id":5,"item_name":"Oro","quantity":2,"x":1,"y":1})",
           R"({"type":"item_pickup","id":5})"});
  std::vector<std::string> types;
  for (const MpEvent& e : mp_->poll_events()) types.push_back(e.type);
  EXPECT_EQ(types, (std::vector<std::string>{"player_leave", "player_join", "item_drop",
                                             "item_pickup", "chat"}));
  mp_->with_tables([](const MpTables& t) {
    ASSERT_EQ(t.players.size(), 1u);
    const OtherPlayer& ana = t.players.at(3);
    EXPECT_EQ(ana.col, 11);
    EXPECT_EQ(ana.facing, "right");
    EXPECT_EQ(ana.hp, 40);
    EXPECT_EQ(ana.max_hp, 100);
    // The picture starts on the join tile (10 × 32 = 320), and the move to column 11 sets the
    // target to 352.
    EXPECT_EQ(ana.visual_x, 320.0);
    EXPECT_TRUE(t.floor_items.empty());
  });
  auto ana_x = [&] {
    return mp_->with_tables([](const MpTables& t) { return t.players.at(3).visual_x; });
  };
  // The same thirteen-then-fourteenth count as the Glide test.
  for (int i = 0; i < 13; ++i) mp_->update_visuals();
  EXPECT_NE(ana_x(), 352.0);
  mp_->update_visuals();
  EXPECT_EQ(ana_x(), 352.0);
}

TEST_F(MultiplayerTest, AFloodLeavesTheNewestEventsAndChatLines) {
  start_connected();
  // The frames are sent without waiting, so the client takes in all 250 before the test reads
  // anything.
  for (int i = 0; i < 250; ++i)
    srv_->send(json{{"type", "chat"}, {"name", "n"}, {"message", std::to_string(i)}}.dump());
  ASSERT_TRUE(eventually([&] {
    return mp_->with_tables([](const MpTables& t) {
      return !t.chat_messages.empty() && t.chat_messages.back().second == "249";
    });
  }));
  const auto events = mp_->poll_events();
  // The queue keeps the newest 200 events, numbers 50 to 249; each chat event's data is [name,
  // message].
  ASSERT_EQ(events.size(), 200u);
  EXPECT_EQ(events.front().data, (json{"n", "50"}));
  EXPECT_EQ(events.back().data, (json{"n", "249"}));
  // poll_events drains the queue, so a second call returns nothing.
  EXPECT_TRUE(mp_->poll_events().empty());
  mp_->with_tables([](const MpTables& t) {
    // The chat list keeps the newest 50 lines, numbers 200 to 249.
    ASSERT_EQ(t.chat_messages.size(), 50u);
    EXPECT_EQ(t.chat_messages.front().second, "200");
  });
}

TEST_F(MultiplayerTest, MalformedFramesAreDroppedAndTheConnectionStays) {
  start_connected();
  // 300 levels of nesting.
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  std::vector<std::string> bad = {
      "esto no es JSON",
      "[1,2,3]",
      "42",
      R"({"no_type":true})",
      R"({"type":17})",
      R"({"type":"player_join"})",
      R"({"type":"player_join","char_id":"5","name":"A","x":1,"y":1})",
      R"({"type":"player_join","char_id":5,"name":"A","x":1e300,"y":1})",
      R"({"type":"player_join","char_id":5,"name":"A","x":99999999999,"y":1})",
      R"({"type":"player_join","char_id":5,"name":["A"],"x":1,"y":1})",
      R"({"type":"player_leave"})",
      R"({"type":"item_drop","id":1,"item_name":"Oro","x":1,"y":1})",
      R"({"type":"world_state","players":"todos","monsters":{"a":1}})",
      R"({"type":"monsters_sync","monsters":[1,"x",null,{"idx":"0","x":[]}]})",
      R"({"type":"chat","name":5,"message":{"a":1}})",
      "{\"type\":\"chat\",\"message\":" + deep + "}",
      std::string(900 * 1024, ' ') + "{}",
  };
  // The monster list is emptied first, so the one surviving record of the bad sync is the only
  // monster left.
  srv_->send(R"({"type":"world_state","monsters":[]})");
  deliver(*srv_, *mp_, bad);
  // accepted() staying at 1 shows that no reconnect happened.
  EXPECT_EQ(srv_->accepted(), 1) << "no malformed frame ends the connection";
  EXPECT_TRUE(mp_->connected());
  mp_->with_tables([](const MpTables& t) {
    EXPECT_TRUE(t.players.empty());
    EXPECT_TRUE(t.floor_items.empty());
    // Records of the wrong shape take defaults; those that are not objects are skipped.
    ASSERT_EQ(t.server_monsters.size(), 1u);
    // The record {"idx":"0","x":[]} keeps default idx and col; 1, "x" and null are skipped because
    // they are not objects.
    EXPECT_EQ(t.server_monsters[0].idx, 0);
    EXPECT_EQ(t.server_monsters[0].col, 0);
    // A chat line with mistyped keys keeps its defaults.
    EXPECT_EQ(t.chat_messages[t.chat_messages.size() - 2],
              (std::pair<std::string, std::string>{"???", ""}));
  });
}

TEST_F(MultiplayerTest, AnOversizedFrameEndsTheConnectionWhichIsRetried) {
  start_connected();
  // Only the length matters here; the frame never reaches the JSON parser. opened() reaching 2
  // shows that the client retried.
  srv_->send(std::string(MultiplayerClient::MAX_FRAME_BYTES + 1024, 'x'));
  ASSERT_TRUE(eventually([&] { return srv_->opened() == 2 && mp_->connected(); }));
}

TEST_F(MultiplayerTest, DisconnectClosesEmptiesThePlayersAndKeepsTheChat) {
  start_connected();
  deliver(*srv_, *mp_,
          {R"({"type":"player_join","char_id":3,"name":"Ana","x":1,"y":1})",
           R"({"type":"world_state","monsters":[{"idx":0}]})"});
  mp_->disconnect();
  EXPECT_FALSE(mp_->connected());
  // disconnect returns only after the client's thread has stopped.
  EXPECT_FALSE(mp_->thread_running());
  mp_->with_tables([](const MpTables& t) {
    EXPECT_TRUE(t.players.empty());
    EXPECT_TRUE(t.server_monsters.empty());
    EXPECT_FALSE(t.chat_messages.empty());
  });
  // The server sees the close as its first closed connection.
  EXPECT_TRUE(eventually([&] { return srv_->closed() == 1; }));
  mp_->connect("tok", 7);  // for good: no new connection
  // 200 ms is four reconnect delays of 50 ms, time enough for a retry that should not happen.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(srv_->accepted(), 1);
}

TEST_F(MultiplayerTest, DisconnectCutsTheReconnectWaitShort) {
  srv_ = std::make_unique<WsTestServer>(WsTestServer::Mode::Normal, say_connected);
  MultiplayerOptions o = fast_options(srv_->url());
  // A 3-second wait before reconnecting, so that disconnect has a long wait to interrupt.
  o.reconnect_delay = 3000ms;
  mp_ = std::make_unique<MultiplayerClient>(o);
  mp_->connect("tok", 7);
  ASSERT_TRUE(eventually([&] { return mp_->connected(); }));
  srv_->drop();
  ASSERT_TRUE(eventually([&] { return !mp_->connected(); }));
  const auto t0 = std::chrono::steady_clock::now();
  mp_->disconnect();
  // Returning within one second shows that the reconnect wait is cut short rather than slept out.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 1000ms);
  EXPECT_FALSE(mp_->thread_running());
  // The single accepted connection shows that the client never retried.
  EXPECT_EQ(srv_->accepted(), 1);
}

TEST_F(MultiplayerTest, AServerThatNeverAnswersTheHandshakeIsRetried) {
  // NoHandshake accepts the socket but never completes the WebSocket handshake.
  srv_ = std::make_unique<WsTestServer>(WsTestServer::Mode::NoHandshake);
  MultiplayerOptions o = fast_options(srv_->url());
  o.handshake_timeout = 200ms;
  mp_ = std::make_unique<MultiplayerClient>(o);
  mp_->connect("tok", 7);
  // Each handshake gives up after 200 ms and is retried, so a second accept shows the timeout
  // working.
  ASSERT_TRUE(eventually([&] { return srv_->accepted() >= 2; }));
  EXPECT_FALSE(mp_->connected());
  const auto t0 = std::chrono::steady_clock::now();
  mp_->disconnect();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 1000ms);
  EXPECT_FALSE(mp_->thread_running());
}

TEST_F(MultiplayerTest, AServerThatStopsAnsweringPingsIsDropped) {
  srv_ = std::make_unique<WsTestServer>(WsTestServer::Mode::NoPong, say_connected);
  MultiplayerOptions o = fast_options(srv_->url());
  // With pings every 100 ms and 100 ms to wait for a pong, an unanswered ping ends the connection,
  // and the retry shows up as a second accept.
  o.ping_interval = 100ms;
  o.pong_timeout = 100ms;
  mp_ = std::make_unique<MultiplayerClient>(o);
  mp_->connect("tok", 7);
  ASSERT_TRUE(eventually([&] { return mp_->connected(); }));
  ASSERT_TRUE(eventually([&] { return srv_->accepted() >= 2; }));
}

TEST_F(MultiplayerTest, PingsAnsweredKeepTheConnection) {
  srv_ = std::make_unique<WsTestServer>(WsTestServer::Mode::Normal, say_connected);
  MultiplayerOptions o = fast_options(srv_->url());
  // About fifteen pings in 300 ms, all answered, on one connection.
  o.ping_interval = 20ms;
  o.pong_timeout = 500ms;
  mp_ = std::make_unique<MultiplayerClient>(o);
  mp_->connect("tok", 7);
  ASSERT_TRUE(eventually([&] { return mp_->connected(); }));
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(mp_->connected());
  EXPECT_EQ(srv_->accepted(), 1);
}

TEST_F(MultiplayerTest, SecureChannelRefusesAServerWithoutATrustedCertificate) {
  srv_ = std::make_unique<WsTestServer>(WsTestServer::Mode::Normal, say_connected);
  std::string url = srv_->url();
  // Turns "ws" into "wss" against a server that speaks plain WebSocket.
  url.replace(0, 2, "wss");
  // Both cases are tried: no CA file, and a path that does not exist.
  for (const std::string& ca : {std::string(), std::string("/no/such/ca.pem")}) {
    MultiplayerOptions o = fast_options(url);
    o.ca_file = ca;
    MultiplayerClient mp(o);
    mp.connect("tok", 7);
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(mp.connected());
    // An empty received() shows that not even the first message, which carries the token, was
    // sent.
    EXPECT_TRUE(srv_->received().empty()) << "the token never leaves over plain text";
  }
}

TEST(MultiplayerClient, ABadAddressStaysOffline) {
  // The http scheme fails parse_ws_url.
  MultiplayerClient mp(fast_options("http://127.0.0.1:1/ws/game"));
  mp.connect("tok", 7);
  // With an address that fails to parse, connect starts no thread.
  EXPECT_FALSE(mp.thread_running());
  EXPECT_FALSE(mp.connected());
  mp.send_chat("nada");  // dropped, no crash
  mp.disconnect();
}

}  // namespace
}  // namespace tv
