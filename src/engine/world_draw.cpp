// Drawing the terrain of the visible part of the map.

#include <algorithm>

#include "engine/numbers.hpp"
#include "engine/world.hpp"
#include "gfx/blit.hpp"

namespace tv {

namespace {

// Every tile key, addressed by a small index: the class numbers 0–10 first
// (classes 1, 2, 7 and 8 are only ever drawn through their variants), then
// the variants.
constexpr int kWater = NUM_TILE_CLASSES;  // "agua", "agua2"
constexpr int kWall = kWater + 2;         // "b1".."b3"
constexpr int kRune = kWall + 3;          // "runa1".."runa4"
constexpr int kBroken = kRune + 4;        // "rota1".."rota3"
constexpr int kNumKeys = kBroken + 3;
constexpr int kNoKey = kNumKeys;  // a class outside 0–10: nothing to draw

constexpr std::array<std::string_view, kNumKeys + 1> kKeyNames{
    "0",     "1",     "2",     "3",     "4",     "5",     "6",     "7",
    "8",     "9",     "10",    "agua",  "agua2", "b1",    "b2",    "b3",
    "runa1", "runa2", "runa3", "runa4", "rota1", "rota2", "rota3", ""};

// Walls, water, rune and broken tiles vary with the cell's position so that
// the same cell always looks the same and neighbours differ.
int key_index(int tile_class, int col, int row) {
  switch (tile_class) {
    case 1:
      return kWater + floormod(row + col, 2);
    case 2:
      return kWall + floormod(3 * row + 7 * col, 3);
    case 7:
      return kRune + floormod(3 * row + 7 * col, 4);
    case 8:
      return kBroken + floormod(row + col, 3);
    default:
      return tile_class >= 0 && tile_class < NUM_TILE_CLASSES ? tile_class : kNoKey;
  }
}

constexpr gfx::Color kMissingTile{50, 50, 50};

// Whether blending the picture changes nothing but copying: every pixel
// opaque and no whole-surface opacity.
bool fully_opaque(const gfx::Surface& s) {
  if (s.alpha() != 255) return false;
  std::uint32_t all = 0xFFFFFFFFu;
  for (int y = 0; y < s.height(); ++y) {
    const std::uint32_t* row = s.row(y);
    for (int x = 0; x < s.width(); ++x) all &= row[x];
  }
  return (all >> 24) == 0xFF;
}

struct TilePicture {
  const gfx::Surface* pic = nullptr;
  bool opaque = false;
};

}  // namespace

std::string_view tile_key(int tile_class, int col, int row) {
  return kKeyNames[static_cast<std::size_t>(key_index(tile_class, col, row))];
}

void draw_map(gfx::Surface& surface, int cam_x, int cam_y, const TileSprites& tspr) {
  // Look each key up once per frame rather than once per cell. Opaque
  // pictures (all tiles, as loaded) are copied rather than blended.
  std::array<TilePicture, kNumKeys + 1> pics{};
  for (int k = 0; k < kNumKeys; ++k) {
    auto it = tspr.find(std::string(kKeyNames[static_cast<std::size_t>(k)]));
    if (it != tspr.end() && it->second.valid())
      pics[static_cast<std::size_t>(k)] = TilePicture{&it->second, fully_opaque(it->second)};
  }

  // The view size is read now: the player may have dragged a border.
  const Layout& lay = layout();
  const int first_col = std::max(0, floordiv(cam_x, TILE_SIZE));
  const int first_row = std::max(0, floordiv(cam_y, TILE_SIZE));
  const int end_col = std::min(MAP_COLS, first_col + floordiv(lay.game_width, TILE_SIZE) + 2);
  const int end_row = std::min(MAP_ROWS, first_row + floordiv(lay.game_height, TILE_SIZE) + 2);

  const WorldMap& map = world_map();
  for (int row = first_row; row < end_row; ++row) {
    for (int col = first_col; col < end_col; ++col) {
      const gfx::Point at{col * TILE_SIZE - cam_x, row * TILE_SIZE - cam_y};
      const TilePicture& t = pics[static_cast<std::size_t>(key_index(map[row][col], col, row))];
      if (t.opaque)
        gfx::blit_replace(surface, *t.pic, at);
      else if (t.pic)
        gfx::blit(surface, *t.pic, at);
      else
        surface.fill(kMissingTile, gfx::Rect{at.x, at.y, TILE_SIZE, TILE_SIZE});
    }
  }
}

}  // namespace tv
