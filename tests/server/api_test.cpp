// The REST API of the real server, driven over loopback sockets.
#include <gtest/gtest.h>

#include <regex>

#include "server_harness.hpp"

namespace tv::server::testing {
namespace {

using Api = ServerTest;

// Passes every check, so the tests below change one field at a time from it, and a refusal of
// another account's request cannot be blamed on the record.
json good_state() {
  return {{"hp", 90},         {"mana", 70},      {"xp", 4},         {"gold", 12},
          {"level", 1},       {"strength", 5},   {"dexterity", 5},  {"hunting", 1},
          {"energy", 600},    {"hunger", 80},    {"sleep_val", 70}, {"position_x", 40},
          {"position_y", 20}, {"map_id", "main"}};
}

TEST_F(Api, RegistrationRules) {
  struct Case {
    json body;
    int status;
    std::string detail_part;
  };
  // The cases run in order against one server. The second case's 409 relies on the first having
  // registered "  Ana ", which clashes with "ANA" once names are trimmed and lower-cased.
  const Case cases[] = {
      {{{"email", "ana@example.com"}, {"username", "  Ana "}, {"password", "secreto123"}}, 201, ""},
      {{{"email", "otra@example.com"}, {"username", "ANA"}, {"password", "secreto123"}},
       409,
       "existe"},
      {{{"email", "sin-arroba"}, {"username", "beto"}, {"password", "secreto123"}}, 422, "Email"},
      {{{"email", "b@nodot"}, {"username", "beto"}, {"password", "secreto123"}}, 422, "Email"},
      {{{"email", "b@x.com"}, {"username", "be"}, {"password", "secreto123"}}, 422, "mínimo 3"},
      {{{"email", "b@x.com"}, {"username", "be to"}, {"password", "secreto123"}}, 422, "Usuario"},
      {{{"email", "b@x.com"}, {"username", std::string(31, 'b')}, {"password", "secreto123"}},
       422,
       "máximo 30"},
      {{{"email", "b@x.com"}, {"username", "beto"}, {"password", "corta"}}, 422, "mínimo 8"},
      {{{"email", "b@x.com"}, {"username", "beto"}}, 422, "password"},
      {{{"email", "b@x.com"}, {"username", 7}, {"password", "secreto123"}}, 422, "username"},
  };
  for (const Case& c : cases) {
    auto r = post("/api/v1/auth/register", c.body);
    EXPECT_EQ(r.status, c.status) << c.body.dump() << " -> " << r.body;
    if (c.status != 201) {
      // detail_part is matched as a substring, so the test only pins the key word of each message.
      std::string detail = r.j().value("detail", "");
      EXPECT_NE(detail.find(c.detail_part), std::string::npos) << detail;
    } else {
      EXPECT_EQ(r.j().value("message", ""), "Cuenta creada");
    }
  }
  // A body that is not a JSON object.
  auto bad = http_request(port_, http::verb::post, "/api/v1/auth/register", "[1,2]");
  EXPECT_EQ(bad.status, 400);
  EXPECT_TRUE(bad.j()["detail"].is_string());
  // The name is stored lower-cased and trimmed, and logs in in any case.
  auto l = post("/api/v1/auth/login", {{"username", " aNa"}, {"password", "secreto123"}});
  ASSERT_EQ(l.status, 200) << l.body;
  auto me = get("/api/v1/auth/me", l.j()["access_token"]);
  ASSERT_EQ(me.status, 200);
  EXPECT_EQ(me.j()["username"], "ana");
  // The password is never stored in clear.
  auto stored = storage_->find_account_by_name("ana");
  ASSERT_TRUE(stored);
  // rfind with position 0 tests for a prefix, so the stored hash must be in the encoded argon2id
  // form.
  EXPECT_EQ(stored->password_hash.rfind("$argon2id$", 0), 0u);
}

TEST_F(Api, LoginTokensAndTheirLimits) {
  post("/api/v1/auth/register",
       {{"email", "c@example.com"}, {"username", "carla"}, {"password", "secreto123"}});
  EXPECT_EQ(post("/api/v1/auth/login", {{"username", "carla"}, {"password", "otra-clave"}}).status,
            401);
  EXPECT_EQ(post("/api/v1/auth/login", {{"username", "nadie"}, {"password", "secreto123"}}).status,
            401);
  auto l = post("/api/v1/auth/login", {{"username", "carla"}, {"password", "secreto123"}});
  ASSERT_EQ(l.status, 200);
  std::string access = l.j()["access_token"], refresh = l.j()["refresh_token"];
  // 64 lowercase hex digits, which is 256 bits.
  const std::regex hex256("[0-9a-f]{64}");
  EXPECT_TRUE(std::regex_match(access, hex256));
  EXPECT_TRUE(std::regex_match(refresh, hex256));
  EXPECT_NE(access, refresh);
  EXPECT_EQ(get("/api/v1/auth/me", access).status, 200);

  // Forged, missing and refresh-as-access tokens are refused.
  std::string forged = access;
  // Changing the first character keeps the token well formed, so the refusal has to come from the
  // lookup and not from its shape.
  forged[0] = forged[0] == 'a' ? 'b' : 'a';
  // An empty token, the refresh token used as an access token, and an oversized token must each
  // get a 401 with a detail.
  for (const std::string& t : {forged, std::string(), refresh, std::string(5000, 'a')}) {
    auto r = get("/api/v1/auth/me", t);
    EXPECT_EQ(r.status, 401);
    EXPECT_TRUE(r.j()["detail"].is_string());
  }
  // Only hashes are stored: the token itself finds nothing.
  EXPECT_FALSE(storage_->find_token(TokenKind::access, access, now_));

  // The refresh token gives a new pair once.
  auto r1 = post("/api/v1/auth/refresh", {{"refresh_token", refresh}});
  ASSERT_EQ(r1.status, 200);
  EXPECT_EQ(get("/api/v1/auth/me", r1.j()["access_token"]).status, 200);
  // A second refresh with the same token is refused, so each refresh token works only once.
  EXPECT_EQ(post("/api/v1/auth/refresh", {{"refresh_token", refresh}}).status, 401);

  // An hour later the access token has expired.
  now_ += 3600;
  EXPECT_EQ(get("/api/v1/auth/me", access).status, 401);
}

TEST_F(Api, RepeatedFailedLoginsAreSlowedDown) {
  post("/api/v1/auth/register",
       {{"email", "d@example.com"}, {"username", "dario"}, {"password", "secreto123"}});
  // After ten failures even the correct password is refused, which shows that the slowdown goes by
  // the name and not by the password given.
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(
        post("/api/v1/auth/login", {{"username", "dario"}, {"password", "mala-clave"}}).status,
        401);
  auto r = post("/api/v1/auth/login", {{"username", "dario"}, {"password", "secreto123"}});
  EXPECT_EQ(r.status, 429);
  EXPECT_TRUE(r.j()["detail"].is_string());
  // Sixty seconds on the fake clock are enough to lift the block.
  now_ += 60;
  EXPECT_EQ(post("/api/v1/auth/login", {{"username", "dario"}, {"password", "secreto123"}}).status,
            200);
}

TEST_F(Api, CharactersBelongToTheirAccount) {
  std::string ana = account("ana"), beto = account("beto");
  // The name is trimmed and keeps its non-ASCII letter. A new character is expected at level 1
  // with 100 max_hp and 720 energy.
  auto created = post("/api/v1/characters/", {{"name", " Élfa "}, {"skin_color", 3}}, ana);
  ASSERT_EQ(created.status, 201) << created.body;
  json c = created.j();
  EXPECT_EQ(c["name"], "Élfa");
  EXPECT_EQ(c["skin_color"], 3);
  EXPECT_EQ(c["level"], 1);
  EXPECT_EQ(c["max_hp"], 100);
  EXPECT_EQ(c["energy"], 720);
  for (const char* key : {"id", "xp", "hp", "mana", "max_mana", "strength", "dexterity", "hunting",
                          "sleep_val", "hunger", "gold", "position_x", "position_y"})
    EXPECT_TRUE(c[key].is_number_integer()) << key;
  std::int64_t id = c["id"];

  auto mine = get("/api/v1/characters/mine", ana);
  ASSERT_EQ(mine.status, 200);
  ASSERT_TRUE(mine.j().is_array());
  ASSERT_EQ(mine.j().size(), 1u);
  EXPECT_EQ(mine.j()[0]["id"], id);
  // Another account's list is empty rather than an error.
  EXPECT_EQ(get("/api/v1/characters/mine", beto).j(), json::array());

  std::string path = "/api/v1/characters/" + std::to_string(id);
  EXPECT_EQ(get(path, ana).j(), c);
  // Another account sees a 404 without the data, and cannot change it.
  for (auto r :
       {get(path, beto), del(path, beto),
        post("/api/v1/game/connect/" + std::to_string(id) + "?device=pc", nullptr, beto),
        post("/api/v1/game/sync", {{"char_id", id}, {"state", good_state()}, {"device", "pc"}},
             beto),
        post("/api/v1/game/disconnect/" + std::to_string(id), {{"state", good_state()}}, beto)}) {
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body.find("Élfa"), std::string::npos);
  }
  EXPECT_EQ(get(path, ana).j(), c);
  // With no token, the request is refused as unauthenticated before any lookup.
  EXPECT_EQ(get(path).status, 401);
  EXPECT_EQ(get("/api/v1/characters/abc", ana).status, 404);
  EXPECT_EQ(get("/api/v1/characters/-1", ana).status, 404);

  auto connect = post("/api/v1/game/connect/" + std::to_string(id) + "?device=pc", nullptr, ana);
  ASSERT_EQ(connect.status, 200);
  // connect returns the same character object that GET returns.
  EXPECT_EQ(connect.j()["character"], c);

  EXPECT_EQ(del(path, ana).status, 200);
  EXPECT_EQ(get(path, ana).status, 404);
  // Deleting again answers 404, as for any unknown character.
  EXPECT_EQ(del(path, ana).status, 404);
}

TEST_F(Api, CharacterCreationRules) {
  std::string ana = account("ana"), beto = account("beto");
  struct Case {
    json body;
    int status;
  };
  // The cases share one account and run in order. "Yo" succeeds first, which is why "yo" conflicts
  // at the end. The accented name is the second success, and it passes because length is counted
  // in characters rather than bytes.
  const Case cases[] = {
      {{{"name", "Yo"}}, 201},
      {{{"name", "X"}}, 422},
      {{{"name", std::string(21, 'x')}}, 422},
      {{{"name", "ÁÉÍÓÚáéíóúñÑÜüÁÉÍÓÚ"}}, 201},  // 20 characters, 40 bytes
      {{{"name", "tab\there"}}, 422},
      {{{"name", "Color"}, {"skin_color", 6}}, 422},
      {{{"name", "Color"}, {"skin_color", -1}}, 422},
      {{{"name", "Color"}, {"skin_color", "2"}}, 422},
      {{{"skin_color", 1}}, 422},
      {{{"name", "yo"}}, 409},  // names are unique whatever the case
  };
  for (const Case& c : cases) {
    auto r = post("/api/v1/characters/", c.body, ana);
    EXPECT_EQ(r.status, c.status) << c.body.dump() << " -> " << r.body;
    if (r.status != 201) {
      EXPECT_TRUE(r.j()["detail"].is_string());
    }
  }
  // Character names are unique across accounts, not just within one.
  EXPECT_EQ(post("/api/v1/characters/", {{"name", "Yo"}}, beto).status, 409);
  // The per-account limit, with a clear refusal.
  for (int i = 0; i < 3; ++i) character(ana, "Extra" + std::to_string(i));
  auto over = post("/api/v1/characters/", {{"name", "Sexto"}}, ana);
  EXPECT_EQ(over.status, 409);
  EXPECT_NE(over.j()["detail"].get<std::string>().find("límite"), std::string::npos);
  // The two successes from the cases plus the three extras make five, so the sixth character is
  // refused, while beto's count is separate.
  EXPECT_EQ(get("/api/v1/characters/mine", ana).j().size(), 5u);
  EXPECT_EQ(post("/api/v1/characters/", {{"name", "Sexto"}}, beto).status, 201);
}

TEST_F(Api, StateRecordIsCheckedWhole) {
  std::string ana = account("ana");
  std::int64_t id = character(ana, "Hera");
  std::string path = "/api/v1/characters/" + std::to_string(id);
  json before = get(path, ana).j();

  struct Case {
    const char* key;
    json value;  // null: the key is removed
  };
  // Against the level-1 maximums (100 hp, 80 mana, 720 energy), each entry is just out of range or
  // of the wrong JSON type. 2e12 is a floating value, and the last position is the largest 64-bit
  // unsigned value, which no signed 64-bit field can hold.
  const Case bad[] = {
      {"hp", 101},        {"hp", -1},         {"hp", "90"},
      {"hp", 90.5},       {"hp", nullptr},    {"mana", 81},
      {"mana", true},     {"xp", -1},         {"gold", -5},
      {"gold", 2e12},     {"level", 0},       {"level", 501},
      {"strength", -1},   {"dexterity", "5"}, {"hunting", -2},
      {"energy", 721},    {"energy", -1},     {"hunger", 101},
      {"hunger", -1},     {"sleep_val", 101}, {"position_x", 150},
      {"position_x", -1}, {"position_y", 96}, {"position_y", "3"},
      {"map_id", "otro"}, {"map_id", 1},      {"position_x", 18446744073709551615ull},
  };
  for (const Case& c : bad) {
    json st = good_state();
    if (c.value.is_null())
      st.erase(c.key);
    else
      st[c.key] = c.value;
    // Both sync and disconnect are sent the same bad record, so the two endpoints must share the
    // same checks.
    auto sync = post("/api/v1/game/sync", {{"char_id", id}, {"state", st}, {"device", "pc"}}, ana);
    EXPECT_EQ(sync.status, 422) << c.key << "=" << c.value.dump() << " -> " << sync.body;
    EXPECT_TRUE(sync.j()["detail"].is_string());
    auto disc = post("/api/v1/game/disconnect/" + std::to_string(id), {{"state", st}}, ana);
    EXPECT_EQ(disc.status, 422) << c.key;
  }
  // The checks here cover a missing state, a missing char_id and a state that is not an object.
  EXPECT_EQ(post("/api/v1/game/sync", {{"char_id", id}, {"device", "pc"}}, ana).status, 422);
  EXPECT_EQ(post("/api/v1/game/sync", {{"state", good_state()}}, ana).status, 422);
  EXPECT_EQ(post("/api/v1/game/sync", {{"char_id", id}, {"state", "x"}}, ana).status, 422);
  // None of the refused requests may have changed the stored character.
  EXPECT_EQ(get(path, ana).j(), before);

  // A good record is stored; a higher level brings higher maximums.
  auto ok =
      post("/api/v1/game/sync", {{"char_id", id}, {"state", good_state()}, {"device", "pc"}}, ana);
  ASSERT_EQ(ok.status, 200) << ok.body;
  json after = get(path, ana).j();
  EXPECT_EQ(after["hp"], 90);
  EXPECT_EQ(after["position_x"], 40);
  EXPECT_EQ(after["energy"], 600);
  json lvl3 = good_state();
  lvl3["level"] = 3;
  // Each level adds 5 to max_hp and 4 to max_mana, so level 3 allows exactly these values.
  lvl3["hp"] = 110;   // 100 -> 105 -> 110
  lvl3["mana"] = 88;  // 80 -> 84 -> 88
  ASSERT_EQ(post("/api/v1/game/disconnect/" + std::to_string(id), {{"state", lvl3}}, ana).status,
            200);
  after = get(path, ana).j();
  EXPECT_EQ(after["level"], 3);
  EXPECT_EQ(after["max_hp"], 110);
  EXPECT_EQ(after["max_mana"], 88);
  // 111 is one above the level-3 max_hp of 110.
  lvl3["hp"] = 111;
  EXPECT_EQ(post("/api/v1/game/disconnect/" + std::to_string(id), {{"state", lvl3}}, ana).status,
            422);
}

TEST_F(Api, ErrorsHaveADetail) {
  std::string ana = account("ana");
  // Paths outside the API also answer with a JSON detail.
  auto unknown = get("/nada/aqui");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_TRUE(unknown.j()["detail"].is_string());
  EXPECT_EQ(get("/api/v1/desconocido", ana).status, 404);
  // The route exists only for POST, so GET gets 405 rather than 404.
  EXPECT_EQ(get("/api/v1/auth/login").status, 405);
  // A body over the limit is refused from its declared length alone.
  auto big = http_request(port_, http::verb::post, "/api/v1/auth/login", "", "", kMaxBodyBytes + 1);
  EXPECT_EQ(big.status, 413);
  EXPECT_TRUE(big.j()["detail"].is_string());
  // This time an oversized body is really sent, with a token, to an authenticated route.
  auto big_sent = http_request(port_, http::verb::post, "/api/v1/characters/",
                               std::string(kMaxBodyBytes + 10, ' '), ana);
  EXPECT_EQ(big_sent.status, 413);
  // The server is still well after those.
  EXPECT_EQ(get("/api/v1/auth/me", ana).status, 200);
}

TEST_F(Api, WebPages) {
  auto home = get("/");
  EXPECT_EQ(home.status, 200);
  // A prefix test allows a charset parameter after the media type.
  EXPECT_EQ(home.content_type.rfind("text/html", 0), 0u);
  // The home page must link to the registration page, which in turn posts to the registration
  // endpoint.
  EXPECT_NE(home.body.find("href=\"/register\""), std::string::npos);
  auto reg = get("/register");
  EXPECT_EQ(reg.status, 200);
  EXPECT_NE(reg.body.find("/api/v1/auth/register"), std::string::npos);
}

TEST_F(Api, DataSurvivesARestart) {
  std::string ana = account("ana");
  std::int64_t id = character(ana, "Hera");
  // The server is stopped, joined and destroyed before the storage it was constructed with is
  // released.
  server_->stop();
  server_->join();
  server_.reset();
  storage_.reset();
  // Reopening the same directory means the row below can only come from what was written to disk.
  storage_ = open_sqlite_storage(dir_.string());
  auto row = storage_->find_character(1, id);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->name, "Hera");
  ServerSettings s;
  // Port 0 lets the system choose a free port, which is read back into port_.
  s.port = 0;
  // The new server reads the same fake clock, so now_ keeps its meaning.
  server_ = std::make_unique<Server>(s, *storage_, [this] { return now_.load(); });
  server_->start();
  server_->run_in_background();
  port_ = server_->port();
  // The request uses the token issued before the restart.
  EXPECT_EQ(get("/api/v1/characters/mine", ana).j().size(), 1u);
}

}  // namespace
}  // namespace tv::server::testing
