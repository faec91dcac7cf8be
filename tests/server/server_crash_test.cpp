// The real server program killed with SIGKILL while two players play: both
// go on playing as their own world hosts, come back when the server is
// started again on the same database, and the state committed before the
// crash is still there.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "playing_seats.hpp"

extern char** environ;

namespace tv::server::testing {
namespace {

// A port that was free a moment ago on 127.0.0.1.
std::uint16_t free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0;
  if (fd >= 0) ::close(fd);
  return ok ? ntohs(a.sin_port) : 0;  // 0 when no port could be had
}

class ServerCrash : public PlayingSeats {
 protected:
  void SetUp() override {
    PlayingSeats::SetUp();
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() /
           ("tolvane_crash_test_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    seats_port_ = free_port();
  }
  void TearDown() override {
    ana_.reset();
    beto_.reset();
    kill_server();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    PlayingSeats::TearDown();
  }

  // Starts the server program on the seats' port and database; true once
  // it answers.
  bool start_server() {
    const std::string bin = std::string(TOLVANE_BINARY_DIR) + "/server/tolvane-server";
    const std::string port = std::to_string(seats_port_);
    const std::string data = dir_.string();
    const std::string log = (dir_ / "server.log").string();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<std::string> args = {bin,  "--address",  "127.0.0.1", "--port",
                                     port, "--data-dir", data};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, bin.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return false;
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < end) {
      try {
        if (http_request(seats_port_, http::verb::get, "/api/v1/health").status == 200) return true;
      } catch (const std::exception&) {
        // not listening yet
      }
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  void kill_server() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  static bool online_as(const Seat& s, bool host) {
    return s.mp->connected() && s.mp->is_host() == host && s.game->_is_world_host == host;
  }

  std::filesystem::path dir_;
  pid_t pid_ = -1;
  std::unique_ptr<Seat> ana_, beto_;
};

TEST_F(ServerCrash, PlayersGoOnAloneAndReturnWithTheCommittedState) {
  ASSERT_TRUE(start_server());
  ana_ = sign_up("ana", "Ana");
  beto_ = sign_up("beto", "Beto");
  Seat& ana = *ana_;
  Seat& beto = *beto_;
  const Tile ana_tile = open_tile();
  enter(ana, ana_tile);
  ASSERT_TRUE(run_until({&ana}, [&] { return online_as(ana, true); }));
  enter(beto, open_tile(ana_tile.col + 2, ana_tile.row));
  ASSERT_TRUE(run_until({&ana, &beto}, [&] { return online_as(beto, false); }));

  // A state the server commits before it dies.
  Record rec = api_char_to_game(beto.api->get_character(beto.char_id));
  rec["gold"] = 77;
  rec["col"] = 40;
  rec["row"] = 30;
  beto.api->sync_state(beto.char_id, record_state_to_api(rec));
  ASSERT_EQ(beto.api->get_character(beto.char_id).value("gold", 0), 77);

  kill_server();
  // Both lose the channel and each runs the world alone: Beto's own
  // creatures start moving, and Ana still walks.
  const json beto_creatures = creature_places(*beto.game);
  ASSERT_TRUE(run_until({&ana, &beto}, [&] {
    return !ana.mp->connected() && !beto.mp->connected() && ana.game->_is_world_host &&
           beto.game->_is_world_host;
  }));
  EXPECT_TRUE(
      run_until({&ana, &beto}, [&] { return creature_places(*beto.game) != beto_creatures; }));
  walk_one_tile(ana, {&ana, &beto});

  // The server comes back on the same database: both reconnect by
  // themselves with their old sessions, one of them hosting.
  ASSERT_TRUE(start_server());
  ASSERT_TRUE(run_until({&ana, &beto}, [&] {
    return ana.mp->connected() && beto.mp->connected() &&
           ((online_as(ana, true) && online_as(beto, false)) ||
            (online_as(ana, false) && online_as(beto, true)));
  }));
  const Json after = beto.api->get_character(beto.char_id);
  EXPECT_EQ(after.value("gold", 0), 77);
  EXPECT_EQ(after.value("position_x", 0), 40);
  EXPECT_EQ(after.value("position_y", 0), 30);
  EXPECT_EQ(ana.api->get_character(ana.char_id).value("name", ""), "Ana");
}

}  // namespace
}  // namespace tv::server::testing
