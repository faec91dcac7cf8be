#pragma once
// The character sheet (C): name and level, experience, vitals, needs and
// the attributes with what each yields now. It only shows; it changes
// nothing.

#include <array>
#include <string>

#include "engine/player.hpp"
#include "engine/stats.hpp"
#include "gfx/surface.hpp"
#include "gfx/text.hpp"

namespace tv {

class CharacterSheet {
 public:
  static constexpr int W = 420;
  static constexpr int H = 400;
  static constexpr int X = (1040 - W) / 2;  // 310
  static constexpr int Y = (640 - H) / 2;   // 120

  CharacterSheet(gfx::Font& font, gfx::Font& fb) : font(&font), fb(&fb) {}

  void toggle() { visible = !visible; }
  void draw(gfx::Surface& canvas, const Player& player, const Stats& stats,
            const std::string& char_name);

  gfx::Font* font;
  gfx::Font* fb;
  bool visible = false;

  // The labels as last drawn (remade only when a value changes).
  std::string name_line, xp_label, hp_label, mana_label, sleep_label, hunger_label;
  std::string fuerza_line, fuerza_note, destreza_line, destreza_note, caza_line, caza_note;

 private:
  void update_labels(const Player& player, const Stats& stats, const std::string& char_name);
  std::array<int, 14> shown_{};
  std::string shown_name_;
  bool labelled_ = false;
};

}  // namespace tv
