#pragma once
// Editing a one-line UTF-8 text input: typed text appended within a
// character limit, Backspace removing one whole character.

#include <cstddef>
#include <string>
#include <string_view>

namespace tv {

// Characters (code points) of a UTF-8 text.
std::size_t utf8_char_count(std::string_view s);
// Removes the last character (all its bytes); nothing when empty.
void erase_last_char(std::string& s);
// Appends the typed text's whole, valid characters, skipping control
// characters and stopping once `into` holds `max_chars` characters.
void append_typed(std::string& into, std::string_view typed, std::size_t max_chars);

}  // namespace tv
