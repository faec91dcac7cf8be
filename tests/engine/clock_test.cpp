#include "engine/clock.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace tv {
namespace {

TEST(HeldClocks, HoldTheReadingsOfTheirThreadUntilTheOutermostEnds) {
  ManualClock clock(1000.0, 500);
  {
    const HeldClocks outer;
    clock.advance(2.0);
    EXPECT_EQ(wall_time(), 1000.0);
    EXPECT_EQ(ticks_ms(), 500u);
    {
      const HeldClocks inner;  // keeps the outer reading
      clock.advance(1.0);
      EXPECT_EQ(wall_time(), 1000.0);
    }
    EXPECT_EQ(ticks_ms(), 500u);
    // Another thread reads the clocks as they run.
    double other = 0;
    std::thread([&] { other = wall_time(); }).join();
    EXPECT_EQ(other, 1003.0);
  }
  EXPECT_EQ(wall_time(), 1003.0);
  EXPECT_EQ(ticks_ms(), std::uint64_t{3500});
}

}  // namespace
}  // namespace tv
