#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: real sockets, one
// connection at a time, an answer per request from a handler, and a record
// of every request received.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tv::testing {

struct HttpRequest {
  std::string method, target;                  // target: path and query
  // Names are lower-cased on parsing, so has("content-length") matches any spelling; a repeated
  // header keeps only its last value.
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
  bool has(const std::string& h) const { return headers.count(h) != 0; }
  std::string header(const std::string& h) const {
    auto it = headers.find(h);
    // A missing header and an empty one both give "", so use has() to tell them apart.
    return it == headers.end() ? std::string() : it->second;
  }
};

struct HttpAnswer {
  int status = 200;
  std::string reason = "OK";
  std::string body;
  std::string content_type = "application/json";
  bool content_length = true;  // false: the body ends when the connection closes
  int stall_ms = 0;            // wait this long before answering
  bool hang_up = false;        // close without answering

  // Only status, reason and body change; the JSON content type and other defaults stay.
  static HttpAnswer json(const std::string& body, int status = 200, std::string reason = "OK") {
    HttpAnswer a;
    a.status = status;
    a.reason = std::move(reason);
    a.body = body;
    return a;
  }
};

class LoopbackHttp {
 public:
  using Handler = std::function<HttpAnswer(const HttpRequest&)>;

  explicit LoopbackHttp(Handler h) : handler_(std::move(h)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // sin_port stays 0 from a{}, so the kernel picks a free port, read back by getsockname.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_fd_, 16);
    socklen_t len = sizeof a;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackHttp() {
    {
      // stop_ is written under m_ because a stalled answer waits on cv_ with the same mutex; the
      // notify cuts that wait short.
      std::lock_guard lock(m_);
      stop_ = true;
    }
    cv_.notify_all();
    // Joined before closing so serve() never polls a closed descriptor.
    thread_.join();
    ::close(listen_fd_);
  }

  int port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string api_base() const { return origin() + "/api/v1"; }

  std::vector<HttpRequest> requests() const {
    std::lock_guard lock(m_);
    return requests_;
  }
  // Method and target must match exactly, query included: "/x" does not count "/x?y=1".
  std::size_t count(const std::string& method, const std::string& target) const {
    std::lock_guard lock(m_);
    return static_cast<std::size_t>(std::count_if(
        requests_.begin(), requests_.end(),
        [&](const HttpRequest& r) { return r.method == method && r.target == target; }));
  }
  // Waits until `pred` holds for the requests or `ms` pass.
  bool wait_for(const std::function<bool(const std::vector<HttpRequest>&)>& pred, int ms) {
    std::unique_lock lock(m_);
    // The predicate runs under m_ at once and after each notify, so already-logged requests
    // satisfy it immediately; false means the time ran out.
    return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return pred(requests_); });
  }

 private:
  bool stopping() {
    std::lock_guard lock(m_);
    return stop_;
  }

  void serve() {
    while (!stopping()) {
      pollfd p{listen_fd_, POLLIN, 0};
      // The 20 ms poll bounds how long the destructor waits for the loop to see stop_.
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      // Handled inline, so a stalled answer delays every later connection.
      handle(fd);
      ::close(fd);
    }
  }

  // Reads until `n` bytes are buffered or the peer stops; false on EOF.
  bool fill(int fd, std::string& buf, std::size_t n) {
    char tmp[65536];
    while (buf.size() < n) {
      pollfd p{fd, POLLIN, 0};
      // Each wait for more bytes lasts at most 2000 ms; silence or EOF gives false.
      if (::poll(&p, 1, 2000) <= 0) return false;
      const ssize_t got = ::recv(fd, tmp, sizeof tmp, 0);
      if (got <= 0) return false;
      buf.append(tmp, static_cast<std::size_t>(got));
    }
    return true;
  }

  void handle(int fd) {
    std::string buf;
    std::size_t end;
    char tmp[65536];
    // Body bytes arriving with the head stay in buf past end and count toward fill().
    while ((end = buf.find("\r\n\r\n")) == std::string::npos) {
      pollfd p{fd, POLLIN, 0};
      // A client that stays silent 2 s or closes before the blank line gets no answer and no log
      // entry.
      if (::poll(&p, 1, 2000) <= 0) return;
      const ssize_t got = ::recv(fd, tmp, sizeof tmp, 0);
      if (got <= 0) return;
      buf.append(tmp, static_cast<std::size_t>(got));
    }
    HttpRequest req;
    const std::string head = buf.substr(0, end);
    std::size_t line_end = head.find("\r\n");
    const std::string first = head.substr(0, line_end);
    // For "GET /x/y HTTP/1.1": s1=3, s2=8, so target = substr(4, 4) = "/x/y".
    const std::size_t s1 = first.find(' '), s2 = first.rfind(' ');
    req.method = first.substr(0, s1);
    req.target = first.substr(s1 + 1, s2 - s1 - 1);
    std::size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
    while (pos < head.size()) {
      std::size_t e = head.find("\r\n", pos);
      if (e == std::string::npos) e = head.size();
      const std::string line = head.substr(pos, e - pos);
      const std::size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        // Only leading spaces are trimmed; tabs and trailing whitespace stay.
        value.erase(0, value.find_first_not_of(' '));
        req.headers[name] = value;
      }
      pos = e + 2;
    }
    std::size_t body_len = req.has("content-length") ? std::stoul(req.header("content-length")) : 0;
    // Needed total: head, the 4-byte blank line, then content-length body bytes.
    if (!fill(fd, buf, end + 4 + body_len)) return;
    req.body = buf.substr(end + 4, body_len);
    {
      std::lock_guard lock(m_);
      // Logged before the handler runs, so waiters see the request even when the answer stalls or
      // hangs up.
      requests_.push_back(req);
    }
    cv_.notify_all();
    const HttpAnswer a = handler_(req);
    if (a.stall_ms > 0) {
      std::unique_lock lock(m_);
      cv_.wait_for(lock, std::chrono::milliseconds(a.stall_ms), [&] { return stop_; });
    }
    // No bytes are written; serve() then closes the socket, so the client sees a bare close.
    if (a.hang_up) return;
    std::string out = "HTTP/1.1 " + std::to_string(a.status) + " " + a.reason + "\r\n";
    out += "Content-Type: " + a.content_type + "\r\n";
    // Without the length the client reads until close, which the close in serve() provides.
    if (a.content_length) out += "Content-Length: " + std::to_string(a.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += a.body;
    const char* p = out.data();
    std::size_t left = out.size();
    while (left > 0) {
      // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
      const ssize_t n = ::send(fd, p, left, MSG_NOSIGNAL);
      if (n <= 0) return;  // the client gave up
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    // Let the client read everything before the close.
    pollfd p2{fd, POLLIN, 0};
    ::poll(&p2, 1, 200);
  }

  // Called on the server thread without m_ held.
  Handler handler_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  // Mutable so const readers can lock it.
  mutable std::mutex m_;
  std::condition_variable cv_;
  bool stop_ = false;
  std::vector<HttpRequest> requests_;
};

}  // namespace tv::testing
