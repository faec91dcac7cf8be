#pragma once
// The game channel: one WebSocket connection (ws:// or wss://) to the game
// server while a server character is played. Through it the client learns
// who else is online and where they walk, exchanges chat lines, and shares
// the monsters: the server names one client the host, which simulates the
// monsters and broadcasts them; the others mirror what the host sends.
//
// Threads. A receiver thread owns the connection: it connects, sends the
// first message, applies every incoming message to the tables below and, when
// the connection ends, waits 3 s (a condition variable, so `disconnect` cuts
// the wait short) and connects again. The main thread sends, polls events,
// glides and reads the tables. One lock guards the tables, the chat store and
// the event queue; nobody waits on the network while holding it. Sends never
// block the caller: they are handed to the connection's own executor.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace tv {

// Another connected player as this client sees it.
struct OtherPlayer {
  int char_id = 0;
  std::string name;
  int col = 0, row = 0;
  std::string facing = "down";  // "down", "up", "left" or "right"
  int level = 1;
  int hp = 100, max_hp = 100;
  int skin_color = 0;
  double visual_x = 0, visual_y = 0;  // pixel position drawn
  int target_x = 0, target_y = 0;     // pixel position glided toward
};

// A monster mirrored from the host.
struct ServerMonster {
  int idx = 0;
  std::string mtype = "rat";
  int col = 0, row = 0;
  int hp = 1, max_hp = 20;
  bool alive = true;
  std::string direction = "frente";
  double visual_x = 0, visual_y = 0;
  int target_x = 0, target_y = 0;
};

// One queued event: its type word and its payload (see the table in
// multiplayer.cpp; null when the event has none).
struct MpEvent {
  std::string type;
  nlohmann::json data;
};

// Everything the receiver fills and the main thread reads, under one lock.
struct MpTables {
  std::map<int, OtherPlayer> players;  // by character id
  std::vector<ServerMonster> server_monsters;
  std::vector<nlohmann::json> server_corpses;  // objects as the server sent them
  std::vector<nlohmann::json> floor_items;     // objects: id, item_name, quantity, x, y
  std::deque<std::pair<std::string, std::string>> chat_messages;  // (name, text)
};

// A parsed game-channel address.
struct WsUrl {
  bool secure = false;  // wss
  std::string host;     // without brackets for IPv6
  std::string port;     // "80"/"443" when not written
  std::string target;   // path and query, at least "/"
};
// Parses "ws://host[:port][/path]" or "wss://..."; nothing for anything else.
std::optional<WsUrl> parse_ws_url(std::string_view url);

struct MultiplayerOptions {
  std::string url;      // WS_URL
  std::string ca_file;  // PEM file of trusted authorities for wss; empty: the system's
  std::chrono::milliseconds reconnect_delay{3000};
  std::chrono::milliseconds ping_interval{30000};
  std::chrono::milliseconds pong_timeout{10000};
  // Time allowed to open a connection (TCP, TLS and WebSocket handshakes)
  // and to close one politely.
  std::chrono::milliseconds handshake_timeout{10000};
  // How long `disconnect` waits for the receiver thread before leaving it
  // to finish on its own.
  std::chrono::milliseconds stop_wait{1000};
};

class MultiplayerClient {
 public:
  static constexpr std::size_t MAX_CHAT = 50;
  static constexpr std::size_t MAX_EVENTS = 200;
  // Rows kept in each of the player, monster, corpse and floor-item tables;
  // a hostile server cannot grow them without bound.
  static constexpr std::size_t MAX_ROWS = 1000;
  // Largest frame read; a larger one ends the connection (which is retried).
  static constexpr std::size_t MAX_FRAME_BYTES = 1024 * 1024;

  explicit MultiplayerClient(MultiplayerOptions opts);
  ~MultiplayerClient();  // disconnects
  MultiplayerClient(const MultiplayerClient&) = delete;
  MultiplayerClient& operator=(const MultiplayerClient&) = delete;

  // Stores the token and id and starts the receiver thread. Does nothing
  // when the address is not a ws:// or wss:// URL, or when the client was
  // already started (a client connects once; `disconnect` is for good).
  void connect(std::string token, int char_id, std::string device = "pc");
  // Ends the connection for good: no reconnection follows, even from the
  // 3-s wait. Empties the player table and the mirrored monsters. Waits at
  // most `stop_wait` for the receiver thread.
  void disconnect();

  bool connected() const;
  bool is_host() const;
  // Whether the receiver thread is still alive (tests).
  bool thread_running() const;
  // How many connection attempts have ended, whether they failed to open or
  // were closed later (tests).
  std::size_t attempts_ended() const;

  // ---- Senders (dropped unless connected; a failed send is ignored) -------
  void send_position(int col, int row, const std::string& facing);
  void send_chat(const std::string& text);
  void send_stats(int hp, int max_hp, int level);
  void send_monsters_sync(const nlohmann::json& monsters);  // host only
  void send_monster_died(int idx, const std::string& mtype, int x, int y,
                         const nlohmann::json& loot);        // host only
  void send_monster_spawned(const nlohmann::json& monster);  // host only
  void send_monster_hit(int idx, int damage);
  void send_drop_item(const std::string& item_name, int quantity, int x, int y);
  void send_pickup_item(const nlohmann::json& floor_item_id);
  void send_loot_corpse(const nlohmann::json& corpse_id);

  // ---- Main-thread side -----------------------------------------------------
  // Every queued event in arrival order; the queue is left empty.
  std::vector<MpEvent> poll_events();
  // One glide step of every other player and mirrored monster.
  void update_visuals(double speed = 4);
  // Calls `f(const MpTables&)` under the lock and returns its result.
  template <typename F>
  auto with_tables(F&& f) const {
    std::lock_guard lock(state_->mu);
    return f(std::as_const(state_->tables));
  }

  // Applies one received text frame as the receiver thread does (bad frames
  // are ignored). Public for the tests of the game glue.
  void handle_frame(std::string_view text);

  // What the receiver thread shares with the main thread.
  struct State {
    mutable std::mutex mu;  // guards tables and events
    MpTables tables;
    std::deque<MpEvent> events;
    std::atomic<bool> connected{false};
    std::atomic<bool> is_host{false};
    bool stopped = false;  // under mu: after disconnect nothing more is applied
  };
  struct Core;  // State plus the connection's life cycle

 private:
  void send(nlohmann::json msg);
  std::shared_ptr<Core> core_;
  State* state_;  // the State part of core_
  std::thread thread_;
  std::tuple<int, int, std::string> last_pos_{0, 0, "down"};  // main thread only
};

// The glide of one axis: |d| > 1 moves by d / speed, else snaps.
double glide_step(double visual, int target, double speed);

}  // namespace tv
