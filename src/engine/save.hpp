#pragma once
// The character record: the one key/value record that describes a character
// everywhere in the client, and its conversion to and from the running game
// objects.

#include <nlohmann/json.hpp>
#include <string>

namespace tv {

class Player;
class Stats;
class Inventory;
class Hotkeys;
class ItemRegistry;

// A character record keeps its keys in the order they were written, so the
// files people read show them in the order of a new record.
using Record = nlohmann::ordered_json;

// Ranges the restore brings record values into: everything play can reach,
// and small enough that no arithmetic of the game overflows.
inline constexpr int RECORD_MAX_LEVEL = 100'000;
inline constexpr int RECORD_MAX_POINTS = 1'000'000'000;  // xp, hp, mana, gold
inline constexpr int RECORD_MAX_ATTRIBUTE = 1'000'000;   // fuerza, destreza, caza
// Names longer than this (in characters) are cut when a game starts; the
// creation screen allows 20.
inline constexpr int MAX_NAME_CHARS = 64;

// An integer value of a record, or `fallback` when the key is absent or not
// a whole number. Huge numbers are clamped to the int range.
int record_int(const Record& rec, const char* key, int fallback);

// A fresh character record.
Record new_character(const std::string& name, const std::string& sex, int color_idx);

// A record of the fields that change in play (the caller merges it into
// its record). The inventory and the hotkeys are optional.
Record char_to_save(const Player& player, const Stats& stats, const Inventory* inventory, int gold,
                    const Hotkeys* hotkeys = nullptr);

// Restores a record into the game objects and returns its gold amount.
// Missing keys take their restore defaults; values of the wrong type count as
// missing; numbers are brought into the ranges above.
int apply_save_to_game(const Record& rec, Player& player, Stats& stats,
                       Inventory* inventory = nullptr, const ItemRegistry* reg = nullptr,
                       Hotkeys* hotkeys = nullptr);

// Merges `save` into `rec`: keys of the save replace those of the record,
// new keys are added at the end.
void merge_record(Record& rec, const Record& save);

// The first `max_chars` characters (code points) of a UTF-8 text.
std::string cut_utf8(const std::string& s, int max_chars);

}  // namespace tv
