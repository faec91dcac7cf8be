// Casting a spell by name.
#include "engine/numbers.hpp"
#include "engine/text_util.hpp"
#include "game/game.hpp"

namespace tv {

void Game::cast_spell(std::string_view name_in) {
  // Trims and lower-cases the input, so "  EXURA " looks up "exura".
  const std::string name = lower_text(trim_space(name_in));
  const Spell* sp = find_spell(name);
  if (!sp) {
    chat.add("Hechizo '" + name + "' desconocido.", C_WARN);
    return;
  }
  if (player.mana < sp->mana) {
    chat.add("No tenés mana (" + format_int(sp->mana) + " necesario).", C_NOMANA);
    return;
  }
  player.mana -= sp->mana;
  const int cx = player.x() + 16, cy = player.y() + 16;
  // healed is what is actually restored. With hp 90 of 100 and a heal of 30 it is 10, while the
  // full mana cost is still charged.
  const int healed = std::min(sp->heal, player.max_hp - player.hp);
  player.hp = std::min(player.max_hp, player.hp + sp->heal);
  gfx::Font& font = res.fonts.font();
  heal_effects.emplace_back(cx, cy);
  floats.emplace_back("+" + format_int(healed) + "HP", cx - 8, cy - 28, C_HEAL, font);
  floats.emplace_back("-" + format_int(sp->mana) + "MP", cx + 8, cy - 12, C_MANA, font);
  chat.add("Exura! +" + format_int(healed) + " HP  (-" + format_int(sp->mana) + " mana).", C_HEAL);
}

}  // namespace tv
