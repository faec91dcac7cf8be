/*
 * Validates what clients send and derives character stats from level. The account checks work on
 * bytes and ASCII, while character names are measured in UTF-8 code points. parse_state reads
 * level first, because the allowed hp and mana depend on the maximums computed from it, and then
 * checks each field against its own range, stopping at the first error.
 */
#include "server/game_rules.hpp"

#include <algorithm>
#include <cctype>
#include <limits>

namespace tv::server {

namespace {

std::string trim(const std::string& s) {
  // Takes unsigned char so bytes above 0x7F are compared without sign trouble.
  auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t b = 0, e = s.size();
  while (b < e && blank(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && blank(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Number of code points of valid UTF-8 without control characters, or -1.
long utf8_length(const std::string& s) {
  long n = 0;
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; a stray
    // continuation byte or 0xF8 and above gives 0 and fails. E.g. "Ñu" = C3 91 75 counts 2.
    std::size_t len = c < 0x80         ? 1
                      : (c >> 5) == 6  ? 2
                      : (c >> 4) == 14 ? 3
                      : (c >> 3) == 30 ? 4
                                       : 0;
    if (len == 0 || i + len > s.size()) return -1;
    // Only single-byte characters are tested for control codes (below 0x20 and DEL).
    if (len == 1 && (c < 0x20 || c == 0x7F)) return -1;
    // Each following byte must have the form 10xxxxxx.
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return -1;
    i += len;
    ++n;
  }
  return n;
}

int grow(int v, int levels) {
  // Truncates after every step, not once at the end: 100 goes to 105, 110 (110.25) and 115
  // (115.5); 80 goes to 84, 88 and 92.
  for (int i = 0; i < levels; ++i) v = static_cast<int>(static_cast<double>(v) * 1.05);
  return v;
}

}  // namespace

std::string normalise_username(const std::string& raw) {
  std::string s = trim(raw);
  // Only ASCII letters are lowered; other bytes pass through and check_username then rejects them.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string check_username(const std::string& u) {
  // Lengths are in bytes; after normalisation no upper-case letter can remain, so the allowed set
  // is lower-case only.
  if (u.size() < kUsernameMin) return "Usuario: mínimo 3 caracteres.";
  if (u.size() > kUsernameMax) return "Usuario: máximo 30 caracteres.";
  bool ok = std::all_of(u.begin(), u.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
  });
  if (!ok) return "Usuario: solo letras, números, punto, guion y guion bajo.";
  return "";
}

std::string check_email(const std::string& email) {
  auto at = email.find('@');
  // Requires exactly one '@', not in first place, within 254 bytes.
  bool ok = email.size() <= 254 && at != std::string::npos && at > 0 &&
            email.find('@', at + 1) == std::string::npos;
  if (ok) {
    std::string domain = email.substr(at + 1);
    auto dot = domain.find('.');
    ok = dot != std::string::npos && dot > 0 && domain.back() != '.' &&
         domain.find("..") == std::string::npos;
    ok = ok && std::none_of(email.begin(), email.end(), [](char c) {
           auto u = static_cast<unsigned char>(c);
           return u <= 0x20 || u == 0x7F;
         });
  }
  return ok ? "" : "Email inválido.";
}

std::string check_password(const std::string& password) {
  // Counted in bytes, so a multi-byte character counts more than once.
  if (password.size() < kPasswordMin) return "Contraseña: mínimo 8 caracteres.";
  if (password.size() > kPasswordMax) return "Contraseña: máximo 128 caracteres.";
  return "";
}

std::string trim_name(const std::string& raw) { return trim(raw); }

std::string check_character_name(const std::string& name) {
  long n = utf8_length(name);
  if (n < 0) return "Nombre inválido.";
  // Code points, not bytes: twenty accented letters, forty bytes, still pass.
  if (n < static_cast<long>(kCharNameMin) || n > static_cast<long>(kCharNameMax))
    return "Nombre: entre 2 y 20 caracteres.";
  return "";
}

// Levels outside 1..kMaxLevel are clamped, so level 0 gets the level-1 value 100.
int max_hp_for_level(int level) { return grow(100, std::clamp(level, 1, kMaxLevel) - 1); }
int max_mana_for_level(int level) { return grow(80, std::clamp(level, 1, kMaxLevel) - 1); }

// Only these three fields are set; the rest keep CharacterRow's defaults.
CharacterRow new_character_row(std::int64_t account_id, const std::string& name, int skin_color) {
  CharacterRow r;
  r.account_id = account_id;
  r.name = name;
  r.skin_color = skin_color;
  return r;
}

std::string parse_state(const nlohmann::json& j, StateRecord& out) {
  if (!j.is_object()) return "state: se esperaba un objeto.";
  auto get = [&](const char* key, std::int64_t lo, std::int64_t hi,
                 std::int64_t& v) -> std::string {
    auto it = j.find(key);
    if (it == j.end()) return std::string("state.") + key + ": falta.";
    // A float such as 5.0 is not an integer here and is rejected.
    if (!it->is_number_integer()) return std::string("state.") + key + ": debe ser un entero.";
    // Unsigned values above the int64 maximum are refused before get<std::int64_t> would wrap
    // them.
    if (it->is_number_unsigned() &&
        it->get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return std::string("state.") + key + ": fuera de rango.";
    v = it->get<std::int64_t>();
    if (v < lo || v > hi)
      return std::string("state.") + key + ": fuera de rango (" + std::to_string(lo) + " a " +
             std::to_string(hi) + ").";
    return "";
  };
  std::int64_t v = 0;
  StateRecord s;
  std::string e;
  // Once e holds an error, later fields are skipped, so only the first problem is reported.
  auto field = [&](const char* key, std::int64_t lo, std::int64_t hi, auto& dst) {
    if (!e.empty()) return;
    e = get(key, lo, hi, v);
    if (e.empty()) dst = static_cast<std::remove_reference_t<decltype(dst)>>(v);
  };
  field("level", 1, kMaxLevel, s.level);
  // Returns before the maximums are derived from a level that failed.
  if (!e.empty()) return e;
  s.max_hp = max_hp_for_level(s.level);
  s.max_mana = max_mana_for_level(s.level);
  // With level 2 the maximum HP is 105, so an hp of 106 is out of range.
  field("hp", 0, s.max_hp, s.hp);
  field("mana", 0, s.max_mana, s.mana);
  field("xp", 0, 1'000'000'000'000LL, s.xp);
  field("gold", 0, 1'000'000'000LL, s.gold);
  field("strength", 0, 100'000, s.strength);
  field("dexterity", 0, 100'000, s.dexterity);
  field("hunting", 0, 100'000, s.hunting);
  field("energy", 0, kEnergyMax, s.energy);
  field("hunger", 0, 100, s.hunger);
  field("sleep_val", 0, 100, s.sleep_val);
  field("position_x", 0, kMapCols - 1, s.position_x);
  field("position_y", 0, kMapRows - 1, s.position_y);
  if (!e.empty()) return e;
  // map_id is optional; when present it must be the string "main". Keys not listed are ignored.
  if (auto it = j.find("map_id"); it != j.end() && (!it->is_string() || *it != "main"))
    return "state.map_id: mapa desconocido.";
  // out is assigned only when every check passed.
  out = s;
  return "";
}

nlohmann::json character_json(const CharacterRow& r) {
  // The account id is not part of the object.
  return {{"id", r.id},
          {"name", r.name},
          {"skin_color", r.skin_color},
          {"level", r.level},
          {"xp", r.xp},
          {"hp", r.hp},
          {"max_hp", r.max_hp},
          {"mana", r.mana},
          {"max_mana", r.max_mana},
          {"strength", r.strength},
          {"dexterity", r.dexterity},
          {"hunting", r.hunting},
          {"sleep_val", r.sleep_val},
          {"hunger", r.hunger},
          {"energy", r.energy},
          {"gold", r.gold},
          {"position_x", r.position_x},
          {"position_y", r.position_y}};
}

}  // namespace tv::server
