#pragma once
// Where things are put in the world: spawn tiles, the first walkable tile,
// game-master eligibility.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/world.hpp"

namespace tv {

// Whether a canvas point lies in the game view of the current layout.
bool in_game_view(gfx::Point p);

// A free tile at least 8 tiles (Manhattan) from `player`, added to `occupied`.
Tile place_on_free_tile(OccupiedSet& occupied, Tile player);

// The first tile in reading order over rows 1–94 and columns 1–148 that is
// not solid and, when `occupied` is given, not in it.
std::optional<Tile> first_walkable_tile(const OccupiedSet* occupied);

// The account (lower-cased) is one of the administrator accounts and the
// character's name (lower-cased) is the game-master character's.
bool is_gm_eligible(std::string_view account, std::string_view char_name,
                    const std::vector<std::string>& admin_accounts, std::string_view gm_char_name);

}  // namespace tv
