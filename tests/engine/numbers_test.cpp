/*
 * Checks the integer and real helpers: floor division with a matching modulo, truncation of a
 * double to int with clamping, and the text form of reals and ints.
 */
#include "engine/numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tv {
namespace {

TEST(Numbers, FloorDivisionRoundsTowardMinusInfinity) {
  struct Case {
    int a, b, q, m;
  };
  // -300 / 32 = -9.375 floors to -10, and the modulo is -300 - (-10 × 32) = 20; the modulo takes
  // the sign of the divisor.
  const Case cases[] = {{7, 2, 3, 1},        {-7, 2, -4, 1}, {7, -2, -4, -1}, {-7, -2, 3, -1},
                        {-300, 32, -10, 20}, {0, 32, 0, 0},  {-32, 32, -1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(floordiv(c.a, c.b), c.q) << c.a << " // " << c.b;
    EXPECT_EQ(floormod(c.a, c.b), c.m) << c.a << " % " << c.b;
  }
}

TEST(Numbers, WholePartTruncatesTowardZero) {
  EXPECT_EQ(trunc_int(2.9), 2);
  EXPECT_EQ(trunc_int(-2.9), -2);
  EXPECT_EQ(trunc_int(-0.5), 0);
  // Out-of-range values clamp to the int limit, and NaN gives 0.
  EXPECT_EQ(trunc_int(1e300), std::numeric_limits<int>::max());
  EXPECT_EQ(trunc_int(std::nan("")), 0);
}

TEST(Numbers, RealsPrintLikeTheGameShowsThem) {
  struct Case {
    double v;
    const char* text;
  };
  // Expected: the shortest digits that read back, ".0" on whole numbers, and exponent form with a
  // two-digit exponent from 1e16 upwards and below 0.0001.
  const Case cases[] = {{3.0, "3.0"},
                        {0.1, "0.1"},
                        {1.0, "1.0"},
                        {0.1 + 0.2, "0.30000000000000004"},
                        {-2.5, "-2.5"},
                        {0.0, "0.0"},
                        {100.0, "100.0"},
                        {1e16, "1e+16"},
                        {123456789012345.6, "123456789012345.6"},
                        {0.0001, "0.0001"},
                        {0.00001, "1e-05"},
                        {1.5e-7, "1.5e-07"},
                        {2.5e20, "2.5e+20"},
                        {std::numeric_limits<double>::infinity(), "inf"}};
  for (const Case& c : cases) EXPECT_EQ(format_real(c.v), c.text);
  EXPECT_EQ(format_int(3), "3");
  EXPECT_EQ(format_int(-40), "-40");
}

}  // namespace
}  // namespace tv
