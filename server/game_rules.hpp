#pragma once
// The server's rules for what clients send: account fields, character
// creation and the live state record. Every check returns the text a client
// shows (Spanish, like the rest of the game) or an empty string.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "server/storage.hpp"

namespace tv::server {

inline constexpr int kMapCols = 150;
inline constexpr int kMapRows = 96;
inline constexpr int kEnergyMax = 720;
inline constexpr int kMaxLevel = 500;
inline constexpr int kCharactersPerAccount = 5;
inline constexpr std::size_t kUsernameMin = 3, kUsernameMax = 30;
inline constexpr std::size_t kPasswordMin = 8, kPasswordMax = 128;
inline constexpr std::size_t kCharNameMin = 2, kCharNameMax = 20;
inline constexpr int kSkinColors = 6;

// Trims and lower-cases (ASCII) a user name as it is stored.
std::string normalise_username(const std::string& raw);
std::string check_username(const std::string& normalised);
std::string check_email(const std::string& email);
std::string check_password(const std::string& password);

// Trims a character name; the check counts characters, not bytes.
std::string trim_name(const std::string& raw);
std::string check_character_name(const std::string& trimmed);

// The maximum HP and mana a character of that level has: 100 and 80 at
// level 1, each level-up multiplying by 1.05 and dropping the fraction.
int max_hp_for_level(int level);
int max_mana_for_level(int level);

// A fresh level-1 character of that account, name and colour.
CharacterRow new_character_row(std::int64_t account_id, const std::string& name, int skin_color);

// Reads and checks a state record. On success fills `out` (with the
// maximums of its level) and returns ""; otherwise the reason.
std::string parse_state(const nlohmann::json& j, StateRecord& out);

// The API character object.
nlohmann::json character_json(const CharacterRow& row);

}  // namespace tv::server
