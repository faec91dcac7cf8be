#pragma once
// Hostile clients for the server's abuse benchmark, run on the bot's event
// loop until a deadline:
// - idle: TCP connections that never send a byte;
// - unauth: game-channel connections that never authenticate;
// - slow: HTTP requests sent one byte a second;
// - flood: authenticated game-channel clients that send moves as fast as
//   their socket takes them.
// Each reconnects when the server cuts it, so the pressure lasts the whole
// run. Each runs on a strand of its own, so the loop may have several
// threads.

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace tv::bot {

struct AbuseOptions {
  int idle = 0, unauth = 0, slow = 0, flood = 0;
  bool any() const { return idle + unauth + slow + flood > 0; }
};

// Parses "idle=300,unauth=100,slow=50,flood=5"; false on anything else.
bool parse_abuse(const std::string& text, AbuseOptions& out);

struct FloodAccount {
  std::string token;
  std::int64_t char_id = 0;
};

struct AbuseTotals {
  std::atomic<long long> connections{0};  // opened, reconnections included
  std::atomic<long long> cut{0};          // ended by the server
  std::atomic<long long> flood_messages{0};
};

void start_abusers(boost::asio::io_context& ioc, const std::string& host, std::uint16_t port,
                   const AbuseOptions& o, const std::vector<FloodAccount>& flooders,
                   std::chrono::steady_clock::time_point end, AbuseTotals& totals);

}  // namespace tv::bot
