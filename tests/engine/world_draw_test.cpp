// Drawing the map: tile keys and which cells land where.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/world.hpp"
#include "engine/world_layers.hpp"

namespace tv {
namespace {

namespace fs = std::filesystem;

TEST(TileKey, VariantsFollowTheCellPosition) {
  struct Case {
    int cls, col, row;
    const char* key;
  };
  for (const Case& c :
       {Case{1, 0, 0, "agua"}, Case{1, 1, 0, "agua2"}, Case{1, 0, 1, "agua2"},
        Case{1, 1, 1, "agua"},
        // Walls: b1, b2, b3 along a row; the same picture down a column.
        Case{2, 0, 0, "b1"}, Case{2, 1, 0, "b2"}, Case{2, 2, 0, "b3"}, Case{2, 3, 0, "b1"},
        Case{2, 1, 5, "b2"}, Case{2, 1, 94, "b2"},
        // Runes: row 0 runs runa1, runa4, runa3, runa2; row 1 starts on runa4.
        Case{7, 0, 0, "runa1"}, Case{7, 1, 0, "runa4"}, Case{7, 2, 0, "runa3"},
        Case{7, 3, 0, "runa2"}, Case{7, 0, 1, "runa4"}, Case{8, 0, 0, "rota1"},
        Case{8, 1, 0, "rota2"}, Case{8, 1, 1, "rota3"}, Case{8, 2, 1, "rota1"}, Case{0, 7, 7, "0"},
        Case{3, 7, 7, "3"}, Case{4, 0, 0, "4"}, Case{5, 0, 0, "5"}, Case{6, 0, 0, "6"},
        Case{9, 0, 0, "9"}, Case{10, 0, 0, "10"}}) {
    EXPECT_EQ(tile_key(c.cls, c.col, c.row), c.key) << c.cls << " at " << c.col << "," << c.row;
  }
}

// Every key gets a plain picture of its own colour.
const std::vector<std::string> kAllKeys{
    "0",  "3",  "4",     "5",     "6",     "9",     "10",    "agua",  "agua2", "b1",
    "b2", "b3", "runa1", "runa2", "runa3", "runa4", "rota1", "rota2", "rota3"};

gfx::Color key_color(std::string_view key) {
  for (std::size_t i = 0; i < kAllKeys.size(); ++i)
    if (kAllKeys[i] == key) return gfx::Color(int(10 + 12 * i), 200, int(240 - 12 * i));
  return gfx::Color(50, 50, 50);
}

TileSprites plain_sprites() {
  TileSprites t;
  for (const auto& k : kAllKeys) {
    gfx::Surface s(TILE_SIZE, TILE_SIZE);
    s.fill(key_color(k));
    t.emplace(k, std::move(s));
  }
  return t;
}

constexpr gfx::Color kBackground{10, 8, 14};

class DrawMapTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_layout();
    // The generated world.
    dir_ = fs::temp_directory_path() / ("tolvane_draw_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    init_world(dir_);
  }
  void TearDown() override {
    reset_layout();
    fs::remove_all(dir_);
  }
  // Checks the middle pixel of every cell whose middle lies in the view.
  void expect_cells(const gfx::Surface& view, int cam_x, int cam_y, int rows_drawn_below) {
    for (int y = 16; y < rows_drawn_below; y += 32)
      for (int x = 16; x < view.width(); x += 32) {
        const int wx = x + cam_x, wy = y + cam_y;
        const int col = wx >= 0 ? wx / 32 : -1, row = wy >= 0 ? wy / 32 : -1;
        gfx::Color want = kBackground;
        if (in_map(col, row)) want = key_color(tile_key(world_map()[row][col], col, row));
        ASSERT_EQ(view.get_at(x, y), want) << "cell " << col << "," << row;
      }
  }
  fs::path dir_;
};

gfx::Surface cleared_view(int w, int h) {
  gfx::Surface s(w, h);
  s.fill(kBackground);
  return s;
}

TEST_F(DrawMapTest, DrawsEveryCellInViewWithItsKey) {
  gfx::Surface view = cleared_view(780, 510);
  const TileSprites tspr = plain_sprites();
  draw_map(view, 1234, 987, tspr);
  expect_cells(view, 1234, 987, 510);
  draw_map(view, 0, 0, tspr);
  expect_cells(view, 0, 0, 510);
}

TEST_F(DrawMapTest, CameraBeforeTheMapLeavesBackground) {
  gfx::Surface view = cleared_view(780, 510);
  draw_map(view, -300, -200, plain_sprites());
  EXPECT_EQ(view.get_at(299, 199), kBackground);
  EXPECT_EQ(view.get_at(10, 300), kBackground);
  EXPECT_EQ(view.get_at(300, 200), key_color("b1"));  // cell (0, 0), a wall
  expect_cells(view, -300, -200, 510);
}

TEST_F(DrawMapTest, CameraPastTheMapEndLeavesBackground) {
  gfx::Surface view = cleared_view(780, 510);
  const int cam_x = MAP_COLS * 32 - 500, cam_y = MAP_ROWS * 32 - 300;
  draw_map(view, cam_x, cam_y, plain_sprites());
  EXPECT_EQ(view.get_at(600, 100), kBackground);
  EXPECT_EQ(view.get_at(100, 400), kBackground);
  expect_cells(view, cam_x, cam_y, 510);
}

TEST_F(DrawMapTest, LargerViewAfterDraggingTheChatDown) {
  const TileSprites tspr = plain_sprites();
  // A tall surface with the start layout: rows past the view stay empty.
  gfx::Surface view = cleared_view(860, 580);
  draw_map(view, 0, 0, tspr);
  EXPECT_EQ(view.get_at(100, 570), kBackground);

  layout().chat_height = 60;
  layout().right_panel_w = 140;
  _recalc_layout();
  ASSERT_EQ(layout().game_height, 580);
  view = cleared_view(860, 580);
  draw_map(view, 0, 0, tspr);
  expect_cells(view, 0, 0, 580);
  EXPECT_NE(view.get_at(845, 570), kBackground);
}

TEST_F(DrawMapTest, MissingPictureIsAGreySquare) {
  TileSprites tspr = plain_sprites();
  tspr.erase("b1");
  tspr.erase("0");
  gfx::Surface view = cleared_view(780, 510);
  draw_map(view, 0, 0, tspr);
  EXPECT_EQ(view.get_at(16, 16), gfx::Color(50, 50, 50));  // cell (0, 0), a wall "b1"
  EXPECT_EQ(view.get_at(48, 16), key_color("b2"));

  gfx::Surface bare = cleared_view(780, 510);
  draw_map(bare, 0, 0, TileSprites{});
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {400, 300}, {779, 509}})
    EXPECT_EQ(bare.get_at(x, y), gfx::Color(50, 50, 50));
}

TEST_F(DrawMapTest, TranslucentPictureIsBlendedOverTheView) {
  TileSprites tspr = plain_sprites();
  tspr["b1"].fill(gfx::Color(255, 255, 255, 0));  // a fully clear wall picture
  tspr["b2"].set_alpha(0);                        // a picture drawn at opacity 0
  gfx::Surface view = cleared_view(780, 510);
  draw_map(view, 0, 0, tspr);
  EXPECT_EQ(view.get_at(16, 16), kBackground);  // cell (0, 0): "b1"
  EXPECT_EQ(view.get_at(48, 16), kBackground);  // cell (1, 0): "b2"
  EXPECT_EQ(view.get_at(80, 16), key_color("b3"));
}

// Counts the pixels where two surfaces differ.
int differing_pixels(const gfx::Surface& a, const gfx::Surface& b) {
  int diff = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) diff += a.row(y)[x] != b.row(y)[x];
  return diff;
}

// The kept layer against the whole view painted afresh, along a camera path:
// steps of a few pixels each way (the layer wraps), steps as large as the
// view, jumps, a camera off the map on either end, new pictures and a larger
// view after a border drag.
TEST_F(DrawMapTest, KeptLayerMatchesTheViewPaintedAfresh) {
  TileSprites tspr = plain_sprites();
  // Pictures with detail inside the cell, so a misplaced strip shows.
  for (auto& [key, pic] : tspr)
    for (int y = 0; y < TILE_SIZE; ++y)
      for (int x = 0; x < TILE_SIZE; ++x)
        if ((x * 3 + y * 5) % 7 == 0) pic.set_at(x, y, gfx::Color(x * 8, y * 8, 77));
  MapLayer kept;
  const int far_x = MAP_COLS * 32 - 400, far_y = MAP_ROWS * 32 - 300;
  struct Step {
    int cam_x, cam_y;
    int view_change;  // 0: none; 1: drag the borders; 2, 3: a new opaque, translucent picture
  };
  const std::vector<Step> path{
      {1000, 700, 0},  {1003, 700, 0},  {1003, 704, 0},    {999, 698, 0},
      {1000, 700, 0},  {1777, 700, 0},  {1777, 1210, 0},   {1000, 700, 0},
      {1500, 1200, 0}, {1532, 1232, 0}, {1531, 1233, 0},   {-40, -25, 0},
      {-37, -29, 0},   {3, 5, 0},       {far_x, far_y, 0}, {far_x + 6, far_y - 3, 0},
      {1000, 700, 1},  {1002, 701, 0},  {1002, 701, 2},    {1005, 701, 0},
      {1005, 698, 3},  {1009, 694, 0}};
  for (std::size_t i = 0; i < path.size(); ++i) {
    const Step& s = path[i];
    SCOPED_TRACE(testing::Message() << "step " << i << " at " << s.cam_x << "," << s.cam_y);
    if (s.view_change == 1) {
      layout().chat_height = 60;
      layout().right_panel_w = 140;
      _recalc_layout();
    } else if (s.view_change == 2) {
      gfx::Surface grass(TILE_SIZE, TILE_SIZE);
      grass.fill(gfx::Color(1, 2, 3));
      tspr["0"] = std::move(grass);
    } else if (s.view_change == 3) {
      gfx::Surface glass(TILE_SIZE, TILE_SIZE);
      glass.fill(gfx::Color(255, 255, 255, 90));
      tspr["b2"] = std::move(glass);
    }
    const int w = layout().game_width, h = layout().game_height;
    gfx::Surface want = cleared_view(w, h);
    draw_map(want, s.cam_x, s.cam_y, tspr);
    gfx::Surface got(w, h);
    kept.draw(got, s.cam_x, s.cam_y, tspr, kBackground);
    ASSERT_EQ(differing_pixels(got, want), 0);
  }
}

}  // namespace
}  // namespace tv
