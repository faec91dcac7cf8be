/*
 * Serves one listening port. Each accepted socket, after an optional TLS handshake, becomes an
 * HTTP session that answers REST requests on a small worker pool or, on a WebSocket upgrade to
 * /ws/game, hands its stream over to a game session. A game session authenticates with its first
 * message, forwards later JSON objects to the World, limits input with a token bucket and batches
 * outgoing frames through an Outbox drained on its own executor. Every live session is registered
 * in Impl so stop() can ask each one to close. start() must come before run() or
 * run_in_background(); stop() ends the loop after a short grace period.
 */
#include "server/server.hpp"

#include <sys/resource.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "common/json_reader.hpp"
#include "server/frame_writer.hpp"
#include "server/game_rules.hpp"
#include "server/log.hpp"
#include "server/outbox.hpp"

namespace tv::server {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

namespace {

constexpr auto kHttpTimeout = std::chrono::seconds(30);
constexpr std::size_t kMaxHeaderBytes = 8 * 1024;
// Outgoing frames a connection may have waiting while its previous block
// is still being written; a client that reads slower than that is dropped.
constexpr std::size_t kMaxQueuedFrames = 4096;
// Threads that run the REST handlers. A login or registration hashes its
// password with Argon2id (tens of milliseconds of a core and 64 MiB), which
// on a network thread would hold up every relay behind it; two hash at a
// time at most.
constexpr int kApiWorkers = 2;

// Something that can be told to close when the server stops.
class Closable {
 public:
  virtual ~Closable() = default;
  virtual void shutdown() = 0;
};

// Text for log lines; a peer that is already gone gives "?" instead of an error.
std::string endpoint_text(const tcp::socket& s) {
  beast::error_code ec;
  auto ep = s.remote_endpoint(ec);
  if (ec) return "?";
  return ep.address().to_string() + ":" + std::to_string(ep.port());
}

// The address without the port, handed to the API as the request's remote.
std::string address_only(const tcp::socket& s) {
  beast::error_code ec;
  auto ep = s.remote_endpoint(ec);
  return ec ? "?" : ep.address().to_string();
}

template <class Stream>
tcp::socket& socket_of(Stream& s) {
  return beast::get_lowest_layer(s).socket();
}

// Shutting down the sending side before closing gives the peer an orderly end of stream; errors
// are ignored because the socket may already be closed.
void close_transport(PlainStream& s) {
  beast::error_code ec;
  s.socket().shutdown(tcp::socket::shutdown_send, ec);
  s.socket().close(ec);
}
// For TLS the TCP socket under the SSL layer is cut in both directions; no TLS close_notify is
// sent.
void close_transport(TlsStream& s) {
  beast::error_code ec;
  beast::get_lowest_layer(s).socket().shutdown(tcp::socket::shutdown_both, ec);
  beast::get_lowest_layer(s).socket().close(ec);
}

}  // namespace

// Nesting is limited to 32 levels and size to kMaxFrameBytes.
std::optional<nlohmann::json> parse_game_frame(std::string_view text) {
  return parse_json(text, nullptr, JsonLimits{32, kMaxFrameBytes});
}

// Shape checks run before any storage access: `token` must be a string, `char_id` an integer, and
// `device`, when present, a string.
std::optional<PlayerInfo> authenticate_player(Api& api, const nlohmann::json& msg) {
  if (!msg.is_object()) return std::nullopt;
  auto tok = msg.find("token");
  auto cid = msg.find("char_id");
  if (tok == msg.end() || !tok->is_string() || cid == msg.end() || !cid->is_number_integer())
    return std::nullopt;
  if (auto dev = msg.find("device"); dev != msg.end() && !dev->is_string()) return std::nullopt;
  std::optional<CharacterRow> row;
  try {
    auto account = api.account_for_token(tok->get<std::string>());
    if (!account) return std::nullopt;
    // The character is looked up under the token's account, so a char_id belonging to another
    // account yields nothing.
    row = api.storage().find_character(*account, cid->get<std::int64_t>());
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!row) return std::nullopt;
  PlayerInfo info;
  info.char_id = row->id;
  info.account_id = row->account_id;
  info.name = row->name;
  info.skin_color = row->skin_color;
  info.level = row->level;
  info.hp = row->hp;
  info.max_hp = row->max_hp;
  info.x = row->position_x;
  info.y = row->position_y;
  return info;
}

// Shared by every session through a reference. `sessions` maps the raw pointer to a weak_ptr, so
// the map never keeps a session alive, and remove_session can erase by the `this` a session
// passes.
struct Server::Impl {
  ServerSettings settings;
  Storage& storage;
  Api api;
  World world;
  net::io_context ioc;
  ssl::context tls{ssl::context::tls_server};
  tcp::acceptor acceptor{ioc};
  // Delays the next accept after an accept error.
  net::steady_timer accept_pause{ioc};
  std::vector<std::thread> threads;
  // Set by start() from the acceptor, so a configured port of 0 reports the port actually chosen.
  std::uint16_t bound_port = 0;

  std::mutex sessions_mu;
  std::map<Closable*, std::weak_ptr<Closable>> sessions;
  bool stopping = false;  // under sessions_mu

  // Last member: stopped and joined first when the server goes, while the
  // loop its answers are posted to still exists.
  net::thread_pool api_workers{kApiWorkers};

  Impl(const ServerSettings& s, Storage& st, Clock clock)
      : settings(s),
        storage(st),
        api(st, std::move(clock), ApiOptions{s.access_token_ttl, s.refresh_token_ttl, 10}) {}

  // Registers a live connection; false when the server is stopping.
  bool add_session(const std::shared_ptr<Closable>& s) {
    std::lock_guard lock(sessions_mu);
    // Once stop() has set the flag, a new session is refused; its start() returns without reading,
    // so nothing keeps it or its stream alive.
    if (stopping) return false;
    sessions[s.get()] = s;
    return true;
  }
  void remove_session(Closable* s) {
    std::lock_guard lock(sessions_mu);
    sessions.erase(s);
  }

  void do_accept();
  template <class Stream>
  void start_http(Stream stream, std::string remote);
};

namespace {

// ---------------------------------------------------------------- WebSocket

template <class Stream>
class WsSession final : public Peer,
                        public Closable,
                        public std::enable_shared_from_this<WsSession<Stream>> {
 public:
  // Takes over the HTTP session's stream; auth_timer_ uses the stream's executor, so its handlers
  // run serialised with the reads and writes.
  WsSession(Server::Impl& server, Stream&& stream, std::string remote)
      : server_(server),
        ws_(std::move(stream)),
        remote_(std::move(remote)),
        auth_timer_(ws_.get_executor()) {}

  void start(http::request<http::string_body> req) {
    if (!server_.add_session(this->shared_from_this())) return;
    // Gives the writer a weak reference and the callback it runs when a block is written, which
    // drains whatever gathered in the outbox meanwhile.
    ws_.next_layer().set_owner(this->weak_from_this(), [this] { flush_outbox(); });
    // The TCP-level deadline from the HTTP phase is lifted; the WebSocket handshake and idle
    // timeouts below replace it.
    beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout opt{};
    opt.handshake_timeout = std::chrono::seconds(kAuthSeconds);
    // With keep-alive pings, Beast pings after half the idle timeout: silence for 15 s brings a
    // ping, and 30 s without anything closes.
    opt.idle_timeout = std::chrono::seconds(kPingSeconds * 2);
    opt.keep_alive_pings = true;
    ws_.set_option(opt);
    // A larger message fails the read with message_too_big, which on_read reports as "frame too
    // large".
    ws_.read_message_max(kMaxFrameBytes);
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& res) { res.set(http::field::server, "tolvane-server"); }));
    // Completes the upgrade with the request HTTP already parsed; the bound shared_ptr keeps the
    // session alive until on_accept.
    ws_.async_accept(req,
                     beast::bind_front_handler(&WsSession::on_accept, this->shared_from_this()));
  }

  // Called from any network thread, often many times for one receiver
  // within one turn of the event loop: the frames wait in the outbox and
  // one task on this connection's strand writes them all as one block.
  void send(std::shared_ptr<const std::string> text) override { enqueue(std::move(text), false); }
  void send_monster_list(std::shared_ptr<const std::string> text) override {
    enqueue(std::move(text), true);
  }

  // Posted so the close runs on this connection's executor whichever thread calls it; the reason
  // is copied into the task.
  void close(const std::string& reason) override {
    net::post(ws_.get_executor(), [self = this->shared_from_this(), reason] {
      self->close_now(websocket::close_code::policy_error, reason);
    });
  }

  // Called by Server::stop(); like close(), it is posted onto the connection's executor, with
  // going_away as the close code.
  void shutdown() override {
    net::post(ws_.get_executor(), [self = this->shared_from_this()] {
      self->close_now(websocket::close_code::going_away, "server shutting down");
    });
  }

 private:
  // Starts the kAuthSeconds deadline and the read loop. The timer closes only when it expires
  // normally and no join happened; authenticate() cancels it.
  void on_accept(beast::error_code ec) {
    if (ec) return finish("handshake failed");
    log_line("ws open " + remote_);
    auth_timer_.expires_after(std::chrono::seconds(kAuthSeconds));
    auth_timer_.async_wait([self = this->shared_from_this()](beast::error_code e) {
      if (!e && !self->joined_)
        self->close_now(websocket::close_code::policy_error, "auth timeout");
    });
    read();
  }

  void read() {
    ws_.async_read(buffer_,
                   beast::bind_front_handler(&WsSession::on_read, this->shared_from_this()));
  }

  // Order per message: rate check first (so unauthenticated clients are limited too), then parse,
  // then authentication or dispatch.
  void on_read(beast::error_code ec, std::size_t) {
    if (ec) {
      if (ec == websocket::error::message_too_big) return finish("frame too large");
      return finish(ec == websocket::error::closed ? "closed" : ec.message());
    }
    // Over the limit: the message is discarded, a close is sent, and reading switches to draining
    // so the peer's close reply can arrive.
    if (!take_token()) {
      buffer_.consume(buffer_.size());
      close_now(websocket::close_code::policy_error, "too many messages");
      return read_until_closed();
    }
    // The flat buffer holds the message in one piece: parsed where it lies.
    std::optional<nlohmann::json> msg;
    // Binary messages are not parsed; msg stays empty, which fails authentication and is otherwise
    // dropped.
    if (ws_.got_text()) {
      auto data = buffer_.data();
      msg = parse_game_frame(std::string_view(static_cast<const char*>(data.data()), data.size()));
    }
    // Emptied before the next read; the parsed json holds its own copy of the data.
    buffer_.consume(buffer_.size());
    // The first message must authenticate; a failure closes with policy_error.
    if (!joined_) {
      if (!authenticate(msg)) {
        close_now(websocket::close_code::policy_error, "authentication failed");
        return read_until_closed();
      }
    } else if (msg && msg->is_object()) {
      // Only sessions that joined reach the World.
      server_.world.handle(this, *msg);
    }
    // Frames that are not JSON objects are dropped.
    if (!closing_)
      read();
    else
      read_until_closed();
  }

  // After a close was sent, keep reading so the peer's close reply is seen.
  void read_until_closed() {
    // Everything the peer sends now is thrown away; the loop ends in finish() when a read fails,
    // including when the peer's close frame arrives.
    ws_.async_read(buffer_, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
      self->buffer_.consume(self->buffer_.size());
      if (ec) return self->finish("closed");
      self->read_until_closed();
    });
  }

  bool authenticate(const std::optional<nlohmann::json>& msg) {
    if (!msg) return false;
    std::optional<PlayerInfo> info = authenticate_player(server_.api, *msg);
    if (!info) return false;
    // joined_ routes later messages to the World and lets leave_world pair this join with one
    // leave.
    joined_ = true;
    char_id_ = info->char_id;
    auth_timer_.cancel();
    log_line("ws join " + remote_ + " char " + std::to_string(char_id_));
    // The World receives a shared_ptr here, while leave() and handle() get the raw pointer.
    server_.world.join(this->shared_from_this(), *info);
    return true;
  }

  // Token bucket: true when one more message is allowed now.
  bool take_token() {
    // The bucket starts full at kMessageBurst (80) on the first message and refills at
    // kMessagesPerSecond (40) per second, capped at 80. Example: 80 messages at once empty it; 0.5
    // s later 0.5 × 40 = 20 more are allowed.
    auto now = std::chrono::steady_clock::now();
    if (!bucket_started_) {
      bucket_started_ = true;
      tokens_ = kMessageBurst;
    } else {
      double dt = std::chrono::duration<double>(now - last_refill_).count();
      tokens_ = std::min(kMessageBurst, tokens_ + dt * kMessagesPerSecond);
    }
    last_refill_ = now;
    if (tokens_ < 1) return false;
    tokens_ -= 1;
    return true;
  }

  // The outbox answers kTakeNeeded once per block, so only one flush is posted until take() runs.
  // An overflow posts a close rather than closing here, because this may run on another
  // connection's thread.
  void enqueue(std::shared_ptr<const std::string> text, bool monster_list) {
    switch (outbox_.push(std::move(text), monster_list)) {
      case Outbox::Push::kTakeNeeded:
        net::post(ws_.get_executor(), [self = this->shared_from_this()] { self->flush_outbox(); });
        break;
      case Outbox::Push::kOverflow:
        net::post(ws_.get_executor(), [self = this->shared_from_this()] {
          self->close_now(websocket::close_code::policy_error, "too slow");
        });
        break;
      case Outbox::Push::kQueued:
      case Outbox::Push::kShut:
        break;
    }
  }

  // On the strand: moves what waits in the outbox to the writer as one block
  // of frames, unless the previous block is still being written (the writer
  // calls back when it is done, so frames keep gathering meanwhile and an
  // older monster list can still be superseded).
  void flush_outbox() {
    // While a block is being written, nothing is taken; the writer's completion callback set in
    // start() calls this again.
    auto& writer = ws_.next_layer();
    if (writer.busy()) return;
    outbox_.take(batch_);
    // After close_now, finish or a failed write, the taken frames are discarded instead of
    // written.
    if (closing_ || finished_ || writer.failed()) return batch_.clear();
    std::string& out = writer.pending();
    // Each frame is encoded as a text frame into the writer's pending bytes, so one flush writes
    // the whole batch.
    for (const Frame& f : batch_) append_text_frame(out, *f);
    batch_.clear();
    writer.flush();
  }

  // Runs once: it shuts the outbox so later sends are dropped, leaves the World and starts the
  // close handshake. auth_timer_ is reused as a 5 s grace timer; setting a new expiry cancels a
  // pending authentication wait, whose handler then sees an error and does nothing.
  void close_now(websocket::close_code code, const std::string& reason) {
    if (closing_ || finished_) return;
    closing_ = true;
    outbox_.shut();
    leave_world();
    log_line("ws close " + remote_ + " " + reason);
    ws_.async_close(websocket::close_reason(code, reason),
                    [self = this->shared_from_this()](beast::error_code) {
                      // The read loop ends when the peer's close arrives or
                      // the transport fails; make sure it does.
                      self->auth_timer_.cancel();
                    });
    // A peer that never answers the close is cut after a grace period.
    auth_timer_.expires_after(std::chrono::seconds(5));
    auth_timer_.async_wait([self = this->shared_from_this()](beast::error_code e) {
      // Closing the TCP socket makes the pending read fail, which leads to finish().
      if (!e && !self->finished_) close_transport(self->ws_.next_layer().next_layer());
    });
  }

  // Ensures world.leave runs at most once and only after a join, whether reached from close_now or
  // finish.
  void leave_world() {
    if (joined_ && !left_) {
      left_ = true;
      server_.world.leave(this);
    }
  }

  // The last step of every ending path; idempotent. It skips the log line when close_now already
  // logged a reason, then unregisters the session.
  void finish(const std::string& why) {
    if (finished_) return;
    finished_ = true;
    auth_timer_.cancel();
    outbox_.shut();
    leave_world();
    if (!closing_) log_line("ws end " + remote_ + " " + why);
    server_.remove_session(this);
  }

  Server::Impl& server_;
  websocket::stream<FrameWriter<Stream>> ws_;
  std::string remote_;
  net::steady_timer auth_timer_;
  beast::flat_buffer buffer_;

  Outbox outbox_{kMaxQueuedFrames};
  std::vector<Frame> batch_;  // on the strand only

  // left_ guards leave_world; closing_ marks a close in progress; finished_ marks the end of the
  // read loop.
  bool joined_ = false, left_ = false, closing_ = false, finished_ = false;
  std::int64_t char_id_ = 0;
  // Token-bucket state for take_token; bucket_started_ makes the first message fill the bucket.
  bool bucket_started_ = false;
  double tokens_ = 0;
  std::chrono::steady_clock::time_point last_refill_{};
};

// --------------------------------------------------------------------- HTTP

template <class Stream>
class HttpSession final : public Closable,
                          public std::enable_shared_from_this<HttpSession<Stream>> {
 public:
  HttpSession(Server::Impl& server, Stream&& stream, std::string remote)
      : server_(server), stream_(std::move(stream)), remote_(std::move(remote)) {}

  // A refused registration returns before reading, so the connection ends with the session.
  void start() {
    if (!server_.add_session(this->shared_from_this())) return;
    read();
  }

  // While a request is being handled (busy_), only stopping_ is set; the reply then goes out
  // without keep-alive and the session ends. Otherwise the transport is closed, which fails the
  // pending read.
  void shutdown() override {
    net::post(stream_.get_executor(), [self = this->shared_from_this()] {
      self->stopping_ = true;
      if (!self->busy_) close_transport(self->stream_);
    });
  }

 private:
  // A Beast parser handles one message, so each request gets a new parser with the limits applied
  // again.
  void read() {
    if (stopping_) return done();
    parser_.emplace();
    parser_->header_limit(kMaxHeaderBytes);
    parser_->body_limit(kMaxBodyBytes);
    // Bytes left after the previous request, such as a pipelined next request, are kept unless
    // they already exceed kMaxHeaderBytes. Example: 100 leftover bytes stay; 9000 are all dropped.
    buffer_.consume(buffer_.size() > kMaxHeaderBytes ? buffer_.size() : 0);
    // One 30 s deadline covers reading the whole request.
    beast::get_lowest_layer(stream_).expires_after(kHttpTimeout);
    // Cleared while waiting, so shutdown() may close the socket directly.
    busy_ = false;
    http::async_read(stream_, buffer_, *parser_,
                     beast::bind_front_handler(&HttpSession::on_read, this->shared_from_this()));
  }

  void on_read(beast::error_code ec, std::size_t) {
    // Stays set until the reply's write completes and read() clears it again, or the session ends.
    busy_ = true;
    // The client closed the connection between requests: end without replying.
    if (ec == http::error::end_of_stream || ec == net::error::eof) return done();
    // Oversized requests get an answer and then the connection closes, since keep-alive is false.
    if (ec == http::error::body_limit) {
      return reply(error_response(413, "El cuerpo de la solicitud es demasiado grande."), false,
                   "?", "?");
    }
    if (ec == http::error::header_limit) {
      return reply(error_response(431, "Encabezados demasiado grandes."), false, "?", "?");
    }
    // A timeout, abort or reset ends the connection silently; any other parse error gets a 400
    // before closing.
    if (ec) {
      if (ec != beast::error::timeout && ec != net::error::operation_aborted &&
          ec != net::error::connection_reset)
        return reply(error_response(400, "Solicitud HTTP inválida."), false, "?", "?");
      return done();
    }
    http::request<http::string_body> req = parser_->release();
    std::string target(req.target());
    // The path drops the query string for routing and logs, while the API gets the full target.
    // Example: "/api/x?y=1" gives "/api/x".
    std::string path = target.substr(0, target.find('?'));
    // Only /ws/game may upgrade; any other upgrade target gets a 404, and the connection closes.
    if (websocket::is_upgrade(req)) {
      if (path != "/ws/game")
        return reply(error_response(404, "No encontrado."), false, std::string(req.method_string()),
                     path);
      log_line("http " + remote_ + " GET /ws/game 101");
      beast::get_lowest_layer(stream_).expires_never();
      // The HTTP session unregisters and gives its stream to the WebSocket session, which
      // registers itself in start(); stream_ is left moved-from and not used again.
      server_.remove_session(this);
      auto ws = std::make_shared<WsSession<Stream>>(server_, std::move(stream_), remote_);
      ws->start(std::move(req));
      return;
    }
    ApiRequest areq;
    areq.method = std::string(req.method_string());
    areq.target = target;
    areq.authorization = std::string(req[http::field::authorization]);
    areq.body = std::move(req.body());
    areq.remote = address_only(socket_of(stream_));
    // The handler runs on a worker; the answer comes back to this
    // connection's executor. Nothing else touches the stream meanwhile:
    // no read is pending and shutdown() only marks it while busy_.
    const bool keep_alive = req.keep_alive();
    const bool head = req.method() == http::verb::head;
    // Api::handle runs on a worker thread. The captured shared_ptr keeps the session alive, and
    // the executor captured here is where the answer is posted back.
    net::post(server_.api_workers, [self = this->shared_from_this(), ex = stream_.get_executor(),
                                    areq = std::move(areq), path = std::move(path), keep_alive,
                                    head]() mutable {
      auto start = std::chrono::steady_clock::now();
      ApiResponse res = self->server_.api.handle(areq);
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - start)
                    .count();
      // A HEAD request gets the handler's response without its body.
      if (head) res.body.clear();
      net::post(ex, [self = std::move(self), res = std::move(res), method = std::move(areq.method),
                     path = std::move(path), keep_alive, ms]() mutable {
        // When stop() was requested while the handler ran, keep-alive is dropped and the session
        // ends after this reply.
        self->reply(std::move(res), keep_alive && !self->stopping_, method, path, ms);
      });
    });
  }

  // The response is built on the heap and captured in the completion, so it stays alive until
  // async_write ends; 11 means HTTP/1.1.
  void reply(ApiResponse res, bool keep_alive, const std::string& method, const std::string& path,
             long long ms = 0) {
    log_line("http " + remote_ + " " + method + " " + path + " " + std::to_string(res.status) +
             " " + std::to_string(ms) + "ms");
    auto msg = std::make_shared<http::response<http::string_body>>(
        static_cast<http::status>(res.status), 11);
    msg->set(http::field::server, "tolvane-server");
    msg->set(http::field::content_type, res.content_type);
    msg->set(http::field::cache_control, "no-store");
    msg->set("X-Content-Type-Options", "nosniff");
    // rfind at position 0 is a prefix test, so the Content-Security-Policy header goes only on
    // HTML responses.
    if (res.content_type.rfind("text/html", 0) == 0)
      msg->set("Content-Security-Policy",
               "default-src 'self'; script-src 'unsafe-inline'; style-src 'unsafe-inline'");
    msg->keep_alive(keep_alive);
    msg->body() = std::move(res.body);
    // Sets Content-Length from the body.
    msg->prepare_payload();
    http::async_write(
        stream_, *msg,
        [self = this->shared_from_this(), msg, keep_alive](beast::error_code ec, std::size_t) {
          // A failed write or a reply without keep-alive ends the connection; otherwise the next
          // request is read.
          if (ec || !keep_alive) return self->done();
          self->read();
        });
  }

  // Closes the socket and unregisters; any completion still pending then sees errors.
  void done() {
    close_transport(stream_);
    server_.remove_session(this);
  }

  Server::Impl& server_;
  Stream stream_;
  std::string remote_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  bool busy_ = false, stopping_ = false;
};

}  // namespace

template <class Stream>
void Server::Impl::start_http(Stream stream, std::string remote) {
  std::make_shared<HttpSession<Stream>>(*this, std::move(stream), std::move(remote))->start();
}

void Server::Impl::do_accept() {
  // Each connection runs on its own strand when several threads run the
  // loop; with one thread the loop itself serialises everything, and a
  // strand would only add a queue to every handler.
  net::any_io_executor ex = settings.threads > 1 ? net::any_io_executor(net::make_strand(ioc))
                                                 : net::any_io_executor(ioc.get_executor());
  // The socket is created on `ex`, so the session built from it runs on that strand or on the
  // plain loop.
  acceptor.async_accept(ex, [this](beast::error_code ec, tcp::socket socket) {
    if (ec) {
      // An abort or a closed acceptor comes from stop(): accepting ends here.
      if (ec == net::error::operation_aborted || !acceptor.is_open()) return;
      // Out of file descriptors or memory: accepting again at once would
      // spin, so wait a little for connections to end.
      log_line(std::string("accept failed: ") + ec.message());
      accept_pause.expires_after(std::chrono::milliseconds(100));
      accept_pause.async_wait([this](beast::error_code tec) {
        if (!tec) do_accept();
      });
      return;
    }
    beast::error_code nd;
    // Disables Nagle's algorithm so small game frames are not held back; a failure is ignored.
    socket.set_option(tcp::no_delay(true), nd);
    std::string remote = endpoint_text(socket);
    if (settings.tls()) {
      // The shared_ptr keeps the TLS stream alive across the handshake, after which it is moved
      // into the HTTP session.
      auto stream = std::make_shared<TlsStream>(std::move(socket), tls);
      // Ten seconds for the TLS handshake; the HTTP session then sets its own deadline per
      // request.
      beast::get_lowest_layer(*stream).expires_after(std::chrono::seconds(10));
      stream->async_handshake(ssl::stream_base::server,
                              [this, stream, remote](beast::error_code hec) {
                                if (hec) {
                                  log_line("tls " + remote + " handshake failed");
                                  // On a failed handshake the stream is released with the handler
                                  // and the connection closes.
                                  return;
                                }
                                start_http(std::move(*stream), remote);
                              });
    } else {
      start_http(PlainStream(std::move(socket)), remote);
    }
    // The next accept starts at once, without waiting for a TLS handshake to finish.
    do_accept();
  });
}

Server::Server(const ServerSettings& settings, Storage& storage, Clock clock)
    : impl_(std::make_unique<Impl>(settings, storage, std::move(clock))) {}

// stop() is idempotent, so this is harmless after an explicit stop.
Server::~Server() {
  // A destructor must not throw; stopping is best effort at this point.
  try {
    stop();
    join();
  } catch (const std::exception& e) {
    log_line(std::string("stopping failed: ") + e.what());
  }
}

namespace {
// Every connection holds a descriptor; the usual soft limit of 1024 would
// cap the players well below what the server can carry.
void raise_open_file_limit() {
  rlimit lim{};
  // The soft limit is raised to the hard limit; a failure of setrlimit is ignored.
  if (::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
    lim.rlim_cur = lim.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &lim);
  }
}
}  // namespace

void Server::start() {
  Impl& s = *impl_;
  raise_open_file_limit();
  if (s.settings.tls()) {
    boost::system::error_code ec;
    // SSLv2, SSLv3, TLS 1.0 and TLS 1.1 are disabled, which leaves TLS 1.2 and newer.
    s.tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                      ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    s.tls.use_certificate_chain_file(s.settings.tls_cert, ec);
    if (ec) throw std::runtime_error("cannot load TLS certificate " + s.settings.tls_cert);
    s.tls.use_private_key_file(s.settings.tls_key, ssl::context::pem, ec);
    if (ec) throw std::runtime_error("cannot load TLS key " + s.settings.tls_key);
  }
  boost::system::error_code ec;
  auto address = net::ip::make_address(s.settings.address, ec);
  if (ec) throw std::runtime_error("not an IP address: " + s.settings.address);
  tcp::endpoint ep(address, s.settings.port);
  s.acceptor.open(ep.protocol(), ec);
  // reuse_address lets a restarted server bind while old connections linger; each step runs only
  // if the previous one succeeded, so the first failure is the one reported.
  if (!ec) s.acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) s.acceptor.bind(ep, ec);
  if (!ec) s.acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec)
    throw std::runtime_error("cannot listen on " + s.settings.address + ":" +
                             std::to_string(s.settings.port) + ": " + ec.message());
  // Read back from the acceptor, so a configured port 0 yields the real port.
  s.bound_port = s.acceptor.local_endpoint().port();
  s.do_accept();
}

std::uint16_t Server::port() const { return impl_->bound_port; }

void Server::run() {
  Impl& s = *impl_;
  std::vector<std::thread> extra;
  // The calling thread is one of the threads. Example: threads = 4 starts 3 extra threads, and the
  // caller runs the loop as the fourth.
  for (int i = 1; i < s.settings.threads; ++i) extra.emplace_back([&s] { s.ioc.run(); });
  s.ioc.run();
  for (auto& t : extra) t.join();
}

void Server::run_in_background() {
  Impl& s = *impl_;
  // Every thread is new here; join() waits for them.
  for (int i = 0; i < s.settings.threads; ++i) s.threads.emplace_back([&s] { s.ioc.run(); });
}

// The stopping flag makes add_session refuse newcomers. Live sessions are collected under the lock
// and told to shut down outside it.
void Server::stop() {
  Impl& s = *impl_;
  std::vector<std::shared_ptr<Closable>> live;
  {
    std::lock_guard lock(s.sessions_mu);
    // A second call returns here, which makes stop() idempotent.
    if (s.stopping) return;
    s.stopping = true;
    for (auto& [ptr, weak] : s.sessions)
      if (auto p = weak.lock()) live.push_back(p);
  }
  // Closing the acceptor and cancelling the accept pause are posted onto the acceptor's executor
  // instead of done on this thread.
  net::post(s.acceptor.get_executor(), [&s] {
    beast::error_code ec;
    s.acceptor.close(ec);
    s.accept_pause.cancel();
  });
  for (auto& c : live) c->shutdown();
  // Give the connections a moment to close, then end the loop.
  auto timer = std::make_shared<net::steady_timer>(s.ioc, std::chrono::milliseconds(500));
  timer->async_wait([&s, timer](beast::error_code) { s.ioc.stop(); });
}

void Server::join() {
  // Threads are joined only if joinable, so calling join() twice, as the destructor may, is
  // harmless.
  for (auto& t : impl_->threads)
    if (t.joinable()) t.join();
  impl_->threads.clear();
}

World& Server::world() { return impl_->world; }
Api& Server::api() { return impl_->api; }

}  // namespace tv::server
