// A server character's game: the auto-sync starts with the game and posts
// the state of one whole frame, published by the main thread.
#include <gtest/gtest.h>

#include <thread>

#include "common/json_reader.hpp"
#include "engine/api_client.hpp"
#include "support/game_fixture.hpp"
#include "support/loopback_http.hpp"

namespace tv {
namespace {

using namespace std::chrono_literals;

// Uses the fixture's fonts, assets and helpers unchanged.
class ServerSync : public testing::GameFixture {};

TEST_F(ServerSync, ServerCharacterStartsTheSyncAndPostsTheLastFrame) {
  // Answers every request with an empty JSON object and records it, so the test can look at the
  // posted bodies.
  testing::LoopbackHttp server(
      [](const testing::HttpRequest&) { return testing::HttpAnswer::json("{}"); });
  ApiConfig cfg;
  cfg.api_base = server.api_base();
  // A short period so that several posts happen within the wait below.
  cfg.sync_period = 30ms;
  ApiClient api(cfg);

  Record rec = new_character("Tester", "M", 0);
  // Unlike the offline test's record, this one carries an _api_id.
  rec["_api_id"] = 9;
  rec["col"] = testing::open_tile().col;
  rec["row"] = testing::open_tile().row;
  GameResources res{*fonts_, *assets_, {}, "", nullptr, "", &api};
  auto game = std::make_unique<Game>(res, rec, "ana");
  // Constructing the game is enough to start the sync; no frame has run yet.
  EXPECT_TRUE(api.auto_sync_running());
  EXPECT_EQ(game->chat.msgs().back().text.substr(8), "Conectado al servidor.");

  game->stats.xp = 7;
  FrameInput in;
  InputState st;
  in.state = &st;
  game->frame(in);
  // The snapshot must equal the state built from the game's values after a single frame.
  const Json expected = game_state_to_api(game->player, game->stats, game->gold);
  EXPECT_EQ(game->_get_sync_state(), expected);
  // Every value of the state reaches the snapshot on the frame it changes.
  Game& g = *game;
  const std::pair<const char*, int*> fields[] = {
      {"hp", &g.player.hp},
      {"mana", &g.player.mana},
      {"xp", &g.stats.xp},
      {"gold", &g.gold},
      {"level", &g.stats.level},
      {"strength", &g.stats.fuerza},
      {"dexterity", &g.stats.destreza},
      {"hunting", &g.stats.caza},
      {"energy", &g.stats.energy},
      {"hunger", &g.stats.hambre},
      {"sleep_val", &g.stats.sueno},
      {"position_x", &g.player.col},
      {"position_y", &g.player.row},
  };
  // Each value is lowered by one and then restored, with a frame after each, so the snapshot must
  // follow within the same frame rather than lag behind.
  for (const auto& [key, value] : fields) {
    *value -= 1;
    g.frame(in);
    EXPECT_EQ(g._get_sync_state()[key], *value) << key;
    *value += 1;
    g.frame(in);
    EXPECT_EQ(g._get_sync_state()[key], *value) << key;
  }
  EXPECT_EQ(game->_get_sync_state(), expected);
  // Some post must carry exactly the restored state; bodies that are not JSON compare as an empty
  // Json and are skipped.
  ASSERT_TRUE(server.wait_for(
      [&](const auto& reqs) {
        for (const auto& r : reqs)
          if (parse_json(r.body).value_or(Json())["state"] == expected) return true;
        return false;
      },
      5000));
  // The timer may outlive the game for a moment: it reads only the snapshot.
  game.reset();
  std::this_thread::sleep_for(80ms);
  api.stop_auto_sync();
  EXPECT_FALSE(api.auto_sync_running());
}

TEST_F(ServerSync, OfflineCharacterStartsNoSync) {
  ApiConfig cfg;
  // An address no one in this test serves; the record also has no _api_id.
  cfg.api_base = "http://127.0.0.1:1/api/v1";
  ApiClient api(cfg);
  GameResources res{*fonts_, *assets_, {}, "", nullptr, "", &api};
  Game g(res, new_character("Tester", "M", 0), "ana");
  EXPECT_FALSE(api.auto_sync_running());
  // No chat line may announce the connection.
  for (const ChatLine& l : g.chat.msgs())
    EXPECT_EQ(l.text.find("Conectado al servidor."), std::string::npos);
}

}  // namespace
}  // namespace tv
