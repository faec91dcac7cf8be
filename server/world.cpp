/*
 * Implements the shared world. Each public call takes `mu_` first, and the `*_locked` helpers
 * assume it is already held. Client fields are checked with `int_in` and `one_of` before anything
 * is relayed, and host monster data passes through `sanitize_monster(s)`, so only known keys and
 * ranges reach others. Each outgoing message is serialized once by `frame`, and the same shared
 * string goes to every recipient. `host_` points at one member's peer and is reassigned in
 * `remove_locked`.
 */
#include "server/world.hpp"

#include <algorithm>
#include <cstdlib>

#include "server/game_rules.hpp"

namespace tv::server {

using nlohmann::json;

namespace {

// Serializing once lets a broadcast share one buffer across all peer queues instead of dumping the
// JSON per recipient.
std::shared_ptr<const std::string> frame(const json& msg) {
  return std::make_shared<const std::string>(msg.dump());
}

// Holds what other clients need to draw a player; `account_id` is not included.
json player_json(const PlayerInfo& p) {
  return {{"char_id", p.char_id},      {"name", p.name},   {"x", p.x},   {"y", p.y},
          {"facing", p.facing},        {"level", p.level}, {"hp", p.hp}, {"max_hp", p.max_hp},
          {"skin_color", p.skin_color}};
}

// An integer member within [lo, hi].
bool int_in(const json& j, const char* key, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return false;
  // The unsigned case is tested first because a value above the `int64_t` range would not read
  // back correctly through `get<std::int64_t>`. Non-integer numbers such as 3.0 are already
  // refused. `out` is written even when the range test then fails, so callers must reset their
  // default afterwards.
  if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(hi))
    return false;
  out = it->get<std::int64_t>();
  return out >= lo && out <= hi;
}

// `out` changes only on a match, so a caller's preset value stays as the default when the key is
// missing, is not a string, or holds an unknown word.
bool one_of(const json& j, const char* key, std::initializer_list<const char*> words,
            std::string& out) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return false;
  const std::string& s = it->get_ref<const std::string&>();
  for (const char* w : words)
    if (s == w) {
      out = s;
      return true;
    }
  return false;
}

// Upper bound on hit points accepted from `stats` messages and monster records.
constexpr std::int64_t kBigStat = 10'000'000;

// This is a box test, not a circle. With 16 columns, a player at x 10 sees x 26 but not x 27.
bool in_sight(int ax, int ay, int bx, int by) {
  return std::abs(ax - bx) <= kSightCols && std::abs(ay - by) <= kSightRows;
}

// The same shape is sent both when others learn of the mover and when the mover learns where
// another player stands.
json move_json(const PlayerInfo& p) {
  return {{"type", "player_move"},
          {"char_id", p.char_id},
          {"x", p.x},
          {"y", p.y},
          {"facing", p.facing}};
}

}  // namespace

// `idx` and the position are required; the other fields fall back to defaults. For example,
// `{"idx":3,"x":1,"y":2,"max_hp":0}` fails the `max_hp` range, so it resets to 20; `hp` is
// missing, so it becomes 20; `alive` is then true. A boolean `alive` overrides the value derived
// from `hp`.
json sanitize_monster(const json& r) {
  if (!r.is_object()) return nullptr;
  std::int64_t idx = 0, x = 0, y = 0, hp = 0, max_hp = 20;
  if (!int_in(r, "idx", 0, static_cast<std::int64_t>(kMaxMonsters) * 10, idx)) return nullptr;
  if (!int_in(r, "x", 0, kMapCols - 1, x) || !int_in(r, "y", 0, kMapRows - 1, y)) return nullptr;
  std::string type = "rat", dir = "frente";
  one_of(r, "type", {"rat", "orc", "cow", "bichito"}, type);
  one_of(r, "dir", {"frente", "espalda", "izquierda", "derecha"}, dir);
  if (!int_in(r, "max_hp", 1, kBigStat, max_hp)) max_hp = 20;
  if (!int_in(r, "hp", -kBigStat, kBigStat, hp)) hp = max_hp;
  bool alive = hp > 0;
  if (auto it = r.find("alive"); it != r.end() && it->is_boolean()) alive = it->get<bool>();
  return {{"idx", idx}, {"type", type},     {"x", x},         {"y", y},
          {"hp", hp},   {"max_hp", max_hp}, {"alive", alive}, {"dir", dir}};
}

// The cap counts kept records, not input records: invalid entries are skipped without using a
// slot. The result is therefore the first `kMaxMonsters` valid records.
json sanitize_monsters(const json& list) {
  json out = json::array();
  if (!list.is_array()) return out;
  for (const json& r : list) {
    if (out.size() >= kMaxMonsters) break;
    json m = sanitize_monster(r);
    if (!m.is_null()) out.push_back(std::move(m));
  }
  return out;
}

// This is a linear scan. The returned pointer points into `members_` and is valid only under the
// lock and until `members_` changes.
World::Member* World::find(const Peer* peer) {
  for (Member& m : members_)
    if (m.peer.get() == peer) return &m;
  return nullptr;
}

// Passing a null `except` sends the message to every member.
void World::broadcast_locked(const Peer* except, const json& msg) {
  auto text = frame(msg);
  for (Member& m : members_)
    if (m.peer.get() != except) m.peer->send(text);
}

// For example, a mover goes from x 0 to x 20 while another player stands at x 30. That player did
// not see the old tile (distance 30) but sees the new one (distance 10). It receives the move, and
// the mover receives that player's tile. A player at x 0 saw the old tile but not the new one, so
// it gets only the move.
void World::relay_move_locked(Member& mover, int old_x, int old_y) {
  const PlayerInfo& p = mover.info;
  auto text = frame(move_json(p));
  for (Member& m : members_) {
    if (&m == &mover) continue;
    const PlayerInfo& o = m.info;
    bool sees_new = in_sight(o.x, o.y, p.x, p.y);
    // Those who saw the old tile see the mover leave their view.
    if (sees_new || in_sight(o.x, o.y, old_x, old_y)) m.peer->send(text);
    // Players the mover now sees for the first time: their current tile.
    if (sees_new && !in_sight(o.x, o.y, old_x, old_y)) mover.peer->send(frame(move_json(o)));
  }
}

void World::remove_locked(std::size_t index) {
  // The member is moved out first so its peer and info outlive the erase. The leave is broadcast
  // after the erase, so the departing peer is not sent it.
  Member gone = std::move(members_[index]);
  members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(index));
  broadcast_locked(
      nullptr,
      {{"type", "player_leave"}, {"char_id", gone.info.char_id}, {"name", gone.info.name}});
  if (host_ == gone.peer.get()) {
    host_ = nullptr;
    // The front member, connected longest, becomes host and receives the last sanitized list. When
    // nobody remains, the list is cleared so it cannot be handed to a later host.
    if (!members_.empty()) {
      host_ = members_.front().peer.get();
      members_.front().peer->send(frame({{"type", "you_are_host"}, {"monsters", last_monsters_}}));
    } else {
      last_monsters_ = json::array();
    }
  }
}

void World::join(const std::shared_ptr<Peer>& peer, const PlayerInfo& info) {
  // This is declared before the lock, so the old connection's last reference is dropped only after
  // `mu_` is released.
  std::shared_ptr<Peer> replaced;
  std::lock_guard lock(mu_);
  for (std::size_t i = 0; i < members_.size(); ++i) {
    if (members_[i].info.char_id == info.char_id) {
      replaced = members_[i].peer;
      remove_locked(i);
      break;
    }
  }
  // The old entry is removed before closing, so a later `leave` for that peer finds nothing and
  // does nothing.
  if (replaced) replaced->close("replaced by a newer connection");
  // A lone joiner becomes host and gets an empty monster list, because it simulates the monsters
  // itself.
  bool is_host = members_.empty();
  if (is_host) host_ = peer.get();
  // The list is built before the joiner is added, so it lists only the others. The join broadcast
  // also precedes `push_back`, so the joiner never receives its own join.
  json players = json::array();
  for (const Member& m : members_) players.push_back(player_json(m.info));
  peer->send(frame({{"type", "connected"}, {"char_id", info.char_id}}));
  peer->send(frame({{"type", "world_state"},
                    {"is_host", is_host},
                    {"players", players},
                    {"monsters", is_host ? json::array() : last_monsters_},
                    {"floor_items", json::array()},
                    {"corpses", json::array()}}));
  json joined = player_json(info);
  joined["type"] = "player_join";
  broadcast_locked(nullptr, joined);
  members_.push_back({peer, info});
}

void World::leave(const Peer* peer) {
  std::lock_guard lock(mu_);
  for (std::size_t i = 0; i < members_.size(); ++i)
    if (members_[i].peer.get() == peer) return remove_locked(i);
}

void World::handle(const Peer* peer, const json& msg) {
  auto type_it = msg.find("type");
  if (type_it == msg.end() || !type_it->is_string()) return;
  const std::string& type = type_it->get_ref<const std::string&>();
  // The type is read before locking. A message from a peer that is not in the world is dropped.
  std::lock_guard lock(mu_);
  Member* me = find(peer);
  if (!me) return;
  PlayerInfo& p = me->info;
  bool from_host = host_ == peer;

  if (type == "move") {
    std::int64_t x = 0, y = 0;
    std::string facing = "down";
    // Both coordinates must lie on the map. A missing or unknown `facing` becomes "down".
    if (!int_in(msg, "x", 0, kMapCols - 1, x) || !int_in(msg, "y", 0, kMapRows - 1, y)) return;
    one_of(msg, "facing", {"down", "up", "left", "right"}, facing);
    int old_x = p.x, old_y = p.y;
    p.x = static_cast<int>(x);
    p.y = static_cast<int>(y);
    p.facing = facing;
    relay_move_locked(*me, old_x, old_y);
  } else if (type == "stats") {
    // The whole message is dropped if any field fails. For example, hp 120 with max_hp 100 changes
    // nothing.
    std::int64_t hp = 0, max_hp = 0, level = 0;
    if (!int_in(msg, "hp", 0, kBigStat, hp) || !int_in(msg, "max_hp", 1, kBigStat, max_hp) ||
        !int_in(msg, "level", 1, kMaxLevel, level) || hp > max_hp)
      return;
    p.hp = static_cast<int>(hp);
    p.max_hp = static_cast<int>(max_hp);
    p.level = static_cast<int>(level);
    broadcast_locked(peer, {{"type", "player_stats"},
                            {"char_id", p.char_id},
                            {"hp", p.hp},
                            {"max_hp", p.max_hp},
                            {"level", p.level}});
  } else if (type == "chat") {
    auto it = msg.find("message");
    if (it == msg.end() || !it->is_string()) return;
    const std::string& text = it->get_ref<const std::string&>();
    // The limit counts bytes, so multibyte characters use up more of it.
    if (text.empty() || text.size() > kMaxChatBytes) return;
    broadcast_locked(
        peer, {{"type", "chat"}, {"char_id", p.char_id}, {"name", p.name}, {"message", text}});
  } else if (type == "monsters_sync") {
    // The stored copy is what a new host inherits. `send_monster_list` lets a peer drop an older
    // list it has not yet written.
    if (!from_host) return;
    auto it = msg.find("monsters");
    if (it == msg.end() || !it->is_array()) return;
    last_monsters_ = sanitize_monsters(*it);
    auto text = frame({{"type", "monsters_sync"}, {"monsters", last_monsters_}});
    for (Member& m : members_)
      if (m.peer.get() != peer) m.peer->send_monster_list(text);
  } else if (type == "monster_hit") {
    std::int64_t idx = 0, damage = 0;
    // Only non-hosts may report hits, and only while a host exists. The report goes solely to the
    // host, tagged with the attacker.
    if (from_host || !host_) return;
    if (!int_in(msg, "monster_idx", 0, static_cast<std::int64_t>(kMaxMonsters) * 10, idx) ||
        !int_in(msg, "damage", 0, 100'000, damage))
      return;
    if (Member* host = find(host_))
      host->peer->send(frame({{"type", "remote_attack"},
                              {"monster_idx", idx},
                              {"damage", damage},
                              {"attacker_name", p.name},
                              {"attacker_id", p.char_id}}));
  } else if (type == "monster_spawned") {
    if (!from_host) return;
    auto it = msg.find("monster");
    if (it == msg.end()) return;
    json m = sanitize_monster(*it);
    if (m.is_null()) return;
    broadcast_locked(peer, {{"type", "monster_spawned"}, {"monster", m}});
  } else if (type == "monster_died") {
    std::int64_t idx = 0, x = 0, y = 0;
    std::string mtype = "rat";
    // The position is required; an unknown type is relayed as "rat".
    if (!from_host) return;
    if (!int_in(msg, "monster_idx", 0, static_cast<std::int64_t>(kMaxMonsters) * 10, idx)) return;
    one_of(msg, "monster_type", {"rat", "orc", "cow", "bichito"}, mtype);
    if (!int_in(msg, "x", 0, kMapCols - 1, x) || !int_in(msg, "y", 0, kMapRows - 1, y)) return;
    broadcast_locked(peer, {{"type", "monster_died"},
                            {"monster_idx", idx},
                            {"monster_type", mtype},
                            {"x", x},
                            {"y", y}});
  }
  // Any other type is ignored.
}

std::size_t World::online() const {
  std::lock_guard lock(mu_);
  return members_.size();
}

// The loop finds the member whose peer is `host_`; when nobody is online, no member matches and
// the result is 0.
std::int64_t World::host_char_id() const {
  std::lock_guard lock(mu_);
  for (const Member& m : members_)
    if (m.peer.get() == host_) return m.info.char_id;
  return 0;
}

}  // namespace tv::server
