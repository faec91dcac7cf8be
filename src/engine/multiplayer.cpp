// The game channel's client: the receiver thread with its connection, the
// dispatch of incoming messages, the senders and the glide.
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
#include "engine/multiplayer.hpp"

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdint>

#include "common/json_reader.hpp"

namespace tv {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using json = nlohmann::json;

// ---- Addresses ---------------------------------------------------------------------

std::optional<WsUrl> parse_ws_url(std::string_view url) {
  WsUrl out;
  if (url.substr(0, 6) == "wss://") {
    out.secure = true;
    url.remove_prefix(6);
  } else if (url.substr(0, 5) == "ws://") {
    url.remove_prefix(5);
  } else {
    return std::nullopt;
  }
  const std::size_t slash = url.find_first_of("/?");
  std::string_view authority = url.substr(0, slash);
  out.target = slash == std::string_view::npos ? "/" : std::string(url.substr(slash));
  if (out.target.front() == '?') out.target.insert(0, "/");
  if (authority.find('@') != std::string_view::npos) return std::nullopt;  // no credentials
  std::string_view port;
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    out.host = std::string(authority.substr(1, close - 1));
    std::string_view rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      port = rest.substr(1);
    }
  } else {
    const std::size_t colon = authority.find(':');
    out.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) port = authority.substr(colon + 1);
  }
  if (out.host.empty()) return std::nullopt;
  if (port.empty()) {
    out.port = out.secure ? "443" : "80";
  } else {
    if (port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    const int n = std::stoi(std::string(port));
    if (n < 1 || n > 65535) return std::nullopt;
    out.port = std::string(port);
  }
  return out;
}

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

void apply_text(MultiplayerClient::State& s, std::string_view text) {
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

}  // namespace

// ---- The connection ---------------------------------------------------------------

namespace {

// One connection attempt and its life, driven by an io_context that only
// the receiver thread runs. Every member is touched on that thread alone;
// the main thread reaches it through posted handlers.
class Session {
 public:
  virtual ~Session() = default;
  virtual void start() = 0;
  virtual void send(std::string text) = 0;
  virtual void close() = 0;
};

// What the receiver thread's current connection looks like to other threads.
// Destroyed in reverse order: the session (and any handler still queued)
// before the io_context, the TLS context last.
struct Connection {
  std::shared_ptr<ssl::context> ctx;  // wss only
  net::io_context ioc;
  std::shared_ptr<Session> session;
};

// Messages waiting for a slow connection beyond this are dropped.
constexpr std::size_t kMaxOutbox = 1024;

template <typename NextLayer>
class WsSession : public Session, public std::enable_shared_from_this<WsSession<NextLayer>> {
 public:
  using Applier = std::function<void(std::string_view)>;

  template <typename... Args>
  WsSession(net::io_context& ioc, WsUrl url, const MultiplayerOptions& opts, std::string first,
            Applier apply, Args&&... layer_args)
      : url_(std::move(url)),
        opts_(opts),
        first_(std::move(first)),
        apply_(std::move(apply)),
        resolver_(ioc),
        ws_(std::forward<Args>(layer_args)...),
        ping_timer_(ioc),
        pong_timer_(ioc),
        close_timer_(ioc) {}

  void start() override {
    resolver_.async_resolve(
        url_.host, url_.port,
        [self = this->shared_from_this()](beast::error_code ec, tcp::resolver::results_type r) {
          self->on_resolve(ec, std::move(r));
        });
  }

  void send(std::string text) override {
    if (!open_ || ended_ || outbox_.size() >= kMaxOutbox) return;
    outbox_.push_back(std::move(text));
    if (!writing_) do_write();
  }

  void close() override {
    if (ended_) return;
    if (!open_) return fail();
    open_ = false;
    ping_timer_.cancel();
    pong_timer_.cancel();
    close_timer_.expires_after(opts_.handshake_timeout);
    close_timer_.async_wait([self = this->shared_from_this()](beast::error_code ec) {
      if (!ec) self->fail();
    });
    ws_.async_close(websocket::close_code::normal,
                    [self = this->shared_from_this()](beast::error_code) { self->fail(); });
  }

 private:
  static constexpr bool kSecure = !std::is_same_v<NextLayer, beast::tcp_stream>;

  void on_resolve(beast::error_code ec, tcp::resolver::results_type results) {
    if (ec || ended_) return fail();
    beast::get_lowest_layer(ws_).expires_after(opts_.handshake_timeout);
    beast::get_lowest_layer(ws_).async_connect(
        results, [self = this->shared_from_this()](beast::error_code ec2, const tcp::endpoint&) {
          self->on_tcp(ec2);
        });
  }

  void on_tcp(beast::error_code ec) {
    if (ec || ended_) return fail();
    if constexpr (kSecure) {
      // Certificates are verified against the trusted authorities and the
      // host name; SNI names the host.
      if (!SSL_set_tlsext_host_name(ws_.next_layer().native_handle(), url_.host.c_str()))
        return fail();
      ws_.next_layer().set_verify_mode(ssl::verify_peer);
      ws_.next_layer().set_verify_callback(ssl::host_name_verification(url_.host));
      beast::get_lowest_layer(ws_).expires_after(opts_.handshake_timeout);
      ws_.next_layer().async_handshake(
          ssl::stream_base::client,
          [self = this->shared_from_this()](beast::error_code ec2) { self->on_tls(ec2); });
    } else {
      on_tls({});
    }
  }

  void on_tls(beast::error_code ec) {
    if (ec || ended_) return fail();
    beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout t{};
    t.handshake_timeout = opts_.handshake_timeout;
    t.idle_timeout = websocket::stream_base::none();
    t.keep_alive_pings = false;
    ws_.set_option(t);
    ws_.read_message_max(MultiplayerClient::MAX_FRAME_BYTES);
    ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
      if (kind == websocket::frame_type::pong) on_pong();
    });
    const bool v6 = url_.host.find(':') != std::string::npos;
    const std::string host = (v6 ? "[" + url_.host + "]" : url_.host) + ":" + url_.port;
    ws_.async_handshake(
        host, url_.target,
        [self = this->shared_from_this()](beast::error_code ec2) { self->on_open(ec2); });
  }

  void on_open(beast::error_code ec) {
    if (ec || ended_) return fail();
    open_ = true;
    ws_.text(true);
    send(std::move(first_));
    do_read();
    arm_ping();
  }

  void do_read() {
    ws_.async_read(buffer_, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
      self->on_read(ec);
    });
  }

  void on_read(beast::error_code ec) {
    if (ec || ended_) return fail();
    if (ws_.got_text()) {
      const std::string text = beast::buffers_to_string(buffer_.data());
      apply_(text);
    }
    buffer_.consume(buffer_.size());
    do_read();
  }

  void do_write() {
    writing_ = true;
    ws_.async_write(net::buffer(outbox_.front()),
                    [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                      self->on_write(ec);
                    });
  }

  void on_write(beast::error_code ec) {
    writing_ = false;
    if (ec || ended_) return fail();
    outbox_.pop_front();
    if (!outbox_.empty() && open_) do_write();
  }

  // Ping every interval; no pong within the time-out ends the connection.
  void arm_ping() {
    ping_timer_.expires_after(opts_.ping_interval);
    ping_timer_.async_wait([self = this->shared_from_this()](beast::error_code ec) {
      if (ec || !self->open_ || self->ended_) return;
      self->awaiting_pong_ = true;
      self->ws_.async_ping({}, [self](beast::error_code ec2) {
        if (ec2) self->fail();
      });
      self->pong_timer_.expires_after(self->opts_.pong_timeout);
      self->pong_timer_.async_wait([self](beast::error_code ec2) {
        if (!ec2 && self->awaiting_pong_) self->fail();
      });
    });
  }

  void on_pong() {
    if (!awaiting_pong_) return;
    awaiting_pong_ = false;
    pong_timer_.cancel();
    if (open_ && !ended_) arm_ping();
  }

  // Ends the connection at once: every pending operation completes with an
  // error, and the io_context runs out of work.
  void fail() {
    if (ended_) return;
    ended_ = true;
    open_ = false;
    resolver_.cancel();
    ping_timer_.cancel();
    pong_timer_.cancel();
    close_timer_.cancel();
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

  WsUrl url_;
  MultiplayerOptions opts_;
  std::string first_;
  Applier apply_;
  tcp::resolver resolver_;
  websocket::stream<NextLayer> ws_;
  net::steady_timer ping_timer_, pong_timer_, close_timer_;
  beast::flat_buffer buffer_;
  std::deque<std::string> outbox_;
  bool open_ = false, ended_ = false, writing_ = false, awaiting_pong_ = false;
};

std::string dump_message(const json& msg) {
  return msg.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

struct MultiplayerClient::Core : MultiplayerClient::State {
  MultiplayerOptions opts;
  std::optional<WsUrl> url;

  std::mutex conn_mu;  // guards what follows; never held while waiting on the network
  std::condition_variable cv;
  bool running = false;
  bool done = false;
  std::shared_ptr<Connection> current;
  std::string first_message;

  std::shared_ptr<Connection> make_connection(const std::shared_ptr<Core>& self) {
    auto conn = std::make_shared<Connection>();
    auto apply = [self](std::string_view text) { apply_text(*self, text); };
    if (url->secure) {
      conn->ctx = std::make_shared<ssl::context>(ssl::context::tls_client);
      if (opts.ca_file.empty())
        conn->ctx->set_default_verify_paths();
      else
        conn->ctx->load_verify_file(opts.ca_file);
      conn->ctx->set_verify_mode(ssl::verify_peer);
      conn->session = std::make_shared<WsSession<beast::ssl_stream<beast::tcp_stream>>>(
          conn->ioc, *url, opts, first_message, apply, conn->ioc, *conn->ctx);
    } else {
      conn->session = std::make_shared<WsSession<beast::tcp_stream>>(
          conn->ioc, *url, opts, first_message, apply, conn->ioc);
    }
    return conn;
  }

  static void run(std::shared_ptr<Core> self) {
    for (;;) {
      std::shared_ptr<Connection> conn;
      try {
        conn = self->make_connection(self);
      } catch (const std::exception&) {
        conn.reset();  // a bad CA file: counts as a failed attempt
      }
      {
        std::lock_guard lock(self->conn_mu);
        if (!self->running) break;
        self->current = conn;
      }
      if (conn) {
        try {
          conn->session->start();
          conn->ioc.run();
        } catch (const std::exception&) {
          // the connection is over either way
        }
      }
      {
        std::lock_guard lock(self->conn_mu);
        self->current.reset();
      }
      self->connected = false;
      std::unique_lock lock(self->conn_mu);
      self->cv.wait_for(lock, self->opts.reconnect_delay, [&] { return !self->running; });
      if (!self->running) break;
    }
    std::lock_guard lock(self->conn_mu);
    self->done = true;
    self->cv.notify_all();
  }
};

// ---- The client ------------------------------------------------------------------------

MultiplayerClient::MultiplayerClient(MultiplayerOptions opts)
    : core_(std::make_shared<Core>()), state_(core_.get()) {
  core_->opts = std::move(opts);
  core_->url = parse_ws_url(core_->opts.url);
}

MultiplayerClient::~MultiplayerClient() { disconnect(); }

void MultiplayerClient::connect(std::string token, int char_id, std::string device) {
  if (!core_->url || thread_.joinable()) return;
  {
    std::lock_guard lock(core_->conn_mu);
    if (core_->done || core_->running) return;
    {
      std::lock_guard data_lock(core_->mu);
      if (core_->stopped) return;
    }
    core_->first_message =
        dump_message(json{{"token", std::move(token)}, {"char_id", char_id}, {"device", device}});
    core_->running = true;
  }
  thread_ = std::thread(&Core::run, core_);
}

void MultiplayerClient::disconnect() {
  std::shared_ptr<Connection> conn;
  {
    std::lock_guard lock(core_->conn_mu);
    core_->running = false;
    conn = core_->current;
  }
  core_->cv.notify_all();
  if (conn) net::post(conn->ioc, [s = conn->session] { s->close(); });
  {
    std::lock_guard lock(core_->mu);
    core_->stopped = true;
    core_->connected = false;
    core_->tables.players.clear();
    core_->tables.server_monsters.clear();
  }
  if (!thread_.joinable()) return;
  bool done;
  {
    std::unique_lock lock(core_->conn_mu);
    done = core_->cv.wait_for(lock, core_->opts.stop_wait, [&] { return core_->done; });
  }
  // A thread still stuck (say in a name look-up) finishes on its own; it
  // holds its own reference to the shared state.
  if (done)
    thread_.join();
  else
    thread_.detach();
}

bool MultiplayerClient::connected() const { return state_->connected; }
bool MultiplayerClient::is_host() const { return state_->is_host; }
bool MultiplayerClient::thread_running() const {
  std::lock_guard lock(core_->conn_mu);
  return thread_.joinable() && !core_->done;
}

void MultiplayerClient::handle_frame(std::string_view text) { apply_text(*state_, text); }

void MultiplayerClient::send(json msg) {
  if (!state_->connected) return;
  std::shared_ptr<Connection> conn;
  {
    std::lock_guard lock(core_->conn_mu);
    conn = core_->current;
  }
  if (!conn) return;
  net::post(conn->ioc,
            [s = conn->session, text = dump_message(msg)]() mutable { s->send(std::move(text)); });
}

void MultiplayerClient::send_position(int col, int row, const std::string& facing) {
  std::tuple<int, int, std::string> pos{col, row, facing};
  if (pos == last_pos_) return;
  last_pos_ = std::move(pos);
  send(json{{"type", "move"}, {"x", col}, {"y", row}, {"facing", facing}});
}
void MultiplayerClient::send_chat(const std::string& text) {
  send(json{{"type", "chat"}, {"message", text}});
}
void MultiplayerClient::send_stats(int hp, int max_hp, int level) {
  send(json{{"type", "stats"}, {"hp", hp}, {"max_hp", max_hp}, {"level", level}});
}
void MultiplayerClient::send_monsters_sync(const json& monsters) {
  if (!is_host()) return;
  send(json{{"type", "monsters_sync"}, {"monsters", monsters}});
}
void MultiplayerClient::send_monster_died(int idx, const std::string& mtype, int x, int y,
                                          const json& loot) {
  if (!is_host()) return;
  send(json{{"type", "monster_died"},
            {"monster_idx", idx},
            {"monster_type", mtype},
            {"x", x},
            {"y", y},
            {"loot", loot}});
}
void MultiplayerClient::send_monster_spawned(const json& monster) {
  if (!is_host()) return;
  send(json{{"type", "monster_spawned"}, {"monster", monster}});
}
void MultiplayerClient::send_monster_hit(int idx, int damage) {
  send(json{{"type", "monster_hit"}, {"monster_idx", idx}, {"damage", damage}});
}
void MultiplayerClient::send_drop_item(const std::string& item_name, int quantity, int x, int y) {
  send(json{
      {"type", "drop_item"}, {"item_name", item_name}, {"quantity", quantity}, {"x", x}, {"y", y}});
}
void MultiplayerClient::send_pickup_item(const json& floor_item_id) {
  send(json{{"type", "pickup_item"}, {"floor_item_id", floor_item_id}});
}
void MultiplayerClient::send_loot_corpse(const json& corpse_id) {
  send(json{{"type", "loot_corpse"}, {"corpse_id", corpse_id}});
}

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
