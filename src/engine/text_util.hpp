#pragma once
// Small text helpers shared by the settings, the chat commands and the
// game-master eligibility test.

#include <string>
#include <string_view>

namespace tv {

// Lower-cases ASCII letters and the accented Latin capitals (Á, É, Ñ, Ü...)
// of a UTF-8 text; everything else is kept.
std::string lower_text(std::string_view s);

// The UTF-8 text without surrounding white space: spaces, tabs, line
// breaks and the other Unicode spaces (no-break, ideographic, ...).
std::string_view trim_space(std::string_view s);

}  // namespace tv
