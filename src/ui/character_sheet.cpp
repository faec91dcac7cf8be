/*
 * Shows the player's level, experience, vitals, needs and attributes in a panel centred on the
 * screen; `draw` does nothing while hidden. Each `draw` first passes the current values to
 * `update_labels`, which rebuilds the label strings only when something shown has changed. It then
 * paints the panel from those strings.
 */
#include "ui/character_sheet.hpp"

#include "engine/constants.hpp"
#include "engine/numbers.hpp"
#include "gfx/draw.hpp"
#include "ui/label_text.hpp"
#include "ui/right_panel.hpp"

namespace tv {

void CharacterSheet::update_labels(const Player& p, const Stats& s, const std::string& name) {
  // The derived values `attack_damage()` and `speed()` are compared too, so a change in them alone
  // (with `fuerza` and `destreza` unchanged) still rebuilds the notes.
  const std::array<int, 14> now = {
      s.level,  s.xp,     s.xp_next,         p.hp,       p.max_hp,  p.mana, p.max_mana, s.sueno,
      s.hambre, s.fuerza, s.attack_damage(), s.destreza, s.speed(), s.caza};
  // `labelled_` forces the first call through. `shown_` starts all zero, so a player whose values
  // are all zero would otherwise never get labels.
  if (labelled_ && now == shown_ && name == shown_name_) return;
  labelled_ = true;
  shown_ = now;
  shown_name_ = name;
  format_into(name_line, "{}   Nivel {}", name, s.level);
  format_into(xp_label, "XP: {}/{}", s.xp, s.xp_next);
  format_into(hp_label, "Vida {}/{}", p.hp, p.max_hp);
  format_into(mana_label, "Mana {}/{}", p.mana, p.max_mana);
  format_into(sleep_label, "Sueño  {}/100", s.sueno);
  format_into(hunger_label, "Hambre {}/100", s.hambre);
  format_into(fuerza_line, "Fuerza: {}", s.fuerza);
  format_into(fuerza_note, "→ DMG: {}", s.attack_damage());
  format_into(destreza_line, "Destreza: {}", s.destreza);
  format_into(destreza_note, "→ Mov: {}", s.speed());
  format_into(caza_line, "Caza: {}", s.caza);
  format_into(caza_note, "→ XP x{}", s.caza);
}

void CharacterSheet::draw(gfx::Surface& canvas, const Player& p, const Stats& s,
                          const std::string& char_name) {
  if (!visible) return;
  update_labels(p, s, char_name);
  const int x = X, y = Y;
  // A translucent fill (alpha 240) blended over the game, then a 2-pixel border with 6-pixel
  // corners.
  gfx::draw_rect(canvas, Color(14, 14, 22, 240), {x, y, W, H}, 0, 0, gfx::Paint::Blend);
  gfx::draw_rect(canvas, C_BORDER, {x, y, W, H}, 2, 6);
  static constexpr std::string_view kTitle = "── Ficha de Personaje ──";
  // Centred by floor division: a title 200 pixels wide sits at x + (420 − 200) / 2 = x + 110.
  gfx::draw_text(canvas, *fb, kTitle, C_YELLOW, {x + floordiv(W - fb->width(kTitle), 2), y + 10});
  gfx::draw_text(canvas, *fb, name_line, C_WHITE, {x + 20, y + 38});
  auto bar = [&](int bx, int by, int w, double v, double m, Color c, const std::string& label) {
    draw_bar(canvas, *font, {bx, by, w, 14}, v, m, c, label, false);
  };
  bar(x + 20, y + 62, 380, s.xp, s.xp_next, C_XP, xp_label);
  const int lx = x + 20;
  gfx::draw_text(canvas, *font, "── Vitales ──", C_BORDER, {lx, y + 90});
  bar(lx, y + 108, 180, p.hp, p.max_hp, Color(200, 30, 30), hp_label);
  bar(lx, y + 128, 180, p.mana, p.max_mana, Color(30, 80, 220), mana_label);
  gfx::draw_text(canvas, *font, "── Necesidades ──", C_BORDER, {lx, y + 156});
  // The bar turns to the warning colour at 25 or below: `sueno` 25 gives `C_WARN`, 26 gives
  // `C_SLEEP`.
  bar(lx, y + 174, 180, s.sueno, 100, s.sueno <= 25 ? C_WARN : C_SLEEP, sleep_label);
  bar(lx, y + 194, 180, s.hambre, 100, s.hambre <= 25 ? C_WARN : C_HUNGER, hunger_label);
  const int rx = x + 220;
  gfx::draw_text(canvas, *font, "── Atributos ──", C_BORDER, {rx, y + 90});
  // The rows hold references to the member label strings, so no text is copied per frame.
  const struct {
    const std::string& line;
    const std::string& note;
    Color c;
  } attrs[] = {{fuerza_line, fuerza_note, Color(220, 80, 80)},
               {destreza_line, destreza_note, Color(80, 200, 220)},
               {caza_line, caza_note, Color(80, 220, 80)}};
  // Each attribute takes 34 pixels, with its note 14 pixels under the line and indented 8. Rows
  // start at y + 108, y + 142 and y + 176.
  int ay = y + 108;
  for (const auto& a : attrs) {
    gfx::draw_text(canvas, *font, a.line, a.c, {rx, ay});
    gfx::draw_text(canvas, *font, a.note, C_GRAY, {rx + 8, ay + 14});
    ay += 34;
  }
  gfx::draw_text(canvas, *font, "[C] cerrar", Color(80, 80, 80), {x + 330, y + 384});
}

}  // namespace tv
