#include "server/api.hpp"

#include <charconv>
#include <nlohmann/json.hpp>

#include "common/json_reader.hpp"
#include "server/game_rules.hpp"
#include "server/security.hpp"
#include "server/web_pages.hpp"

namespace tv::server {

using nlohmann::json;

std::int64_t system_clock_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

ApiResponse error_response(int status, const std::string& detail) {
  return {status, json{{"detail", detail}}.dump()};
}

namespace {

ApiResponse ok(const json& j, int status = 200) { return {status, j.dump()}; }

const std::string kPrefix = "/api/v1";

// The bearer token of an Authorization header, or "".
std::string bearer(const std::string& header) {
  constexpr std::string_view kScheme = "Bearer ";
  if (header.size() <= kScheme.size()) return "";
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(header[i])) !=
        std::tolower(static_cast<unsigned char>(kScheme[i])))
      return "";
  return header.substr(kScheme.size());
}

// A positive id written in decimal digits only.
std::optional<std::int64_t> parse_id(std::string_view s) {
  if (s.empty() || s.size() > 18) return std::nullopt;
  std::int64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v <= 0) return std::nullopt;
  return v;
}

// The request body as a JSON object, or an error response.
std::optional<json> body_object(const ApiRequest& req, ApiResponse& err) {
  auto j = parse_json(req.body);
  if (!j || !j->is_object()) {
    err = error_response(400, "El cuerpo debe ser un objeto JSON.");
    return std::nullopt;
  }
  return j;
}

// A required text member, or an error response.
bool text_member(const json& j, const char* key, std::string& out, ApiResponse& err) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) {
    err = error_response(422, std::string("Falta el campo '") + key + "' (texto).");
    return false;
  }
  out = it->get<std::string>();
  return true;
}

}  // namespace

Api::Api(Storage& storage, Clock clock, ApiOptions options)
    : storage_(storage), clock_(std::move(clock)), options_(options) {}

ApiResponse Api::handle(const ApiRequest& req) {
  std::string path = req.target.substr(0, req.target.find('?'));
  try {
    return route(req, path);
  } catch (const std::exception&) {
    return error_response(500, "Error interno del servidor.");
  }
}

std::optional<std::int64_t> Api::account_for_token(const std::string& token) {
  if (token.empty() || token.size() > 256) return std::nullopt;
  return storage_.find_token(TokenKind::access, token_hash(token), clock_());
}

ApiResponse Api::route(const ApiRequest& req, const std::string& path) {
  const std::string& m = req.method;
  if (path == "/" || path == "/register") {
    if (m != "GET" && m != "HEAD") return error_response(405, "Método no permitido.");
    return {200, path == "/" ? home_page() : register_page(), "text/html; charset=utf-8"};
  }
  if (path.rfind(kPrefix + "/", 0) != 0) return error_response(404, "No encontrado.");
  std::string p = path.substr(kPrefix.size());

  if (p == "/health") return ok({{"status", "ok"}});
  if (p == "/auth/register") {
    if (m != "POST") return error_response(405, "Método no permitido.");
    return do_register(req);
  }
  if (p == "/auth/login") {
    if (m != "POST") return error_response(405, "Método no permitido.");
    return do_login(req);
  }
  if (p == "/auth/refresh") {
    if (m != "POST") return error_response(405, "Método no permitido.");
    return do_refresh(req);
  }

  // Everything else needs a valid access token.
  bool known = p == "/auth/me" || p == "/characters/mine" || p == "/characters/" ||
               p == "/characters" || p == "/game/sync" || p.rfind("/characters/", 0) == 0 ||
               p.rfind("/game/connect/", 0) == 0 || p.rfind("/game/disconnect/", 0) == 0;
  if (!known) return error_response(404, "No encontrado.");
  auto account_id = account_for_token(bearer(req.authorization));
  if (!account_id) return error_response(401, "Sesión inválida o vencida.");

  if (p == "/auth/me") {
    if (m != "GET") return error_response(405, "Método no permitido.");
    auto a = storage_.find_account(*account_id);
    if (!a) return error_response(401, "Sesión inválida o vencida.");
    return ok({{"id", a->id}, {"username", a->username}, {"email", a->email}});
  }
  if (p == "/characters/mine") {
    if (m != "GET") return error_response(405, "Método no permitido.");
    json arr = json::array();
    for (const CharacterRow& r : storage_.list_characters(*account_id))
      arr.push_back(character_json(r));
    return ok(arr);
  }
  if (p == "/characters/" || p == "/characters") {
    if (m != "POST") return error_response(405, "Método no permitido.");
    ApiResponse err;
    auto body = body_object(req, err);
    if (!body) return err;
    std::string name;
    if (!text_member(*body, "name", name, err)) return err;
    name = trim_name(name);
    if (std::string e = check_character_name(name); !e.empty()) return error_response(422, e);
    int skin = 0;
    if (auto it = body->find("skin_color"); it != body->end()) {
      if (!it->is_number_integer() || it->get<std::int64_t>() < 0 ||
          it->get<std::int64_t>() >= kSkinColors)
        return error_response(422, "skin_color: debe ser un entero de 0 a 5.");
      skin = it->get<int>();
    }
    CharacterRow row = new_character_row(*account_id, name, skin);
    switch (storage_.create_character(row, kCharactersPerAccount)) {
      case Storage::CreateResult::name_taken:
        return error_response(409, "Ya existe un personaje con ese nombre.");
      case Storage::CreateResult::limit_reached:
        return error_response(409, "Llegaste al límite de 5 personajes por cuenta.");
      case Storage::CreateResult::created:
        break;
    }
    return ok(character_json(row), 201);
  }
  if (p.rfind("/characters/", 0) == 0) {
    auto id = parse_id(std::string_view(p).substr(std::string_view("/characters/").size()));
    if (!id) return error_response(404, "Personaje no encontrado.");
    if (m == "GET") {
      auto row = storage_.find_character(*account_id, *id);
      if (!row) return error_response(404, "Personaje no encontrado.");
      return ok(character_json(*row));
    }
    if (m == "DELETE") {
      if (!storage_.delete_character(*account_id, *id))
        return error_response(404, "Personaje no encontrado.");
      return ok({{"message", "Personaje eliminado"}, {"id", *id}});
    }
    return error_response(405, "Método no permitido.");
  }
  if (p.rfind("/game/connect/", 0) == 0) {
    if (m != "POST") return error_response(405, "Método no permitido.");
    auto id = parse_id(std::string_view(p).substr(std::string_view("/game/connect/").size()));
    std::optional<CharacterRow> row;
    if (id) row = storage_.find_character(*account_id, *id);
    if (!row) return error_response(404, "Personaje no encontrado.");
    return ok({{"character", character_json(*row)}});
  }
  // The two state writers share the checks: the record is refused whole,
  // with nothing stored, when any field is off.
  std::optional<std::int64_t> id;
  const json* state = nullptr;
  ApiResponse err;
  std::optional<json> body;
  if (m != "POST") return error_response(405, "Método no permitido.");
  body = body_object(req, err);
  if (!body) return err;
  if (p == "/game/sync") {
    auto it = body->find("char_id");
    if (it == body->end() || !it->is_number_integer())
      return error_response(422, "Falta el campo 'char_id' (entero).");
    if (it->get<std::int64_t>() > 0) id = it->get<std::int64_t>();
  } else {
    id = parse_id(std::string_view(p).substr(std::string_view("/game/disconnect/").size()));
  }
  if (!id || !storage_.find_character(*account_id, *id))
    return error_response(404, "Personaje no encontrado.");
  auto st = body->find("state");
  if (st == body->end()) return error_response(422, "Falta el campo 'state' (objeto).");
  state = &*st;
  StateRecord record;
  if (std::string e = parse_state(*state, record); !e.empty()) return error_response(422, e);
  if (!storage_.store_state(*account_id, *id, record))
    return error_response(404, "Personaje no encontrado.");
  return ok({{"message", "Estado guardado"}});
}

ApiResponse Api::do_register(const ApiRequest& req) {
  ApiResponse err;
  auto body = body_object(req, err);
  if (!body) return err;
  std::string email, username, password;
  if (!text_member(*body, "email", email, err) || !text_member(*body, "username", username, err) ||
      !text_member(*body, "password", password, err))
    return err;
  email = trim_name(email);
  username = normalise_username(username);
  for (const std::string& e :
       {check_email(email), check_username(username), check_password(password)})
    if (!e.empty()) return error_response(422, e);
  if (storage_.find_account_by_name(username)) return error_response(409, "Ese usuario ya existe.");
  std::string hash = hash_password(password);
  auto id = storage_.create_account(username, email, hash, clock_());
  if (!id) return error_response(409, "Ese usuario ya existe.");
  return ok({{"message", "Cuenta creada"}, {"id", *id}, {"username", username}}, 201);
}

ApiResponse Api::do_login(const ApiRequest& req) {
  if (login_blocked(req.remote))
    return error_response(429, "Demasiados intentos fallidos. Esperá un minuto.");
  ApiResponse err;
  auto body = body_object(req, err);
  if (!body) return err;
  std::string username, password;
  if (!text_member(*body, "username", username, err) ||
      !text_member(*body, "password", password, err))
    return err;
  username = normalise_username(username);
  auto account = storage_.find_account_by_name(username);
  // An unknown user still costs one hash check, so timing tells nothing.
  static const std::string kDummy = hash_password("tolvane-dummy-password");
  bool good = verify_password(account ? account->password_hash : kDummy, password) && account;
  if (!good) {
    note_login_failure(req.remote);
    return error_response(401, "Usuario o contraseña incorrectos.");
  }
  return issue_tokens(account->id);
}

ApiResponse Api::do_refresh(const ApiRequest& req) {
  ApiResponse err;
  auto body = body_object(req, err);
  if (!body) return err;
  std::string token;
  if (!text_member(*body, "refresh_token", token, err)) return err;
  if (token.size() > 256) return error_response(401, "Sesión inválida o vencida.");
  std::string h = token_hash(token);
  auto account = storage_.find_token(TokenKind::refresh, h, clock_());
  if (!account) return error_response(401, "Sesión inválida o vencida.");
  storage_.delete_token(h);
  return issue_tokens(*account);
}

ApiResponse Api::issue_tokens(std::int64_t account_id) {
  std::int64_t now = clock_();
  std::string access = new_token(), refresh = new_token();
  storage_.store_token(account_id, TokenKind::access, token_hash(access),
                       now + options_.access_token_ttl, now);
  storage_.store_token(account_id, TokenKind::refresh, token_hash(refresh),
                       now + options_.refresh_token_ttl, now);
  return ok({{"access_token", access},
             {"refresh_token", refresh},
             {"token_type", "bearer"},
             {"expires_in", options_.access_token_ttl}});
}

bool Api::login_blocked(const std::string& remote) {
  std::lock_guard lock(limiter_mu_);
  auto it = failures_.find(remote);
  if (it == failures_.end()) return false;
  if (it->second.first != clock_() / 60) {
    failures_.erase(it);
    return false;
  }
  return it->second.second >= options_.login_failures_per_minute;
}

void Api::note_login_failure(const std::string& remote) {
  std::lock_guard lock(limiter_mu_);
  std::int64_t minute = clock_() / 60;
  if (failures_.size() > 10000) failures_.clear();  // bounded memory under a flood
  auto& entry = failures_[remote];
  if (entry.first != minute) entry = {minute, 0};
  ++entry.second;
}

}  // namespace tv::server
