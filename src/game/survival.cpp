// Hunger, sleep and energy, monster blows, spawning, the night creatures,
// death and revival.
#include "engine/numbers.hpp"
#include "game/assets.hpp"
#include "game/game.hpp"
#include "game/placement.hpp"

namespace tv {

namespace {
constexpr Color kWarn{255, 160, 30};
constexpr Color kDanger{180, 60, 60};
}  // namespace

// Every NEED_TICK calls, sleep and hunger each drop by one, stopping at zero. A warning shows only
// on the tick a value lands on exactly 25, so each appears once per descent.
void Game::needs_tick() {
  if (--need_timer > 0) return;
  need_timer = NEED_TICK;
  if (stats.sueno > 0) --stats.sueno;
  if (stats.hambre > 0) --stats.hambre;
  if (stats.sueno == 25) chat.add("Tenés sueño (-DMG -VEL).", kWarn);
  if (stats.hambre == 25) chat.add("Tenés hambre (-DMG).", kWarn);
}

// Energy drops by one every ENERGY_DRAIN_TICK calls until it reaches zero. Warnings fire at
// ENERGY_TIRED_AT, at half of it (integer division) and at zero.
void Game::energy_tick() {
  if (--energy_timer > 0) return;
  energy_timer = ENERGY_DRAIN_TICK;
  if (stats.energy == 0) return;
  --stats.energy;
  if (stats.energy == ENERGY_TIRED_AT)
    chat.add("Empezás a sentir cansancio... (-VEL)", kWarn);
  else if (stats.energy == ENERGY_TIRED_AT / 2)
    chat.add("Estás muy cansado. Descansá pronto.", kWarn);
  else if (stats.energy == 0)
    chat.add("Agotado. Tu velocidad está muy reducida.", Color(255, 60, 60));
}

// In game-master mode a blow heals by its amount, up to the maximum. Otherwise hp is only read
// here: the amount is shown as a float, and death fires once hp is at or below zero for a player
// not already dead.
void Game::apply_monster_damage(int dmg) {
  if (gm_mode) {
    player.hp = std::min(player.max_hp, player.hp + dmg);
    return;
  }
  floats.emplace_back("-" + format_int(dmg), player.x() + 16, player.y() - 4, Color(255, 60, 60),
                      res.fonts.font());
  if (player.hp <= 0 && !player.dead) die();
}

// The loss is a tenth of xp rounded down, at least 1. XP 57 loses 5; XP 3 loses 1; XP 0 stays 0
// while xp_lost still records 1.
void Game::die() {
  player.dead = true;
  // A dead player walks nowhere; the revival moves them anyway.
  auto_walk_path.clear();
  const int lost = std::max(1, floordiv(stats.xp, 10));
  player.xp_lost = lost;
  stats.xp = std::max(0, stats.xp - lost);
  chat.add("¡Has muerto! Perdiste " + format_int(lost) + " XP.", Color(255, 0, 0));
}

// Revives only on a press inside the button, with half of hp and mana rounded down (a maximum of
// 25 gives 12). The player moves to the first walkable unoccupied tile, or stays put if there is
// none.
bool Game::try_revive(gfx::Point p) {
  if (!REVIVE_BUTTON.contains(p)) return false;
  player.dead = false;
  player.hp = floordiv(player.max_hp, 2);
  player.mana = floordiv(player.max_mana, 2);
  if (auto t = first_walkable_tile(&occupied)) {
    occupied.erase(Tile{player.col, player.row});
    player.col = t->col;
    player.row = t->row;
    occupied.insert(*t);
  }
  player.sync_visual();
  chat.add("Reviviste con " + format_int(player.hp) + " HP.", Color(150, 255, 150));
  return true;
}

// Runs one kind of hostile creature: drops its dead, then lets each act
// until the player dies.
template <typename T>
static void run_hostiles(Game& g, std::vector<std::unique_ptr<T>>& list) {
  // Dead creatures are removed before any act. The loop stops once the player dies, so later
  // creatures do not act on a dead player.
  std::erase_if(list, [](const auto& c) { return !c->alive; });
  for (auto& c : list) {
    if (g.player.dead) break;
    if (auto dmg = c->update(g.player, g.occupied)) g.apply_monster_damage(*dmg);
  }
}

void Game::night_rule() {
  const GameTime gt = get_game_time();
  if (!gt.is_night) {
    // Daylight removes every night creature, frees their tiles and clears the flag, so the next
    // night spawns a new pair.
    for (const auto& b : bichitos) occupied.erase(Tile{b->col, b->row});
    bichitos.clear();
    _bichitos_spawned = false;
    return;
  }
  // The pair spawns once per night. Without loaded frames none appear, and the flag stays clear.
  if (_bichitos_spawned || !res.assets.bichito_frames) return;
  _bichitos_spawned = true;
  const Tile ptile{player.col, player.row};
  for (int i = 0; i < 2; ++i) {
    const Tile t = place_on_free_tile(occupied, ptile);
    bichitos.push_back(std::make_unique<Bichito>(t.col, t.row, &*res.assets.bichito_frames));
  }
  chat.add("Algo se mueve en la oscuridad...", kDanger);
}

// Order of one phase: rats act, a rat may spawn, orcs act, the night rule runs, then night
// creatures act. The spawn check counts living rats against MAX_RATS.
void Game::hostile_phase() {
  run_hostiles(*this, rats);
  if (--spawn_timer <= 0) {
    spawn_timer = SPAWN_INTERVAL;
    int living = 0;
    for (const auto& r : rats) living += r->alive ? 1 : 0;
    if (living < MAX_RATS) {
      const Tile t = place_on_free_tile(occupied, Tile{player.col, player.row});
      rats.push_back(std::make_unique<Rat>(t.col, t.row, &res.assets.rat_spr));
      chat.add("Una rata aparece...", kDanger);
    }
  }
  run_hostiles(*this, orcs);
  night_rule();
  run_hostiles(*this, bichitos);
}

}  // namespace tv
