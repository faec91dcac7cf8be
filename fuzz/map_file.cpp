// The world map loader on any file contents. A map it accepts holds only
// terrain classes and survives the export and a second load unchanged.
#include <variant>

#include "engine/world.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tv::MapLoad loaded = tv::parse_tiled_map(tv::fuzz::as_text(data, size));
  if (loaded.index() != 0) {
    TV_FUZZ_CHECK(!std::get<1>(loaded).empty());
    return 0;
  }
  const tv::WorldMap& grid = std::get<0>(loaded);
  for (const auto& row : grid)
    for (int c : row) TV_FUZZ_CHECK(c >= 0 && c < tv::NUM_TILE_CLASSES);
  const tv::MapLoad again = tv::parse_tiled_map(tv::tiled_map_json(grid));
  TV_FUZZ_CHECK(again.index() == 0 && std::get<0>(again) == grid);
  return 0;
}
