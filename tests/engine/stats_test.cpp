#include "engine/stats.hpp"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(Stats, StartValues) {
  const Stats s;
  EXPECT_EQ(s.level, 1);
  EXPECT_EQ(s.xp, 0);
  EXPECT_EQ(s.xp_next, 10);
  EXPECT_EQ(s.fuerza, 5);
  EXPECT_EQ(s.destreza, 5);
  EXPECT_EQ(s.caza, 1);
  EXPECT_EQ(s.sueno, 100);
  EXPECT_EQ(s.hambre, 100);
  EXPECT_EQ(s.energy, 720);
}

TEST(Stats, StepTime) {
  struct Case {
    int level, destreza, energy, sueno;
    bool gm;
    int expected;
  };
  const Case cases[] = {
      {1, 5, 720, 100, false, 14},   // fresh character
      {10, 14, 720, 100, false, 7},  // floor of the base
      {40, 40, 720, 100, false, 7},  // the floor holds far beyond
      {1, 5, 720, 100, true, 2},     // game master
      {1, 5, 0, 10, true, 2},        // game master ignores fatigue and sleep
      {1, 5, 180, 100, false, 17},   // half tired
      {1, 5, 0, 100, false, 21},     // exhausted
      {1, 5, 359, 100, false, 14},   // barely tired: truncation keeps 14
      {1, 5, 360, 100, false, 14},   // not tired yet
      {1, 5, 720, 25, false, 16},    // sleepy
      {1, 5, 720, 26, false, 14},    // not sleepy yet
      {1, 5, 0, 25, false, 25},      // exhausted and sleepy
      {10, 14, 0, 0, false, 12},     // floor first, then fatigue and sleep: 7 → 10 → 12
  };
  for (const Case& c : cases) {
    Stats s;
    s.level = c.level;
    s.destreza = c.destreza;
    s.energy = c.energy;
    s.sueno = c.sueno;
    EXPECT_EQ(s.speed(c.gm), c.expected)
        << "level " << c.level << " dex " << c.destreza << " energy " << c.energy << " sleep "
        << c.sueno << " gm " << c.gm;
  }
  EXPECT_EQ(Stats{}.speed(), 14);  // gm defaults to false
}

TEST(Stats, AttackDamage) {
  struct Case {
    int fuerza, hambre, sueno, expected;
  };
  const Case cases[] = {
      {5, 100, 100, 15}, {5, 25, 100, 9}, {5, 100, 25, 10},  {5, 25, 25, 6},
      {5, 26, 26, 15},   {10, 0, 0, 10},  {-2, 100, 100, 1}, {-10, 0, 0, 1},
  };
  for (const Case& c : cases) {
    Stats s;
    s.fuerza = c.fuerza;
    s.hambre = c.hambre;
    s.sueno = c.sueno;
    EXPECT_EQ(s.attack_damage(), c.expected)
        << "fuerza " << c.fuerza << " hambre " << c.hambre << " sueno " << c.sueno;
  }
}

TEST(Stats, LevelUpKeepsSurplus) {
  Stats s;
  EXPECT_TRUE(s.xp_gain(25));
  EXPECT_EQ(s.level, 2);
  EXPECT_EQ(s.xp, 15);
  EXPECT_EQ(s.xp_next, 20);
  EXPECT_EQ(s.fuerza, 6);
  EXPECT_EQ(s.destreza, 6);
  EXPECT_EQ(s.caza, 1);

  EXPECT_FALSE(s.xp_gain(4));  // 19 of 20
  EXPECT_EQ(s.level, 2);
  EXPECT_EQ(s.xp, 19);
}

TEST(Stats, OneLevelPerCall) {
  Stats s;
  EXPECT_TRUE(s.xp_gain(60));
  EXPECT_EQ(s.level, 2);
  EXPECT_EQ(s.xp, 50);
  EXPECT_EQ(s.xp_next, 20);
  // The surplus only counts at the next gain, again one level at a time.
  EXPECT_TRUE(s.xp_gain(0));
  EXPECT_EQ(s.level, 3);
  EXPECT_EQ(s.xp, 30);
}

TEST(Stats, ThresholdsAndHuntingEveryThirdLevel) {
  Stats s;
  const int thresholds[] = {10, 20, 35, 57, 90, 140, 215, 327, 495, 747};
  for (int i = 0; i < 10; ++i) {
    const int level = i + 1;
    ASSERT_EQ(s.level, level);
    EXPECT_EQ(s.xp_next, thresholds[i]) << "level " << level;
    EXPECT_EQ(s.caza, 1 + level / 3) << "level " << level;
    EXPECT_EQ(s.xp_for_kill(), s.caza);
    EXPECT_FALSE(s.xp_gain(s.xp_next - 1));
    EXPECT_TRUE(s.xp_gain(1));
    EXPECT_EQ(s.xp, 0);
  }
  EXPECT_EQ(s.level, 11);
  EXPECT_EQ(s.caza, 4);  // raised at 3, 6 and 9
  EXPECT_EQ(s.fuerza, 15);
  EXPECT_EQ(s.destreza, 15);
}

TEST(Stats, ExperiencePerKillIsAtLeastOne) {
  Stats s;
  s.caza = 0;
  EXPECT_EQ(s.xp_for_kill(), 1);
  s.caza = -3;
  EXPECT_EQ(s.xp_for_kill(), 1);
  s.caza = 4;
  EXPECT_EQ(s.xp_for_kill(), 4);
}

}  // namespace
}  // namespace tv
