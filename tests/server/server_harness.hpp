#pragma once
// A real server on a loopback port inside the test process, and small
// blocking HTTP and WebSocket clients that talk to it over sockets.

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>

#include "server/log.hpp"
#include "server/security.hpp"
#include "server/server.hpp"
#include "server/storage.hpp"

namespace tv::server::testing {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using nlohmann::json;

struct HttpResult {
  int status = 0;
  std::string body;
  std::string content_type;
  json j() const { return json::parse(body, nullptr, false); }
};

inline HttpResult http_request(std::uint16_t port, http::verb method, const std::string& target,
                               const std::string& body = "", const std::string& token = "",
                               std::optional<std::size_t> declared_length = std::nullopt) {
  net::io_context ioc;
  beast::tcp_stream stream(ioc);
  stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  http::request<http::string_body> req{method, target, 11};
  req.set(http::field::host, "127.0.0.1");
  req.set(http::field::content_type, "application/json");
  if (!token.empty()) req.set(http::field::authorization, "Bearer " + token);
  req.body() = body;
  req.prepare_payload();
  if (declared_length) {
    // Announce a large body but send only the header: the server must
    // refuse it from the header alone.
    req.set(http::field::content_length, std::to_string(*declared_length));
    http::request_serializer<http::string_body> sr{req};
    http::write_header(stream, sr);
  } else {
    http::write(stream, req);
  }
  beast::flat_buffer buffer;
  http::response<http::string_body> res;
  beast::error_code ec;
  http::read(stream, buffer, res, ec);
  HttpResult out;
  if (ec) return out;
  out.status = static_cast<int>(res.result_int());
  out.body = res.body();
  out.content_type = std::string(res[http::field::content_type]);
  beast::error_code ignore;
  stream.socket().shutdown(tcp::socket::shutdown_both, ignore);
  return out;
}

// A game-channel client with blocking calls bounded in time.
class WsClient {
 public:
  explicit WsClient(std::uint16_t port) : ws_(ioc_) {
    beast::get_lowest_layer(ws_).connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    ws_.handshake("127.0.0.1", "/ws/game");
  }
  ~WsClient() {
    beast::error_code ec;
    beast::get_lowest_layer(ws_).socket().close(ec);
  }

  void send_text(const std::string& text) {
    ws_.text(true);
    ws_.write(net::buffer(text));
  }
  void send(const json& j) { send_text(j.dump()); }
  void send_binary(const std::string& data) {
    ws_.binary(true);
    ws_.write(net::buffer(data));
  }
  // Sends and reports whether the write went through.
  bool try_send(const json& j) {
    beast::error_code ec;
    ws_.text(true);
    ws_.write(net::buffer(j.dump()), ec);
    return !ec;
  }

  // The next message, or nothing when none comes in time (the read stays
  // pending for the next call) or the connection ended (closed() is true).
  std::optional<json> recv(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
    if (closed_) return std::nullopt;
    if (!pending_) {
      pending_ = true;
      done_ = false;
      buffer_.consume(buffer_.size());
      ws_.async_read(buffer_, [this](beast::error_code ec, std::size_t) {
        done_ = true;
        result_ = ec;
      });
    }
    ioc_.restart();
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done_ && std::chrono::steady_clock::now() < deadline) ioc_.run_one_until(deadline);
    if (!done_) return std::nullopt;
    pending_ = false;
    if (result_) {
      closed_ = true;
      close_code_ = ws_.reason().code;
      return std::nullopt;
    }
    return json::parse(beast::buffers_to_string(buffer_.data()), nullptr, false);
  }

  // Reads until a message of that type arrives; nothing when none does.
  std::optional<json> recv_type(const std::string& type, std::chrono::milliseconds timeout =
                                                             std::chrono::milliseconds(3000)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      auto m = recv(left);
      if (!m) return std::nullopt;
      if (m->is_object() && m->value("type", "") == type) return m;
    }
    return std::nullopt;
  }

  // Reads until the server ends the connection; true when it does in time.
  bool wait_closed(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!closed_) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      recv(left);
    }
    return true;
  }
  bool closed() const { return closed_; }
  int close_code() const { return close_code_; }

 private:
  net::io_context ioc_;
  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer buffer_;
  bool closed_ = false;
  bool pending_ = false, done_ = false;
  beast::error_code result_;
  int close_code_ = 0;
};

// A server on 127.0.0.1 with a fresh database and a clock the test moves,
// running on background threads between open() and close().
struct LoopbackServer {
  // `adjust` may change the settings before the server starts.
  void open(const std::function<void(ServerSettings&)>& adjust = {}) {
    init_crypto();
    set_log_enabled(false);
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() /
           ("tolvane_server_test_" + std::to_string(rd()) + std::to_string(rd()));
    storage_ = open_sqlite_storage(dir_.string());
    if (wrap_storage_) storage_ = wrap_storage_(std::move(storage_));
    ServerSettings s;
    s.port = 0;
    s.data_dir = dir_.string();
    s.access_token_ttl = 3600;
    if (adjust) adjust(s);
    server_ = std::make_unique<Server>(s, *storage_, [this] { return now_.load(); });
    server_->start();
    server_->run_in_background();
    port_ = server_->port();
  }
  void close() {
    if (server_) {
      server_->stop();
      server_->join();
    }
    server_.reset();
    storage_.reset();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  std::filesystem::path dir_;
  // When set, the server reaches the database through what this returns.
  std::function<std::unique_ptr<Storage>(std::unique_ptr<Storage>)> wrap_storage_;
  std::unique_ptr<Storage> storage_;
  std::unique_ptr<Server> server_;
  std::atomic<std::int64_t> now_{1'800'000'000};
  std::uint16_t port_ = 0;
};

class ServerTest : public ::testing::Test, protected LoopbackServer {
 protected:
  void SetUp() override { open(); }
  void TearDown() override { close(); }

  HttpResult post(const std::string& target, const json& body, const std::string& token = "") {
    return http_request(port_, http::verb::post, target, body.is_null() ? "" : body.dump(), token);
  }
  HttpResult get(const std::string& target, const std::string& token = "") {
    return http_request(port_, http::verb::get, target, "", token);
  }
  HttpResult del(const std::string& target, const std::string& token = "") {
    return http_request(port_, http::verb::delete_, target, "", token);
  }

  // Registers and logs in; returns the access token.
  std::string account(const std::string& user, const std::string& password = "secreto123") {
    auto r = post("/api/v1/auth/register",
                  {{"email", user + "@example.com"}, {"username", user}, {"password", password}});
    EXPECT_EQ(r.status, 201) << r.body;
    auto l = post("/api/v1/auth/login", {{"username", user}, {"password", password}});
    EXPECT_EQ(l.status, 200) << l.body;
    return l.j().value("access_token", "");
  }
  // Creates a character; returns its id.
  std::int64_t character(const std::string& token, const std::string& name, int skin = 0) {
    auto r = post("/api/v1/characters/", {{"name", name}, {"skin_color", skin}}, token);
    EXPECT_EQ(r.status, 201) << r.body;
    return r.j().value("id", std::int64_t{0});
  }
  // A game-channel connection that has authenticated and read its
  // `connected` and `world_state`; the latter is stored in `world_state`.
  std::unique_ptr<WsClient> join(const std::string& token, std::int64_t char_id,
                                 json* world_state = nullptr) {
    auto ws = std::make_unique<WsClient>(port_);
    ws->send({{"token", token}, {"char_id", char_id}, {"device", "pc"}});
    auto c = ws->recv();
    EXPECT_TRUE(c && (*c)["type"] == "connected");
    auto w = ws->recv();
    EXPECT_TRUE(w && (*w)["type"] == "world_state");
    if (world_state && w) *world_state = *w;
    return ws;
  }
};

}  // namespace tv::server::testing
