#pragma once
// The character's progression and needs, and the formulas that turn them
// into attack damage, walking speed and experience per kill.

namespace tv {

class Stats {
 public:
  int level = 1;
  int xp = 0;        // experience towards the next level
  int xp_next = 10;  // experience needed for the next level
  int fuerza = 5;    // strength: raises attack damage
  int destreza = 5;  // dexterity: shortens the step time
  int caza = 1;      // hunting: experience per kill
  int sueno = 100;   // sleep, 0–100; 25 or less is sleepy
  int hambre = 100;  // hunger, 0–100; 25 or less is hungry
  int energy = 720;  // 0–ENERGY_MAX; below ENERGY_TIRED_AT is tired

  // Adds experience; true when a level was gained. At most one level per
  // call: surplus experience stays in xp even beyond the new threshold.
  bool xp_gain(int amount);
  // Damage of one blow: 5 + 2 × fuerza, lowered when hungry and when
  // sleepy, never below 1.
  int attack_damage() const;
  // Frames per step (larger is slower); always 2 in game-master mode.
  int speed(bool gm = false) const;
  // Base experience of one kill.
  int xp_for_kill() const;
};

}  // namespace tv
