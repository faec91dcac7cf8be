#pragma once
// Between the two halves of the game channel's client: the connection hands
// each received text frame to the message side.

#include <string_view>

#include "engine/multiplayer.hpp"

namespace tv {

// Parses one text frame and applies it under the state's lock; a frame that
// is not a JSON object, or a message missing a required key, changes nothing.
void apply_message_text(MultiplayerClient::State& s, std::string_view text);

}  // namespace tv
