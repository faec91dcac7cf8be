// The game channel's messages: how each incoming message changes the
// client's tables and which event it queues, and the main thread's side of
// those tables (events, glide).
//
// Incoming messages, by "type" (keys in brackets are optional; a missing or
// mistyped optional key takes its default, a missing or mistyped required
// key drops the whole message before anything changes):
//   connected        → connected = true;               event "connected"
//   world_state      → host flag, players, floor items, mirrored monsters
//                      (not when host), corpses;       event "world_state" {is_host}
//   you_are_host     → is_host = true;                 event "became_host" [monsters]
//   player_join      → player added or replaced;       event "player_join" name
//   player_leave     → player removed;                 event "player_leave" name
//   player_move      → known player walks (glides)
//   player_stats     → known player's hp, max_hp, level
//   chat             → chat store;                     event "chat" [name, text]
//   monsters_sync    → mirrored list rebuilt (not when host)
//   monster_died     → mirrored monsters removed, corpse kept; event with the message
//   monster_spawned  → mirrored monster added (also when host)
//   item_drop, item_pickup, corpse_looted → floor items and corpses; event
//   remote_attack, item_received, loot_received, player_attack → event only
// Anything else is ignored.
#include "engine/multiplayer_messages.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "common/json_reader.hpp"
#include "engine/multiplayer.hpp"

namespace tv {

using json = nlohmann::json;

// ---- Reading messages ----------------------------------------------------------------

namespace {

// A required key missing or of the wrong type: the message is dropped.
struct BadMessage {};

// Tile coordinates beyond this are refused, so pixel positions (× 32) stay
// far inside the range of an int.
constexpr std::int64_t kMaxCoord = 1'000'000;

std::optional<int> as_int(const json& v, std::int64_t lo = INT_MIN, std::int64_t hi = INT_MAX) {
  if (v.is_number_unsigned()) {
    const std::uint64_t u = v.get<std::uint64_t>();
    if (hi >= 0 && u <= static_cast<std::uint64_t>(hi)) return static_cast<int>(u);
    return std::nullopt;
  }
  if (v.is_number_integer()) {
    const std::int64_t i = v.get<std::int64_t>();
    if (i >= lo && i <= hi) return static_cast<int>(i);
  }
  return std::nullopt;
}

const json* find(const json& o, const char* key) {
  auto it = o.find(key);
  return it == o.end() ? nullptr : &*it;
}

int req_int(const json& o, const char* key) {
  const json* v = find(o, key);
  if (!v) throw BadMessage{};
  if (auto i = as_int(*v)) return *i;
  throw BadMessage{};
}
int req_coord(const json& o, const char* key) {
  const json* v = find(o, key);
  if (!v) throw BadMessage{};
  if (auto i = as_int(*v, -kMaxCoord, kMaxCoord)) return *i;
  throw BadMessage{};
}
int opt_int(const json& o, const char* key, int def) {
  const json* v = find(o, key);
  if (!v) return def;
  return as_int(*v).value_or(def);
}
int opt_coord(const json& o, const char* key, int def) {
  const json* v = find(o, key);
  if (!v) return def;
  return as_int(*v, -kMaxCoord, kMaxCoord).value_or(def);
}
std::string req_str(const json& o, const char* key) {
  const json* v = find(o, key);
  if (!v || !v->is_string()) throw BadMessage{};
  return v->get<std::string>();
}
std::string opt_str(const json& o, const char* key, const char* def) {
  const json* v = find(o, key);
  return v && v->is_string() ? v->get<std::string>() : std::string(def);
}
bool opt_bool(const json& o, const char* key, bool def) {
  const json* v = find(o, key);
  return v && v->is_boolean() ? v->get<bool>() : def;
}
// The array under `key`, or an empty one when absent or not an array.
const json& opt_array(const json& o, const char* key) {
  static const json kEmpty = json::array();
  const json* v = find(o, key);
  return v && v->is_array() ? *v : kEmpty;
}

OtherPlayer read_player(const json& o) {
  if (!o.is_object()) throw BadMessage{};
  OtherPlayer p;
  p.char_id = req_int(o, "char_id");
  p.name = req_str(o, "name");
  p.col = req_coord(o, "x");
  p.row = req_coord(o, "y");
  p.facing = opt_str(o, "facing", "down");
  p.level = opt_int(o, "level", 1);
  p.hp = opt_int(o, "hp", 100);
  p.max_hp = opt_int(o, "max_hp", 100);
  p.skin_color = opt_int(o, "skin_color", 0);
  p.target_x = p.col * 32;
  p.target_y = p.row * 32;
  p.visual_x = p.target_x;
  p.visual_y = p.target_y;
  return p;
}

// Sets a mirrored monster's data from a record; the visual position stays.
void apply_record(ServerMonster& m, const json& rec) {
  m.idx = opt_int(rec, "idx", 0);
  m.mtype = opt_str(rec, "type", "rat");
  m.col = opt_coord(rec, "x", 0);
  m.row = opt_coord(rec, "y", 0);
  m.hp = opt_int(rec, "hp", 1);
  m.max_hp = opt_int(rec, "max_hp", 20);
  m.alive = opt_bool(rec, "alive", true);
  m.direction = opt_str(rec, "dir", "frente");
  m.target_x = m.col * 32;
  m.target_y = m.row * 32;
}
ServerMonster new_monster(const json& rec) {
  ServerMonster m;
  apply_record(m, rec);
  m.visual_x = m.target_x;
  m.visual_y = m.target_y;
  return m;
}
bool record_alive(const json& rec) { return rec.is_object() && opt_bool(rec, "alive", true); }

template <typename T>
void push_capped(std::vector<T>& list, T value) {
  if (list.size() < MultiplayerClient::MAX_ROWS) list.push_back(std::move(value));
}

void queue_event(MultiplayerClient::State& s, std::string type, json data) {
  while (s.events.size() >= MultiplayerClient::MAX_EVENTS) s.events.pop_front();
  s.events.push_back(MpEvent{std::move(type), std::move(data)});
}

// Applies one message; the caller holds the lock. Throws BadMessage before
// changing anything when a required key is missing.
void dispatch(MultiplayerClient::State& s, const json& msg) {
  const json* type_v = find(msg, "type");
  if (!type_v || !type_v->is_string()) return;
  const std::string& type = type_v->get_ref<const std::string&>();
  MpTables& t = s.tables;

  if (type == "connected") {
    s.connected = true;
    queue_event(s, "connected", nullptr);
  } else if (type == "world_state") {
    const bool host = opt_bool(msg, "is_host", false);
    std::map<int, OtherPlayer> players;
    for (const json& e : opt_array(msg, "players")) {
      if (players.size() >= MultiplayerClient::MAX_ROWS) break;
      try {
        OtherPlayer p = read_player(e);
        players[p.char_id] = std::move(p);
      } catch (const BadMessage&) {
        // a malformed entry is left out; the others stand
      }
    }
    std::vector<json> items, corpses;
    for (const json& e : opt_array(msg, "floor_items"))
      if (e.is_object()) push_capped(items, e);
    for (const json& e : opt_array(msg, "corpses"))
      if (e.is_object()) push_capped(corpses, e);
    s.is_host = host;
    t.players = std::move(players);
    t.floor_items = std::move(items);
    if (!host) {
      t.server_monsters.clear();
      for (const json& rec : opt_array(msg, "monsters"))
        if (record_alive(rec)) push_capped(t.server_monsters, new_monster(rec));
    }
    t.server_corpses = std::move(corpses);
    queue_event(s, "world_state", json{{"is_host", host}});
  } else if (type == "you_are_host") {
    s.is_host = true;
    queue_event(s, "became_host", opt_array(msg, "monsters"));
  } else if (type == "player_join") {
    OtherPlayer p = read_player(msg);
    std::string name = p.name;
    if (t.players.count(p.char_id) || t.players.size() < MultiplayerClient::MAX_ROWS)
      t.players[p.char_id] = std::move(p);
    queue_event(s, "player_join", std::move(name));
  } else if (type == "player_leave") {
    const int id = req_int(msg, "char_id");
    std::string name = opt_str(msg, "name", "");
    t.players.erase(id);
    queue_event(s, "player_leave", std::move(name));
  } else if (type == "player_move") {
    auto it = t.players.find(req_int(msg, "char_id"));
    if (it == t.players.end()) return;
    const int x = req_coord(msg, "x"), y = req_coord(msg, "y");
    OtherPlayer& p = it->second;
    p.col = x;
    p.row = y;
    p.facing = opt_str(msg, "facing", "down");
    p.target_x = x * 32;
    p.target_y = y * 32;
  } else if (type == "player_stats") {
    auto it = t.players.find(req_int(msg, "char_id"));
    if (it == t.players.end()) return;
    OtherPlayer& p = it->second;
    p.hp = opt_int(msg, "hp", p.hp);
    p.max_hp = opt_int(msg, "max_hp", p.max_hp);
    p.level = opt_int(msg, "level", p.level);
  } else if (type == "chat") {
    std::string name = opt_str(msg, "name", "???");
    std::string text = opt_str(msg, "message", "");
    while (t.chat_messages.size() >= MultiplayerClient::MAX_CHAT) t.chat_messages.pop_front();
    t.chat_messages.emplace_back(name, text);
    queue_event(s, "chat", json::array({std::move(name), std::move(text)}));
  } else if (type == "monsters_sync") {
    if (s.is_host) return;
    std::vector<ServerMonster> old = std::move(t.server_monsters);
    std::vector<bool> used(old.size(), false);
    t.server_monsters.clear();
    for (const json& rec : opt_array(msg, "monsters")) {
      if (!record_alive(rec)) continue;
      if (t.server_monsters.size() >= MultiplayerClient::MAX_ROWS) break;
      const int idx = opt_int(rec, "idx", 0);
      std::size_t i = 0;
      while (i < old.size() && (used[i] || old[i].idx != idx)) ++i;
      if (i < old.size()) {
        used[i] = true;
        apply_record(old[i], rec);
        t.server_monsters.push_back(std::move(old[i]));
      } else {
        t.server_monsters.push_back(new_monster(rec));
      }
    }
  } else if (type == "monster_died") {
    const int idx = opt_int(msg, "monster_idx", -1);
    std::erase_if(t.server_monsters, [idx](const ServerMonster& m) { return m.idx == idx; });
    const json* corpse = find(msg, "corpse");
    if (corpse && corpse->is_object() && !corpse->empty()) push_capped(t.server_corpses, *corpse);
    queue_event(s, "monster_died", msg);
  } else if (type == "monster_spawned") {
    const json* rec = find(msg, "monster");
    const json& r = rec && rec->is_object() ? *rec : json::object();
    if (record_alive(r)) push_capped(t.server_monsters, new_monster(r));
  } else if (type == "item_drop") {
    const json* id = find(msg, "id");
    if (!id || id->is_null()) throw BadMessage{};
    json item{{"id", *id},
              {"item_name", req_str(msg, "item_name")},
              {"quantity", req_int(msg, "quantity")},
              {"x", req_coord(msg, "x")},
              {"y", req_coord(msg, "y")}};
    push_capped(t.floor_items, std::move(item));
    queue_event(s, "item_drop", msg);
  } else if (type == "item_pickup") {
    const json* id = find(msg, "id");
    if (!id) throw BadMessage{};
    std::erase_if(t.floor_items, [id](const json& f) {
      const json* fid = find(f, "id");
      return fid && *fid == *id;
    });
    queue_event(s, "item_pickup", msg);
  } else if (type == "corpse_looted") {
    if (const json* id = find(msg, "corpse_id")) {
      for (json& c : t.server_corpses) {
        const json* cid = find(c, "id");
        if (cid && *cid == *id) c["loot"] = json::array();
      }
    }
    queue_event(s, "corpse_looted", msg);
  } else if (type == "remote_attack" || type == "item_received" || type == "loot_received" ||
             type == "player_attack") {
    queue_event(s, type, msg);
  }
}

}  // namespace

void apply_message_text(MultiplayerClient::State& s, std::string_view text) {
  auto parsed = parse_json(text);
  if (!parsed || !parsed->is_object()) return;
  std::lock_guard lock(s.mu);
  if (s.stopped) return;
  try {
    dispatch(s, *parsed);
  } catch (const BadMessage&) {
    // dropped
  } catch (const json::exception&) {
    // dropped
  }
}

void MultiplayerClient::handle_frame(std::string_view text) { apply_message_text(*state_, text); }

std::vector<MpEvent> MultiplayerClient::poll_events() {
  std::deque<MpEvent> taken;
  {
    std::lock_guard lock(state_->mu);
    taken.swap(state_->events);
  }
  return {std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end())};
}

double glide_step(double visual, int target, double speed) {
  const double d = target - visual;
  if (std::abs(d) > 1 && speed > 0) return visual + d / speed;
  return target;
}

void MultiplayerClient::update_visuals(double speed) {
  std::lock_guard lock(state_->mu);
  for (auto& [id, p] : state_->tables.players) {
    p.visual_x = glide_step(p.visual_x, p.target_x, speed);
    p.visual_y = glide_step(p.visual_y, p.target_y, speed);
  }
  for (ServerMonster& m : state_->tables.server_monsters) {
    m.visual_x = glide_step(m.visual_x, m.target_x, speed);
    m.visual_y = glide_step(m.visual_y, m.target_y, speed);
  }
}

}  // namespace tv
