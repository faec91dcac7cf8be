#pragma once
// The REST API under /api/v1 and the web pages, as plain request -> response
// over the storage; the network layer (server.hpp) feeds it parsed HTTP
// requests. Every failure answers a JSON object with a text `detail`.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "server/storage.hpp"

namespace tv::server {

struct ApiRequest {
  std::string method;  // "GET", "POST", ...
  std::string target;  // path and query
  std::string authorization;
  std::string body;
  std::string remote;  // client address, for the login limiter
};

struct ApiResponse {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
};

// Seconds since the Unix epoch; tests replace it.
using Clock = std::function<std::int64_t()>;
std::int64_t system_clock_seconds();

struct ApiOptions {
  std::int64_t access_token_ttl = 12 * 3600;
  std::int64_t refresh_token_ttl = 30 * 24 * 3600;
  int login_failures_per_minute = 10;  // per client address
};

class Api {
 public:
  Api(Storage& storage, Clock clock, ApiOptions options);

  ApiResponse handle(const ApiRequest& req);

  // The account of a valid access token.
  std::optional<std::int64_t> account_for_token(const std::string& token);
  Storage& storage() { return storage_; }
  std::int64_t now() const { return clock_(); }

 private:
  ApiResponse route(const ApiRequest& req, const std::string& path);
  ApiResponse do_register(const ApiRequest& req);
  ApiResponse do_login(const ApiRequest& req);
  ApiResponse do_refresh(const ApiRequest& req);
  ApiResponse issue_tokens(std::int64_t account_id);
  bool login_blocked(const std::string& remote);
  void note_login_failure(const std::string& remote);

  Storage& storage_;
  Clock clock_;
  ApiOptions options_;
  std::mutex limiter_mu_;
  std::map<std::string, std::pair<std::int64_t, int>> failures_;  // remote -> (minute, count)
};

ApiResponse error_response(int status, const std::string& detail);

}  // namespace tv::server
