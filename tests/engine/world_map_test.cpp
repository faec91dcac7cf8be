// The world map: the generated fallback world, loading Tiled files (and
// refusing bad ones), free tiles and random free tiles.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/random.hpp"
#include "engine/world.hpp"

namespace tv {
namespace {

namespace fs = std::filesystem;

// A fresh empty directory, removed at the end; the process-wide map is
// rebuilt from an empty directory (the generated world) afterwards.
class TempDir {
 public:
  TempDir() {
    // A counter shared by every TempDir in the process, joined to the process id, gives each
    // directory its own name; anything left from an earlier run with the same id is cleared first.
    static int n = 0;
    path_ = fs::temp_directory_path() /
            ("tolvane_world_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path write(const std::string& name, const std::string& text) const {
    // Written in binary mode so that the text, invalid UTF-8 included, reaches the file byte for
    // byte.
    std::ofstream(path_ / name, std::ios::binary) << text;
    return path_ / name;
  }

 private:
  fs::path path_;
};

class WorldMapTest : public testing::Test {
 protected:
  // Rebuilding from the empty directory puts the generated world back as the process-wide map,
  // whatever a test loaded.
  void TearDown() override { init_world(empty_.path()); }
  TempDir empty_;
};

const WorldMap& generated() {
  // Generated once on first use and shared by every test that compares against it.
  static const WorldMap m = _generate_world_map();
  return m;
}

// A Tiled document with one tile layer of the given size and data.
nlohmann::json tiled_doc(nlohmann::json data, int w = MAP_COLS, int h = MAP_ROWS) {
  // Width and height are written as given, defaulting to the full map size, so tests can declare
  // sizes that disagree with the map or with the data.
  return {{"layers",
           nlohmann::json::array(
               {{{"type", "tilelayer"}, {"width", w}, {"height", h}, {"data", std::move(data)}}})}};
}

nlohmann::json filled_data(std::int64_t gid) {
  // One entry per cell: 150 × 96 = 14400 copies of the same id.
  return nlohmann::json(std::vector<std::int64_t>(std::size_t(MAP_COLS) * MAP_ROWS, gid));
}

TEST_F(WorldMapTest, GeneratedWorldHasTheExactClassCounts) {
  // These eleven counts add up to 14400, every cell of the map.
  const std::array<int, NUM_TILE_CLASSES> expected{6301, 981,  736, 3358, 173, 56,
                                                   568,  1423, 191, 572,  41};
  EXPECT_EQ(tile_class_counts(generated()), expected);
}

TEST_F(WorldMapTest, GeneratedStartCornerIsClearAndRowOneMatches) {
  const WorldMap& m = generated();
  // Rows and columns 1 to 8, just inside the border, may hold only classes 0 and 3.
  for (int r = 1; r <= 8; ++r)
    for (int c = 1; c <= 8; ++c) EXPECT_TRUE(m[r][c] == 0 || m[r][c] == 3) << r << "," << c;
  const std::array<int, 20> row1{0, 3, 3, 3, 0, 0, 0, 3, 0, 3, 3, 0, 3, 3, 0, 0, 3, 0, 0, 3};
  // Columns are counted from 1 here, hence the index c − 1 into the expected row.
  for (int c = 1; c <= 20; ++c) EXPECT_EQ(m[1][c], row1[static_cast<std::size_t>(c - 1)]) << c;
}

TEST_F(WorldMapTest, GeneratedLayoutLandmarks) {
  const WorldMap& m = generated();
  EXPECT_EQ(m[0][0], 2);  // border wall
  EXPECT_EQ(m[95][149], 2);
  EXPECT_EQ(m[32][74], 6);              // north gate of the ruin, on the road
  EXPECT_EQ(m[49][66], 7);              // door of the inner building
  EXPECT_EQ(m[20][15], 10);             // bridge over the river
  EXPECT_EQ(m[75][27], 10);             // bridge over the lake
  EXPECT_EQ(m[22][118], 8);             // opening of the eastern ruin
  // A second call must give the same grid, so generation depends on nothing that changes between
  // runs.
  EXPECT_EQ(_generate_world_map(), m);  // every build is the same world
}

TEST_F(WorldMapTest, WithoutMapFileTheWorldIsGenerated) {
  init_world(empty_.path());
  // Without a map file the origin stays empty, which is how the generated world is told apart from
  // a loaded one.
  EXPECT_TRUE(world_map_origin().empty());
  EXPECT_EQ(world_map(), generated());
}

TEST_F(WorldMapTest, GidTableMapsEveryRangeAndRefusesOthersAsGround) {
  const std::vector<std::pair<std::int64_t, int>> cases{{0, 0},
                                                        {1, 1},
                                                        {8, 1},
                                                        {9, 9},
                                                        {10, 9},
                                                        {11, 7},
                                                        {26, 7},
                                                        {27, 8},
                                                        {35, 8},
                                                        {36, 0},
                                                        {37, 2},
                                                        {40, 2},
                                                        {41, 0},
                                                        {43, 0},
                                                        {44, 4},
                                                        {45, 10},
                                                        {46, 6},
                                                        {47, 0},
                                                        {62, 0},
                                                        {63, 3},
                                                        {64, 4},
                                                        {65, 10},
                                                        {66, 0},
                                                        {67, 0},
                                                        {68, 5},
                                                        {69, 0},
                                                        {-1, 0},
                                                        {0x80000001LL, 0},
                                                        {0x20000000LL + 63, 0},
                                                        {0x40000000LL + 1, 0}};
  // Ids map by range, for example 1 to 8 to class 1 and 11 to 26 to class 7; ids with any of the
  // three high flag bits set, negative ids and ids outside every range give class 0.
  for (auto [gid, cls] : cases) EXPECT_EQ(tiled_gid_class(gid), cls) << gid;
  // For each class, class_tiled_gid gives an id that maps straight back to that class.
  for (int c = 0; c < NUM_TILE_CLASSES; ++c) EXPECT_EQ(tiled_gid_class(class_tiled_gid(c)), c);
}

TEST_F(WorldMapTest, LoadedMapConvertsIdsCellByCell) {
  nlohmann::json data = filled_data(63);
  // Entries run row by row, so index r × 150 + c is row r, column c.
  data[0] = 1;                             // row 0, column 0: water
  data[149] = 0;                           // empty cell
  data[150] = 68;                          // row 1, column 0: log
  data[151] = 0x80000000u + 63;            // flipped: ground
  data[std::size_t(95) * 150 + 149] = 45;  // last cell: bridge
  data.push_back(1);                       // extra entries are ignored
  TempDir dir;
  const fs::path p = dir.write("mapa.tmj", tiled_doc(data).dump());
  const auto grid = _load_tiled_map(p);
  ASSERT_TRUE(grid);
  EXPECT_EQ((*grid)[0][0], 1);
  EXPECT_EQ((*grid)[0][149], 0);
  EXPECT_EQ((*grid)[1][0], 5);
  EXPECT_EQ((*grid)[1][1], 0);
  EXPECT_EQ((*grid)[95][149], 10);
  // An untouched cell keeps the class 3 of id 63.
  EXPECT_EQ((*grid)[50][50], 3);
}

TEST_F(WorldMapTest, TmjWithoutTileLayerFallsToJsonThenToGenerated) {
  TempDir dir;
  // The .tmj parses but has no tile layer, so it is refused and mapa.json is read instead; its id
  // 46 gives class 6.
  dir.write("mapa.tmj", R"({"layers":[{"type":"objectgroup","objects":[]}]})");
  dir.write("mapa.json", tiled_doc(filled_data(46)).dump());
  init_world(dir.path());
  EXPECT_EQ(world_map_origin(), dir.path() / "mapa.json");
  EXPECT_EQ(world_map()[10][10], 6);

  // With the .json gone as well, nothing loads, so the generated world is used and the origin is
  // empty.
  fs::remove(dir.path() / "mapa.json");
  init_world(dir.path());
  EXPECT_TRUE(world_map_origin().empty());
  EXPECT_EQ(world_map(), generated());
}

TEST_F(WorldMapTest, TmjIsPreferredOverJson) {
  TempDir dir;
  // Both files are valid; class 3 rather than 6 shows that the .tmj was the one read.
  dir.write("mapa.tmj", tiled_doc(filled_data(63)).dump());
  dir.write("mapa.json", tiled_doc(filled_data(46)).dump());
  init_world(dir.path());
  EXPECT_EQ(world_map_origin(), dir.path() / "mapa.tmj");
  EXPECT_EQ(world_map()[10][10], 3);
}

TEST_F(WorldMapTest, BadMapFilesAreRefusedWithAReason) {
  // Twenty thousand nested arrays, alone and as a layer's data, must be refused at the depth limit
  // instead of being parsed.
  const std::string deep = std::string(20000, '[') + std::string(20000, ']');
  const std::string deep_in_layer =
      R"({"layers":[{"type":"tilelayer","width":150,"height":96,"data":)" + deep + "}]}";
  nlohmann::json short_data = filled_data(63);
  // Dropping one entry leaves 14399, one short of the map.
  short_data.erase(short_data.size() - 1);
  nlohmann::json float_entry = filled_data(63);
  float_entry[7] = 1.5;
  nlohmann::json string_entry = filled_data(63);
  string_entry[7] = "1";
  nlohmann::json big_entry = filled_data(63);
  big_entry[7] = 1e30;
  struct Case {
    const char* name;
    std::string text;
    const char* reason;  // a part of the reason given
  };
  // The "too big" text is nothing but spaces, which would otherwise be reported as empty, so the
  // size limit must be checked before the blank test.
  const std::vector<Case> cases{
      {"empty", "", "empty"},
      {"blank", " \n\t", "empty"},
      {"not json", "mapa: sí", "not valid JSON"},
      {"truncated", tiled_doc(filled_data(1)).dump().substr(0, 500), "not valid JSON"},
      {"bad utf-8", "{\"layers\":[],\"name\":\"\xff\xfe\"}", "not valid JSON"},
      {"array at top", "[1,2,3]", "not a JSON object"},
      {"no layers", R"({"width":150})", "no \"layers\""},
      {"layers not array", R"({"layers":{"type":"tilelayer"}})", "no \"layers\""},
      {"layer not object", R"({"layers":[7]})", "not an object"},
      {"no tile layer", R"({"layers":[{"type":"imagelayer"}]})", "no layer of type"},
      {"too narrow", tiled_doc(filled_data(63), 149, 96).dump(), "149 x 96"},
      {"too tall", tiled_doc(filled_data(63), 150, 97).dump(), "150 x 97"},
      {"no rows", tiled_doc(nlohmann::json::array(), 150, 0).dump(), "150 x 0"},
      {"size as text", R"({"layers":[{"type":"tilelayer","width":"150","height":96,"data":[]}]})",
       "whole-number"},
      {"no data", R"({"layers":[{"type":"tilelayer","width":150,"height":96}]})",
       "without \"data\""},
      {"base64 data", tiled_doc("AAAA").dump(), "not an array"},
      {"data too short", tiled_doc(short_data).dump(), "14399 entries"},
      {"real entry", tiled_doc(float_entry).dump(), "entry 7"},
      {"text entry", tiled_doc(string_entry).dump(), "entry 7"},
      {"huge entry", tiled_doc(big_entry).dump(), "entry 7"},
      {"deep nesting", deep, "deeper"},
      {"deep data", deep_in_layer, "deeper"},
      {"too big", std::string(MAP_FILE_MAX_BYTES + 1, ' '), "larger than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path p = dir.write("mapa.tmj", c.text);
    const MapLoad r = load_tiled_map_checked(p);
    // Alternative 1 of MapLoad holds the reason text, so index 1 means the file was refused.
    ASSERT_EQ(r.index(), 1u);
    EXPECT_NE(std::get<1>(r).find(c.reason), std::string::npos) << std::get<1>(r);
    EXPECT_FALSE(_load_tiled_map(p));
    // The origin starts non-empty so the check below shows that _make_world_map clears it when it
    // falls back to the generated world.
    std::filesystem::path origin = "unset";
    EXPECT_EQ(_make_world_map(dir.path(), &origin), generated());
    EXPECT_TRUE(origin.empty());
  }
}

TEST_F(WorldMapTest, MissingOrNonRegularFilesAreRefused) {
  TempDir dir;
  // A missing file and a directory bearing the map's name are refused with different reasons, and
  // the generated world is still built.
  EXPECT_NE(std::get<1>(load_tiled_map_checked(dir.path() / "mapa.tmj")).find("not found"),
            std::string::npos);
  fs::create_directory(dir.path() / "mapa.tmj");
  EXPECT_NE(std::get<1>(load_tiled_map_checked(dir.path() / "mapa.tmj")).find("regular"),
            std::string::npos);
  EXPECT_EQ(_make_world_map(dir.path()), generated());
}

TEST_F(WorldMapTest, ExportedMapLoadsBackToTheSameGrid) {
  // The generated world, and a grid holding every class at every variant
  // position.
  WorldMap mixed{};
  for (int r = 0; r < MAP_ROWS; ++r)
    for (int c = 0; c < MAP_COLS; ++c) mixed[r][c] = (r * 7 + c * 3) % NUM_TILE_CLASSES;
  for (const WorldMap* grid : std::array<const WorldMap*, 2>{&generated(), &mixed}) {
    TempDir dir;
    const fs::path p = dir.write("mapa.tmj", tiled_map_json(*grid));
    const auto back = _load_tiled_map(p);
    ASSERT_TRUE(back);
    // Exporting and loading back must return every cell unchanged.
    EXPECT_EQ(*back, *grid);
  }
}

TEST_F(WorldMapTest, ExportedMapNamesTheTilePictures) {
  const auto doc = nlohmann::json::parse(tiled_map_json(generated()));
  ASSERT_EQ(doc["tilesets"].size(), 1u);
  const auto& ts = doc["tilesets"][0];
  // With firstgid 1, tiles[i] holds the picture of id i + 1, so tiles[62] is id 63 and tiles[67]
  // is id 68.
  EXPECT_EQ(ts["firstgid"], 1);
  ASSERT_EQ(ts["tiles"].size(), std::size_t(TILED_GID_MAX));
  EXPECT_EQ(ts["tiles"][0]["image"], "agua.JPG");
  EXPECT_EQ(ts["tiles"][62]["image"], "pasto2.JPG");  // ID 63
  EXPECT_EQ(ts["tiles"][67]["image"], "tronco de arbol talado.JPG");
  EXPECT_EQ(doc["layers"][0]["width"], MAP_COLS);
  EXPECT_EQ(doc["layers"][0]["height"], MAP_ROWS);
}

TEST_F(WorldMapTest, TileFreeChecksBoundsSolidityAndOccupancy) {
  init_world(empty_.path());
  const WorldMap& m = world_map();
  OccupiedSet none;
  // Each of these lies one step outside the 150 × 96 grid.
  for (auto [c, r] : std::vector<std::pair<int, int>>{{-1, 5}, {150, 5}, {5, -1}, {5, 96}})
    EXPECT_FALSE(tile_free(c, r, none)) << c << "," << r;
  ASSERT_EQ(m[20][5], 1);  // river
  EXPECT_FALSE(tile_free(5, 20, none));
  ASSERT_EQ(m[1][2], 3);
  EXPECT_TRUE(tile_free(2, 1, none));
  // A tile in the set is not free even though its class is; tile_free leaves the set unchanged.
  OccupiedSet held{{2, 1}};
  EXPECT_FALSE(tile_free(2, 1, held));
  EXPECT_TRUE(tile_free(1, 1, held));
  EXPECT_EQ(held.size(), 1u);
}

TEST_F(WorldMapTest, RandomFreeTileKeepsItsDistance) {
  // A map of walls with free cells only 7 and 8 steps from (10, 10): the
  // draws that are not refused must all be the ones at 8.
  WorldMap grid{};
  // Everything is wall except cells at Manhattan distance 7 or 8 from (10, 10); (1, 1), at
  // distance 18, is a wall here, so getting it back can only be the fallback.
  for (auto& row : grid) row.fill(2);
  for (int r = 1; r < MAP_ROWS - 1; ++r)
    for (int c = 1; c < MAP_COLS - 1; ++c) {
      const int d = std::abs(c - 10) + std::abs(r - 10);
      if (d == 7 || d == 8) grid[r][c] = 0;
    }
  TempDir dir;
  dir.write("mapa.tmj", tiled_map_json(grid));
  init_world(dir.path());
  ASSERT_FALSE(world_map_origin().empty());
  // A fixed seed makes the 300 draws repeat, so both counters come out above zero on every run.
  seed_rng(1234);
  OccupiedSet occ;
  int at_eight = 0, fallback = 0;
  for (int i = 0; i < 300; ++i) {
    const Tile t = random_free_tile(occ, Tile{10, 10}, 8);
    if (t == Tile{1, 1}) {
      ++fallback;
      continue;
    }
    EXPECT_EQ(std::abs(t.col - 10) + std::abs(t.row - 10), 8);
    ++at_eight;
  }
  EXPECT_GT(at_eight, 0);
  EXPECT_GT(fallback, 0);
}

TEST_F(WorldMapTest, RandomFreeTileAvoidsTheRingAndOccupiedTiles) {
  init_world(empty_.path());
  seed_rng(99);
  OccupiedSet occ;
  for (int i = 0; i < 500; ++i) {
    const Tile t = random_free_tile(occ);
    // Results keep off the outer ring, between columns 1 and 148 and rows 1 and 94.
    EXPECT_TRUE(t.col >= 1 && t.col <= 148 && t.row >= 1 && t.row <= 94);
    EXPECT_TRUE(tile_free(t.col, t.row, occ));
    // Each result joins the occupied set, so every later draw must avoid all earlier ones.
    occ.insert(t);
  }
}

TEST_F(WorldMapTest, RandomFreeTileGivesOneOneAfterTwoHundredRefusals) {
  WorldMap walls{};
  // Class 4 on every cell leaves no free tile, so after its refusals random_free_tile returns (1,
  // 1) even though that cell is not free.
  for (auto& row : walls) row.fill(4);
  TempDir dir;
  // Only mapa.json is written, and init_world loads it without any .tmj present.
  dir.write("mapa.json", tiled_map_json(walls));
  init_world(dir.path());
  EXPECT_EQ(random_free_tile(OccupiedSet{}), (Tile{1, 1}));
}

}  // namespace
}  // namespace tv
