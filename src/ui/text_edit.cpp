/*
 * Edits UTF-8 strings one character at a time. Counting counts lead bytes, erasing walks back over
 * continuation bytes, and appending copies only complete sequences whose lead byte falls in the
 * accepted ranges, dropping single-byte control characters.
 */
#include "ui/text_edit.hpp"

namespace tv {

namespace {

// Continuation bytes have the bit pattern 10xxxxxx.
bool is_cont(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length in bytes of the UTF-8 sequence starting at s[i], or 0 when it is
// not a complete, valid sequence.
std::size_t seq_len(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t n;
  // Lead bytes C0, C1 and F5 to FF, and stray continuation bytes, give 0.
  if (c < 0x80)
    n = 1;
  else if (c >= 0xC2 && c <= 0xDF)
    n = 2;
  else if (c >= 0xE0 && c <= 0xEF)
    n = 3;
  else if (c >= 0xF0 && c <= 0xF4)
    n = 4;
  else
    return 0;
  // A sequence cut off by the end of the text gives 0.
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if (!is_cont(static_cast<unsigned char>(s[i + k]))) return 0;
  return n;
}

}  // namespace

std::size_t utf8_char_count(std::string_view s) {
  std::size_t n = 0;
  // Every byte that isn't a continuation byte counts, so invalid lead bytes count as characters
  // too.
  for (unsigned char c : s) n += !is_cont(c);
  return n;
}

void erase_last_char(std::string& s) {
  if (s.empty()) return;
  std::size_t i = s.size() - 1;
  while (i > 0 && is_cont(static_cast<unsigned char>(s[i]))) --i;
  s.erase(i);
}

void append_typed(std::string& into, std::string_view t, std::size_t max_chars) {
  std::size_t have = utf8_char_count(into);
  for (std::size_t i = 0; i < t.size() && have < max_chars;) {
    const std::size_t n = seq_len(t, i);
    // An invalid byte is skipped alone, so the next byte is tried as a lead.
    if (n == 0) {
      ++i;
      continue;
    }
    const auto c = static_cast<unsigned char>(t[i]);
    // Only single-byte codes below 0x20 and 0x7F (DEL) count as control characters.
    const bool control = n == 1 && (c < 0x20 || c == 0x7F);
    if (!control) {
      into.append(t.substr(i, n));
      ++have;
    }
    i += n;
  }
}

}  // namespace tv
