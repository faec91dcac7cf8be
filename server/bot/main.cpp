// tolvane-bot: N simulated players against a game server, for load tests.
// Each bot registers (or logs in), makes a character, joins the game channel
// and then walks, chats and, while host, sends its monster list at the
// game's rates: a position every 6 frames when it changed (one tile every
// 18 frames), the monster list every 10 frames, a chat line every 20 s.
// At the end it prints one JSON object: the relay latency from a `move`
// sent to each `player_move` received, message rates and errors.
//
//   tolvane-bot --port 8000 --bots 100 --seconds 30 [--host 127.0.0.1] [--prefix bot]
//               [--abuse idle=N,unauth=N,slow=N,flood=N]
//
// With --abuse it also runs hostile clients (see abuse.hpp) and reports how
// many connections they opened and how many the server cut.

// Boost 1.74's coroutine header uses std::exchange without including it, so
// <utility> comes first.
// clang-format off
#include <utility>
// clang-format on

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/json_members.hpp"
#include "common/json_reader.hpp"
#include "server/bot/abuse.hpp"
#include "server/bot/ws_frames.hpp"
#include "server/world.hpp"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
  std::string host = "127.0.0.1";
  std::uint16_t port = 8000;
  int bots = 10;
  int seconds = 20;
  std::string prefix = "bot";
  std::string name_prefix = "B";  // of the characters' names
  std::string samples_path;       // where to write every latency sample, if set
  int setup_threads = 2;
  int threads = 1;  // of the event loop
  tv::bot::AbuseOptions abuse;
};

struct Account {
  std::string token;
  std::int64_t char_id = 0;
};

// One blocking HTTP request; status 0 on a transport failure.
std::pair<int, json> request(const Options& o, http::verb verb, const std::string& target,
                             const json& body, const std::string& token = "") {
  try {
    net::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.expires_after(std::chrono::seconds(30));
    stream.connect(tcp::endpoint(net::ip::make_address(o.host), o.port));
    http::request<http::string_body> req{verb, target, 11};
    req.set(http::field::host, o.host);
    req.set(http::field::content_type, "application/json");
    if (!token.empty()) req.set(http::field::authorization, "Bearer " + token);
    if (!body.is_null()) req.body() = body.dump();
    req.prepare_payload();
    http::write(stream, req);
    beast::flat_buffer buf;
    http::response<http::string_body> res;
    http::read(stream, buf, res);
    auto j = tv::parse_json(res.body());
    return {static_cast<int>(res.result_int()), j ? *j : json()};
  } catch (const std::exception&) {
    return {0, json()};
  }
}

// Register (a 409 means the bot exists from an earlier run), log in, and
// make a character when the account has none.
bool set_up(const Options& o, int i, Account& out) {
  std::string user = o.prefix + std::to_string(i);
  std::string password = "bot-password-" + std::to_string(i);
  auto reg =
      request(o, http::verb::post, "/api/v1/auth/register",
              {{"email", user + "@bots.invalid"}, {"username", user}, {"password", password}});
  if (reg.first != 201 && reg.first != 409) return false;
  auto login = request(o, http::verb::post, "/api/v1/auth/login",
                       {{"username", user}, {"password", password}});
  if (login.first != 200 || !login.second.contains("access_token")) return false;
  out.token = login.second["access_token"];
  auto mine = request(o, http::verb::get, "/api/v1/characters/mine", nullptr, out.token);
  if (mine.first == 200 && mine.second.is_array() && !mine.second.empty()) {
    out.char_id = mine.second[0].value("id", std::int64_t{0});
    return out.char_id > 0;
  }
  auto made =
      request(o, http::verb::post, "/api/v1/characters/",
              {{"name", o.name_prefix + std::to_string(i)}, {"skin_color", i % 6}}, out.token);
  if (made.first != 201) return false;
  out.char_id = made.second.value("id", std::int64_t{0});
  return out.char_id > 0;
}

// What the bots measure, shared by the event loop's threads.
struct Totals {
  std::atomic<long long> sent{0}, received{0}, errors{0}, connected{0}, hosts{0};
  long long expected = 0;  // bots that should connect; set before the loop runs
  // The last moves each character sent: (x, y, when), newest last. A bot
  // walks back and forth, so a tile can repeat; the newest match counts.
  struct Move {
    int x, y;
    Clock::time_point at;
  };
  std::mutex mu;  // guards what follows
  std::vector<double> latencies_ms;
  // With --samples: each measured move's sending time, mover and receiver,
  // beside its latency.
  struct Sample {
    Clock::time_point sent;
    std::int64_t mover, receiver;
  };
  bool keep_samples = false;
  std::vector<Sample> samples;
  // Latencies count from this instant: once every bot has joined (the join
  // storm, where every player learns of every other, is not the steady
  // state), plus a short settling time.
  std::optional<Clock::time_point> measure_from;
  std::unordered_map<std::int64_t, std::deque<Move>> moves;

  void joined(Clock::time_point now) {
    if (++connected == expected) {
      std::lock_guard lock(mu);
      measure_from = now + std::chrono::seconds(2);
    }
  }
  void sent_move(std::int64_t id, int x, int y) {
    std::lock_guard lock(mu);
    auto& q = moves[id];
    q.push_back({x, y, Clock::now()});
    if (q.size() > 16) q.pop_front();
  }
  void got_move(std::int64_t receiver, std::int64_t id, int x, int y, Clock::time_point now) {
    std::lock_guard lock(mu);
    if (!measure_from || now < *measure_from) return;
    auto it = moves.find(id);
    if (it == moves.end()) return;
    for (auto m = it->second.rbegin(); m != it->second.rend(); ++m)
      if (m->x == x && m->y == y) {
        if (m->at >= *measure_from) {
          latencies_ms.push_back(std::chrono::duration<double, std::milli>(now - m->at).count());
          if (keep_samples) samples.push_back({m->at, id, receiver});
        }
        return;
      }
  }
};

// What the server counts as within a player's view.
bool in_sight(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by) {
  return std::abs(ax - bx) <= tv::server::kSightCols && std::abs(ay - by) <= tv::server::kSightRows;
}

class Bot : public std::enable_shared_from_this<Bot> {
 public:
  // With one thread the loop already serialises a bot's handlers; a strand
  // would only queue each of them once more.
  Bot(net::io_context& ioc, const Options& o, Account a, int index, Totals& t)
      : o_(o),
        account_(std::move(a)),
        index_(index),
        ws_(o.threads > 1 ? net::any_io_executor(net::make_strand(ioc))
                          : net::any_io_executor(ioc.get_executor())),
        tick_(ws_.get_executor()),
        totals_(t) {
    x_ = before_x_ = 5 + (index * 7) % 140;
    y_ = before_y_ = 5 + (index * 13) % 86;
  }

  void start(Clock::time_point end) {
    end_ = end;
    auto self = shared_from_this();
    beast::get_lowest_layer(ws_).async_connect(
        tcp::endpoint(net::ip::make_address(o_.host), o_.port), [self](beast::error_code ec) {
          if (ec) return self->fail();
          beast::error_code nd;
          beast::get_lowest_layer(self->ws_).set_option(tcp::no_delay(true), nd);
          self->ws_.async_handshake(self->o_.host, "/ws/game", [self](beast::error_code hec) {
            if (hec) return self->fail();
            // From here on the bot speaks the frames itself, on the socket
            // the handshake left open (the server sends nothing before the
            // first message, so nothing of it waits in the handshake's
            // buffer).
            self->send(json{
                {"token", self->account_.token},
                {"char_id", self->account_.char_id},
                {"device",
                 "pc"}}.dump());
            self->read();
          });
        });
  }

 private:
  tcp::socket& socket() { return ws_.next_layer(); }

  void fail() {
    if (!failed_) ++totals_.errors;
    failed_ = true;
    tick_.cancel();
  }

  // Reads whatever arrived and handles every complete frame in it.
  void read() {
    constexpr std::size_t kReadChunk = 64 * 1024;
    if (in_.size() - in_len_ < kReadChunk) in_.resize(in_len_ + kReadChunk);
    auto self = shared_from_this();
    socket().async_read_some(net::buffer(in_.data() + in_len_, in_.size() - in_len_),
                             [self](beast::error_code ec, std::size_t n) {
                               if (ec) {
                                 if (!self->stopping_) self->fail();
                                 return;
                               }
                               self->in_len_ += n;
                               if (self->take_frames()) self->read();
                             });
  }

  // Ends a connection that broke the protocol; false, for take_frames.
  bool abandon() {
    fail();
    socket().close();
    return false;
  }

  // False when the connection is over (closed or broken).
  bool take_frames() {
    constexpr std::size_t kMaxMessage = 4 * 1024 * 1024;
    std::size_t pos = 0;
    bool go_on = true;
    while (go_on) {
      tv::bot::Frame f;
      auto status =
          tv::bot::read_frame(std::string_view(in_.data() + pos, in_len_ - pos), kMaxMessage, f);
      if (status == tv::bot::FrameStatus::kNeedMore) break;
      if (status == tv::bot::FrameStatus::kBad) return abandon();
      pos += f.size;
      switch (f.opcode) {
        case tv::bot::Opcode::kPing:
          send_frame(tv::bot::Opcode::kPong, f.payload);
          break;
        case tv::bot::Opcode::kPong:
          break;
        case tv::bot::Opcode::kClose:
          // The server's close: an answer to ours, or an error otherwise.
          if (!stopping_) {
            fail();
            stopping_ = true;
            send_frame(tv::bot::Opcode::kClose, f.payload.substr(0, 2));
          }
          go_on = false;
          break;
        default:
          if (f.opcode != tv::bot::Opcode::kContinuation) fragments_.clear();
          if (f.fin && fragments_.empty()) {
            on_message(f.payload);
          } else {
            fragments_.append(f.payload);
            if (fragments_.size() > kMaxMessage) return abandon();
            if (f.fin) {
              on_message(fragments_);
              fragments_.clear();
            }
          }
      }
    }
    in_len_ -= pos;
    if (in_len_ > 0 && pos > 0) std::memmove(in_.data(), in_.data() + pos, in_len_);
    if (!go_on) {
      closed_ = true;
      if (!writing_) socket().close();
    }
    return go_on;
  }

  // Only the top-level scalars are read: the type, and for a move the
  // mover and tile the latency is matched by. Nested lists (a monster list,
  // the world state's players) are checked and skipped, not built.
  void on_message(std::string_view text) {
    auto now = Clock::now();
    ++totals_.received;
    // Chat lines and monster lists (most of what arrives besides moves) are
    // only counted. A type written this way cannot come from inside a text
    // value, where every quote is escaped.
    for (std::string_view counted : {R"("type":"chat")", R"("type":"monsters_sync")"})
      if (text.find(counted) != std::string_view::npos) return;
    msg_ = Scanned{};
    if (!tv::scan_json_members(text, scan_)) return;
    if (msg_.type == "connected") {
      totals_.joined(now);
      schedule();
    } else if (msg_.type == "world_state") {
      host_ = msg_.is_host;
      if (host_) ++totals_.hosts;
    } else if (msg_.type == "you_are_host") {
      host_ = true;
    } else if (msg_.type == "player_move") {
      // A step that brings another player into view makes the server send
      // that player's current tile, reached perhaps long before: not a relay.
      const bool first_sight =
          in_sight(x_, y_, msg_.x, msg_.y) && !in_sight(before_x_, before_y_, msg_.x, msg_.y);
      if (first_sight) return;
      totals_.got_move(account_.char_id, msg_.char_id, static_cast<int>(msg_.x),
                       static_cast<int>(msg_.y), now);
    }
  }

  // What one message's top level said.
  struct Scanned {
    std::string type;
    std::int64_t char_id = 0, x = -1, y = -1;
    bool is_host = false;
  };
  void scanned(std::string_view key, const json& v) {
    if (key == "type") {
      if (v.is_string()) msg_.type = v.get_ref<const std::string&>();
    } else if (key == "is_host") {
      msg_.is_host = v.is_boolean() && v.get<bool>();
    } else if (v.is_number_integer()) {
      if (key == "char_id")
        msg_.char_id = v.get<std::int64_t>();
      else if (key == "x")
        msg_.x = v.get<std::int64_t>();
      else if (key == "y")
        msg_.y = v.get<std::int64_t>();
    }
  }

  // One step of 6 frames (100 ms), on a grid of the bot's own: each bot's
  // first step comes at its own point of the period, and later steps keep
  // that phase. Steps timed from when the last one ran would drift into
  // step with each other whenever the loop is busy, and the bots would send
  // in bursts no set of independent players does.
  void schedule() {
    constexpr auto kStep = std::chrono::milliseconds(100);
    const auto now = Clock::now();
    if (!next_step_)
      next_step_ = now + std::chrono::milliseconds((index_ * 37) % 100);
    else
      *next_step_ += kStep;
    // Far behind (the loop was busy): steps missed are skipped, the phase kept.
    if (*next_step_ < now - kStep) *next_step_ += (now - *next_step_) / kStep * kStep;
    auto self = shared_from_this();
    tick_.expires_at(*next_step_);
    tick_.async_wait([self](beast::error_code ec) {
      if (ec || self->failed_) return;
      if (Clock::now() >= self->end_) return self->stop();
      self->step();
      self->schedule();
    });
  }

  void step() {
    ++ticks_;
    // A tile every 18 frames, each bot on its own third of the 300 ms: with
    // one shared count every bot moved in the same 100 ms, and the server
    // met all of a period's moves at once (the relay queued for tens of
    // milliseconds, then idled), which players walking on their own never do.
    if ((ticks_ + index_) % 3 == 0) {
      int dx = (index_ + ticks_ / 30) % 2 ? 1 : -1;
      before_x_ = x_;
      before_y_ = y_;
      x_ = std::clamp(x_ + dx, 1, 148);
      send(json{{"type", "move"}, {"x", x_}, {"y", y_}, {"facing", dx > 0 ? "right" : "left"}}
               .dump());
      totals_.sent_move(account_.char_id, x_, y_);
    }
    if (host_ && (ticks_ * 6) / 10 != ((ticks_ - 1) * 6) / 10) {
      json list = json::array();
      for (int i = 0; i < 12; ++i)
        list.push_back({{"idx", i},
                        {"type", "rat"},
                        {"x", 10 + i},
                        {"y", 10},
                        {"hp", 20},
                        {"max_hp", 20},
                        {"alive", true},
                        {"dir", "frente"}});
      send(json{{"type", "monsters_sync"}, {"monsters", list}}.dump());
    }
    // A chat line every 20 s. Bots 200 apart share a step phase, so they
    // also take different steps here; otherwise three lines, each sent to
    // every player, would leave the server at the same instant.
    if ((ticks_ + index_ * 7 + index_ / 200) % 200 == 0)
      send(json{{"type", "chat"}, {"message", "hola desde el bot " + std::to_string(index_)}}
               .dump());
  }

  void stop() {
    stopping_ = true;
    const char normal[2] = {0x03, static_cast<char>(0xE8)};  // code 1000
    send_frame(tv::bot::Opcode::kClose, std::string_view(normal, 2));
  }

  void send(const std::string& text) {
    send_frame(tv::bot::Opcode::kText, text);
    ++waiting_messages_;
  }
  void send_frame(tv::bot::Opcode op, std::string_view payload) {
    // Any mask will do; it only has to change from frame to frame.
    mask_ = mask_ * 1664525u + 1013904223u;
    tv::bot::append_masked_frame(waiting_, op, payload, mask_);
    if (!writing_) write();
  }
  // Everything waiting goes out in one write.
  void write() {
    writing_ = true;
    writing_now_.swap(waiting_);
    waiting_.clear();
    const long messages = std::exchange(waiting_messages_, 0);
    auto self = shared_from_this();
    net::async_write(socket(), net::buffer(writing_now_),
                     [self, messages](beast::error_code ec, std::size_t) {
                       self->writing_ = false;
                       if (ec) {
                         self->waiting_.clear();
                         if (!self->stopping_) self->fail();
                         return;
                       }
                       self->totals_.sent += messages;
                       if (!self->waiting_.empty())
                         self->write();
                       else if (self->closed_)
                         self->socket().close();
                     });
  }

  const Options& o_;
  Account account_;
  int index_;
  // A plain socket: the websocket layer keeps its own timeouts, and the
  // timed stream's bookkeeping on every read showed up in the bot's profile.
  websocket::stream<tcp::socket> ws_;
  net::steady_timer tick_;
  Totals& totals_;
  std::vector<char> in_;  // bytes read and not yet handled
  std::size_t in_len_ = 0;
  std::string fragments_;  // of a message sent in several frames
  std::string waiting_, writing_now_;
  long waiting_messages_ = 0;
  std::uint32_t mask_ = 0x9E3779B9u;
  bool writing_ = false, closed_ = false;
  Scanned msg_;
  std::function<void(std::string_view, const json&)> scan_ =
      [this](std::string_view key, const json& v) { scanned(key, v); };
  Clock::time_point end_;
  std::optional<Clock::time_point> next_step_;
  int x_ = 0, y_ = 0;
  int before_x_ = 0, before_y_ = 0;  // the tile before the last step
  long ticks_ = 0;
  bool host_ = false, failed_ = false, stopping_ = false;
};

double percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

// One line per latency sample: milliseconds from the start of the measured
// part to the move's sending, the latency in milliseconds, the mover's and
// the receiver's character ids. For finding when and where in a run the slow
// relays happen.
void write_samples(const std::string& path, const Totals& t) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f || !t.measure_from) {
    if (f) std::fclose(f);
    return;
  }
  for (std::size_t i = 0; i < t.samples.size() && i < t.latencies_ms.size(); ++i) {
    const Totals::Sample& s = t.samples[i];
    std::fprintf(f, "%.3f %.3f %lld %lld\n",
                 std::chrono::duration<double, std::milli>(s.sent - *t.measure_from).count(),
                 t.latencies_ms[i], static_cast<long long>(s.mover),
                 static_cast<long long>(s.receiver));
  }
  std::fclose(f);
}

// Runs the bots as the options say; the process's exit status.
int run(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "tolvane-bot: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    try {
      if (a == "--host")
        o.host = next();
      else if (a == "--port")
        o.port = static_cast<std::uint16_t>(std::stoi(next()));
      else if (a == "--bots")
        o.bots = std::clamp(std::stoi(next()), 0, 5000);
      else if (a == "--seconds")
        o.seconds = std::clamp(std::stoi(next()), 1, 3600);
      else if (a == "--prefix")
        o.prefix = next();
      else if (a == "--abuse") {
        if (!tv::bot::parse_abuse(next(), o.abuse)) {
          std::fprintf(stderr, "tolvane-bot: --abuse takes idle=N,unauth=N,slow=N,flood=N\n");
          return 2;
        }
      } else if (a == "--samples")
        o.samples_path = next();
      else if (a == "--threads")
        o.threads = std::clamp(std::stoi(next()), 1, 32);
      else if (a == "--setup-threads")
        o.setup_threads = std::clamp(std::stoi(next()), 1, 32);
      else {
        std::fprintf(stderr,
                     "usage: tolvane-bot [--host A] [--port P] [--bots N] [--seconds S] "
                     "[--prefix NAME] [--threads T] [--setup-threads T] [--samples FILE] [--abuse "
                     "idle=N,unauth=N,slow=N,flood=N]\n");
        return a == "--help" ? 0 : 2;
      }
    } catch (const std::exception&) {
      std::fprintf(stderr, "tolvane-bot: bad value for %s\n", a.c_str());
      return 2;
    }
  }

  // Accounts, several at a time (each login costs the server a password hash).
  auto setup_start = Clock::now();
  // The flooders come after the bots, under their own names.
  const int total = o.bots + o.abuse.flood;
  Options flood_o = o;
  flood_o.prefix = o.prefix + "flood";
  flood_o.name_prefix = "F";
  std::vector<Account> accounts(static_cast<std::size_t>(total));
  std::vector<char> ok(static_cast<std::size_t>(total), 0);
  std::atomic<int> next_bot{0};
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(std::max(0, o.setup_threads)));
  for (int t = 0; t < o.setup_threads; ++t)
    workers.emplace_back([&] {
      for (int i; (i = next_bot++) < total;) {
        const bool flooder = i >= o.bots;
        ok[static_cast<std::size_t>(i)] = set_up(flooder ? flood_o : o, flooder ? i - o.bots : i,
                                                 accounts[static_cast<std::size_t>(i)]);
      }
    });
  for (auto& w : workers) w.join();
  double setup_s = std::chrono::duration<double>(Clock::now() - setup_start).count();

  Totals totals;
  net::io_context ioc;
  auto end = Clock::now() + std::chrono::seconds(o.seconds);
  std::vector<std::shared_ptr<Bot>> bots;
  for (int i = 0; i < o.bots; ++i) {
    if (!ok[static_cast<std::size_t>(i)]) {
      ++totals.errors;
      continue;
    }
    bots.push_back(std::make_shared<Bot>(ioc, o, accounts[static_cast<std::size_t>(i)], i, totals));
    bots.back()->start(end);
  }
  std::vector<tv::bot::FloodAccount> flooders;
  for (int i = o.bots; i < total; ++i) {
    if (!ok[static_cast<std::size_t>(i)]) {
      ++totals.errors;
      continue;
    }
    flooders.push_back({accounts[static_cast<std::size_t>(i)].token,
                        accounts[static_cast<std::size_t>(i)].char_id});
  }
  tv::bot::AbuseTotals abuse;
  tv::bot::start_abusers(ioc, o.host, o.port, o.abuse, flooders, end, abuse);
  totals.expected = static_cast<long long>(bots.size());
  totals.keep_samples = !o.samples_path.empty();
  auto run_start = Clock::now();
  // The loop ends two seconds after the bots stop, time enough for their
  // closing handshakes (a timer rather than run_for, which takes one
  // handler per turn where run takes all that are ready).
  net::steady_timer deadline(ioc, end + std::chrono::seconds(2));
  deadline.async_wait([&ioc](beast::error_code ec) {
    if (!ec) ioc.stop();
  });
  {
    std::vector<std::thread> loop;
    loop.reserve(static_cast<std::size_t>(std::max(0, o.threads)));
    for (int t = 0; t < o.threads; ++t) loop.emplace_back([&] { ioc.run(); });
    for (auto& t : loop) t.join();
  }
  double run_s = std::chrono::duration<double>(Clock::now() - run_start).count();

  if (!o.samples_path.empty()) write_samples(o.samples_path, totals);
  json report = {
      {"bots", o.bots},
      {"connected", totals.connected.load()},
      {"hosts", totals.hosts.load()},
      {"setup_seconds", setup_s},
      {"run_seconds", run_s},
      {"messages_sent", totals.sent.load()},
      {"messages_received", totals.received.load()},
      {"sent_per_second", static_cast<double>(totals.sent) / o.seconds},
      {"received_per_second", static_cast<double>(totals.received) / o.seconds},
      {"relay_samples", totals.latencies_ms.size()},
      {"relay_measured_seconds",
       totals.measure_from
           ? std::max(0.0, std::chrono::duration<double>(end - *totals.measure_from).count())
           : 0.0},
      {"relay_p50_ms", percentile(totals.latencies_ms, 0.50)},
      {"relay_p99_ms", percentile(totals.latencies_ms, 0.99)},
      {"relay_max_ms", percentile(totals.latencies_ms, 1.0)},
      {"errors", totals.errors.load()},
  };
  if (o.abuse.any()) {
    report["abuse_connections"] = abuse.connections.load();
    report["abuse_cut_by_server"] = abuse.cut.load();
    report["abuse_flood_messages"] = abuse.flood_messages.load();
  }
  std::cout << report.dump(2) << "\n";
  return totals.errors == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tolvane-bot: %s\n", e.what());
    return 1;
  }
}
