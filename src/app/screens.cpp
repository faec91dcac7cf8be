#include "app/screens.hpp"

#include <iostream>

#include "app/game_screen.hpp"
#include "app/settings.hpp"
#include "engine/save.hpp"
#include "engine/world.hpp"

namespace tv {

namespace {

// The character record of --character FILE; nothing (with a message) when
// the file cannot be read or is not a JSON object.
std::optional<nlohmann::json> read_character(const std::string& path) {
  std::string text, err;
  if (!read_file_limited(path, 4u * 1024u * 1024u, text, err)) {
    std::cerr << "tolvane: " << err << "\n";
    return std::nullopt;
  }
  nlohmann::json rec = nlohmann::json::parse(text, nullptr, false);
  if (!rec.is_object()) {
    std::cerr << "tolvane: " << path << ": not a JSON object\n";
    return std::nullopt;
  }
  return rec;
}

}  // namespace

int run_screens(AppContext& app, const Options& opts) {
  init_world(app.settings.asset_dir);
  nlohmann::json rec;
  if (opts.character) {
    auto r = read_character(*opts.character);
    if (!r) return 2;
    rec = std::move(*r);
  } else {
    // Until the front screens exist, play a fresh offline character.
    rec = new_character("Héroe", "M", 0);
  }
  run_game(app, std::move(rec), "");
  return 0;
}

}  // namespace tv
