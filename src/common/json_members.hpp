#pragma once
// Reading a few top-level members of outside JSON without building the
// document: for a reader that needs a message's type and a few numbers and
// not its nested lists. The same limits as parse_json (json_reader.hpp)
// apply, and the same text is refused.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "common/json_reader.hpp"

namespace tv {

// Reads only the scalar members of a top-level JSON object: nested arrays
// and objects are checked and skipped, never built. `on_member` gets each
// scalar member's key and value in document order. False (with a reason
// worded as parse_json words it) when the text is not one valid JSON object
// within the limits; members already reported stay reported.
bool scan_json_members(
    std::string_view text,
    const std::function<void(std::string_view key, const nlohmann::json& value)>& on_member,
    std::string* error = nullptr, const JsonLimits& limits = {});

}  // namespace tv
