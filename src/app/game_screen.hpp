#pragma once
// The game screen: runs one game frame by frame until the player leaves.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "engine/save.hpp"

namespace tv {

// Plays the character record `char_data` for `account_name`. Returns the
// updated record when the player leaves, or nothing when the window was
// closed (or the frame limit of a headless run was reached): the program
// then ends. A server character (one with `_api_id`) played with the REST
// session's `access_token` joins the game channel at WS_URL.
std::optional<Record> run_game(AppContext& app, Record char_data, const std::string& account_name,
                               const std::string& access_token = {});

}  // namespace tv
