/*
 * Pins the engine's day-night clock, screen layout and vocabulary tables to fixed values, reading
 * time through a ManualClock so that each wall-clock instant is set exactly. Each clock test calls
 * clear_time_override first, because a forced blend left over from an earlier test would otherwise
 * change darkness and t.
 */
#include "engine/constants.hpp"

#include <gtest/gtest.h>

#include "engine/clock.hpp"

namespace tv {
namespace {

// A wall-clock instant whose cycle time is t (an even UTC hour starts a cycle).
constexpr double kCycleStart = 1'700'006'400.0;  // divisible by 7200
static_assert(static_cast<long long>(kCycleStart) % 7200 == 0);

TEST(DayNightClock, TableAtKeyInstants) {
  struct Case {
    double t;
    const char* label;
    bool night;
    double darkness;
  };
  // One game hour lasts 300 wall seconds, since 3600 s takes 06:00 to 18:00. Darkness climbs by
  // 1/600 per second from 3300 to 3900, so 3450 gives 0.25. It falls by 1/300 per second over the
  // last 300 s, so 7199 leaves 1/300. is_night is already true at 18:00, where darkness is only
  // 0.5.
  const Case cases[] = {
      {0, "06:00", false, 0.0},     {3299.5, "16:59", false, 0.0},
      {3450, "17:30", false, 0.25}, {3600, "18:00", true, 0.5},
      {3750, "18:30", true, 0.75},  {3900, "19:00", true, 1.0},
      {4500, "21:00", true, 1.0},   {6900, "05:00", true, 1.0},
      {7050, "05:30", true, 0.5},   {7199, "05:59", true, 1.0 - 299.0 / 300.0},
  };
  ManualClock clock;
  clear_time_override();
  for (const Case& c : cases) {
    clock.set_wall(kCycleStart + c.t);
    const GameTime g = get_game_time();
    EXPECT_DOUBLE_EQ(g.t, c.t) << c.t;
    EXPECT_EQ(g.is_night, c.night) << c.t;
    EXPECT_NEAR(g.darkness, c.darkness, 1e-9) << c.t;
    EXPECT_EQ(get_time_label(), c.label) << c.t;
  }
}

TEST(DayNightClock, DarknessIsContinuousAcrossTheCycle) {
  ManualClock clock;
  clear_time_override();
  double prev = -1;
  for (double t = 0; t < 7200 * 2; t += 0.5) {
    clock.set_wall(kCycleStart + t);
    const double d = get_game_time().darkness;
    // Steps are 0.5 s and the steepest slope is the dawn's 1/300 per second, so no step may change
    // darkness by more than 1/600. Running two full cycles also crosses the wrap at 7200.
    if (prev >= 0) EXPECT_LE(std::abs(d - prev), 0.5 / 300 * 0.5 * 2 + 1e-12) << t;
    prev = d;
  }
}

TEST(DayNightClock, ForcedBlendReachesTargetThenReleases) {
  ManualClock clock(kCycleStart + 100);  // full day
  clear_time_override();
  // Going by the numbers below, a blend takes 10 s whatever its distance, so after 5 s it is half
  // way from 0 to 1.
  gm_force_time(1.0);
  clock.advance(5.0);
  GameTime g = get_game_time();
  EXPECT_DOUBLE_EQ(g.darkness, 0.5);
  EXPECT_FALSE(g.is_night);  // needs more than 0.5
  // While the override is active, t reads 0 instead of the wall-clock 105.
  EXPECT_EQ(g.t, 0.0);
  EXPECT_TRUE(time_override_active());
  clock.advance(5.0);
  g = get_game_time();
  EXPECT_DOUBLE_EQ(g.darkness, 1.0);
  EXPECT_TRUE(g.is_night);
  // The call that reaches the target still returns the target value, but it also ends the
  // override.
  EXPECT_FALSE(time_override_active());
  // The next call follows the wall clock again: day.
  g = get_game_time();
  EXPECT_DOUBLE_EQ(g.darkness, 0.0);
  EXPECT_DOUBLE_EQ(g.t, 110.0);
}

TEST(DayNightClock, BlendStartsFromARunningBlendAndHalfEndsAsDay) {
  ManualClock clock(kCycleStart + 100);
  clear_time_override();
  gm_force_time(1.0);
  clock.advance(4.0);  // darkness 0.4
  // The new blend starts from the value already reached (0.4) and again takes 10 s, so 5 s later
  // it is half way to 0.5, at 0.45.
  gm_force_time(0.5);  // replaces it, starting from 0.4
  clock.advance(5.0);
  EXPECT_NEAR(get_game_time().darkness, 0.45, 1e-12);
  clock.advance(5.0);
  const GameTime g = get_game_time();
  EXPECT_DOUBLE_EQ(g.darkness, 0.5);
  EXPECT_FALSE(g.is_night);
}

TEST(DayNightClock, LabelFollowsWallClockDuringOverride) {
  ManualClock clock(kCycleStart + 3600);
  clear_time_override();
  gm_force_time(0.0);
  EXPECT_EQ(get_time_label(), "18:00");
  // Clears the override so that it does not leak into later tests.
  clear_time_override();
}

TEST(Layout, ViewSizesFollowPanelAndChat) {
  reset_layout();
  EXPECT_EQ(layout().game_width, 780);
  EXPECT_EQ(layout().game_height, 510);
  layout().right_panel_w = RIGHT_PANEL_W_MIN;
  layout().chat_height = CHAT_HEIGHT_MIN;
  // Changing the panel or chat fields leaves game_width and game_height unchanged until
  // _recalc_layout runs. The minimum sizes widen the view by 80 and heighten it by 70.
  _recalc_layout();
  EXPECT_EQ(layout().game_width, 860);
  EXPECT_EQ(layout().game_height, 580);
  layout().right_panel_w = RIGHT_PANEL_W_MAX;
  layout().chat_height = CHAT_HEIGHT_MAX;
  _recalc_layout();
  EXPECT_EQ(layout().game_width, 680);
  EXPECT_EQ(layout().game_height, 340);
  // Restores the defaults so that later tests see 780 × 510.
  reset_layout();
}

TEST(Vocabulary, TablesMatchTheGame) {
  EXPECT_EQ(TILE_NAMES[9], "Árbol grande");
  EXPECT_TRUE(is_solid_class(9));
  EXPECT_FALSE(is_solid_class(10));
  EXPECT_EQ(ORC_DIR_ROW("izquierda"), 2);
  EXPECT_EQ(BICHITO_DIR_ROW("izquierda"), 3);
  EXPECT_EQ(fkey_index(SDLK_F12), 11);
  EXPECT_EQ(fkey_index(SDLK_a), -1);
  ASSERT_NE(find_spell("exura"), nullptr);
  EXPECT_EQ(find_spell("exura")->heal, 30);
}

}  // namespace
}  // namespace tv
