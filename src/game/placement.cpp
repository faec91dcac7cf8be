/*
 * Chooses tiles and checks game-master rights. place_on_free_tile reserves a tile picked by
 * random_free_tile with distance 8. first_walkable_tile scans the inner rows and columns in
 * reading order, skipping the border ring. is_gm_eligible compares the lower-cased account and
 * character names.
 */
#include "game/placement.hpp"

#include <algorithm>

#include "engine/text_util.hpp"

namespace tv {

bool in_game_view(gfx::Point p) {
  return p.x >= LEFT_BORDER_W && p.x < LEFT_BORDER_W + layout().game_width && p.y >= 0 &&
         p.y < layout().game_height;
}

Tile place_on_free_tile(OccupiedSet& occupied, Tile player) {
  const Tile t = random_free_tile(occupied, player, 8);
  occupied.insert(t);
  return t;
}

std::optional<Tile> first_walkable_tile(const OccupiedSet* occupied) {
  const WorldMap& map = world_map();
  for (int r = 1; r <= MAP_ROWS - 2; ++r)
    for (int c = 1; c <= MAP_COLS - 2; ++c) {
      if (is_solid_class(map[r][c])) continue;
      if (occupied && occupied->count(Tile{c, r})) continue;
      return Tile{c, r};
    }
  return std::nullopt;
}

bool is_gm_eligible(std::string_view account, std::string_view char_name,
                    const std::vector<std::string>& admin_accounts, std::string_view gm_char_name) {
  // An empty game-master name turns the role off for every account.
  if (gm_char_name.empty()) return false;
  const std::string acc = lower_text(account);
  const bool admin =
      std::find(admin_accounts.begin(), admin_accounts.end(), acc) != admin_accounts.end();
  return admin && lower_text(char_name) == lower_text(gm_char_name);
}

}  // namespace tv
