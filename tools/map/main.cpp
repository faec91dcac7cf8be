// tolvane-map: the world map as a Tiled file.
//
//   tolvane-map export PATH   writes the generated fallback world as a Tiled
//                             JSON map (open it in Tiled, edit, save it as
//                             mapa.tmj beside the game's pictures)
//   tolvane-map check PATH    loads a map file exactly as the game does and
//                             prints its tile counts or why it is refused;
//                             given a directory, tries the game's candidate
//                             files in order and names the one it would use

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/atomic_file.hpp"
#include "engine/world.hpp"

namespace fs = std::filesystem;

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: tolvane-map export PATH   write the generated world as a Tiled map\n"
               "       tolvane-map check PATH    load a map file (or a directory's map) as the "
               "game does\n");
  return 2;
}

void print_counts(const tv::WorldMap& grid) {
  const auto counts = tv::tile_class_counts(grid);
  for (int c = 0; c < tv::NUM_TILE_CLASSES; ++c) {
    const std::string_view name = tv::TILE_NAMES[static_cast<std::size_t>(c)];
    // Pad by characters, not bytes: the names hold accented letters.
    std::size_t chars = 0;
    for (unsigned char ch : name) chars += (ch & 0xC0) != 0x80;
    const std::string pad(chars < 14 ? 14 - chars : 0, ' ');
    std::printf("  class %2d %.*s%s %5d\n", c, static_cast<int>(name.size()), name.data(),
                pad.c_str(), counts[static_cast<std::size_t>(c)]);
  }
}

int cmd_export(const fs::path& path) {
  std::string err;
  if (!tv::write_file_atomic(path.string(), tv::tiled_map_json(tv::_generate_world_map()), &err)) {
    std::fprintf(stderr, "tolvane-map: %s\n", err.c_str());
    return 1;
  }
  std::printf("%s: generated world written (%d x %d)\n", path.c_str(), tv::MAP_COLS, tv::MAP_ROWS);
  return 0;
}

int cmd_check_file(const fs::path& path) {
  tv::MapLoad r = tv::load_tiled_map_checked(path);
  if (r.index() == 1) {
    std::printf("%s: rejected: %s\n", path.c_str(), std::get<1>(r).c_str());
    return 1;
  }
  std::printf("%s: accepted (%d x %d)\n", path.c_str(), tv::MAP_COLS, tv::MAP_ROWS);
  print_counts(std::get<0>(r));
  return 0;
}

int cmd_check_dir(const fs::path& dir) {
  for (std::string_view name : tv::MAP_FILE_CANDIDATES) {
    const fs::path p = dir / name;
    tv::MapLoad r = tv::load_tiled_map_checked(p);
    if (r.index() == 0) {
      std::printf("%s: accepted (%d x %d)\n", p.c_str(), tv::MAP_COLS, tv::MAP_ROWS);
      std::printf("the game uses %s\n", p.c_str());
      print_counts(std::get<0>(r));
      return 0;
    }
    std::printf("%s: rejected: %s\n", p.c_str(), std::get<1>(r).c_str());
  }
  std::printf("the game uses the generated world\n");
  print_counts(tv::_generate_world_map());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return usage();
  const std::string cmd = argv[1];
  const fs::path path = argv[2];
  if (cmd == "export") return cmd_export(path);
  if (cmd == "check") {
    std::error_code ec;
    return fs::is_directory(path, ec) ? cmd_check_dir(path) : cmd_check_file(path);
  }
  return usage();
}
