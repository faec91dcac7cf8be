#pragma once
// A small WebSocket server on the loopback interface for tests of the game
// channel's client: it accepts connections on an ephemeral port, records
// every text frame received, sends frames to the latest connection, and can
// misbehave (never answer the handshake, stop answering pings, drop the
// connection abruptly). It runs on its own thread; every method may be
// called from the test thread.

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tv::testing {

// Polls `pred` every few milliseconds until it holds or `timeout` passes.
inline bool eventually(const std::function<bool()>& pred,
                       std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class WsTestServer {
 public:
  enum class Mode {
    Normal,       // handshake, then read every frame (answering pings)
    NoHandshake,  // accept TCP connections and never answer
    NoPong,       // read the first frame, then stop reading (pings go unanswered)
  };
  // Frames sent back when a connection's first frame arrives.
  using Hello = std::function<std::vector<std::string>(const std::string& first)>;

  explicit WsTestServer(Mode mode = Mode::Normal, Hello hello = {})
      : mode_(mode), hello_(std::move(hello)), acceptor_(ioc_) {
    namespace net = boost::asio;
    const net::ip::tcp::endpoint ep(net::ip::make_address("127.0.0.1"), 0);
    acceptor_.open(ep.protocol());
    acceptor_.set_option(net::socket_base::reuse_address(true));
    acceptor_.bind(ep);
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    do_accept();
    thread_ = std::thread([this] { ioc_.run(); });
  }
  ~WsTestServer() {
    boost::asio::post(ioc_, [this] {
      boost::beast::error_code ec;
      acceptor_.close(ec);
      for (auto& c : conns_) c->shut();
      raw_.clear();
      ioc_.stop();
    });
    thread_.join();
  }
  WsTestServer(const WsTestServer&) = delete;
  WsTestServer& operator=(const WsTestServer&) = delete;

  std::string url() const { return "ws://127.0.0.1:" + std::to_string(port_) + "/ws/game"; }

  // Sends a text frame on the latest open connection (dropped if none).
  void send(std::string text) {
    boost::asio::post(ioc_, [this, t = std::move(text)]() mutable {
      if (!conns_.empty()) conns_.back()->send(std::move(t));
    });
  }
  // Closes the latest connection's socket without a closing handshake.
  void drop() {
    boost::asio::post(ioc_, [this] {
      if (!conns_.empty()) conns_.back()->shut();
    });
  }

  int accepted() const {
    std::lock_guard lock(mu_);
    return accepted_;
  }
  int opened() const {
    std::lock_guard lock(mu_);
    return opened_;
  }
  int closed() const {
    std::lock_guard lock(mu_);
    return closed_;
  }
  std::vector<std::string> received() const {
    std::lock_guard lock(mu_);
    return received_;
  }

 private:
  struct Conn : std::enable_shared_from_this<Conn> {
    explicit Conn(WsTestServer& s, boost::asio::ip::tcp::socket sock)
        : srv(s), ws(std::move(sock)) {}
    WsTestServer& srv;
    boost::beast::websocket::stream<boost::beast::tcp_stream> ws;
    boost::beast::flat_buffer buf;
    std::deque<std::string> outbox;
    bool writing = false, open = false, first = true, ended = false;

    void start() {
      ws.async_accept([self = shared_from_this()](boost::beast::error_code ec) {
        if (ec) return self->end();
        self->open = true;
        {
          std::lock_guard lock(self->srv.mu_);
          ++self->srv.opened_;
        }
        self->read();
      });
    }
    void read() {
      ws.async_read(buf, [self = shared_from_this()](boost::beast::error_code ec, std::size_t) {
        if (ec) return self->end();
        std::string text = boost::beast::buffers_to_string(self->buf.data());
        self->buf.consume(self->buf.size());
        {
          std::lock_guard lock(self->srv.mu_);
          self->srv.received_.push_back(text);
        }
        const bool was_first = self->first;
        self->first = false;
        if (was_first && self->srv.hello_)
          for (std::string& f : self->srv.hello_(text)) self->send(std::move(f));
        if (was_first && self->srv.mode_ == Mode::NoPong) return;  // deaf from now on
        self->read();
      });
    }
    void send(std::string text) {
      if (!open || ended) return;
      outbox.push_back(std::move(text));
      if (!writing) write();
    }
    void write() {
      writing = true;
      ws.text(true);
      ws.async_write(boost::asio::buffer(outbox.front()),
                     [self = shared_from_this()](boost::beast::error_code ec, std::size_t) {
                       self->writing = false;
                       if (ec) return self->end();
                       self->outbox.pop_front();
                       if (!self->outbox.empty()) self->write();
                     });
    }
    void shut() {
      boost::beast::error_code ec;
      boost::beast::get_lowest_layer(ws).socket().shutdown(
          boost::asio::ip::tcp::socket::shutdown_both, ec);
      boost::beast::get_lowest_layer(ws).socket().close(ec);
      end();
    }
    void end() {
      if (ended) return;
      ended = true;
      open = false;
      std::lock_guard lock(srv.mu_);
      ++srv.closed_;
    }
  };

  void do_accept() {
    acceptor_.async_accept([this](boost::beast::error_code ec, boost::asio::ip::tcp::socket sock) {
      if (ec) return;
      {
        std::lock_guard lock(mu_);
        ++accepted_;
      }
      if (mode_ == Mode::NoHandshake) {
        raw_.push_back(std::move(sock));  // held open, never answered
      } else {
        auto c = std::make_shared<Conn>(*this, std::move(sock));
        conns_.push_back(c);
        c->start();
      }
      do_accept();
    });
  }

  Mode mode_;
  Hello hello_;
  boost::asio::io_context ioc_;
  boost::asio::ip::tcp::acceptor acceptor_;
  unsigned short port_ = 0;
  std::vector<std::shared_ptr<Conn>> conns_;  // server thread only
  std::vector<boost::asio::ip::tcp::socket> raw_;
  std::thread thread_;

  mutable std::mutex mu_;
  int accepted_ = 0, opened_ = 0, closed_ = 0;
  std::vector<std::string> received_;
};

}  // namespace tv::testing
