#pragma once
// The world: the 150 × 96 tile map (loaded from a Tiled JSON file beside the
// program, or generated identically on every client), the questions every
// movement asks (is this tile free, where is a random free tile), the fog of
// war, the player's path search, the night lighting and the map drawing.
//
// All of it is process-wide and used from the main thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "engine/constants.hpp"
#include "gfx/surface.hpp"

namespace tv {

// ---- Tiles and the occupied set ----------------------------------------------

// A map tile: column 0–149, row 0–95 (any value outside is off the map).
struct Tile {
  int col = 0;
  int row = 0;
  friend constexpr bool operator==(const Tile&, const Tile&) = default;
  friend constexpr auto operator<=>(const Tile&, const Tile&) = default;
};

struct TileHash {
  std::size_t operator()(const Tile& t) const noexcept {
    return std::hash<std::uint64_t>{}((std::uint64_t(std::uint32_t(t.col)) << 32) |
                                      std::uint32_t(t.row));
  }
};

// Tiles held by the player, the NPCs and the living creatures.
using OccupiedSet = std::unordered_set<Tile, TileHash>;

// ---- The map -------------------------------------------------------------------

// Tile classes indexed row first: map[row][col].
using WorldMap = std::array<std::array<int, MAP_COLS>, MAP_ROWS>;

// Tiled global tile ID → tile class, for IDs 0 to 68. Any other ID (above
// 68, negative, or carrying Tiled's flip flags in its top bits) is class 0:
// use tiled_gid_class.
inline constexpr int TILED_GID_MAX = 68;
extern const std::array<std::uint8_t, TILED_GID_MAX + 1> TILED_GID_MAP;
int tiled_gid_class(std::int64_t gid);
// One global tile ID for each class, mapping back to that class (for export).
int class_tiled_gid(int tile_class);

// The map file names, tried in this order in the asset directory.
inline constexpr std::array<std::string_view, 2> MAP_FILE_CANDIDATES{"mapa.tmj", "mapa.json"};
// Map files larger than this are refused without being read.
inline constexpr std::uintmax_t MAP_FILE_MAX_BYTES = 4u * 1024u * 1024u;
// JSON nesting deeper than this is refused.
inline constexpr int MAP_JSON_MAX_DEPTH = 64;

// Either the grid a map file yields or the reason it was refused.
using MapLoad = std::variant<WorldMap, std::string>;
// Reads one Tiled JSON map file: the first layer of type "tilelayer" must be
// 150 × 96 with a flat "data" array of global tile IDs. Never throws.
MapLoad load_tiled_map_checked(const std::filesystem::path& path);
// The same from the file's text.
MapLoad parse_tiled_map(std::string_view text);
// The same, without the reason: the grid, or absent.
std::optional<WorldMap> _load_tiled_map(const std::filesystem::path& path);
// The fallback world, identical on every client.
WorldMap _generate_world_map();
// The first usable candidate file in `asset_dir`, else the generated world.
// `origin` (optional) receives the file used, or is cleared when generated.
WorldMap _make_world_map(const std::filesystem::path& asset_dir,
                         std::filesystem::path* origin = nullptr);
// A Tiled JSON map (one tile layer, image-collection tileset naming the tile
// pictures) whose tile layer maps back to exactly `grid`.
std::string tiled_map_json(const WorldMap& grid);

// How many cells of each class 0–10 a grid holds.
std::array<int, NUM_TILE_CLASSES> tile_class_counts(const WorldMap& grid);

// Builds the process-wide map from `asset_dir` (called once at start; tests
// may call it again to start over).
void init_world(const std::filesystem::path& asset_dir);
// The process-wide map. Before any init_world it is the generated world.
const WorldMap& world_map();
// The map file the process-wide map came from; empty when generated.
const std::filesystem::path& world_map_origin();

inline bool in_map(int col, int row) {
  return col >= 0 && col < MAP_COLS && row >= 0 && row < MAP_ROWS;
}
// Inside the map, not solid and not in `occupied`.
bool tile_free(int col, int row, const OccupiedSet& occupied);
// A free tile for spawning, drawn with the program-wide random source:
// up to 200 tries of column 1–148, row 1–94; with `min_dist_from` a try
// closer than `min_dist` (Manhattan) is refused. After 200 refusals, (1, 1).
Tile random_free_tile(const OccupiedSet& occupied, std::optional<Tile> min_dist_from = std::nullopt,
                      int min_dist = 8);

// ---- Fog of war --------------------------------------------------------------------

inline constexpr int FOG_REVEAL_RADIUS = 8;
// 0 unexplored, 1 explored; indexed row first like the map.
using FogMap = std::array<std::array<std::uint8_t, MAP_COLS>, MAP_ROWS>;
FogMap& fog_map();
// Marks the disc of radius 8 around (pcol, prow); cells off the map are skipped.
void update_fog(int pcol, int prow);
// Ascending row × 150 + col of every explored cell (the saved form).
std::vector<int> fog_explored();
// Marks the cells named by saved indices; indices outside the map are skipped.
void mark_fog_explored(std::span<const std::int64_t> indices);
// Every flag back to 0.
void clear_fog();
// A number that changes whenever update_fog, mark_fog_explored or clear_fog
// changes a flag: what the explored cells show needs redrawing only then.
std::uint64_t fog_version();

// ---- Path finding --------------------------------------------------------------------

// Shortest path in side steps through free tiles from (sc, sr) to (tc, tr),
// first step first, the start left out; empty when there is none or start
// equals goal. The goal itself is admitted even when occupied or solid; no
// tile `max_dist` or more (Manhattan) from the start is expanded.
std::vector<Tile> bfs_path(int sc, int sr, int tc, int tr, const OccupiedSet& occupied,
                           int max_dist = 120);

// ---- Lighting ----------------------------------------------------------------------

inline constexpr int LIGHT_SURFACE_SIZE = LIGHT_RADIUS * 2 + 40;  // 360
// A light picture for a facing: black pixels whose opacity is the darkness
// they erase.
gfx::Surface _build_light_surface(std::string_view direction);
// The cached light picture of a facing (built on first use).
const gfx::Surface& light_surface(std::string_view direction);
// Paints the night overlay over the whole target (the game view), with the
// light hole centred on the player's picture at (visual_x, visual_y).
void draw_darkness(gfx::Surface& surface, double visual_x, double visual_y,
                   std::string_view direction, int cam_x, int cam_y);
// Whether the tile (ex, ey) counts as lit for a player on (player_col,
// player_row) facing `direction`.
bool is_lit(int ex, int ey, int player_col, int player_row, std::string_view direction);

// ---- Map drawing ---------------------------------------------------------------------

// Tile pictures by tile key: "0", "3", "4", "5", "6", "9", "10", "agua",
// "agua2", "b1", "b2", "b3", "runa1".."runa4", "rota1".."rota3".
using TileSprites = std::unordered_map<std::string, gfx::Surface>;
// The tile key of a cell of class `tile_class` at (col, row).
std::string_view tile_key(int tile_class, int col, int row);
// Paints the map cells in view; the view size is read from the live layout.
void draw_map(gfx::Surface& surface, int cam_x, int cam_y, const TileSprites& tspr);

}  // namespace tv
