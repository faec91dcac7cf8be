#pragma once
// The character record: the one key/value record that describes a character
// everywhere in the client, and its conversion to and from the running game
// objects.

#include <nlohmann/json.hpp>
#include <string>

namespace tv {

class Player;
class Stats;
class RightPanel;
class HotkeyMenu;
class ItemRegistry;

// An integer value of a record, or `fallback` when the key is absent or not
// a whole number. Huge numbers are clamped to the int range.
int record_int(const nlohmann::json& rec, const char* key, int fallback);

// A fresh character record.
nlohmann::json new_character(const std::string& name, const std::string& sex, int color_idx);

// A record of the fields that change in play (the caller merges it into
// its record). The panel and the hotkey menu are optional.
nlohmann::json char_to_save(const Player& player, const Stats& stats, const RightPanel* panel,
                            int gold, const HotkeyMenu* hotkeys = nullptr);

// Restores a record into the game objects and returns its gold amount.
// Missing keys take their restore defaults; values of the wrong type count as
// missing.
int apply_save_to_game(const nlohmann::json& rec, Player& player, Stats& stats,
                       RightPanel* panel = nullptr, const ItemRegistry* reg = nullptr,
                       HotkeyMenu* hotkeys = nullptr);

// Merges `save` into `rec`: keys of the save replace those of the record.
void merge_record(nlohmann::json& rec, const nlohmann::json& save);

}  // namespace tv
