#include "app/screens.hpp"

#include <iostream>

#include "app/game_screen.hpp"
#include "app/settings.hpp"
#include "common/json_reader.hpp"
#include "engine/save.hpp"
#include "engine/world.hpp"

namespace tv {

namespace {

// The character record of --character FILE; nothing (with one line naming
// the file and the reason) when it cannot be read, is too large or too
// deeply nested, or is not a JSON object.
std::optional<Record> read_character(const std::string& path) {
  std::string err;
  auto rec = read_json_file(path, &err, JsonLimits{JSON_MAX_DEPTH, 64u * 1024u * 1024u});
  if (!rec) {
    std::cerr << "tolvane: " << err << "\n";
    return std::nullopt;
  }
  if (!rec->is_object()) {
    std::cerr << "tolvane: " << path << ": not a JSON object\n";
    return std::nullopt;
  }
  return rec;
}

}  // namespace

int run_screens(AppContext& app, const Options& opts) {
  init_world(app.settings.asset_dir);
  Record rec;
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
