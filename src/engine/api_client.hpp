#pragma once
// The client's only HTTP contact with the game server: login and the token
// store, registration, the character list and each character, entering and
// leaving the world, and the periodic state sync while a server character is
// played. Also the mapping between the server's character object and the
// character record, and opening the game's web site.
//
// Every failed call yields an API result record
//   {"error": true, "status": <HTTP status, 0 without a usable answer>,
//    "detail": <text>}
// and never throws. TLS is always verified (CA_FILE adds a trusted
// authority); answers are bounded in size and time.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "engine/save.hpp"

namespace tv {

class Player;
class Stats;

using Json = nlohmann::json;

struct ApiConfig {
  std::string api_base;  // ".../api/v1", no trailing slash
  std::string web_url;   // the game's web site, no trailing slash
  std::string ca_file;   // extra trusted authority (PEM); empty: the system's
  std::chrono::milliseconds timeout{10'000};
  // Answers larger than this are refused as a failed connection.
  std::size_t max_body = 4u * 1024u * 1024u;
  std::chrono::milliseconds sync_period{60'000};
};

// True when a result holds the key `error` (whatever its value).
bool is_api_error(const Json& result);
// The failure's `detail` as text: the text itself, or "Error" when there is
// none.
std::string api_error_detail(const Json& result);
// A failure record.
Json api_error(int status, std::string detail);
// What a completed exchange yields: the parsed body of a success, else a
// failure record (`detail` from an error body, or the status line).
Json api_answer(long status, const std::string& status_line, const std::string& body);

// (the parsed answer, nothing) on success; (nothing, detail) on failure.
struct ApiOutcome {
  std::optional<Json> response;
  std::string error;
  bool ok() const { return response.has_value(); }
};

// Returns the live state to post, or null/empty to skip this sync.
using StateGetter = std::function<Json()>;

class ApiClient {
 public:
  explicit ApiClient(ApiConfig cfg);
  ~ApiClient();  // stops the auto-sync
  ApiClient(const ApiClient&) = delete;
  ApiClient& operator=(const ApiClient&) = delete;

  const ApiConfig& config() const { return cfg_; }

  // The one request procedure: `API_BASE` + `path`; `data` (when given and
  // not empty) as the JSON body; the bearer header on `auth` requests while
  // a token is held. `cancel`, when given and set, aborts the transfer.
  Json request(const char* method, const std::string& path, const Json* data, bool auth,
               const std::atomic<bool>* cancel = nullptr);

  ApiOutcome login(const std::string& username, const std::string& password);
  // Named `register` on the wire; `register` is a C++ keyword.
  ApiOutcome register_account(const std::string& email, const std::string& username,
                              const std::string& password);
  Json get_me();
  // The answer when it is an array of objects that each hold `id`; an empty
  // array otherwise (failures included).
  Json get_my_characters();
  ApiOutcome create_character(const std::string& name, int skin_color = 0);
  Json delete_character(long long char_id);
  Json get_character(long long char_id);
  // The answer's `character` object; nothing on failure or without it.
  std::optional<Json> connect_character(long long char_id);
  void sync_state(long long char_id, const Json& state, const std::atomic<bool>* cancel = nullptr);
  void disconnect_character(long long char_id, const Json& state);

  // Cuts every request in flight short and fails every later one at once
  // (the program is ending).
  void abandon_requests() { abandoned_ = true; }

  // The stored access token; nothing before the first successful login.
  std::optional<std::string> access_token() const;

  // Posts getter() every sync period from a background thread until stopped.
  // A new start stops the running timer first; at most one exists.
  void start_auto_sync(long long char_id, StateGetter getter);
  // Cancels the timer; a sync step running now does not arm another, and
  // its request is abandoned. Returns once the timer's thread has ended.
  void stop_auto_sync();
  bool auto_sync_running() const;

  // Opens WEB_URL + path in the user's browser and returns at once.
  void open_web(const std::string& path = "");
  // Replaces how URLs are opened (tests, headless runs).
  void set_web_opener(std::function<void(const std::string& url)> f) { opener_ = std::move(f); }

 private:
  struct Timer {
    std::mutex m;
    std::condition_variable cv;
    bool stopped = false;
    std::atomic<bool> cancel{false};
    std::thread thread;
  };
  void timer_loop(Timer& t, long long char_id, const StateGetter& getter);
  // Stops the running timer, if any, cancelling a sync in flight and
  // waiting for its thread; the caller holds timer_m_.
  void end_timer_locked();

  ApiConfig cfg_;
  mutable std::mutex token_m_;
  std::optional<std::string> access_token_, refresh_token_;
  mutable std::mutex timer_m_;  // start and stop exclude each other
  std::unique_ptr<Timer> timer_;
  std::function<void(const std::string&)> opener_;
  std::atomic<bool> abandoned_{false};
};

// The character record of a server character object: its numbers under
// the record's names, sex "M", `xp_next` = level × 12, 12 empty inventory
// slots, no equipment, `_api_id` = id. Missing or malformed fields take the
// values of a new character (name "Héroe"); no `_api_id` without an integer
// id.
Record api_char_to_game(const Json& c);

// The API state record of the live game objects.
Json game_state_to_api(const Player& player, const Stats& stats, int gold);
// The API state record of a character record, with the defaults of a new
// character for absent keys (sent when leaving a game).
Json record_state_to_api(const Record& rec);

// Opens a URL with the desktop's opener (xdg-open) without a shell and
// without waiting; a failure is ignored.
void open_url_in_browser(const std::string& url);

// The host part of an http(s) URL ("https://juego.example:8443/x" →
// "juego.example"); the text itself when it has no scheme.
std::string url_host(const std::string& url);

}  // namespace tv
