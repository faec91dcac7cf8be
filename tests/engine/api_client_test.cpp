// The REST client against a loopback HTTP server: headers and bodies, every
// failure mode, the token store, the mappings and the auto-sync timer.
#include "engine/api_client.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "common/json_reader.hpp"
#include "engine/player.hpp"
#include "engine/stats.hpp"
#include "support/loopback_http.hpp"

namespace tv {
namespace {

using testing::HttpAnswer;
using testing::HttpRequest;
using testing::LoopbackHttp;
using namespace std::chrono_literals;

// The base points at the loopback server. web_url only matters to open_web, and the 2-second
// time-out keeps a hung request from stalling the test.
ApiConfig config_for(const std::string& base) {
  ApiConfig c;
  c.api_base = base;
  c.web_url = "https://juego.example";
  c.timeout = 2000ms;
  return c;
}

// A body that is empty or not JSON becomes null, so comparisons against expected objects fail
// instead of throwing.
Json body_of(const HttpRequest& r) {
  auto j = parse_json(r.body);
  return j ? *j : Json();
}

// A POST with data sends it as a JSON body. One without data (connect_character) or with an empty
// object sends no body, though the JSON content type is still set.
TEST(ApiRequest, PostWithDataSendsJsonAndWithoutDataSendsNoBody) {
  LoopbackHttp server([](const HttpRequest&) { return HttpAnswer::json(R"({"ok":1})"); });
  ApiClient api(config_for(server.api_base()));
  const Json data = {{"name", "Lía"}, {"skin_color", 2}};
  EXPECT_EQ(api.request("POST", "/characters/", &data, true), (Json{{"ok", 1}}));
  // {"ok":1} has no "character" member, so connect_character gives nullopt.
  EXPECT_TRUE(api.connect_character(7) == std::nullopt);  // answer lacks `character`
  const Json empty = Json::object();
  api.request("POST", "/x", &empty, false);

  const auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 3u);
  // The path is appended to the path part of api_base.
  EXPECT_EQ(reqs[0].target, "/api/v1/characters/");
  EXPECT_EQ(reqs[0].header("content-type"), "application/json");
  EXPECT_EQ(body_of(reqs[0]), data);
  EXPECT_EQ(reqs[1].method, "POST");
  EXPECT_EQ(reqs[1].target, "/api/v1/game/connect/7?device=pc");
  EXPECT_EQ(reqs[1].body, "");
  EXPECT_EQ(reqs[1].header("content-type"), "application/json");
  EXPECT_EQ(reqs[2].body, "");  // empty data: no body either
  // No token yet: no Authorization header, even on authenticated endpoints.
  for (const auto& r : reqs) EXPECT_FALSE(r.has("authorization"));
}

// login sends the username and password unchanged (surrounding spaces included) and keeps
// access_token. Later calls carry it as a Bearer header, while the login request itself does not.
TEST(ApiRequest, LoginStoresTheTokensAndAuthenticatedCallsCarryTheBearer) {
  LoopbackHttp server([](const HttpRequest& r) {
    if (r.target == "/api/v1/auth/login")
      return HttpAnswer::json(R"({"access_token":"tok-A","refresh_token":"ref-B"})");
    return HttpAnswer::json("[]");
  });
  ApiClient api(config_for(server.api_base()));
  // Before a login there is no token at all.
  EXPECT_FALSE(api.access_token());
  const ApiOutcome out = api.login("ana", " pw with spaces ");
  ASSERT_TRUE(out.ok()) << out.error;
  EXPECT_EQ(api.access_token(), "tok-A");
  api.get_my_characters();
  api.get_me();
  const auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(body_of(reqs[0]), (Json{{"username", "ana"}, {"password", " pw with spaces "}}));
  EXPECT_FALSE(reqs[0].has("authorization"));
  EXPECT_EQ(reqs[1].header("authorization"), "Bearer tok-A");
  EXPECT_EQ(reqs[1].method, "GET");
  EXPECT_EQ(reqs[2].target, "/api/v1/auth/me");
  EXPECT_EQ(reqs[2].header("authorization"), "Bearer tok-A");
}

// Status 0 marks a failure with no usable HTTP answer.
struct FailureCase {
  const char* name;
  HttpAnswer answer;
  int status;
  std::string detail;  // exact, or a prefix when it ends in "*"
};

// Every failure becomes a record {error: true, status, detail}. A string detail is used as is, a
// list of objects is joined by "; " from their msg fields, and an object detail is dumped as JSON.
// Anything else gives "<status> <reason>". A 2xx answer whose body is empty, not JSON, too deep or
// too large, or a dropped connection, gives status 0 and the "Sin conexión: " prefix.
TEST(ApiRequest, EveryFailureBecomesTheResultRecord) {
  // 12 MiB of text, sent once with a Content-Length and once without, is refused in both cases.
  const std::string big(12u * 1024u * 1024u, 'x');
  HttpAnswer html =
      HttpAnswer::json("<html><body>oops</body></html>", 500, "Internal Server Error");
  html.content_type = "text/html";
  HttpAnswer stall = HttpAnswer::json("{}");
  // The stall of 1500 ms outlasts the 500 ms time-out set in the loop.
  stall.stall_ms = 1500;
  HttpAnswer huge = HttpAnswer::json("[\"" + big + "\"]");
  HttpAnswer huge_unsized = huge;
  huge_unsized.content_length = false;
  HttpAnswer hang;
  hang.hang_up = true;
  const std::vector<FailureCase> cases = {
      {"401 with text detail",
       HttpAnswer::json(R"({"detail":"Credenciales inválidas"})", 401, "Unauthorized"), 401,
       "Credenciales inválidas"},
      {"500 with html", html, 500, "500 Internal Server Error"},
      {"404 json without detail", HttpAnswer::json(R"({"message":"x"})", 404, "Not Found"), 404,
       "404 Not Found"},
      {"400 json array", HttpAnswer::json(R"([1,2])", 400, "Bad Request"), 400, "400 Bad Request"},
      {"422 detail list",
       HttpAnswer::json(R"({"detail":[{"msg":"nombre corto"},{"msg":"otro"}]})", 422,
                        "Unprocessable Entity"),
       422, "nombre corto; otro"},
      {"409 detail object", HttpAnswer::json(R"({"detail":{"code":3}})", 409, "Conflict"), 409,
       R"({"code":3})"},
      {"200 empty body", HttpAnswer::json(""), 0, "Sin conexión: *"},
      {"200 not json", HttpAnswer::json("hola"), 0, "Sin conexión: *"},
      {"200 too deep", HttpAnswer::json(std::string(200, '[') + std::string(200, ']')), 0,
       "Sin conexión: *"},
      {"stalled past the time-out", stall, 0, "Sin conexión: tiempo de espera agotado"},
      {"tens of megabytes", huge, 0, "Sin conexión: respuesta demasiado grande"},
      {"tens of megabytes, no length", huge_unsized, 0, "Sin conexión: respuesta demasiado grande"},
      {"connection closed without answer", hang, 0, "Sin conexión: *"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The handler captures c by reference. The server lives for one iteration only, so it never
    // outlives the case.
    LoopbackHttp server([&](const HttpRequest&) { return c.answer; });
    ApiConfig cfg = config_for(server.api_base());
    // Short only where the server stalls on purpose; large answers take a
    // while under the sanitizers.
    cfg.timeout = c.answer.stall_ms > 0 ? 500ms : 10000ms;
    ApiClient api(cfg);
    const Json r = api.get_me();
    ASSERT_TRUE(is_api_error(r)) << r.dump();
    EXPECT_EQ(r["error"], true);
    EXPECT_EQ(r["status"], c.status);
    ASSERT_TRUE(r["detail"].is_string());
    const std::string d = r["detail"].get<std::string>();
    // A detail ending in "*" is compared as a prefix, the others exactly.
    if (c.detail.back() == '*')
      EXPECT_EQ(d.rfind(c.detail.substr(0, c.detail.size() - 1), 0), 0u) << d;
    else
      EXPECT_EQ(d, c.detail);
  }
}

// Failures below HTTP all give status 0 with the "Sin conexión: " prefix, and login reports the
// same prefix. The three are a port whose server was just destroyed, a host in the reserved
// .invalid domain, and a TLS handshake against a plain HTTP server.
TEST(ApiRequest, NoServerRefusedUnresolvedAndTlsFailuresAreStatusZero) {
  int closed_port;
  {
    // The server is destroyed at the end of this block, so its port no longer accepts connections.
    LoopbackHttp gone([](const HttpRequest&) { return HttpAnswer::json("{}"); });
    closed_port = gone.port();
  }
  LoopbackHttp plain([](const HttpRequest&) { return HttpAnswer::json("{}"); });
  const std::vector<std::string> bases = {
      "http://127.0.0.1:" + std::to_string(closed_port) + "/api/v1",
      "http://no-such-host.invalid/api/v1",
      // A TLS client talking to a plain HTTP server: the handshake fails.
      "https://127.0.0.1:" + std::to_string(plain.port()) + "/api/v1",
  };
  for (const std::string& base : bases) {
    SCOPED_TRACE(base);
    ApiClient api(config_for(base));
    const Json r = api.get_character(1);
    ASSERT_TRUE(is_api_error(r));
    EXPECT_EQ(r["status"], 0);
    EXPECT_EQ(r["detail"].get<std::string>().rfind("Sin conexión: ", 0), 0u);
    const ApiOutcome login = api.login("a", "b");
    EXPECT_FALSE(login.ok());
    EXPECT_EQ(login.error.rfind("Sin conexión: ", 0), 0u);
  }
}

TEST(ApiOperations, ResultsOfEachOperation) {
  std::string list_answer = R"([{"id":3},{"id":5}])";
  // list_answer is captured by reference, so changing it changes what the next listing returns.
  LoopbackHttp server([&](const HttpRequest& r) {
    if (r.target == "/api/v1/auth/register") return HttpAnswer::json(R"({"id":1})", 201, "Created");
    if (r.target == "/api/v1/characters/mine") return HttpAnswer::json(list_answer);
    if (r.target == "/api/v1/characters/")
      return HttpAnswer::json(R"({"error":false})", 400, "Bad Request");
    if (r.target == "/api/v1/game/connect/3?device=pc")
      return HttpAnswer::json(R"({"character":{"id":3,"name":"Lia","level":2}})");
    return HttpAnswer::json("{}");
  });
  ApiClient api(config_for(server.api_base()));
  // A 201 answer counts as success, and the outcome's response is a fixed message rather than the
  // body.
  const ApiOutcome reg = api.register_account("a@b.c", "ana", "1234");
  ASSERT_TRUE(reg.ok());
  EXPECT_EQ(*reg.response, "Cuenta creada");
  EXPECT_EQ(body_of(server.requests()[0]),
            (Json{{"email", "a@b.c"}, {"username", "ana"}, {"password", "1234"}}));

  EXPECT_EQ(api.get_my_characters().size(), 2u);
  // An object in place of an array, an item without an id, a string and a list of numbers all give
  // an empty array.
  for (const char* bad : {R"({"id":3})", R"([{"name":"x"}])", R"("texto")", "[3]"}) {
    list_answer = bad;
    EXPECT_EQ(api.get_my_characters(), Json::array()) << bad;
  }

  // An error answer without `detail` (here "400 Bad Request") is reported as such.
  const ApiOutcome created = api.create_character("Lia", 4);
  EXPECT_FALSE(created.ok());
  EXPECT_EQ(created.error, "400 Bad Request");
  EXPECT_EQ(body_of(server.requests().back()), (Json{{"name", "Lia"}, {"skin_color", 4}}));

  auto c = api.connect_character(3);
  ASSERT_TRUE(c);
  EXPECT_EQ((*c)["name"], "Lia");

  api.delete_character(9);
  EXPECT_EQ(server.count("DELETE", "/api/v1/characters/9"), 1u);

  const Json state = {{"hp", 10}};
  // disconnect posts {"state": ...} to /game/disconnect/<id>, while sync posts char_id, state and
  // device "pc" to /game/sync. Since sync is sent last, the one before it is the disconnect.
  api.disconnect_character(3, state);
  api.sync_state(3, state);
  const auto reqs = server.requests();
  EXPECT_EQ(reqs[reqs.size() - 2].target, "/api/v1/game/disconnect/3");
  EXPECT_EQ(body_of(reqs[reqs.size() - 2]), (Json{{"state", state}}));
  EXPECT_EQ(reqs.back().target, "/api/v1/game/sync");
  EXPECT_EQ(body_of(reqs.back()), (Json{{"char_id", 3}, {"state", state}, {"device", "pc"}}));
}

// api_error_detail falls back to "Error". is_api_error looks only at whether an "error" key is
// present, even when it is false, and arrays are never errors.
TEST(ApiOperations, ErrorDetailsOfRecordsWithoutOne) {
  EXPECT_EQ(api_error_detail(Json{{"error", true}}), "Error");
  EXPECT_EQ(api_error_detail(Json{{"error", false}, {"detail", "x"}}), "x");
  EXPECT_TRUE(is_api_error(Json{{"error", false}}));
  EXPECT_FALSE(is_api_error(Json{{"id", 1}}));
  EXPECT_FALSE(is_api_error(Json::array()));
}

// Server field names become the record's names (strength to fuerza, skin_color to color_idx,
// position_x/y to col/row). Level 4 gives an xp_next of 48. The record also gets 12 empty
// inventory slots, no equipment, and the server id as _api_id.
TEST(ApiMapping, ServerCharacterBecomesARecord) {
  const Json c = {{"id", 42},         {"name", "Lia"},   {"skin_color", 3}, {"level", 4},
                  {"xp", 7},          {"hp", 90},        {"max_hp", 120},   {"mana", 60},
                  {"max_mana", 85},   {"strength", 8},   {"dexterity", 6},  {"hunting", 2},
                  {"sleep_val", 77},  {"hunger", 66},    {"energy", 500},   {"gold", 33},
                  {"position_x", 12}, {"position_y", 14}};
  const Record r = api_char_to_game(c);
  EXPECT_EQ(r["name"], "Lia");
  EXPECT_EQ(r["sex"], "M");
  EXPECT_EQ(r["color_idx"], 3);
  EXPECT_EQ(r["xp_next"], 48);
  EXPECT_EQ(r["fuerza"], 8);
  EXPECT_EQ(r["destreza"], 6);
  EXPECT_EQ(r["caza"], 2);
  EXPECT_EQ(r["sueno"], 77);
  EXPECT_EQ(r["hambre"], 66);
  EXPECT_EQ(r["col"], 12);
  EXPECT_EQ(r["row"], 14);
  EXPECT_EQ(r["inventory"], Record(std::vector<std::nullptr_t>(12, nullptr)));
  EXPECT_EQ(r["equipment"], Record::object());
  EXPECT_EQ(r["_api_id"], 42);
  // The record's own key order.
  std::vector<std::string> keys;
  // The record keeps its own key order, from name first to _api_id last.
  for (auto it = r.begin(); it != r.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys.front(), "name");
  EXPECT_EQ(keys.back(), "_api_id");

  // Missing fields take defaults: colour 0, hp 100, and at level 1 an xp_next of 12. A non-numeric
  // id leaves _api_id out entirely.
  const Record bare = api_char_to_game(Json{{"id", 1}, {"level", 1}});
  EXPECT_EQ(bare["color_idx"], 0);
  EXPECT_EQ(bare["xp_next"], 12);
  EXPECT_EQ(bare["hp"], 100);
  EXPECT_FALSE(api_char_to_game(Json{{"id", "1"}}).contains("_api_id"));
}

// game_state_to_api takes the position from the Player (9, 11) and the rest from Stats, with gold
// passed separately and map_id fixed to "main". record_state_to_api fills every missing field with
// a default, so with only fuerza and col given, position_y becomes 3.
TEST(ApiMapping, StateRecords) {
  Player p(9, 11);
  p.hp = 55;
  p.mana = 12;
  Stats s;
  s.level = 3;
  s.xp = 4;
  s.fuerza = 7;
  s.destreza = 6;
  s.caza = 2;
  s.energy = 600;
  s.hambre = 50;
  s.sueno = 40;
  EXPECT_EQ(game_state_to_api(p, s, 21), (Json{{"hp", 55},
                                               {"mana", 12},
                                               {"xp", 4},
                                               {"gold", 21},
                                               {"level", 3},
                                               {"strength", 7},
                                               {"dexterity", 6},
                                               {"hunting", 2},
                                               {"energy", 600},
                                               {"hunger", 50},
                                               {"sleep_val", 40},
                                               {"position_x", 9},
                                               {"position_y", 11},
                                               {"map_id", "main"}}));
  EXPECT_EQ(record_state_to_api(Record{{"fuerza", 9}, {"col", 20}}), (Json{{"hp", 100},
                                                                           {"mana", 80},
                                                                           {"xp", 0},
                                                                           {"gold", 0},
                                                                           {"level", 1},
                                                                           {"strength", 9},
                                                                           {"dexterity", 5},
                                                                           {"hunting", 1},
                                                                           {"energy", 720},
                                                                           {"hunger", 100},
                                                                           {"sleep_val", 100},
                                                                           {"position_x", 20},
                                                                           {"position_y", 3},
                                                                           {"map_id", "main"}}));
}

// The port-1 base is never contacted. open_web hands the opener web_url, or web_url plus the path.
// url_host drops the scheme, user part, port, path and query, and keeps the brackets of an IPv6
// address.
TEST(ApiWeb, OpensTheSiteAndGivesItsHost) {
  ApiClient api(config_for("http://127.0.0.1:1/api/v1"));
  std::vector<std::string> opened;
  api.set_web_opener([&](const std::string& u) { opened.push_back(u); });
  api.open_web();
  api.open_web("/register");
  EXPECT_EQ(opened,
            (std::vector<std::string>{"https://juego.example", "https://juego.example/register"}));
  EXPECT_EQ(url_host("https://juego.example:8443/x?y"), "juego.example");
  EXPECT_EQ(url_host("http://user@[::1]:80/"), "[::1]");
  EXPECT_EQ(url_host("http://127.0.0.1:8000"), "127.0.0.1");
}

// ---- Auto-sync --------------------------------------------------------------

class AutoSync : public ::testing::Test {
 protected:
  // Each answer reads stall_ms_ when it is built, so a test can change the delay while the server
  // is running. stall_ms_ is declared before server_, so it is constructed first and destroyed
  // last, and the handler never sees it missing.
  AutoSync()
      : server_([this](const HttpRequest& r) {
          HttpAnswer a = HttpAnswer::json("{}");
          a.stall_ms = stall_ms_.load();
          return a;
        }) {}
  // Counts only the sync POSTs, leaving other requests out.
  std::size_t syncs() const { return server_.count("POST", "/api/v1/game/sync"); }

  std::atomic<int> stall_ms_{0};
  LoopbackHttp server_;
};

TEST_F(AutoSync, PostsTheGetterStateEachPeriod) {
  ApiConfig cfg = config_for(server_.api_base());
  cfg.sync_period = 20ms;
  ApiClient api(cfg);
  std::atomic<int> n{0};
  // The getter runs once per post: the first body carries hp 1 and the second hp 2.
  api.start_auto_sync(5, [&] { return Json{{"hp", ++n}}; });
  ASSERT_TRUE(server_.wait_for([](const auto& r) { return r.size() >= 3; }, 5000));
  api.stop_auto_sync();
  const auto reqs = server_.requests();
  EXPECT_EQ(body_of(reqs[0]), (Json{{"char_id", 5}, {"state", {{"hp", 1}}}, {"device", "pc"}}));
  EXPECT_EQ(body_of(reqs[1])["state"]["hp"], 2);
}

// The getter alternates between null and an empty object, and neither is posted. The timer keeps
// calling it, so the count reaches 6 with no sync sent. The deadline stops the wait after 5
// seconds if it does not.
TEST_F(AutoSync, AnEmptyStatePostsNothingAndRearms) {
  ApiConfig cfg = config_for(server_.api_base());
  cfg.sync_period = 10ms;
  ApiClient api(cfg);
  std::atomic<int> calls{0};
  api.start_auto_sync(5, [&] {
    ++calls;
    return calls.load() % 2 ? Json() : Json::object();  // null, then {}
  });
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (calls < 6 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  api.stop_auto_sync();
  EXPECT_GE(calls.load(), 6);
  EXPECT_EQ(syncs(), 0u);
}

// The first call throws. The timer carries on, and a later call's state is posted.
TEST_F(AutoSync, AThrowingGetterIsSwallowedAndTheTimerGoesOn) {
  ApiConfig cfg = config_for(server_.api_base());
  cfg.sync_period = 10ms;
  ApiClient api(cfg);
  std::atomic<int> calls{0};
  api.start_auto_sync(5, [&]() -> Json {
    if (++calls == 1) throw std::runtime_error("boom");
    return Json{{"hp", 1}};
  });
  EXPECT_TRUE(server_.wait_for([](const auto& r) { return !r.empty(); }, 5000));
  api.stop_auto_sync();
}

// A second start replaces the first timer, so every post carries char_id 2. At 30 ms periods, 400
// ms allows at most 400/30 + 1 = 14 posts, which rules out two timers running at once.
TEST_F(AutoSync, TwoStartsLeaveOneTimer) {
  ApiConfig cfg = config_for(server_.api_base());
  cfg.sync_period = 30ms;
  ApiClient api(cfg);
  api.start_auto_sync(1, [] { return Json{{"who", 1}}; });
  api.start_auto_sync(2, [] { return Json{{"who", 2}}; });
  std::this_thread::sleep_for(400ms);
  api.stop_auto_sync();
  const auto reqs = server_.requests();
  ASSERT_GE(reqs.size(), 3u);
  // Only the second timer posts, one sync per period: no doubled rate.
  for (const auto& r : reqs) EXPECT_EQ(body_of(r)["char_id"], 2);
  EXPECT_LE(reqs.size(), 400u / 30u + 1);
  EXPECT_FALSE(api.auto_sync_running());
}

// The first sync waits 3000 ms for its answer. The 5000 ms time-out keeps it from failing before
// that. stop_auto_sync must still return within 2500 ms, and once the server answers at once
// again, no second sync arrives.
TEST_F(AutoSync, AStopDuringASyncInFlightLeavesNoFurtherSync) {
  stall_ms_ = 3000;
  ApiConfig cfg = config_for(server_.api_base());
  cfg.sync_period = 10ms;
  cfg.timeout = 5000ms;
  ApiClient api(cfg);
  api.start_auto_sync(5, [] { return Json{{"hp", 1}}; });
  ASSERT_TRUE(server_.wait_for([](const auto& r) { return r.size() == 1; }, 5000));
  const auto t0 = std::chrono::steady_clock::now();
  api.stop_auto_sync();  // the first sync is still waiting for its answer
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 2500ms);
  stall_ms_ = 0;
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(syncs(), 1u);
  EXPECT_FALSE(api.auto_sync_running());
}

}  // namespace
}  // namespace tv
