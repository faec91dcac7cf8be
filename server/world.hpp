#pragma once
// The shared world of the game channel: who is online, who is the host, and
// what each message becomes for the others. It knows nothing of sockets:
// a connection is a Peer that can be sent text and closed.
//
// The first client in the world is the host and simulates the monsters.
// When the host leaves, the client connected longest becomes host and gets
// the last monster list the old host sent.

#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace tv::server {

class Peer {
 public:
  virtual ~Peer() = default;
  // Queues one text frame; never blocks.
  virtual void send(std::shared_ptr<const std::string> text) = 0;
  // Queues the host's newest monster list. A list still waiting to be
  // written is dropped: the newer one supersedes it.
  virtual void send_monster_list(std::shared_ptr<const std::string> text) { send(std::move(text)); }
  // Closes the connection with a reason; never blocks.
  virtual void close(const std::string& reason) = 0;
};

struct PlayerInfo {
  std::int64_t char_id = 0;
  std::int64_t account_id = 0;
  std::string name;
  int skin_color = 0;
  int level = 1;
  int hp = 100, max_hp = 100;
  int x = 0, y = 0;
  std::string facing = "down";
};

// Largest monster list a host may send; longer ones are cut.
inline constexpr std::size_t kMaxMonsters = 1000;
// Longest chat line relayed, in bytes; longer lines are refused.
inline constexpr std::size_t kMaxChatBytes = 500;
// A player's moves go only to the players who can see them: those within
// this many columns and rows of the mover's old or new tile. The widest game
// view is 27 × 18 tiles; the margin covers the glide. Everyone still gets
// every join, leave, stats and chat message, so each client's player table
// is complete; positions of players out of sight may be stale until they
// come into view, when the mover is sent their current tile.
inline constexpr int kSightCols = 16;
inline constexpr int kSightRows = 12;

class World {
 public:
  // Adds a connection that has authenticated as `info.char_id`; sends it
  // `connected` and `world_state`, and announces it to the others. An older
  // connection of the same character leaves first and is closed.
  void join(const std::shared_ptr<Peer>& peer, const PlayerInfo& info);
  // Removes a connection (nothing when it is not in the world).
  void leave(const Peer* peer);
  // Applies one message (a JSON object) from a connection in the world.
  void handle(const Peer* peer, const nlohmann::json& msg);

  std::size_t online() const;
  // The character id of the host, 0 when nobody is online.
  std::int64_t host_char_id() const;

 private:
  struct Member {
    std::shared_ptr<Peer> peer;
    PlayerInfo info;
  };
  Member* find(const Peer* peer);
  void remove_locked(std::size_t index);
  void broadcast_locked(const Peer* except, const nlohmann::json& msg);
  void relay_move_locked(Member& mover, int old_x, int old_y);

  mutable std::mutex mu_;
  std::vector<Member> members_;  // in order of joining: the longest connected first
  const Peer* host_ = nullptr;
  nlohmann::json last_monsters_ = nlohmann::json::array();
};

// A monster list cleaned to the known keys, types and ranges; records that
// are not objects or lack a valid position are dropped.
nlohmann::json sanitize_monsters(const nlohmann::json& list);
// One monster record cleaned, or null when unusable.
nlohmann::json sanitize_monster(const nlohmann::json& record);

}  // namespace tv::server
