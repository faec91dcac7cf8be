// Fog of war and the player's path search.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/world.hpp"

namespace tv {
namespace {

namespace fs = std::filesystem;

// Adds up every cell of the fog map, so with flags of 0 or 1 the sum is the number of explored
// cells.
int explored_count() {
  int n = 0;
  for (const auto& row : fog_map())
    for (auto f : row) n += f;
  return n;
}

// A radius of 8 around (75, 48) takes each offset with dx² + dy² ≤ 64, which is 197 offsets, and
// this centre is far enough from every edge of the 150 × 96 map for all of them to land on it.
TEST(Fog, RevealsADiscOf197Cells) {
  clear_fog();
  update_fog(75, 48);
  EXPECT_EQ(explored_count(), 197);
  const FogMap& fog = fog_map();
  // The fog map is indexed row first, while update_fog takes the column first.
  EXPECT_EQ(fog[48 - 8][75], 1);
  EXPECT_EQ(fog[48][75 + 8], 1);
  EXPECT_EQ(fog[48 - 6][75 + 6], 0);  // 72 > 64
  EXPECT_EQ(fog[48 - 4][75 + 6], 1);  // 52
  update_fog(75, 48);                 // flags only go from 0 to 1
  EXPECT_EQ(explored_count(), 197);
}

TEST(Fog, CornersRevealOnlyCellsInsideTheMap) {
  // At a corner only the offsets pointing inward stay on the map: counting the rows for dx = 0 to
  // 8 gives 9 + 8 + 8 + 8 + 7 + 7 + 6 + 4 + 1 = 58.
  for (auto [c, r] : std::vector<std::pair<int, int>>{{0, 0}, {149, 95}, {0, 95}, {149, 0}}) {
    clear_fog();
    update_fog(c, r);
    EXPECT_EQ(explored_count(), 58) << c << "," << r;
  }
  clear_fog();
  // The nearest map cell, (0, 0), lies 20² + 20² = 800 away in squared distance, well past the
  // limit of 64.
  update_fog(-20, -20);  // far off the map: nothing
  EXPECT_EQ(explored_count(), 0);
}

TEST(Fog, SavedIndicesRoundTripAndOutsideOnesAreSkipped) {
  clear_fog();
  update_fog(0, 0);
  // Saved cells are flat indices row × 150 + column, so the largest one in the (0, 0) quarter disc
  // is row 8, column 0.
  const std::vector<int> saved = fog_explored();
  ASSERT_EQ(saved.size(), 58u);
  EXPECT_TRUE(std::is_sorted(saved.begin(), saved.end()));
  EXPECT_EQ(saved.front(), 0);
  EXPECT_EQ(saved.back(), 8 * 150);

  clear_fog();
  std::vector<std::int64_t> in(saved.begin(), saved.end());
  // Of the added values only 149, which is cell (149, 0), is on the map; the negatives, 14400 =
  // 150 × 96 and above, and 2⁴⁰ must all be skipped.
  in.insert(in.end(), {-1, -150, 14400, 14401, std::int64_t(1) << 40, 149});
  mark_fog_explored(in);
  EXPECT_EQ(explored_count(), 59);  // the 58 cells and (149, 0)
  EXPECT_EQ(fog_map()[0][149], 1);
  // Clears the shared fog again so that later tests start from an unexplored map.
  clear_fog();
}

// A map built from a picture: '#' wall, '~' water, anything else ground;
// rows not given are ground, with no border.
class PathTest : public testing::Test {
 protected:
  void SetUp() override {
    // Named by process id so that separate test processes do not share a directory.
    dir_ = fs::temp_directory_path() / ("tolvane_path_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The map file is removed first so that init_world on the same directory falls back to the
    // generated world before the directory itself goes.
    fs::remove_all(dir_ / "mapa.tmj");
    init_world(dir_);
    fs::remove_all(dir_);
  }
  void use_map(const std::vector<std::string>& picture) {
    // Value-initialised, so every cell the picture does not cover is ground (0).
    WorldMap grid{};
    for (std::size_t r = 0; r < picture.size(); ++r)
      for (std::size_t c = 0; c < picture[r].size(); ++c)
        grid[r][c] = picture[r][c] == '#' ? 2 : picture[r][c] == '~' ? 1 : 0;
    std::ofstream(dir_ / "mapa.tmj") << tiled_map_json(grid);
    init_world(dir_);
    // An empty origin would mean the file was refused and the generated world was loaded instead,
    // so the path checks would not run on the drawn map.
    ASSERT_FALSE(world_map_origin().empty());
  }
  fs::path dir_;
};

// Turns a braced list into a vector so it can be compared directly with the path bfs_path returns.
std::vector<Tile> tiles(std::initializer_list<Tile> t) { return t; }

TEST_F(PathTest, StartEqualsGoalGivesNothing) {
  use_map({});
  EXPECT_TRUE(bfs_path(5, 5, 5, 5, {}).empty());
}

TEST_F(PathTest, EqualRoutesPreferUpDownLeftRight) {
  use_map({});
  // A path leaves out the start and ends on the goal; between equally short routes, the one to (6,
  // 6) steps down to (5, 6) first, and the one to (4, 4) steps up to (5, 4) first.
  EXPECT_EQ(bfs_path(5, 5, 6, 6, {}), tiles({{5, 6}, {6, 6}}));
  EXPECT_EQ(bfs_path(5, 5, 4, 4, {}), tiles({{5, 4}, {4, 4}}));
  EXPECT_EQ(bfs_path(5, 5, 7, 5, {}), tiles({{6, 5}, {7, 5}}));
}

TEST_F(PathTest, WalksAroundWallsOnAShortestRoute) {
  use_map({
      "..........",
      "..#####...",
      "......#...",
      "..S...#.G.",
      "......#...",
      "..#####...",
  });
  const auto path = bfs_path(2, 3, 8, 3, {});
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.back(), (Tile{8, 3}));
  EXPECT_EQ(path.size(), 14u);  // round the box: 1 + 3 + 6 + 3 + 1
  Tile at{2, 3};
  for (const Tile& t : path) {
    // Each step moves exactly one tile across or down, onto a tile that is free when nothing is
    // occupied.
    EXPECT_EQ(std::abs(t.col - at.col) + std::abs(t.row - at.row), 1);
    EXPECT_TRUE(tile_free(t.col, t.row, {}));
    at = t;
  }
}

TEST_F(PathTest, EnclosedGoalGivesNothing) {
  use_map({
      ".....",
      "..#..",
      ".#.#.",
      "..#..",
  });
  // Walls on all four neighbours of (2, 2) leave no way in.
  EXPECT_TRUE(bfs_path(0, 0, 2, 2, {}).empty());
}

TEST_F(PathTest, OccupiedTilesAreAvoidedButAnOccupiedGoalIsAdmitted) {
  use_map({});
  const OccupiedSet occ{{6, 5}, {5, 4}};
  EXPECT_EQ(bfs_path(5, 5, 6, 5, occ), tiles({{6, 5}}));
  // The route straight up is held, so the path goes round.
  const auto p = bfs_path(5, 5, 5, 3, occ);
  // With (5, 4) and (6, 5) held, the shortest way to (5, 3) is the four steps (4, 5), (4, 4), (4,
  // 3), (5, 3).
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p.front(), (Tile{4, 5}));
  // bfs_path leaves the occupied set as it was.
  EXPECT_EQ(occ.size(), 2u);
}

TEST_F(PathTest, SolidGoalIsAdmitted) {
  use_map({"..~.."});
  EXPECT_EQ(bfs_path(0, 0, 2, 0, {}), tiles({{1, 0}, {2, 0}}));
  // The water tile is the goal, never a way through.
  EXPECT_EQ(bfs_path(0, 0, 4, 0, {}).size(), 6u);
}

TEST_F(PathTest, DistanceBoundAdmitsExactly120) {
  // With the default bound, a goal 120 steps away is reached and one 121 steps away is not,
  // whether straight or with a bend as at (61, 62); with a bound of 200, (149, 51) from (0, 0) is
  // 149 + 51 = 200 steps and (149, 52) is one too many.
  use_map({});
  const auto at120 = bfs_path(1, 1, 121, 1, {});
  ASSERT_EQ(at120.size(), 120u);
  EXPECT_EQ(at120.back(), (Tile{121, 1}));
  EXPECT_TRUE(bfs_path(1, 1, 122, 1, {}).empty());
  EXPECT_TRUE(bfs_path(1, 1, 61, 62, {}).empty());  // 121 with a bend
  EXPECT_EQ(bfs_path(1, 1, 61, 61, {}).size(), 120u);
  EXPECT_EQ(bfs_path(1, 1, 122, 1, {}, 200).size(), 121u);
  EXPECT_EQ(bfs_path(0, 0, 149, 51, {}, 200).size(), 200u);
  EXPECT_TRUE(bfs_path(0, 0, 149, 52, {}, 200).empty());
}

TEST_F(PathTest, GoalOrStartOffTheMapGivesNothing) {
  use_map({});
  // The map spans columns 0 to 149, so -1 and 150 are just off it on either side.
  EXPECT_TRUE(bfs_path(0, 5, -1, 5, {}).empty());
  EXPECT_TRUE(bfs_path(149, 5, 150, 5, {}).empty());
  EXPECT_TRUE(bfs_path(-1, 5, 0, 5, {}).empty());
}

}  // namespace
}  // namespace tv
