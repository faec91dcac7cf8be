// The world map: loading a Tiled JSON map, the generated fallback world,
// free-tile questions and the Tiled export.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "common/json_reader.hpp"
#include "engine/random.hpp"
#include "engine/world.hpp"

namespace tv {

// ---- Tiled global tile IDs ---------------------------------------------------------

namespace {
// Builds the table from Tiled global tile ID to tile class at compile time. Each set call gives
// one class to an inclusive range of IDs, and a later call would overwrite an earlier one, so the
// ranges here do not overlap. The calls that set class 0 only restate the zero default.
constexpr std::array<std::uint8_t, TILED_GID_MAX + 1> make_gid_map() {
  std::array<std::uint8_t, TILED_GID_MAX + 1> m{};  // 0 and unlisted IDs: class 0
  auto set = [&m](int from, int to, int cls) {
    for (int g = from; g <= to; ++g)
      m[static_cast<std::size_t>(g)] = static_cast<std::uint8_t>(cls);
  };
  set(1, 8, 1);    // water
  set(9, 10, 9);   // big tree
  set(11, 26, 7);  // rune tile
  set(27, 35, 8);  // broken tile
  set(36, 36, 0);
  set(37, 40, 2);  // wall
  set(41, 43, 0);
  set(44, 44, 4);   // stone
  set(45, 45, 10);  // bridge
  set(46, 46, 6);   // road
  set(47, 62, 0);
  set(63, 63, 3);  // green grass
  set(64, 64, 4);
  set(65, 65, 10);
  set(66, 67, 0);
  set(68, 68, 5);  // log
  return m;
}

// The first global tile ID of each class in the table above.
constexpr std::array<int, NUM_TILE_CLASSES> kClassGid{36, 1, 37, 63, 44, 68, 46, 11, 27, 9, 45};
}  // namespace

const std::array<std::uint8_t, TILED_GID_MAX + 1> TILED_GID_MAP = make_gid_map();

// Any ID outside 0..TILED_GID_MAX, including a negative one, gets class 0, which is the same class
// as the empty ID 0.
int tiled_gid_class(std::int64_t gid) {
  // IDs carrying flip flags are far above 68 and fall out here too.
  if (gid < 0 || gid > TILED_GID_MAX) return 0;
  return TILED_GID_MAP[static_cast<std::size_t>(gid)];
}

// A class out of range falls back to the ID for class 0, so the result is always an ID from the
// table. For example, class 4 gives 44 and class -1 gives 36.
int class_tiled_gid(int tile_class) {
  if (tile_class < 0 || tile_class >= NUM_TILE_CLASSES) return kClassGid[0];
  return kClassGid[static_cast<std::size_t>(tile_class)];
}

// ---- The fallback world's generator --------------------------------------------------

namespace {

// The 32-bit Mersenne Twister MT19937 as in its authors' reference code
// (mt19937ar), seeded through init_by_array. Every client must draw the very
// same numbers, so the seeding and the derived draws are spelled out here
// rather than left to a library.
class ReferenceMt {
 public:
  // After seeding in the constructor, mti_ is kN, so the first next_u32 call twists the whole
  // state before it draws.
  explicit ReferenceMt(std::span<const std::uint32_t> key) { init_by_array(key); }

  // Takes the next state word and tempers it with fixed shifts and masks. Once all kN words have
  // been used, twist regenerates the array.
  std::uint32_t next_u32() {
    if (mti_ >= kN) twist();
    std::uint32_t y = mt_[static_cast<std::size_t>(mti_++)];
    y ^= (y >> 11);
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= (y >> 18);
    return y;
  }

  // Uniform real in [0, 1) with 53 random bits.
  double random() {
    // a keeps 27 bits and b keeps 26, so a·2^26 + b is a 53-bit whole number. Dividing it by 2^53
    // gives a double in [0, 1). Each call uses two draws.
    const std::uint32_t a = next_u32() >> 5;
    const std::uint32_t b = next_u32() >> 6;
    return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
  }

  // Uniform whole number in [lo, hi] by rejection on the top bits.
  int randint(int lo, int hi) {
    // n is the size of the range and k is the number of bits in n. Shifting a draw right by 32 − k
    // keeps its top k bits, and any value at or above n is drawn again. For example, randint(2,
    // 147) gives n = 146 and k = 8, so values 146..255 are rejected.
    const std::uint32_t n = static_cast<std::uint32_t>(hi - lo + 1);
    int k = 0;
    for (std::uint32_t v = n; v != 0; v >>= 1) ++k;
    std::uint32_t r = next_u32() >> (32 - k);
    while (r >= n) r = next_u32() >> (32 - k);
    return lo + static_cast<int>(r);
  }

 private:
  static constexpr int kN = 624;
  static constexpr int kM = 397;

  // Fills all kN words from the single seed by a fixed recurrence on the previous word.
  void init_genrand(std::uint32_t s) {
    mt_[0] = s;
    for (mti_ = 1; mti_ < kN; ++mti_) {
      const std::uint32_t prev = mt_[static_cast<std::size_t>(mti_ - 1)];
      mt_[static_cast<std::size_t>(mti_)] =
          1812433253u * (prev ^ (prev >> 30)) + static_cast<std::uint32_t>(mti_);
    }
  }

  // Mixes the key in over max(kN, key length) steps and then kN − 1 more. The index i wraps from
  // kN − 1 back to 1, copying the last word into word 0 each time, and j cycles through the key.
  // At the end, word 0 is left with only its top bit set.
  void init_by_array(std::span<const std::uint32_t> key) {
    init_genrand(19650218u);
    const int len = static_cast<int>(key.size());
    int i = 1, j = 0;
    for (int k = (kN > len ? kN : len); k > 0; --k) {
      const std::uint32_t prev = mt_[static_cast<std::size_t>(i - 1)];
      mt_[static_cast<std::size_t>(i)] =
          (mt_[static_cast<std::size_t>(i)] ^ ((prev ^ (prev >> 30)) * 1664525u)) +
          key[static_cast<std::size_t>(j)] + static_cast<std::uint32_t>(j);
      ++i;
      ++j;
      if (i >= kN) {
        mt_[0] = mt_[kN - 1];
        i = 1;
      }
      if (j >= len) j = 0;
    }
    for (int k = kN - 1; k > 0; --k) {
      const std::uint32_t prev = mt_[static_cast<std::size_t>(i - 1)];
      mt_[static_cast<std::size_t>(i)] =
          (mt_[static_cast<std::size_t>(i)] ^ ((prev ^ (prev >> 30)) * 1566083941u)) -
          static_cast<std::uint32_t>(i);
      ++i;
      if (i >= kN) {
        mt_[0] = mt_[kN - 1];
        i = 1;
      }
    }
    mt_[0] = 0x80000000u;
    mti_ = kN;
  }

  // Regenerates every word in place. Each new word combines the top bit of word kk with the low 31
  // bits of the next word, then XORs in word kk + kM, with indices taken modulo kN. Because of
  // this, the last kM words already read words updated earlier in the same pass.
  void twist() {
    constexpr std::uint32_t kUpper = 0x80000000u, kLower = 0x7fffffffu, kMatrix = 0x9908b0dfu;
    for (int kk = 0; kk < kN; ++kk) {
      const std::uint32_t y = (mt_[static_cast<std::size_t>(kk)] & kUpper) |
                              (mt_[static_cast<std::size_t>((kk + 1) % kN)] & kLower);
      mt_[static_cast<std::size_t>(kk)] =
          mt_[static_cast<std::size_t>((kk + kM) % kN)] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
    }
    mti_ = 0;
  }

  std::array<std::uint32_t, kN> mt_{};
  int mti_ = kN + 1;
};

// Only these classes (plain and green ground) may be overwritten by scatter and drop.
bool is_grass(int c) { return c == 0 || c == 3; }

}  // namespace

// The fixed key {42} makes the fallback world the same on every run. Every random step uses draws,
// and scatter draws only for grass cells, so moving, adding or resizing a step changes every
// random cell placed after it.
WorldMap _generate_world_map() {
  const std::uint32_t key[] = {42};
  ReferenceMt rng(key);
  WorldMap m{};
  // Overwrites every cell of the inclusive rectangle whatever it holds, so the later rivers and
  // lakes cut through earlier roads, scatter and walls.
  auto fill = [&m](int r0, int r1, int c0, int c1, int cls) {
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) m[r][c] = cls;
  };
  // Applies change only to the rectangle's border. For example, edge(32, 63, 52, 97, …) touches
  // rows 32 and 63 and columns 52 and 97 within those bounds.
  auto edge = [&m](int r0, int r1, int c0, int c1, auto&& change) {
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        if (r == r0 || r == r1 || c == c0 || c == c1) change(m[r][c]);
  };
  // Where the cell is grass, a draw below p turns it into `cls`.
  auto scatter = [&m, &rng](int r0, int r1, int c0, int c1, double p, int cls) {
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        if (is_grass(m[r][c]) && rng.random() < p) m[r][c] = cls;
  };
  // Each attempt picks a cell at least two cells in from the edge and converts it only if it is
  // grass. Every attempt uses draws, including the retries inside randint, even when nothing
  // changes, so at most `times` cells change.
  auto drop = [&m, &rng](int times, int cls) {
    for (int i = 0; i < times; ++i) {
      const int r = rng.randint(2, MAP_ROWS - 3);
      const int c = rng.randint(2, MAP_COLS - 3);
      if (is_grass(m[r][c])) m[r][c] = cls;
    }
  };
  // Leaves water, wall, bridge and big-tree cells as they are.
  auto road = [&m](int r, int c0, int c1) {
    for (int c = c0; c <= c1; ++c) {
      int& v = m[r][c];
      if (v != 1 && v != 2 && v != 10 && v != 9) v = 6;
    }
  };

  // Plain ground inside a wall around the whole map.
  fill(0, MAP_ROWS - 1, 0, MAP_COLS - 1, 0);
  // The four border walls are filled after the ground, so they overwrite it.
  fill(0, 0, 0, MAP_COLS - 1, 2);
  fill(MAP_ROWS - 1, MAP_ROWS - 1, 0, MAP_COLS - 1, 2);
  fill(0, MAP_ROWS - 1, 0, 0, 2);
  fill(0, MAP_ROWS - 1, MAP_COLS - 1, MAP_COLS - 1, 2);
  // Scattered green grass.
  for (int r = 1; r <= MAP_ROWS - 2; ++r)
    for (int c = 1; c <= MAP_COLS - 2; ++c)
      if (rng.random() < 0.35) m[r][c] = 3;
  // The walled ruin in the centre, a gate in each side, a rune floor.
  edge(32, 63, 52, 97, [](int& v) { v = 2; });
  using Cells = std::array<std::pair<int, int>, 8>;
  // The gates are two cells wide: columns 74–75 in the north and south walls, and rows 47–48 in
  // the west and east walls. The rune floor fills only the inside, so the gates stay grass.
  for (auto [r, c] :
       Cells{{{32, 74}, {32, 75}, {63, 74}, {63, 75}, {47, 52}, {48, 52}, {47, 97}, {48, 97}}})
    m[r][c] = 3;
  fill(33, 62, 53, 96, 7);
  // Its inner building with a two-cell door in the south wall.
  edge(38, 49, 60, 73, [](int& v) { v = 2; });
  // The edge call has just made these two cells wall, so they are reopened as rune floor to form
  // the door.
  m[49][66] = 7;
  m[49][67] = 7;
  fill(39, 48, 61, 72, 7);
  // The river in two stretches with two bridges each, and its south branch.
  fill(18, 22, 1, 51, 1);
  fill(18, 22, 98, 148, 1);
  fill(18, 22, 15, 15, 10);
  fill(18, 22, 35, 35, 10);
  fill(18, 22, 110, 110, 10);
  fill(18, 22, 130, 130, 10);
  fill(23, 63, 100, 104, 1);
  fill(40, 40, 100, 104, 10);
  fill(55, 55, 100, 104, 10);
  // The north–south road, then the east–west roads.
  for (int r = 1; r <= MAP_ROWS - 2; ++r)
    for (int c : {74, 75}) {
      // The gates are grass, not wall, so this road runs through the north and south gates and
      // paves the ruin's rune floor in columns 74–75.
      int& v = m[r][c];
      if (v != 1 && v != 2 && v != 10) v = 6;
    }
  road(10, 1, 148);
  road(83, 1, 148);
  road(47, 1, 51);
  road(47, 98, 148);
  // Three forests, fallen logs.
  scatter(24, 37, 5, 44, 0.3, 9);
  scatter(65, 90, 110, 144, 0.3, 9);
  scatter(2, 16, 107, 144, 0.25, 9);
  drop(80, 5);
  // The eastern ruin of broken tiles, whose north side is the river.
  scatter(24, 38, 107, 130, 0.55, 8);
  edge(22, 39, 105, 132, [](int& v) {
    if (v != 1 && v != 10) v = 2;
  });
  // Two cells of the west wall and two cells of the river edge become broken tile and open the
  // ruin.
  for (auto [r, c] :
       std::array<std::pair<int, int>, 4>{{{30, 105}, {31, 105}, {22, 118}, {22, 119}}})
    m[r][c] = 8;
  // The south-west rune field, stones, the lake with its bridge, the east lake.
  scatter(65, 85, 8, 28, 0.65, 7);
  drop(250, 4);
  // This lake overwrites any rune tiles and stones already placed in its rectangle. Column 27 then
  // becomes its bridge.
  fill(70, 80, 20, 34, 1);
  fill(70, 80, 27, 27, 10);
  // This lake also overwrites columns 140–148 of the row-47 road.
  fill(40, 55, 140, 148, 1);
  // A clear corner around the default start tile.
  for (int r = 1; r <= 8; ++r)
    for (int c = 1; c <= 8; ++c)
      if (is_solid_class(m[r][c])) m[r][c] = 0;
  return m;
}

// ---- Loading a Tiled map ---------------------------------------------------------------

namespace {

using nlohmann::json;

// Reads a whole file of at most `limit` bytes; the reason on failure.
std::variant<std::string, std::string> read_small_file(const std::filesystem::path& path,
                                                       std::uintmax_t limit) {
  using R = std::variant<std::string, std::string>;
  // Any error from status is reported the same way as a missing file.
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) return R(std::in_place_index<1>, "file not found");
  if (!std::filesystem::is_regular_file(status))
    return R(std::in_place_index<1>, "not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) return R(std::in_place_index<1>, "cannot be opened");
  std::string text;
  char buf[65536];
  // Reads in 64 KiB chunks and stops as soon as the total passes limit, so at most one chunk
  // beyond limit is ever held. The final short read is still appended through gcount.
  while (in) {
    in.read(buf, sizeof buf);
    text.append(buf, static_cast<std::size_t>(in.gcount()));
    if (text.size() > limit)
      return R(std::in_place_index<1>, "larger than " + std::to_string(limit) + " bytes");
  }
  // bad() tells a real read failure apart from the eof and fail bits that the final short read
  // sets.
  if (in.bad()) return R(std::in_place_index<1>, "read error");
  // Both alternatives are std::string, so callers have to go by index: 0 holds the contents and 1
  // holds the reason.
  return R(std::in_place_index<0>, std::move(text));
}

std::string describe_size(const json& w, const json& h) {
  auto one = [](const json& v) { return v.is_number_integer() ? v.dump() : std::string("?"); };
  return one(w) + " x " + one(h);
}

}  // namespace

MapLoad load_tiled_map_checked(const std::filesystem::path& path) {
  auto file = read_small_file(path, MAP_FILE_MAX_BYTES);
  if (file.index() == 1) return MapLoad(std::in_place_index<1>, std::get<1>(std::move(file)));
  return parse_tiled_map(std::get<0>(file));
}

// Repeats the size limit because this can be called on text that was not read through
// read_small_file. Text that is only whitespace gets "empty file" instead of a JSON parse error.
MapLoad parse_tiled_map(std::string_view text) {
  auto fail = [](std::string why) { return MapLoad(std::in_place_index<1>, std::move(why)); };
  if (text.size() > MAP_FILE_MAX_BYTES)
    return fail("larger than " + std::to_string(MAP_FILE_MAX_BYTES) + " bytes");
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return fail("empty file");

  std::string why;
  auto parsed = parse_json(text, &why, JsonLimits{MAP_JSON_MAX_DEPTH, MAP_FILE_MAX_BYTES});
  if (!parsed) return fail(why);
  const json& doc = *parsed;
  if (!doc.is_object()) return fail("not a JSON object");
  const auto layers = doc.find("layers");
  if (layers == doc.end() || !layers->is_array()) return fail("no \"layers\" array");

  const json* layer = nullptr;
  // Only the first layer of type "tilelayer" is used. A non-object layer before it fails the load,
  // and layers after it are never examined.
  for (const json& l : *layers) {
    if (!l.is_object()) return fail("a layer that is not an object");
    const auto type = l.find("type");
    if (type != l.end() && type->is_string() &&
        type->get_ref<const std::string&>() == "tilelayer") {
      layer = &l;
      break;
    }
  }
  if (!layer) return fail("no layer of type \"tilelayer\"");

  // A missing width or height becomes a null json, which then fails the integer check.
  const json& w = layer->contains("width") ? (*layer)["width"] : json();
  const json& h = layer->contains("height") ? (*layer)["height"] : json();
  if (!w.is_number_integer() || !h.is_number_integer())
    return fail("tile layer without whole-number \"width\" and \"height\"");
  if (w.get<std::int64_t>() != MAP_COLS || h.get<std::int64_t>() != MAP_ROWS)
    return fail("tile layer is " + describe_size(w, h) + ", the map must be " +
                std::to_string(MAP_COLS) + " x " + std::to_string(MAP_ROWS));
  const auto data = layer->find("data");
  if (data == layer->end()) return fail("tile layer without \"data\"");
  if (!data->is_array())
    return fail("tile layer \"data\" is not an array (save the layer uncompressed, CSV format)");
  const std::size_t need = static_cast<std::size_t>(MAP_COLS) * MAP_ROWS;
  // More entries than needed are accepted, and the extra ones are ignored.
  if (data->size() < need)
    return fail("tile layer \"data\" holds " + std::to_string(data->size()) + " entries, " +
                std::to_string(need) + " needed");

  MapLoad out(std::in_place_index<0>);
  WorldMap& grid = std::get<0>(out);
  for (int r = 0; r < MAP_ROWS; ++r)
    for (int c = 0; c < MAP_COLS; ++c) {
      // The data is row-major, so row 2, column 5 is entry 2 × MAP_COLS + 5.
      const std::size_t i = static_cast<std::size_t>(r) * MAP_COLS + static_cast<std::size_t>(c);
      const json& v = (*data)[i];
      // The unsigned case is tested first because such a value may not fit in int64. Any value
      // above TILED_GID_MAX, including IDs with flip flags, becomes class 0. Negative values also
      // become class 0, while floats, strings and other types fail the whole load.
      if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        grid[r][c] = u > TILED_GID_MAX ? 0 : tiled_gid_class(static_cast<std::int64_t>(u));
      } else if (v.is_number_integer()) {
        grid[r][c] = tiled_gid_class(v.get<std::int64_t>());
      } else {
        return fail("tile layer \"data\" entry " + std::to_string(i) + " is not a whole number");
      }
    }
  return out;
}

// Drops the failure reason; only success or failure is kept.
std::optional<WorldMap> _load_tiled_map(const std::filesystem::path& path) {
  MapLoad r = load_tiled_map_checked(path);
  if (r.index() != 0) return std::nullopt;
  return std::get<0>(std::move(r));
}

// The candidates are tried in order and the first one that loads wins. origin may be null;
// otherwise it gets that path, or is cleared when the generated world is used.
WorldMap _make_world_map(const std::filesystem::path& asset_dir, std::filesystem::path* origin) {
  for (std::string_view name : MAP_FILE_CANDIDATES) {
    const std::filesystem::path p = asset_dir / name;
    if (auto grid = _load_tiled_map(p)) {
      if (origin) *origin = p;
      return *grid;
    }
  }
  if (origin) origin->clear();
  return _generate_world_map();
}

// Cells holding a class out of range are not counted.
std::array<int, NUM_TILE_CLASSES> tile_class_counts(const WorldMap& grid) {
  std::array<int, NUM_TILE_CLASSES> n{};
  for (const auto& row : grid)
    for (int c : row)
      if (c >= 0 && c < NUM_TILE_CLASSES) ++n[static_cast<std::size_t>(c)];
  return n;
}

// ---- The process-wide map ------------------------------------------------------------------

namespace {
// built separates "not made yet" from a map. An empty origin means the map was generated.
struct WorldState {
  bool built = false;
  WorldMap map{};
  std::filesystem::path origin;
};
WorldState& world_state() {
  static WorldState s;
  return s;
}
}  // namespace

// Replaces any map built earlier, including one that world_map generated lazily.
void init_world(const std::filesystem::path& asset_dir) {
  WorldState& s = world_state();
  s.map = _make_world_map(asset_dir, &s.origin);
  s.built = true;
}

// If init_world has not run, the first call generates the fallback world without trying any file.
const WorldMap& world_map() {
  WorldState& s = world_state();
  if (!s.built) {
    s.map = _generate_world_map();
    s.origin.clear();
    s.built = true;
  }
  return s.map;
}

const std::filesystem::path& world_map_origin() {
  // Building the map first ensures that origin is final, so an empty path reliably means the map
  // was generated.
  world_map();
  return world_state().origin;
}

bool tile_free(int col, int row, const OccupiedSet& occupied) {
  // The bounds check comes before the map is indexed.
  if (!in_map(col, row)) return false;
  if (is_solid_class(world_map()[row][col])) return false;
  return !occupied.contains(Tile{col, row});
}

Tile random_free_tile(const OccupiedSet& occupied, std::optional<Tile> min_dist_from,
                      int min_dist) {
  // Tries up to 200 random tiles inside the border. The spacing is a Manhattan distance: from (10,
  // 10), tile (13, 12) is 5 away and is rejected when min_dist is 6.
  for (int attempt = 0; attempt < 200; ++attempt) {
    const int c = rand_int(1, MAP_COLS - 2);
    const int r = rand_int(1, MAP_ROWS - 2);
    if (!tile_free(c, r, occupied)) continue;
    if (min_dist_from &&
        std::abs(c - min_dist_from->col) + std::abs(r - min_dist_from->row) < min_dist)
      continue;
    return Tile{c, r};
  }
  // After 200 misses this returns (1, 1) without checking it.
  return Tile{1, 1};
}

// ---- Tiled export ----------------------------------------------------------------------------

namespace {

// The picture Tiled shows for a global tile ID: the game's picture of the
// class, cycling through its variants.
std::string gid_image(int gid) {
  // The ID ranges follow the class ranges of make_gid_map, and the variants cycle. For example, ID
  // 15 gives (15 − 11) % 4 + 1 = 1. IDs 36, 41–43, 47–62 and 66–67 fall through to the default.
  if (gid <= 8) return gid % 2 ? "agua.JPG" : "agua 2.JPG";
  if (gid <= 10) return "arbol grande.png";
  if (gid <= 26) return "baldosaconruna" + std::to_string((gid - 11) % 4 + 1) + ".JPG";
  if (gid <= 35) return "baldosarota" + std::to_string((gid - 27) % 3 + 1) + ".JPG";
  if (gid >= 37 && gid <= 40) return "bloque " + std::to_string((gid - 37) % 3 + 1) + ".JPG";
  switch (gid) {
    case 44:
    case 64:
      return "piedra en el pasto.JPG";
    case 45:
    case 65:
      return "camino a la izquierda y puente a la derecha.JPG";
    case 46:
      return "camino.JPG";
    case 63:
      return "pasto2.JPG";
    case 68:
      return "tronco de arbol talado.JPG";
    default:
      return "pasto.JPG";
  }
}

// The ID written for a cell: the variant the game draws there, so that the
// map looks the same in Tiled.
int export_gid(int cls, int col, int row) {
  // For any class in range, the returned ID maps back to cls in TILED_GID_MAP, so reloading the
  // export gives the same classes. A wall at row 0, column 4 gives 37 + 28 % 3 = 38. A rune tile
  // at row 1, column 2 gives 11 + 17 % 4 = 12.
  switch (cls) {
    case 1:
      return (row + col) % 2 ? 2 : 1;  // "agua 2" / "agua"
    case 2:
      return 37 + (3 * row + 7 * col) % 3;
    case 7:
      return 11 + (3 * row + 7 * col) % 4;
    case 8:
      return 27 + (row + col) % 3;
    default:
      return class_tiled_gid(cls);
  }
}

}  // namespace

// ordered_json keeps keys in the order written. A tile's "id" is gid − 1 because the tileset's
// firstgid is 1.
std::string tiled_map_json(const WorldMap& grid) {
  using ojson = nlohmann::ordered_json;
  ojson tiles = ojson::array();
  for (int gid = 1; gid <= TILED_GID_MAX; ++gid)
    tiles.push_back(ojson{{"id", gid - 1},
                          {"image", gid_image(gid)},
                          {"imageheight", TILE_SIZE},
                          {"imagewidth", TILE_SIZE}});
  // dump cannot put one row per line, so a quoted marker holds the place of the data and is
  // swapped for hand-formatted rows after dumping.
  static constexpr std::string_view kDataMark = "@@DATA@@";
  ojson layer{{"data", kDataMark},  // replaced below by rows of 150 IDs
              {"height", MAP_ROWS},
              {"id", 1},
              {"name", "suelo"},
              {"opacity", 1},
              {"type", "tilelayer"},
              {"visible", true},
              {"width", MAP_COLS},
              {"x", 0},
              {"y", 0}};
  ojson tileset{{"columns", 0},
                {"firstgid", 1},
                {"grid", {{"height", 1}, {"orientation", "orthogonal"}, {"width", 1}}},
                {"margin", 0},
                {"name", "tolvane"},
                {"spacing", 0},
                {"tilecount", TILED_GID_MAX},
                {"tileheight", TILE_SIZE},
                {"tiles", std::move(tiles)},
                {"tilewidth", TILE_SIZE}};
  ojson doc{{"compressionlevel", -1},
            {"height", MAP_ROWS},
            {"infinite", false},
            {"layers", ojson::array({std::move(layer)})},
            {"nextlayerid", 2},
            {"nextobjectid", 1},
            {"orientation", "orthogonal"},
            {"renderorder", "right-down"},
            {"tileheight", TILE_SIZE},
            {"tilesets", ojson::array({std::move(tileset)})},
            {"tilewidth", TILE_SIZE},
            {"type", "map"},
            {"version", "1.10"},
            {"width", MAP_COLS}};
  // With indent 2, the layer's keys sit at 6 spaces and its array entries at 8. The rows below use
  // the same indentation.
  std::string text = doc.dump(2);

  // One line of IDs per map row keeps the file readable and diffable.
  std::string rows = "[\n";
  for (int r = 0; r < MAP_ROWS; ++r) {
    rows += "        ";
    for (int c = 0; c < MAP_COLS; ++c) {
      rows += std::to_string(export_gid(grid[r][c], c, r));
      // IDs in a row are separated by ", " and each row ends with ",", with nothing after the last
      // ID. For example, a two-column row reads "1, 37,".
      if (r != MAP_ROWS - 1 || c != MAP_COLS - 1) rows += c == MAP_COLS - 1 ? "," : ", ";
    }
    rows += '\n';
  }
  rows += "      ]";
  const std::string quoted = "\"" + std::string(kDataMark) + "\"";
  // The replacement covers the marker together with its quotes, so the data becomes a plain JSON
  // array.
  text.replace(text.find(quoted), quoted.size(), rows);
  text += '\n';
  return text;
}

}  // namespace tv
