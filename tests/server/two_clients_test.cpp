// Two players' programs against the real server on loopback: each logs in
// and fetches its character through the REST client, then runs a headless
// game whose game-channel client talks to the server. The first to join
// hosts the monsters, the other mirrors them and sees the host walk and
// talk; when the host leaves, the other takes over the monsters.
#include "playing_seats.hpp"

namespace tv::server::testing {
namespace {

class TwoClients : public PlayingSeats, protected LoopbackServer {
 protected:
  void SetUp() override {
    PlayingSeats::SetUp();
    open();
    seats_port_ = port_;
  }
  void TearDown() override {
    ana_.reset();
    beto_.reset();
    close();
    PlayingSeats::TearDown();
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
