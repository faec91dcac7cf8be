// Blows, kills, rewards and looting.
#include "engine/numbers.hpp"
#include "engine/random.hpp"
#include "game/assets.hpp"
#include "game/game.hpp"

namespace tv {

namespace {
constexpr Color kReward{255, 220, 50};
constexpr Color kGold{255, 200, 0};
}  // namespace

// Looks up the template by name, and an unknown name drops nothing and writes no chat line. A
// stackable item is set to a quantity of one, so each drop is a single unit whatever the template
// holds.
void Game::drop_item(const std::string& name, int col, int row) {
  if (ItemRef tmpl = item_reg.get(name)) {
    ItemRef it = clone_from_reg(*tmpl);
    if (it->stackable) it->_qty = 1;
    floor_items.emplace_back(std::move(it), col, row);
  }
}

// XP is stats.xp_for_kill() times the kill's factor: 1 for a rat, 2 for a cow, 3 for an orc and 5
// for a night creature. The text floats above the creature's centre, 16 pixels in and 24 up. Both
// members are overwritten, not accumulated: kill() reads last_kill_xp_ for its chat line, and the
// level-up flag is read by level_up_check().
void Game::gain_kill_xp(const Creature& target, int factor) {
  const int xp = stats.xp_for_kill() * factor;
  const bool level_up = stats.xp_gain(xp);
  floats.emplace_back("+" + format_int(xp) + "XP", target.x() + 16, target.y() + 16 - 24,
                      Color(80, 200, 80), res.fonts.font());
  last_kill_xp_ = xp;
  pending_level_up_ = level_up;
}

// Runs once for each level the flag reports. Both maxima grow by 5% and are truncated, so 100
// becomes 105 and 30 becomes 31 (31.5). Health and mana are then refilled to the new maxima.
void Game::level_up_check() {
  if (!pending_level_up_) return;
  pending_level_up_ = false;
  player.max_hp = trunc_int(player.max_hp * 1.05);
  player.max_mana = trunc_int(player.max_mana * 1.05);
  player.hp = player.max_hp;
  player.mana = player.max_mana;
  const std::string lvl = format_int(stats.level);
  floats.emplace_back("NIVEL " + lvl + "!", player.x() + 16, player.y() - 20, C_LVLUP,
                      res.fonts.font_big());
  chat.add("¡NIVEL " + lvl + "! HP/Mana +5%.", C_LVLUP);
}

// The tile is freed first, so other creatures can step onto the corpse's tile. Any kind other than
// rat, orc or bichito takes the cow branch.
void Game::kill(Creature& target) {
  const int col = target.col, row = target.row;
  occupied.erase(Tile{col, row});
  const std::string kind(target.kind());
  if (kind == "rat") {
    const int g = rand_int(0, 5);
    corpses.emplace_back(col, row, g, res.assets.rat_spr);
    blood_splatters.emplace_back(col, row, true);
    // The 25% helmet roll is independent of the gold amount.
    if (rand_real() < 0.25) {
      drop_item("Casco", col, row);
      chat.add("¡La rata dejó un Casco!", kReward);
    }
    gain_kill_xp(target, 1);
    chat.add("Rata eliminada! +" + format_int(last_kill_xp_) + "XP | " + format_int(g) + " oro.",
             kReward);
  } else if (kind == "orc") {
    const int g = rand_int(2, 12);
    const auto* idle = frames_for(&res.assets.orc_idle, "frente");
    // A function-local static empty surface, used when there is no front idle frame to picture the
    // corpse.
    static const gfx::Surface kNoPicture;
    corpses.emplace_back(col, row, g, idle && !idle->empty() ? idle->front() : kNoPicture);
    blood_splatters.emplace_back(col, row, true);
    gain_kill_xp(target, 3);
    chat.add("¡Orco eliminado! +" + format_int(last_kill_xp_) + "XP | " + format_int(g) + " oro.",
             kReward);
    // One roll decides both drops, so at most one item falls. r < 0.2 gives the sword (20%), 0.2 ≤
    // r < 0.35 gives the shield (15%), and anything higher gives nothing.
    const double r = rand_real();
    if (r < 0.2) {
      drop_item("Espada Hierro", col, row);
      chat.add("¡El orco dejó una Espada!", kReward);
    } else if (r < 0.35) {
      drop_item("Escudo Madera", col, row);
      chat.add("¡El orco dejó un Escudo!", kReward);
    }
  } else if (kind == "bichito") {
    const int g = rand_int(5, 20);
    // Testing the deferred table may wait for its decoding to finish. Without frames no corpse is
    // added, but the blood, loot and XP still happen.
    const FrameTable* walk = res.assets.bichito_frames ? &*res.assets.bichito_frames : nullptr;
    const auto* frames = frames_for(walk, "frente");
    if (frames && !frames->empty()) corpses.emplace_back(col, row, g, frames->front());
    blood_splatters.emplace_back(col, row, true);
    // A sword drop here also excludes the potion: r < 0.3 gives a potion (30%), 0.3 ≤ r < 0.45
    // gives a sword (15%).
    const double r = rand_real();
    if (r < 0.3) {
      drop_item("Poción HP", col, row);
      chat.add("¡El bichito dejó una Poción HP!", kReward);
    } else if (r < 0.45) {
      drop_item("Espada Hierro", col, row);
      chat.add("¡El bichito dejó una Espada!", kReward);
    }
    gain_kill_xp(target, 5);
    chat.add(
        "¡Bichito eliminado! +" + format_int(last_kill_xp_) + "XP | " + format_int(g) + " oro.",
        kReward);
  } else {  // cow
    const int g = rand_int(0, 2);
    // Meat always drops. Leather (60%) and hooves (40%) are rolled independently, so one cow can
    // drop all three.
    corpses.emplace_back(col, row, g, *cow_sprite);
    blood_splatters.emplace_back(col, row, true);
    drop_item("Carne de Vaca", col, row);
    chat.add("La vaca dejó Carne.", kReward);
    if (rand_real() < 0.6) {
      drop_item("Cuero de Vaca", col, row);
      chat.add("La vaca dejó Cuero.", kReward);
    }
    if (rand_real() < 0.4) {
      drop_item("Pesuña", col, row);
      chat.add("La vaca dejó Pesuñas.", kReward);
    }
    gain_kill_xp(target, 2);
    chat.add("Vaca cazada! +" + format_int(last_kill_xp_) + "XP", kReward);
  }
  // Runs after every chat line of the kill, so the level-up message comes last.
  level_up_check();
}

// The target is the first creature, searched in the order rats, orcs, night creatures, cows, that
// is alive, stands on the tile and is adjacent to the player. While atk_timer is not zero nothing
// matches, so the click returns false.
bool Game::try_attack(int col, int row) {
  Creature* target = nullptr;
  auto consider = [&](auto& list) {
    if (target) return;
    for (auto& c : list)
      if (c->alive && c->col == col && c->row == row && c->is_adjacent_to(player.col, player.row) &&
          player.atk_timer == 0) {
        target = c.get();
        return;
      }
  };
  consider(rats);
  consider(orcs);
  consider(bichitos);
  consider(cows);
  if (!target) return false;
  const int dmg = stats.attack_damage();
  target->take_damage(dmg, player.col, player.row);
  // Sets the cooldown that blocks further attacks until atk_timer is back to zero.
  player.atk_timer = 20;
  const int cx = target->x() + 16, cy = target->y() + 16;
  effects.emplace_back(cx, cy);
  floats.emplace_back("-" + format_int(dmg), cx, cy - 8, Color(255, 60, 60), res.fonts.font());
  // The hit splatter passes false, while the splatters added in kill() pass true.
  blood_splatters.emplace_back(target->col, target->row, false);
  // kill() runs after the damage number has been added, so its texts and chat lines follow it.
  if (!target->alive) kill(*target);
  return true;
}

// Only the first unlooted corpse on the tile is taken. It is marked looted before the gold is
// stored, so gold that does not fit is lost for good. The world point adds the camera and removes
// the left border: with a 40-pixel border, a click at x 100 and cam_x 320 gives 380.
bool Game::try_loot(gfx::Point p, Tile t) {
  for (RatCorpse& c : corpses) {
    if (c.looted || c.col != t.col || c.row != t.row) continue;
    c.looted = true;
    const int wx = p.x - LEFT_BORDER_W + cam_x, wy = p.y + cam_y;
    if (c.gold > 0) {
      int left = c.gold;
      // add_to_inv returns what did not fit: 7 gold with room for 4 leaves 3 and adds 4. With no
      // "Oro" item registered, all the gold counts as lost.
      if (ItemRef oro = item_reg.get("Oro")) left = inventory.add_to_inv(oro, c.gold);
      const int added = c.gold - left;
      if (added > 0) {
        chat.add("Saqueás: +" + format_int(added) + " monedas de oro", kGold);
        floats.emplace_back("+" + format_int(added) + "G", wx, wy - 10, kGold, res.fonts.font());
      }
      if (left > 0)
        chat.add("Inventario lleno. " + format_int(left) + " monedas perdidas.", C_WARN);
    } else {
      // An empty corpse is still marked looted and still shows the effect. The click counts as
      // handled either way.
      chat.add("Vacío.", C_GRAY);
    }
    effects.emplace_back(wx, wy);
    return true;
  }
  return false;
}

}  // namespace tv
