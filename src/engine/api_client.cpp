/*
 * Talks to the game server over HTTP through a libcurl loaded at run time, turning every outcome
 * into JSON: a parsed answer, or an object with "error", "status" and "detail" that is_api_error
 * recognizes. request runs one transfer whose callbacks share a Transfer record for body, status
 * line and cancellation; api_answer interprets the result. login stores the tokens later
 * authenticated calls send. A timer thread can sync a character's state each period until stopped,
 * and free functions convert between server objects and game records.
 */
#include "engine/api_client.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/json_reader.hpp"
#include "engine/curl_library.hpp"
#include "engine/player.hpp"
#include "engine/stats.hpp"

namespace tv {

namespace {

// Bound on error text built from structured details; a plain string detail is returned whole.
constexpr std::size_t kMaxDetailChars = 300;

// The detail of an error answer as text: a text as it is; anything else
// (FastAPI sends lists of validation errors) as its "msg" members joined, or
// as compact JSON.
std::string detail_text(const Json& d) {
  if (d.is_string()) return d.get<std::string>();
  std::string out;
  if (d.is_array()) {
    for (const Json& e : d)
      if (e.is_object() && e.contains("msg") && e["msg"].is_string()) {
        if (!out.empty()) out += "; ";
        out += e["msg"].get<std::string>();
      }
  }
  // Nothing usable becomes compact JSON, with invalid UTF-8 replaced rather than making dump
  // throw.
  if (out.empty()) out = d.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (out.size() > kMaxDetailChars) out = out.substr(0, kMaxDetailChars) + "...";
  return out;
}

// State of one transfer, handed to all three callbacks through their user pointer. cancel may be
// null; abandoned always points at the client's flag.
struct Transfer {
  std::string body;
  std::string status_line;
  std::size_t max_body = 0;
  bool too_large = false;
  const std::atomic<bool>* cancel = nullptr;
  const std::atomic<bool>* abandoned = nullptr;
};

std::size_t on_body(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t len = size * n;
  // Checked before appending, so body never exceeds max_body; returning less than len makes
  // libcurl fail the transfer, and too_large lets request name the cause.
  if (t->body.size() + len > t->max_body) {
    t->too_large = true;
    return 0;  // aborts the transfer
  }
  t->body.append(data, len);
  return len;
}

std::size_t on_header(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t len = size * n;
  std::string_view line(data, len);
  // The status line of the final answer (after any "100 Continue").
  if (line.substr(0, 5) == "HTTP/") {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    // Each header line arrives alone and every status line overwrites the last, so "HTTP/1.1 404
    // Not Found" leaves "404 Not Found" and a final status replaces an interim one; a line with no
    // space leaves empty text.
    const std::size_t sp = line.find(' ');
    t->status_line =
        sp == std::string_view::npos ? std::string() : std::string(line.substr(sp + 1));
    if (t->status_line.size() > 200) t->status_line.resize(200);
  }
  return len;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  // A nonzero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK, when either the caller's
  // cancel flag or the client's abandoned flag is set.
  return (t->cancel && t->cancel->load()) || t->abandoned->load() ? 1 : 0;
}

// A whole number of a server object, or `fallback`.
long long json_int(const Json& o, const char* key, long long fallback) {
  auto it = o.find(key);
  if (it == o.end()) return fallback;
  // The library also reports unsigned values as integers, so the unsigned case is split out first
  // and clamped to INT64_MAX.
  if (it->is_number_integer()) {
    if (it->is_number_unsigned())
      return static_cast<long long>(std::min<std::uint64_t>(it->get<std::uint64_t>(), INT64_MAX));
    return it->get<long long>();
  }
  if (it->is_number_float()) {
    const double d = it->get<double>();
    // Floats are truncated toward zero: 3.9 gives 3, -2.5 gives -2. Non-finite values, magnitudes
    // of 9e15 or more, strings and other types take the fallback.
    if (std::isfinite(d) && std::fabs(d) < 9e15) return static_cast<long long>(std::trunc(d));
  }
  return fallback;
}

int clamp_int(long long v) {
  return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// Any object with an "error" member counts, including one the server sent as its answer.
bool is_api_error(const Json& result) { return result.is_object() && result.contains("error"); }

std::string api_error_detail(const Json& result) {
  if (!result.is_object()) return "Error";
  auto it = result.find("detail");
  if (it == result.end() || it->is_null()) return "Error";
  return detail_text(*it);
}

// Status 0 marks failures found on this side (no library, transport, empty or unparsable answer);
// server refusals keep their HTTP status.
Json api_error(int status, std::string detail) {
  return Json{{"error", true}, {"status", status}, {"detail", std::move(detail)}};
}

ApiClient::ApiClient(ApiConfig cfg) : cfg_(std::move(cfg)) { opener_ = open_url_in_browser; }

// Stopping the timer joins its thread, which uses this, before any member goes away.
ApiClient::~ApiClient() { stop_auto_sync(); }

Json ApiClient::request(const char* method, const std::string& path, const Json* data, bool auth,
                        const std::atomic<bool>* cancel) {
  const std::string url = cfg_.api_base + path;
  if (abandoned_) return api_error(0, "Sin conexión: cancelado");
  const CurlLibrary* curl = curl_library();
  if (!curl) return api_error(0, "Sin conexión: falta la biblioteca libcurl");
  CURL* h = curl->easy_init();
  if (!h) return api_error(0, "Sin conexión: no se pudo iniciar la conexión");
  Transfer t;
  t.max_body = cfg_.max_body;
  t.cancel = cancel;
  t.abandoned = &abandoned_;
  char errbuf[CURL_ERROR_SIZE] = {0};

  curl_slist* headers = curl->slist_append(nullptr, "Content-Type: application/json");
  if (auth) {
    // The token is read under token_m_ because login may replace it while the timer thread is
    // sending.
    std::lock_guard lock(token_m_);
    if (access_token_)
      headers = curl->slist_append(headers, ("Authorization: Bearer " + *access_token_).c_str());
  }
  std::string body;
  if (data && !data->is_null() && !data->empty())
    body = data->dump(-1, ' ', false, Json::error_handler_t::replace);

  curl->easy_setopt(h, CURLOPT_URL, url.c_str());
  curl->easy_setopt(h, CURLOPT_CUSTOMREQUEST, method);
  // POST always sends its body fields, even empty; other methods only when there is a body.
  // libcurl does not copy POSTFIELDS, so body must live until easy_perform returns.
  if (std::string_view(method) == "POST") {
    curl->easy_setopt(h, CURLOPT_POST, 1L);
    curl->easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
    curl->easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  } else if (!body.empty()) {
    curl->easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
    curl->easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  curl->easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  // Only http and https, no redirects followed, no signals (requests run on several threads), one
  // timeout for the whole transfer, and verified TLS peers and host names.
  curl->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl->easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl->easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(cfg_.timeout.count()));
  curl->easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl->easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!cfg_.ca_file.empty()) curl->easy_setopt(h, CURLOPT_CAINFO, cfg_.ca_file.c_str());
  // Lets libcurl refuse an answer announced as larger than the bound; on_body enforces the same
  // bound on the bytes actually received.
  curl->easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(cfg_.max_body));
  curl->easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl->easy_setopt(h, CURLOPT_WRITEDATA, &t);
  curl->easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl->easy_setopt(h, CURLOPT_HEADERDATA, &t);
  curl->easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl->easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl->easy_setopt(h, CURLOPT_XFERINFODATA, &t);
  curl->easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);

  const CURLcode rc = curl->easy_perform(h);
  long status = 0;
  curl->easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  curl->slist_free_all(headers);
  curl->easy_cleanup(h);

  if (rc != CURLE_OK) {
    std::string why;
    // too_large is tested first because an abort from on_body surfaces as a write error, not as
    // CURLE_FILESIZE_EXCEEDED.
    if (t.too_large || rc == CURLE_FILESIZE_EXCEEDED)
      why = "respuesta demasiado grande";
    else if (rc == CURLE_ABORTED_BY_CALLBACK)
      why = "cancelado";
    else if (rc == CURLE_OPERATION_TIMEDOUT)
      why = "tiempo de espera agotado";
    else
      why = errbuf[0] ? std::string(errbuf) : std::string(curl->easy_strerror(rc));
    return api_error(0, "Sin conexión: " + why);
  }
  return api_answer(status, t.status_line, t.body);
}

Json api_answer(long status, const std::string& status_line, const std::string& body) {
  // Example: 422 with {"detail":[{"msg":"x"}]} gives status 422 and detail "x"; a 502 with an HTML
  // body gives its status line, such as "502 Bad Gateway", or "502" when there was none.
  if (status >= 400) {
    auto parsed = parse_json(body);
    if (parsed && parsed->is_object() && parsed->contains("detail") &&
        !(*parsed)["detail"].is_null())
      return api_error(static_cast<int>(status), detail_text((*parsed)["detail"]));
    std::string line = status_line.empty() ? std::to_string(status) : status_line;
    return api_error(static_cast<int>(status), line);
  }
  // Below 400 (an unfollowed 3xx lands here too) the body must be JSON; any type is returned,
  // object or not.
  if (body.empty()) return api_error(0, "Sin conexión: respuesta vacía");
  std::string err;
  auto parsed = parse_json(body, &err);
  if (!parsed) return api_error(0, "Sin conexión: respuesta no válida (" + err + ")");
  return std::move(*parsed);
}

ApiOutcome ApiClient::login(const std::string& username, const std::string& password) {
  const Json data = {{"username", username}, {"password", password}};
  Json r = request("POST", "/auth/login", &data, false);
  if (is_api_error(r)) return {std::nullopt, api_error_detail(r)};
  if (!r.is_object() || !r.contains("access_token") || !r["access_token"].is_string())
    return {std::nullopt, "Sin conexión: respuesta sin token"};
  {
    // The tokens change only after a string access_token arrived; a missing or non-string refresh
    // token clears the stored one.
    std::lock_guard lock(token_m_);
    access_token_ = r["access_token"].get<std::string>();
    auto rt = r.find("refresh_token");
    refresh_token_ =
        rt != r.end() && rt->is_string() ? std::optional(rt->get<std::string>()) : std::nullopt;
  }
  return {std::move(r), ""};
}

ApiOutcome ApiClient::register_account(const std::string& email, const std::string& username,
                                       const std::string& password) {
  const Json data = {{"email", email}, {"username", username}, {"password", password}};
  Json r = request("POST", "/auth/register", &data, false);
  if (is_api_error(r)) return {std::nullopt, api_error_detail(r)};
  std::string msg = "Cuenta creada";
  if (r.is_object() && r.contains("message") && r["message"].is_string())
    msg = r["message"].get<std::string>();
  return {Json(msg), ""};
}

Json ApiClient::get_me() { return request("GET", "/auth/me", nullptr, true); }

Json ApiClient::get_my_characters() {
  Json r = request("GET", "/characters/mine", nullptr, true);
  if (!r.is_array()) return Json::array();
  // One malformed entry discards the whole list, and an error answer also yields an empty array.
  for (const Json& e : r)
    if (!e.is_object() || !e.contains("id") || !e["id"].is_number_integer()) return Json::array();
  return r;
}

ApiOutcome ApiClient::create_character(const std::string& name, int skin_color) {
  const Json data = {{"name", name}, {"skin_color", skin_color}};
  Json r = request("POST", "/characters/", &data, true);
  if (is_api_error(r)) return {std::nullopt, api_error_detail(r)};
  return {std::move(r), ""};
}

Json ApiClient::delete_character(long long id) {
  return request("DELETE", "/characters/" + std::to_string(id), nullptr, true);
}

Json ApiClient::get_character(long long id) {
  return request("GET", "/characters/" + std::to_string(id), nullptr, true);
}

std::optional<Json> ApiClient::connect_character(long long id) {
  Json r = request("POST", "/game/connect/" + std::to_string(id) + "?device=pc", nullptr, true);
  if (is_api_error(r) || !r.is_object()) return std::nullopt;
  auto c = r.find("character");
  if (c == r.end() || !c->is_object()) return std::nullopt;
  return *c;
}

void ApiClient::sync_state(long long id, const Json& state, const std::atomic<bool>* cancel) {
  const Json data = {{"char_id", id}, {"state", state}, {"device", "pc"}};
  // The answer is dropped; cancel lets a stopping timer abort a sync in flight.
  request("POST", "/game/sync", &data, true, cancel);
}

void ApiClient::disconnect_character(long long id, const Json& state) {
  const Json data = {{"state", state}};
  request("POST", "/game/disconnect/" + std::to_string(id), &data, true);
}

std::optional<std::string> ApiClient::access_token() const {
  std::lock_guard lock(token_m_);
  return access_token_;
}

void ApiClient::start_auto_sync(long long char_id, StateGetter getter) {
  std::lock_guard lock(timer_m_);
  // Any previous timer is stopped and joined first, so at most one runs. The Timer lives on the
  // heap, so the reference the thread holds stays valid until end_timer_locked resets it.
  end_timer_locked();
  timer_ = std::make_unique<Timer>();
  Timer& t = *timer_;
  t.thread = std::thread([this, &t, char_id, g = std::move(getter)] { timer_loop(t, char_id, g); });
}

void ApiClient::stop_auto_sync() {
  std::lock_guard lock(timer_m_);
  end_timer_locked();
}

// The caller must hold timer_m_. cancel aborts a sync in flight through on_progress and stopped
// ends the wait, so the join returns promptly; timer_loop itself takes only t.m, never timer_m_.
void ApiClient::end_timer_locked() {
  if (!timer_) return;
  {
    std::lock_guard tl(timer_->m);
    timer_->stopped = true;
    timer_->cancel = true;
  }
  timer_->cv.notify_all();
  timer_->thread.join();
  timer_.reset();
}

bool ApiClient::auto_sync_running() const {
  std::lock_guard lock(timer_m_);
  return timer_ != nullptr;
}

void ApiClient::timer_loop(Timer& t, long long char_id, const StateGetter& getter) {
  std::unique_lock lock(t.m);
  for (;;) {
    // The one-shot wait; a stop wakes it at once.
    if (t.cv.wait_for(lock, cfg_.sync_period, [&] { return t.stopped; })) return;
    // The lock is dropped while the getter and the request run, so a stop can set its flags
    // meanwhile.
    lock.unlock();
    try {
      Json state = getter ? getter() : Json();
      if (!state.is_null() && !state.empty()) sync_state(char_id, state, &t.cancel);
    } catch (...) {
      // A failing getter or request waits for the next period.
    }
    lock.lock();
    // The re-arm happens under the lock, so a stop either comes before it
    // (and ends the loop here) or after it (and cancels the new wait).
    if (t.stopped) return;
  }
}

void ApiClient::open_web(const std::string& path) {
  if (opener_) opener_(cfg_.web_url + path);
}

void open_url_in_browser(const std::string& url) {
  // Two forks: the opener is adopted by init, so nothing is left to reap and
  // the caller never waits for the browser.
  const pid_t pid = ::fork();
  // A failed fork just gives up; an exec failure exits the grandchild with 127, which nobody
  // reads.
  if (pid < 0) return;
  if (pid == 0) {
    const pid_t inner = ::fork();
    if (inner == 0) {
      const char* argv[] = {"xdg-open", url.c_str(), nullptr};
      ::execvp("xdg-open", const_cast<char* const*>(argv));
      ::_exit(127);
    }
    ::_exit(0);
  }
  int status = 0;
  // Only the short-lived middle child is reaped, retrying when a signal interrupts the wait.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

std::string url_host(const std::string& url) {
  std::string_view s = url;
  const std::size_t scheme = s.find("://");
  if (scheme != std::string_view::npos) s.remove_prefix(scheme + 3);
  s = s.substr(0, s.find_first_of("/?#"));
  if (const std::size_t at = s.rfind('@'); at != std::string_view::npos) s.remove_prefix(at + 1);
  if (!s.empty() && s.front() == '[') return std::string(s.substr(0, s.find(']') + 1));
  return std::string(s.substr(0, s.find(':')));
}

Record api_char_to_game(const Json& c) {
  // A non-object is read as an empty object, so every field takes its fallback.
  const Json o = c.is_object() ? c : Json::object();
  const Record fresh = new_character("", "M", 0);
  auto num = [&](const char* key, const char* record_key) {
    // Missing or unusable numbers take the value a fresh character record holds under the game's
    // key.
    return clamp_int(json_int(o, key, fresh.value(record_key, 0)));
  };
  Record r = Record::object();
  r["name"] = o.contains("name") && o["name"].is_string() ? o["name"].get<std::string>()
                                                          : std::string("Héroe");
  r["sex"] = "M";
  r["color_idx"] = clamp_int(json_int(o, "skin_color", 0));
  const int level = num("level", "level");
  r["level"] = level;
  r["xp"] = num("xp", "xp");
  // Derived, not read: level 5 gives 60.
  r["xp_next"] = clamp_int(static_cast<long long>(level) * 12);
  r["hp"] = num("hp", "hp");
  r["max_hp"] = num("max_hp", "max_hp");
  r["mana"] = num("mana", "mana");
  r["max_mana"] = num("max_mana", "max_mana");
  // Server names map to the record's own keys: strength to fuerza, dexterity to destreza, hunting
  // to caza, sleep_val to sueno, hunger to hambre, position_x and position_y to col and row.
  r["fuerza"] = num("strength", "fuerza");
  r["destreza"] = num("dexterity", "destreza");
  r["caza"] = num("hunting", "caza");
  r["sueno"] = num("sleep_val", "sueno");
  r["hambre"] = num("hunger", "hambre");
  r["energy"] = num("energy", "energy");
  r["gold"] = num("gold", "gold");
  r["col"] = num("position_x", "col");
  r["row"] = num("position_y", "row");
  // Inventory is twelve empty slots and equipment empty; neither is read from the server object.
  r["inventory"] = Record::array();
  for (int i = 0; i < 12; ++i) r["inventory"].push_back(nullptr);
  r["equipment"] = Record::object();
  if (o.contains("id") && o["id"].is_number_integer()) r["_api_id"] = json_int(o, "id", 0);
  return r;
}

Json game_state_to_api(const Player& player, const Stats& stats, int gold) {
  // Live game values under the server's key names, the reverse of api_char_to_game's mapping;
  // map_id is always "main".
  return Json{{"hp", player.hp},
              {"mana", player.mana},
              {"xp", stats.xp},
              {"gold", gold},
              {"level", stats.level},
              {"strength", stats.fuerza},
              {"dexterity", stats.destreza},
              {"hunting", stats.caza},
              {"energy", stats.energy},
              {"hunger", stats.hambre},
              {"sleep_val", stats.sueno},
              {"position_x", player.col},
              {"position_y", player.row},
              {"map_id", "main"}};
}

Json record_state_to_api(const Record& rec) {
  // A non-object is read as empty, so every field takes the default written here.
  const Record r = rec.is_object() ? rec : Record::object();
  return Json{{"hp", record_int(r, "hp", 100)},
              {"mana", record_int(r, "mana", 80)},
              {"xp", record_int(r, "xp", 0)},
              {"gold", record_int(r, "gold", 0)},
              {"level", record_int(r, "level", 1)},
              {"strength", record_int(r, "fuerza", 5)},
              {"dexterity", record_int(r, "destreza", 5)},
              {"hunting", record_int(r, "caza", 1)},
              {"energy", record_int(r, "energy", 720)},
              {"hunger", record_int(r, "hambre", 100)},
              {"sleep_val", record_int(r, "sueno", 100)},
              {"position_x", record_int(r, "col", 3)},
              {"position_y", record_int(r, "row", 3)},
              {"map_id", "main"}};
}

}  // namespace tv
