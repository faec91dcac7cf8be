#pragma once
// The network side: one port serving HTTP/1.1 (the REST API and the web
// pages) and the WebSocket game channel at /ws/game, over TLS when a
// certificate is set. Runs on a pool of threads; each connection lives on
// its own strand.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "server/api.hpp"
#include "server/config.hpp"
#include "server/storage.hpp"
#include "server/world.hpp"

namespace tv::server {

// Requests with a larger body are refused with 413 before it is read.
inline constexpr std::size_t kMaxBodyBytes = 64 * 1024;
// Game-channel frames larger than this close the connection.
inline constexpr std::size_t kMaxFrameBytes = 64 * 1024;
// Game-channel messages a client may send per second, sustained, and in a
// burst; a client that sends faster is disconnected.
inline constexpr double kMessagesPerSecond = 40;
inline constexpr double kMessageBurst = 80;
// Seconds a new game-channel connection has to authenticate.
inline constexpr int kAuthSeconds = 10;
// Seconds of silence after which a ping is sent; twice that closes.
inline constexpr int kPingSeconds = 15;

// A received game-channel text frame read within the channel's limits (at
// most kMaxFrameBytes, nested at most 32 deep); nothing when it is not JSON.
std::optional<nlohmann::json> parse_game_frame(std::string_view text);
// The player the first game-channel message authenticates: an object with a
// valid access token `token`, the integer `char_id` of one of that account's
// characters and, optionally, a text `device`. Nothing otherwise.
std::optional<PlayerInfo> authenticate_player(Api& api, const nlohmann::json& msg);

class Server {
 public:
  Server(const ServerSettings& settings, Storage& storage, Clock clock = system_clock_seconds);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Loads the certificate (when set), binds and listens. Throws
  // std::runtime_error with the reason on failure.
  void start();
  // The port listened on (useful with port 0).
  std::uint16_t port() const;
  // Runs the network threads until stop(); returns when they have ended.
  void run();
  // Starts `run` on background threads and returns at once.
  void run_in_background();
  // Closes the listener and every connection, then ends the threads.
  // Safe from any thread and from a signal handler's strand; idempotent.
  void stop();
  // Waits for background threads started by run_in_background.
  void join();

  World& world();
  Api& api();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tv::server
