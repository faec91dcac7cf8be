/*
 * Applies the progression and need formulas to Stats' fields. Saturating adds and truncation keep
 * huge restored values inside the int range.
 */
#include "engine/stats.hpp"

#include <algorithm>

#include "engine/constants.hpp"
#include "engine/numbers.hpp"

namespace tv {

namespace {
constexpr int kNeedLow = 25;  // hunger or sleep at or below this weakens
}

bool Stats::xp_gain(int amount) {
  // Saturating: a record brought in with huge values must not overflow.
  xp = sat_add(xp, amount);
  if (xp < xp_next) return false;
  xp -= xp_next;
  level = sat_add(level, 1);
  // The threshold grows as 10 → 15 + 5 = 20 → 30 + 5 = 35.
  xp_next = sat_add(trunc_int(xp_next * 1.5), 5);
  fuerza = sat_add(fuerza, 1);
  destreza = sat_add(destreza, 1);
  // caza rises only on levels 3, 6, 9 and so on.
  if (floormod(level, 3) == 0) caza = sat_add(caza, 1);
  return true;
}

int Stats::attack_damage() const {
  int dmg = sat_add(5, sat_add(fuerza, fuerza));
  if (hambre <= kNeedLow) dmg = trunc_int(dmg * 0.6);
  if (sueno <= kNeedLow) dmg = trunc_int(dmg * 0.7);
  return std::max(1, dmg);
}

int Stats::speed(bool gm) const {
  if (gm) return 2;
  int base = std::max(7, PLAYER_MOVE_DELAY - floordiv(level, 2) - floordiv(destreza, 4));
  if (energy < ENERGY_TIRED_AT) {
    const double fatigue = 1.0 - double(energy) / ENERGY_TIRED_AT;
    // At energy 0, fatigue is 1 and the step time grows by half. The floor of 7 before penalties
    // becomes 6 after them.
    base = trunc_int(base * (1.0 + 0.5 * fatigue));
  }
  if (sueno <= kNeedLow) base = trunc_int(base * 1.2);
  return std::max(6, base);
}

int Stats::xp_for_kill() const { return std::max(1, caza); }

}  // namespace tv
