#pragma once
// Integer and number-printing helpers with the game's arithmetic rules:
// integer division floors toward minus infinity, "whole part" truncates
// toward zero, and reals print the way the game's texts show them
// (3, 0.1, 1.0, 0.30000000000000004).

#include <cstdint>
#include <string>

namespace tv {

// Floor division and the matching non-negative-for-positive-divisor modulo.
constexpr std::int64_t floordiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
constexpr std::int64_t floormod(std::int64_t a, std::int64_t b) { return a - floordiv(a, b) * b; }
constexpr int floordiv(int a, int b) {
  return static_cast<int>(floordiv(std::int64_t(a), std::int64_t(b)));
}
constexpr int floormod(int a, int b) {
  return static_cast<int>(floormod(std::int64_t(a), std::int64_t(b)));
}

// a + b, held at the int range instead of overflowing.
constexpr int sat_add(int a, int b) {
  const std::int64_t s = std::int64_t(a) + b;
  return s > INT32_MAX ? INT32_MAX : s < INT32_MIN ? INT32_MIN : static_cast<int>(s);
}

// Real modulo with the sign of the divisor (as the clock needs it).
double floormod(double a, double b);

// Whole part of a real, truncated toward zero (saturating at the int range).
int trunc_int(double v);

// A real as the game prints it: the shortest text that reads back to the
// same value, always with a decimal point or an exponent ("1.0", "0.1",
// "1e+16", "1.5e-05"), "inf", "-inf", "nan".
std::string format_real(double v);
// An integer as text.
std::string format_int(std::int64_t v);

}  // namespace tv
