// Building the world of one game, before its first frame.
#include <algorithm>

#include "engine/api_client.hpp"
#include "engine/constants.hpp"
#include "engine/creature.hpp"
#include "engine/multiplayer.hpp"
#include "engine/numbers.hpp"
#include "engine/save.hpp"
#include "game/assets.hpp"
#include "game/game.hpp"
#include "game/merchant.hpp"
#include "game/placement.hpp"

namespace tv {

namespace {

// The tinted copies of the four facing pictures.
PlayerSprites tinted_sprites(const Assets& assets, int color_idx) {
  const Color tint = CHAR_COLORS[static_cast<std::size_t>(floormod(color_idx, 6))].rgb;
  PlayerSprites out;
  for (const auto& [facing, pic] : assets.sprites) out.emplace(facing, apply_tint(pic, tint));
  return out;
}

}  // namespace

Game::Game(GameResources r, Record data, std::string account)
    : res(r),
      char_data(std::move(data)),
      account_name(std::move(account)),
      player(3, 3),
      panel(r.fonts.font(), inventory),
      chat(r.fonts.font()),
      windows(r.fonts, item_reg, hotkeys) {
  if (!char_data.is_object()) char_data = Record::object();
  setup();
}

Game::~Game() = default;

nlohmann::json Game::_get_sync_state() const {
  std::lock_guard lock(sync_snapshot->m);
  return sync_snapshot->state;
}

Record Game::save_and_exit() {
  if (res.mp) res.mp->disconnect();
  // Whatever is in hand goes back where it came from before the save.
  drag.cancel(floor_items, panel, Tile{player.col, player.row});
  merge_record(char_data, char_to_save(player, stats, &inventory, gold, &hotkeys));
  return char_data;
}

void Game::setup() {
  // 1. The canvas (the game view, a part of it, follows the layout as each
  // frame is drawn).
  logical = gfx::Surface(LOGICAL_W, LOGICAL_H);

  // 2. The item catalogue.
  item_reg = build_item_catalogue(res.fonts.font(), res.assets.casco_spr);

  // 3. The merchant.
  npcs.clear();
  npcs.push_back(make_merchant());

  // 4–5. The player with the character's colour, then the record.
  player = Player(3, 3, tinted_sprites(res.assets, record_int(char_data, "color_idx", 0)));
  gold = apply_save_to_game(char_data, player, stats, &inventory, &item_reg, &hotkeys);

  // 6. A saved tile off the map or solid: the first walkable tile in reading order.
  if (!in_map(player.col, player.row) || is_solid_class(world_map()[player.row][player.col])) {
    if (auto t = first_walkable_tile(nullptr)) {
      player.col = t->col;
      player.row = t->row;
    }
  }

  // 7. Picture on the tile; the creatures (and the player) get the world's tests.
  player.sync_visual();
  set_world_functions(
      [](int c, int r, const OccupiedSet& occ) { return tile_free(c, r, occ); },
      [](int c, int r, const Player& p) { return is_lit(c, r, p.col, p.row, p.direction); });

  // 8. The occupied set: the player and the NPCs.
  occupied.clear();
  occupied.insert(Tile{player.col, player.row});
  for (const NPC& n : npcs) occupied.insert(Tile{n.col, n.row});

  // 9. Name and game-master eligibility.
  auto name_it = char_data.find("name");
  // A name far longer than the creation screen allows is cut for play.
  char_name = (name_it != char_data.end() && name_it->is_string())
                  ? cut_utf8(name_it->get<std::string>(), MAX_NAME_CHARS)
                  : std::string("Héroe");
  is_admin = is_gm_eligible(account_name, char_name, res.admin_accounts, res.gm_char_name);
  gm_mode = false;

  // 10–11. The first creatures, each on a free tile away from the player.
  const Tile ptile{player.col, player.row};
  for (int i = 0; i < 3; ++i) {
    const Tile t = place_on_free_tile(occupied, ptile);
    rats.push_back(std::make_unique<Rat>(t.col, t.row, &res.assets.rat_spr));
  }
  for (int i = 0; i < 3; ++i) {
    const Tile t = place_on_free_tile(occupied, ptile);
    orcs.push_back(std::make_unique<Orc>(t.col, t.row, &res.assets.orc_walk, &res.assets.orc_idle,
                                         &res.assets.orc_attack));
  }
  _bichitos_spawned = false;
  cow_sprite = std::make_shared<const gfx::Surface>(create_cow_sprite());
  for (int i = 0; i < 4; ++i) {
    const Tile t = place_on_free_tile(occupied, ptile);
    cows.push_back(std::make_unique<Cow>(t.col, t.row, cow_sprite));
  }

  // 13. Timers and click memory.
  need_timer = NEED_TICK;
  spawn_timer = SPAWN_INTERVAL;
  energy_timer = ENERGY_DRAIN_TICK;
  auto_walk_path.clear();
  last_click_time = 0;
  last_click_tile = Tile{0, 0};
  resize_drag.clear();

  // 14. Welcome lines.
  chat.add("Bienvenido, " + char_name + "!", Color(255, 220, 50));
  chat.add("WASD: mover  |  Clic: atacar/recoger  |  Tab: enemigos", Color(130, 130, 130));
  chat.add("[ESC]: menú  [C]: ficha  [K]: hotkeys  [M]: mapa  [Tab]: enemigos",
           Color(130, 130, 130));

  // 15. A server character: the periodic sync of its state.
  if (auto id = char_data.find("_api_id");
      res.api && id != char_data.end() && id->is_number_integer()) {
    {
      std::lock_guard lock(sync_snapshot->m);
      sync_snapshot->state = game_state_to_api(player, stats, gold);
    }
    res.api->start_auto_sync(id->get<long long>(), [snap = sync_snapshot] {
      std::lock_guard lock(snap->m);
      return snap->state;
    });
    chat.add("Conectado al servidor.", Color(130, 130, 130));
  }

  // 16. The game channel, for a server character with a session.
  online_setup();

  // 17. Online counters.
  _mp_pos_timer = 0;
  _mp_monster_timer = 0;
  panel_x = LEFT_BORDER_W + layout().game_width;
}

}  // namespace tv
