// A whole visit of the real program, headless and scripted, against a canned
// game server on the loopback: register, log in, create a character (one
// refused, one cancelled, one made), play it, leave, see the list again and
// log out. Then what the server received and the accounts file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "common/json_reader.hpp"
#include "engine/accounts.hpp"
#include "support/loopback_http.hpp"

namespace tv {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::HttpAnswer;
using testing::HttpRequest;
using testing::LoopbackHttp;

// The game server's side of the visit. It answers slowly, as a loaded
// server does: a scripted run must do the same whatever the answer's delay.
class CannedServer {
 public:
  HttpAnswer answer(const HttpRequest& r) {
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    std::lock_guard lock(m_);
    const std::string& t = r.target;
    const auto body = parse_json(r.body);
    if (t == "/api/v1/auth/register") return HttpAnswer::json(R"({"id":1})", 201, "Created");
    if (t == "/api/v1/auth/login") {
      if (body && (*body)["username"] == "ana" && (*body)["password"] == "1234")
        return HttpAnswer::json(R"({"access_token":"tok","refresh_token":"ref"})");
      return HttpAnswer::json(R"({"detail":"Credenciales inválidas"})", 401, "Unauthorized");
    }
    if (r.header("authorization") != "Bearer tok")
      return HttpAnswer::json(R"({"detail":"Not authenticated"})", 401, "Unauthorized");
    if (t == "/api/v1/characters/mine") {
      json list = json::array();
      for (const auto& [id, c] : chars_) list.push_back({{"id", id}, {"name", c["name"]}});
      return HttpAnswer::json(list.dump());
    }
    if (t == "/api/v1/characters/" && r.method == "POST") {
      if ((*body)["name"] == "Xo")
        return HttpAnswer::json(R"({"detail":"Nombre ocupado"})", 400, "Bad Request");
      const int id = 40 + static_cast<int>(chars_.size());
      chars_[id] = full(id, (*body)["name"].get<std::string>(), (*body)["skin_color"]);
      return HttpAnswer::json(chars_[id].dump(), 201, "Created");
    }
    if (t.rfind("/api/v1/characters/", 0) == 0) {
      const int id = std::atoi(t.c_str() + std::string("/api/v1/characters/").size());
      if (!chars_.count(id)) return HttpAnswer::json(R"({"detail":"No existe"})", 404, "Not Found");
      return HttpAnswer::json(chars_[id].dump());
    }
    if (t.rfind("/api/v1/game/connect/", 0) == 0) {
      const int id = std::atoi(t.c_str() + std::string("/api/v1/game/connect/").size());
      return HttpAnswer::json(json{{"character", chars_[id]}}.dump());
    }
    return HttpAnswer::json("{}");
  }
  static json full(int id, const std::string& name, const json& skin) {
    return {{"id", id},         {"name", name},    {"skin_color", skin}, {"level", 2},
            {"xp", 3},          {"hp", 90},        {"max_hp", 110},      {"mana", 70},
            {"max_mana", 88},   {"strength", 6},   {"dexterity", 5},     {"hunting", 1},
            {"sleep_val", 100}, {"hunger", 100},   {"energy", 700},      {"gold", 12},
            {"position_x", 20}, {"position_y", 20}};
  }

 private:
  std::mutex m_;
  std::map<int, json> chars_;
};

struct Step {
  int frame;
  json event;
};

json click(int frame, int x, int y) {
  return json::array(
      {{{"frame", frame}, {"type", "mouse_down"}, {"button", "left"}, {"x", x}, {"y", y}},
       {{"frame", frame}, {"type", "mouse_up"}, {"button", "left"}, {"x", x}, {"y", y}}});
}
json key(int frame, const std::string& k) {
  return json::array({{{"frame", frame}, {"type", "key_down"}, {"key", k}},
                      {{"frame", frame + 1}, {"type", "key_up"}, {"key", k}}});
}
json text(int frame, const std::string& t) {
  return json::array({{{"frame", frame}, {"type", "text"}, {"text", t}}});
}

TEST(FrontVisit, RegisterLoginCreatePlayLeaveAndLogOut) {
  CannedServer canned;
  LoopbackHttp server([&](const HttpRequest& r) { return canned.answer(r); });
  const fs::path dir = fs::temp_directory_path() / ("tolvane_visit_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  // The account already has a local copy of the character, with a field
  // only the file knows.
  const Record stored = {
      {"ana",
       {{"password", "d"},
        {"characters", {{{"name", "Lia"}, {"level", 99}, {"nota", "solo local"}}}}}}};
  ASSERT_TRUE(save_accounts(accounts_path((dir / "data").string()), stored));

  json events = json::array();
  auto add = [&](const json& list) {
    for (const json& e : list) events.push_back(e);
  };
  add(key(2, "Return"));     // splash
  add(click(6, 520, 443));   // CREAR CUENTA
  add(click(10, 400, 216));  // email input
  add(text(12, "ana@x.es"));
  add(key(14, "Tab"));
  add(text(16, "ana"));
  add(key(18, "Tab"));
  add(text(20, "1234"));
  add(key(22, "Tab"));
  add(text(24, "1234"));
  add(key(26, "Return"));    // REGISTRARSE
  add(click(30, 520, 562));  // Volver
  add(click(34, 400, 248));  // user input
  add(text(36, " Ana "));
  add(key(38, "Tab"));
  add(text(40, "1234"));
  add(key(42, "Return"));    // log in
  add(click(48, 520, 300));  // the new-character card
  add(click(52, 520, 552));  // Cancelar: no request
  add(click(56, 520, 300));
  add(text(60, "Xo"));
  add(key(62, "Return"));  // refused by the server
  add(click(68, 520, 300));
  add(text(72, "Lia"));
  add(click(76, 400 + 42 * 2 + 5, 390));  // the third colour
  add(key(80, "Return"));                 // created
  add(click(86, 430, 588));               // JUGAR
  add(key(150, "D"));                     // a few steps in the world
  add(key(170, "Escape"));                // leave the game
  add(click(200, 70, 584));               // Salir: back to the login screen
  const std::string script = (dir / "script.json").string();
  std::ofstream(script) << json{{"events", events}}.dump();

  // The screen of some frames, from the state dumps of the menu screens.
  const std::vector<std::pair<int, std::string>> screens = {
      {1, "splash"},       {8, "register"},     {32, "login"},
      {46, "char_select"}, {50, "char_create"}, {220, "login"},
  };
  std::string dumps;
  for (const auto& [frame, name] : screens)
    dumps += " --dump " + std::to_string(frame) + ":" +
             (dir / ("screen" + std::to_string(frame) + ".json")).string();

  const std::string cmd = std::string(TOLVANE_BINARY_DIR) +
                          "/tolvane --headless --seed 3 --frames 230 --asset-dir " +
                          TOLVANE_SOURCE_DIR + "/assets/ --data-dir " + (dir / "data").string() +
                          " --api-base " + server.api_base() + " --web-url " + server.origin() +
                          " --local-admin-account admin --script " + script + dumps + " > " +
                          (dir / "out.txt").string() + " 2> " + (dir / "err.txt").string();
  const int rc = std::system(cmd.c_str());
  std::stringstream out, err;
  out << std::ifstream(dir / "out.txt").rdbuf();
  err << std::ifstream(dir / "err.txt").rdbuf();
  ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << err.str();

  for (const auto& [frame, name] : screens) {
    const auto dump = read_json_file((dir / ("screen" + std::to_string(frame) + ".json")).string());
    ASSERT_TRUE(dump) << "frame " << frame;
    EXPECT_EQ(*dump, (nlohmann::ordered_json{{"screen", name}})) << "frame " << frame;
  }

  // The refused creation's line on the standard output, and nothing else.
  EXPECT_EQ(out.str(), "Error creando personaje: Nombre ocupado\n");

  std::vector<std::string> seen;
  for (const HttpRequest& r : server.requests()) seen.push_back(r.method + " " + r.target);
  const std::vector<std::string> expected = {
      "POST /api/v1/auth/register",
      "POST /api/v1/auth/login",
      "GET /api/v1/characters/mine",  // empty list
      "GET /api/v1/characters/mine",  // again after the cancel, which sent nothing
      "POST /api/v1/characters/",     // "Xo", refused
      "GET /api/v1/characters/mine",
      "POST /api/v1/characters/",  // "Lia"
      "GET /api/v1/characters/mine",
      "GET /api/v1/characters/40",
      "POST /api/v1/game/connect/40?device=pc",
      "POST /api/v1/game/disconnect/40",
      "GET /api/v1/characters/mine",  // the list again after the game
      "GET /api/v1/characters/40",
  };
  EXPECT_EQ(seen, expected);
  const auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), expected.size());
  EXPECT_EQ(parse_json(reqs[0].body).value_or(json()),
            (json{{"email", "ana@x.es"}, {"username", "ana"}, {"password", "1234"}}));
  EXPECT_EQ(parse_json(reqs[6].body).value_or(json()), (json{{"name", "Lia"}, {"skin_color", 2}}));
  const json state = parse_json(reqs[10].body).value_or(json())["state"];
  EXPECT_EQ(state["level"], 2);
  EXPECT_EQ(state["gold"], 12);
  EXPECT_EQ(state["map_id"], "main");
  EXPECT_EQ(state["hp"], 90);

  // The accounts file: the administrator added, the character merged field
  // by field.
  auto file = read_json_file(accounts_path((dir / "data").string()));
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->contains("admin"));
  const Record& lia = (*file)["ana"]["characters"][0];
  EXPECT_EQ(lia["level"], 2);
  EXPECT_EQ(lia["nota"], "solo local");
  EXPECT_EQ(lia["_api_id"], 40);
  EXPECT_EQ(lia["col"].dump(), state["position_x"].dump());
  EXPECT_EQ((*file)["ana"]["characters"].size(), 1u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tv
