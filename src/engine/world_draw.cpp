// Drawing the terrain of the visible part of the map.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/numbers.hpp"
#include "engine/world.hpp"
#include "engine/world_layers.hpp"
#include "gfx/blit.hpp"
#include "gfx/draw_log.hpp"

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

namespace {

using TilePictures = std::array<TilePicture, kNumKeys + 1>;

// Looks each key up once per frame rather than once per cell. Opaque
// pictures (all tiles, as loaded) are copied rather than blended.
void look_up_pictures(const TileSprites& tspr, TilePictures& pics) {
  pics = {};
  for (int k = 0; k < kNumKeys; ++k) {
    auto it = tspr.find(std::string(kKeyNames[static_cast<std::size_t>(k)]));
    if (it != tspr.end() && it->second.valid())
      pics[static_cast<std::size_t>(k)] = TilePicture{&it->second, fully_opaque(it->second)};
  }
}

// Paints the cells from col0/row0 up to (not including) col1/row1 with the
// camera at (cam_x, cam_y).
void draw_cells(gfx::Surface& surface, int cam_x, int cam_y, const TilePictures& pics, int col0,
                int row0, int col1, int row1) {
  const WorldMap& map = world_map();
  for (int row = row0; row < row1; ++row) {
    for (int col = col0; col < col1; ++col) {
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

// Paints the world rectangle `area` (at most the layer's size) into a layer
// that holds world pixel (X, Y) at (X mod w, Y mod h), in up to four pieces
// where it crosses the wrap.
void paint_wrapped(gfx::Surface& layer, gfx::Color background, gfx::Rect area,
                   const TilePictures& pics) {
  const int w = layer.width(), h = layer.height();
  for (int y = area.y; y < area.bottom();) {
    const int oy = floordiv(y, h) * h;
    const int y1 = std::min(area.bottom(), oy + h);
    for (int x = area.x; x < area.right();) {
      const int ox = floordiv(x, w) * w;
      const int x1 = std::min(area.right(), ox + w);
      // The piece [x, x1) × [y, y1) sits in the layer as if the camera were
      // at (ox, oy).
      gfx::ClipScope clip(layer, gfx::Rect{x - ox, y - oy, x1 - x, y1 - y});
      layer.fill(background);
      const int col0 = std::max(0, floordiv(x, TILE_SIZE));
      const int row0 = std::max(0, floordiv(y, TILE_SIZE));
      const int col1 = std::min(MAP_COLS, floordiv(x1 - 1, TILE_SIZE) + 1);
      const int row1 = std::min(MAP_ROWS, floordiv(y1 - 1, TILE_SIZE) + 1);
      draw_cells(layer, ox, oy, pics, col0, row0, col1, row1);
      x = x1;
    }
    y = y1;
  }
}

}  // namespace

void draw_map(gfx::Surface& surface, int cam_x, int cam_y, const TileSprites& tspr) {
  TilePictures pics;
  look_up_pictures(tspr, pics);

  // The view size is read now: the player may have dragged a border.
  const Layout& lay = layout();
  const int first_col = std::max(0, floordiv(cam_x, TILE_SIZE));
  const int first_row = std::max(0, floordiv(cam_y, TILE_SIZE));
  const int end_col = std::min(MAP_COLS, first_col + floordiv(lay.game_width, TILE_SIZE) + 2);
  const int end_row = std::min(MAP_ROWS, first_row + floordiv(lay.game_height, TILE_SIZE) + 2);
  draw_cells(surface, cam_x, cam_y, pics, first_col, first_row, end_col, end_row);
}

// The layer holds world pixel (X, Y) at (X mod w, Y mod h): the part of the
// world in view, wrapped around. A camera step of a few pixels only paints
// the strips that came into view; the copy to the target undoes the wrap.
//
// Every pixel of the terrain depends on its world position alone (the cell
// under it, or the background off the map), as long as every picture is one
// cell in size: then painting a strip gives the same pixels as painting the
// whole view.
void MapLayer::draw(gfx::Surface& target, int cam_x, int cam_y, const TileSprites& tspr,
                    gfx::Color background) {
  static_assert(std::tuple_size_v<Pictures> >= kNumKeys);
  TilePictures pics;
  look_up_pictures(tspr, pics);
  Pictures now{};
  bool cell_sized = true;
  for (int k = 0; k < kNumKeys; ++k) {
    const gfx::Surface* p = pics[static_cast<std::size_t>(k)].pic;
    if (!p) continue;
    // The pixels and the whole-surface opacity tell a changed picture.
    now[static_cast<std::size_t>(k)] = PictureId{p->pixels(), p->alpha()};
    cell_sized = cell_sized && p->width() == TILE_SIZE && p->height() == TILE_SIZE;
  }
  const int w = target.width(), h = target.height();
  const Layout& lay = layout();
  if (!cell_sized || w != lay.game_width || h != lay.game_height || w <= 0 || h <= 0) {
    // Pictures that overlap their neighbours, or a target that is not the
    // view: painted whole, as draw_map does.
    valid_ = false;
    target.fill(background);
    draw_map(target, cam_x, cam_y, tspr);
    return;
  }
  if (target.recording()) {
    // Each pixel depends on the camera and the pictures alone.
    gfx::KeyHash key(40);
    key.add(gfx::Point{cam_x, cam_y}).add(background).add(gfx::Point{w, h});
    for (const PictureId& p : now)
      key.add(reinterpret_cast<std::uintptr_t>(p.pixels)).add(int(p.alpha));
    target.record(key.value(), target.rect());
    return;
  }
  if (!layer_.valid() || layer_.width() != w || layer_.height() != h) {
    layer_ = gfx::Surface(w, h);
    valid_ = false;
  }
  if (now != pictures_ || background != background_) valid_ = false;
  pictures_ = now;
  background_ = background;

  const gfx::Rect view{cam_x, cam_y, w, h};
  if (!valid_ || view.intersect(shown_).empty()) {
    paint_wrapped(layer_, background_, view, pics);
  } else {
    // The bands of the view outside what the layer holds: above or below,
    // then left or right of it.
    const gfx::Rect both = view.intersect(shown_);
    auto paint = [&](gfx::Rect band) { paint_wrapped(layer_, background_, band, pics); };
    if (view.y < both.y) paint({view.x, view.y, w, both.y - view.y});
    if (view.bottom() > both.bottom())
      paint({view.x, both.bottom(), w, view.bottom() - both.bottom()});
    if (view.x < both.x) paint({view.x, both.y, both.x - view.x, both.h});
    if (view.right() > both.right())
      paint({both.right(), both.y, view.right() - both.right(), both.h});
  }
  shown_ = view;
  valid_ = true;

  // The copy within the clip: each row in up to two pieces, split where the
  // wrap falls (target column `split` takes layer column 0).
  const gfx::Rect c = target.clip();
  const int x0 = floormod(cam_x, w);
  const int split = w - x0;
  const int mid = std::clamp(split, c.x, c.right());
  for (int y = c.y; y < c.bottom(); ++y) {
    const std::uint32_t* src = layer_.row(floormod(cam_y + y, h));
    std::uint32_t* dst = target.row(y);
    if (mid > c.x) std::memcpy(dst + c.x, src + x0 + c.x, static_cast<std::size_t>(mid - c.x) * 4);
    if (c.right() > mid)
      std::memcpy(dst + mid, src + (mid - split), static_cast<std::size_t>(c.right() - mid) * 4);
  }
}

}  // namespace tv
