/*
 * Holds the real-number helpers. floormod gives the remainder with the divisor's sign, trunc_int
 * is a saturating truncation to int, and format_real prints a real the game's way. format_real
 * takes the shortest round-trip digits from to_chars in scientific form, then rebuilds them in
 * plain or exponent notation.
 */
#include "engine/numbers.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace tv {

double floormod(double a, double b) {
  double m = std::fmod(a, b);
  // fmod keeps the dividend's sign, so adding b moves a nonzero remainder to the divisor's sign;
  // for example floormod(-1, 3): fmod gives -1, and the result is 2.
  if (m != 0.0 && ((m < 0) != (b < 0))) m += b;
  return m;
}

int trunc_int(double v) {
  // NaN maps to 0, and values beyond the int range clamp to its ends.
  if (std::isnan(v)) return 0;
  double t = std::trunc(v);
  if (t >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (t <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(t);
}

std::string format_int(std::int64_t v) { return std::to_string(v); }

std::string format_real(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  // Shortest round-trip digits in scientific form: d[.ddd]e±XX.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  bool neg = false;
  std::size_t i = 0;
  if (sci[0] == '-') {
    neg = true;
    i = 1;
  }
  std::size_t epos = sci.find('e');
  std::string mant = sci.substr(i, epos - i);
  int exp = std::stoi(sci.substr(epos + 1));
  std::string digits;
  for (char ch : mant)
    if (ch != '.') digits += ch;
  // Strip trailing zeros of the digit string (keep at least one digit).
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = neg ? "-" : "";
  // Exponents -4 through 15 print plainly, so 0.0001 prints plain while 1.5e-05 and 1e+16 stay
  // scientific.
  if (exp >= -4 && exp < 16) {
    if (exp < 0) {
      out += "0.";
      // For example, exp = -3 with digits "15" gives 0.0015.
      out.append(static_cast<std::size_t>(-exp - 1), '0');
      out += digits;
    } else {
      std::size_t int_len = static_cast<std::size_t>(exp) + 1;
      // When all the digits fit in the integer part, it is padded with zeros and given ".0"; for
      // example 1e+02 gives 100.0, while 1.25e+00 splits to 1.25.
      if (digits.size() <= int_len) {
        out += digits;
        out.append(int_len - digits.size(), '0');
        out += ".0";
      } else {
        out += digits.substr(0, int_len);
        out += '.';
        out += digits.substr(int_len);
      }
    }
  } else {
    out += digits.substr(0, 1);
    if (digits.size() > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += exp < 0 ? '-' : '+';
    int ae = exp < 0 ? -exp : exp;
    // The exponent keeps at least two digits, as in 1e+16 or 1.5e-05.
    if (ae < 10) out += '0';
    out += std::to_string(ae);
  }
  return out;
}

}  // namespace tv
