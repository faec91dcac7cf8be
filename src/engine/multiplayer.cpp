// The game channel's client: the receiver thread with its connection, the
// client's life cycle and the senders. What incoming messages do is in
// multiplayer_messages.cpp.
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
#include <condition_variable>
#include <cstdint>

#include "engine/multiplayer_messages.hpp"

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
  // The authority ends at the first '/' or '?'. With neither, the target is "/", so target is
  // never empty and front() below is defined.
  const std::size_t slash = url.find_first_of("/?");
  std::string_view authority = url.substr(0, slash);
  out.target = slash == std::string_view::npos ? "/" : std::string(url.substr(slash));
  if (out.target.front() == '?') out.target.insert(0, "/");
  if (authority.find('@') != std::string_view::npos) return std::nullopt;  // no credentials
  std::string_view port;
  // A bracketed IPv6 literal: the host is stored without brackets, and only ":port" or nothing may
  // follow the ']'.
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
    // Without brackets, the first ':' splits host and port, so an unbracketed IPv6 address fails
    // the digit check or keeps only its first group as host.
    const std::size_t colon = authority.find(':');
    out.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) port = authority.substr(colon + 1);
  }
  if (out.host.empty()) return std::nullopt;
  // An unwritten port takes the scheme default: 443 for wss, 80 for ws.
  if (port.empty()) {
    out.port = out.secure ? "443" : "80";
  } else {
    // At most five ASCII digits, so stoi cannot throw. "0" and "65536" are then rejected by the
    // range check, and "123456" by the length.
    if (port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    const int n = std::stoi(std::string(port));
    if (n < 1 || n > 65535) return std::nullopt;
    out.port = std::string(port);
  }
  return out;
}

// ---- The connection ---------------------------------------------------------------

namespace {

// One connection attempt and its life, driven by an io_context that only
// the receiver thread runs. Every member is touched on that thread alone;
// the main thread reaches it through posted handlers.
class Session {
 public:
  // The type-erased face of WsSession. Core and the client reach start, send and close only
  // through posted handlers or on the receiver thread.
  virtual ~Session() = default;
  virtual void start() = 0;
  virtual void send(std::string text) = 0;
  virtual void close() = 0;
};

// What the receiver thread's current connection looks like to other threads.
// Destroyed in reverse order: the session (and any handler still queued)
// before the io_context, the TLS context last.
struct Connection {
  // The TLS context is declared first so it is destroyed last, after the session whose stream
  // refers to it.
  std::shared_ptr<ssl::context> ctx;  // wss only
  net::io_context ioc;
  std::shared_ptr<Session> session;
};

// Messages waiting for a slow connection beyond this are dropped.
constexpr std::size_t kMaxOutbox = 1024;

// NextLayer is either a plain tcp_stream or an ssl_stream over one; the code branches on which at
// compile time through kSecure.
template <typename NextLayer>
class WsSession : public Session, public std::enable_shared_from_this<WsSession<NextLayer>> {
 public:
  using Applier = std::function<void(std::string_view)>;

  // layer_args are forwarded to the websocket::stream constructor: the io_context alone for ws,
  // the io_context and TLS context for wss.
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

  // Every async handler captures a shared_ptr to the session, which keeps it alive until its last
  // pending operation completes.
  void start() override {
    resolver_.async_resolve(
        url_.host, url_.port,
        [self = this->shared_from_this()](beast::error_code ec, tcp::resolver::results_type r) {
          self->on_resolve(ec, std::move(r));
        });
  }

  // Messages are dropped before the handshake completes, after the end, or once kMaxOutbox are
  // queued. Only one write is in flight at a time; on_write chains the rest.
  void send(std::string text) override {
    if (!open_ || ended_ || outbox_.size() >= kMaxOutbox) return;
    outbox_.push_back(std::move(text));
    if (!writing_) do_write();
  }

  // Before the socket is open there is nothing to close politely, so the attempt ends at once.
  // Otherwise a WebSocket close is sent, and whichever comes first, its completion or close_timer_
  // expiring after handshake_timeout, calls fail.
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
  // True for any layer other than a plain tcp_stream, which here means TLS.
  static constexpr bool kSecure = !std::is_same_v<NextLayer, beast::tcp_stream>;

  void on_resolve(beast::error_code ec, tcp::resolver::results_type results) {
    // Each step checks ended_ so a step completing after fail does not continue the chain.
    if (ec || ended_) return fail();
    // The TCP stream's own deadline bounds connecting; the TLS handshake gets a fresh one below.
    beast::get_lowest_layer(ws_).expires_after(opts_.handshake_timeout);
    beast::get_lowest_layer(ws_).async_connect(
        results, [self = this->shared_from_this()](beast::error_code ec2, const tcp::endpoint&) {
          self->on_tcp(ec2);
        });
  }

  void on_tcp(beast::error_code ec) {
    if (ec || ended_) return fail();
    // Moves and chat are small frames that must leave at once, not wait
    // for the previous one's acknowledgement.
    beast::error_code nd;
    // The no-delay option's error is collected in nd and not acted on; the connection proceeds
    // either way.
    beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), nd);
    // SNI must be set before the TLS handshake begins; if setting it fails, the attempt ends.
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
    // The raw stream's deadline is switched off here because the WebSocket stream's own timeout
    // option governs the handshake from now on.
    beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout t{};
    t.handshake_timeout = opts_.handshake_timeout;
    // No idle timeout and no automatic pings: liveness is checked by arm_ping and on_pong instead.
    t.idle_timeout = websocket::stream_base::none();
    t.keep_alive_pings = false;
    ws_.set_option(t);
    // A message above MAX_FRAME_BYTES makes the read fail, which ends this connection; the
    // receiver thread then reconnects.
    ws_.read_message_max(MultiplayerClient::MAX_FRAME_BYTES);
    // Pong frames arrive through this callback during reads; only those cancel the pending pong
    // deadline.
    ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
      if (kind == websocket::frame_type::pong) on_pong();
    });
    const bool v6 = url_.host.find(':') != std::string::npos;
    // The Host header puts IPv6 literals back in brackets, e.g. "[::1]:443".
    const std::string host = (v6 ? "[" + url_.host + "]" : url_.host) + ":" + url_.port;
    ws_.async_handshake(
        host, url_.target,
        [self = this->shared_from_this()](beast::error_code ec2) { self->on_open(ec2); });
  }

  void on_open(beast::error_code ec) {
    if (ec || ended_) return fail();
    open_ = true;
    ws_.text(true);
    // open_ is already true, so the first message (token, character id, device) is queued through
    // send and leaves before anything else.
    send(std::move(first_));
    do_read();
    arm_ping();
  }

  void do_read() {
    // buffer_ collects one whole message per read.
    ws_.async_read(buffer_, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
      self->on_read(ec);
    });
  }

  void on_read(beast::error_code ec) {
    if (ec || ended_) return fail();
    // Only text messages are applied; binary messages are read and discarded.
    if (ws_.got_text()) {
      const std::string text = beast::buffers_to_string(buffer_.data());
      apply_(text);
    }
    // The buffer is emptied so the next message does not start after this one's bytes.
    buffer_.consume(buffer_.size());
    do_read();
  }

  void do_write() {
    writing_ = true;
    // The front string stays in place while it is written. Pushing onto a deque keeps references
    // to existing elements, and it is popped only when the write completes.
    ws_.async_write(net::buffer(outbox_.front()),
                    [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                      self->on_write(ec);
                    });
  }

  void on_write(beast::error_code ec) {
    writing_ = false;
    if (ec || ended_) return fail();
    outbox_.pop_front();
    // After close has cleared open_, the messages still queued are not written.
    if (!outbox_.empty() && open_) do_write();
  }

  // Ping every interval; no pong within the time-out ends the connection.
  void arm_ping() {
    ping_timer_.expires_after(opts_.ping_interval);
    ping_timer_.async_wait([self = this->shared_from_this()](beast::error_code ec) {
      // A cancelled timer, a closing or an ended session stops the ping cycle.
      if (ec || !self->open_ || self->ended_) return;
      self->awaiting_pong_ = true;
      // A failed ping ends the connection at once; a missing pong ends it after pong_timeout.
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
    // A pong with no ping outstanding is ignored and does not start a second ping cycle.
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
    // Closing the socket makes every pending read, write, handshake and close complete with an
    // error. Their handlers drop their session references and ioc.run returns.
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
  // Invalid UTF-8 in strings is replaced instead of making dump throw.
  return msg.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

struct MultiplayerClient::Core : MultiplayerClient::State {
  MultiplayerOptions opts;
  std::optional<WsUrl> url;

  // conn_mu and the State's mu are separate locks; connect takes mu only while already holding
  // conn_mu.
  std::mutex conn_mu;  // guards what follows; never held while waiting on the network
  std::condition_variable cv;
  bool running = false;
  bool done = false;
  // Atomic so the tests can read it without taking conn_mu.
  std::atomic<std::size_t> attempts_ended{0};
  // Null between attempts. send and disconnect copy it under conn_mu and then work on their own
  // copy.
  std::shared_ptr<Connection> current;
  std::string first_message;

  std::shared_ptr<Connection> make_connection(const std::shared_ptr<Core>& self) {
    auto conn = std::make_shared<Connection>();
    // The applier holds a shared_ptr to Core, so Core outlives any session still running.
    auto apply = [self](std::string_view text) { apply_message_text(*self, text); };
    if (url->secure) {
      conn->ctx = std::make_shared<ssl::context>(ssl::context::tls_client);
      // load_verify_file throws on an unreadable file; run catches that and counts it as a failed
      // attempt.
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

  // The receiver thread's loop runs one connection per pass, until disconnect clears running.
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
        // Checked after building the connection, so a disconnect that came meanwhile stops the
        // loop before anything starts.
        if (!self->running) break;
        // Published so that send and disconnect can post to this attempt's io_context.
        self->current = conn;
      }
      if (conn) {
        try {
          conn->session->start();
          // Blocks until the session has ended and no handler is left.
          conn->ioc.run();
        } catch (const std::exception&) {
          // the connection is over either way
        }
      }
      {
        std::lock_guard lock(self->conn_mu);
        self->current.reset();
      }
      // connected is cleared here whichever way the attempt ended.
      self->connected = false;
      ++self->attempts_ended;
      std::unique_lock lock(self->conn_mu);
      // The wait ends early when disconnect clears running and notifies. The predicate also covers
      // a notify sent before the wait began.
      self->cv.wait_for(lock, self->opts.reconnect_delay, [&] { return !self->running; });
      if (!self->running) break;
    }
    std::lock_guard lock(self->conn_mu);
    // disconnect waits on this flag before joining the thread.
    self->done = true;
    self->cv.notify_all();
  }
};

// ---- The client ------------------------------------------------------------------------

MultiplayerClient::MultiplayerClient(MultiplayerOptions opts)
    : core_(std::make_shared<Core>()), state_(core_.get()) {
  core_->opts = std::move(opts);
  // Parsed once; an unparsable address leaves url empty and connect does nothing.
  core_->url = parse_ws_url(core_->opts.url);
}

MultiplayerClient::~MultiplayerClient() { disconnect(); }

void MultiplayerClient::connect(std::string token, int char_id, std::string device) {
  // Checks done or running as well as stopped below, so a client starts at most once and never
  // after disconnect.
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
  // The thread holds its own reference to Core, so a detached thread keeps the shared state alive.
  thread_ = std::thread(&Core::run, core_);
}

void MultiplayerClient::disconnect() {
  std::shared_ptr<Connection> conn;
  {
    std::lock_guard lock(core_->conn_mu);
    // Clearing running under conn_mu stops the loop at its next check, and the notify cuts the
    // reconnect wait short.
    core_->running = false;
    conn = core_->current;
  }
  core_->cv.notify_all();
  // Session members are touched only on the receiver thread, so the close is posted to its
  // io_context.
  if (conn) net::post(conn->ioc, [s = conn->session] { s->close(); });
  {
    std::lock_guard lock(core_->mu);
    // stopped tells the message handlers that nothing more is to be applied, and makes a later
    // connect return.
    core_->stopped = true;
    core_->connected = false;
    core_->tables.players.clear();
    core_->tables.server_monsters.clear();
  }
  // Reached when connect never started a thread, or on a second call after the thread was joined
  // or detached.
  if (!thread_.joinable()) return;
  bool done;
  {
    std::unique_lock lock(core_->conn_mu);
    // done becomes true only at the end of run, so a true result means join will not block.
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
  // Read under conn_mu because done is written under it.
  return thread_.joinable() && !core_->done;
}

std::size_t MultiplayerClient::attempts_ended() const { return core_->attempts_ended; }

void MultiplayerClient::send(json msg) {
  // A quick check of the atomic; the message is also dropped when no connection is current.
  if (!state_->connected) return;
  std::shared_ptr<Connection> conn;
  {
    std::lock_guard lock(core_->conn_mu);
    conn = core_->current;
  }
  if (!conn) return;
  // The JSON is dumped on the calling thread; the session queues the text on the receiver thread.
  net::post(conn->ioc,
            [s = conn->session, text = dump_message(msg)]() mutable { s->send(std::move(text)); });
}

void MultiplayerClient::send_position(int col, int row, const std::string& facing) {
  std::tuple<int, int, std::string> pos{col, row, facing};
  // Only a change of column, row or facing from the last reported position is sent.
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
  // The host-only senders drop their message unless the host flag is set.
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
  // Hits are sent by any client, host or not.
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

}  // namespace tv
