#include "engine/text_util.hpp"

namespace tv {

std::string lower_text(std::string_view s) {
  std::string out(s);
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + 32);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      // U+00C0..U+00DE are the accented capitals (U+00D7 is the sign ×).
      auto d = static_cast<unsigned char>(out[i + 1]);
      if (d >= 0x80 && d <= 0x9E && d != 0x97) out[i + 1] = static_cast<char>(d + 0x20);
      ++i;
    }
  }
  return out;
}

namespace {

// Unicode white space (what Python's str.strip removes).
bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// Decodes the well-formed UTF-8 sequence of `len` bytes at `p`.
char32_t decode(const unsigned char* p, std::size_t len) {
  if (len == 1) return p[0];
  char32_t c = p[0] & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i) c = (c << 6) | (p[i] & 0x3F);
  return c;
}

// Length of the sequence that a lead byte starts, or 0 for a stray byte.
std::size_t sequence_length(unsigned char b) {
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  return 0;
}

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

std::string_view trim_space(std::string_view s) {
  auto bytes = [&s] { return reinterpret_cast<const unsigned char*>(s.data()); };
  // Leading white space.
  while (!s.empty()) {
    const std::size_t len = sequence_length(bytes()[0]);
    if (len == 0 || len > s.size()) break;
    bool whole = true;
    for (std::size_t i = 1; i < len; ++i) whole = whole && continuation(bytes()[i]);
    if (!whole || !is_unicode_space(decode(bytes(), len))) break;
    s.remove_prefix(len);
  }
  // Trailing white space: step back over continuation bytes to a lead byte.
  while (!s.empty()) {
    std::size_t start = s.size() - 1;
    while (start > 0 && s.size() - start < 4 && continuation(bytes()[start])) --start;
    const std::size_t len = s.size() - start;
    if (sequence_length(bytes()[start]) != len) break;
    if (!is_unicode_space(decode(bytes() + start, len))) break;
    s.remove_suffix(len);
  }
  return s;
}

void drop_last_char(std::string& s) {
  if (s.empty()) return;
  std::size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  s.erase(i);
}

}  // namespace tv
