/*
 * Builds one large picture for checking the game art by eye. It loads every asset through
 * tv::load_assets, then paints fixed-position sections onto a dark 1600×2330 surface: the tile
 * set, a made-up test map with creatures on it, the player's facings and colour tints, small
 * sprites, the orc and creature animation frames, and the splash screen. Titles go through
 * heading, captions through label and enlarged pictures through zoomed. Optional pictures and
 * tiles missing from the lookups are skipped when absent.
 */
#include "artgen/contact.hpp"

#include <string>
#include <vector>

#include "artgen/paint.hpp"
#include "engine/constants.hpp"
#include "game/assets.hpp"
#include "gfx/blit.hpp"

namespace artgen {
namespace {

const Color kLabel(190, 186, 200), kTitle(255, 220, 50);

void label(Surface& s, const std::string& text, int x, int y) {
  draw_text(s, text, x, y, 1, kLabel);
}
void heading(Surface& s, const std::string& text, int x, int y) {
  draw_text(s, text, x, y, 2, kTitle);
}

// Enlarges pic by the whole factor k before blitting, so a 32×32 tile at k = 2 covers 64×64 from
// (x, y). An invalid picture draws nothing.
void zoomed(Surface& s, const Surface& pic, int x, int y, int k) {
  if (!pic.valid()) return;
  tv::gfx::blit(s, tv::gfx::scale(pic, pic.width() * k, pic.height() * k), Point{x, y});
}

// Tile key for a map cell, by the same pattern the map drawing uses.
std::string cell_key(int cls, int col, int row) {
  // Class 1 alternates two water tiles in a checkerboard. Classes 2, 7 and 8 pick numbered
  // variants from the cell position; for example, class 8 at col 2, row 0 gives (0 + 2) % 3 + 1 =
  // 3, so "rota3". For class 2 the row term 3·row is a multiple of 3, so only the column chooses.
  // Any other class is looked up by its number as text.
  switch (cls) {
    case 1:
      return (row + col) % 2 ? "agua2" : "agua";
    case 2:
      return "b" + std::to_string((3 * row + 7 * col) % 3 + 1);
    case 7:
      return "runa" + std::to_string((3 * row + 7 * col) % 4 + 1);
    case 8:
      return "rota" + std::to_string((row + col) % 3 + 1);
    default:
      return std::to_string(cls);
  }
}

// A small made-up map showing how the tiles join, with creatures on it.
Surface test_map(const tv::Assets& a) {
  static const int kMap[9][14] = {
      {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2},   //
      {2, 0, 3, 6, 0, 9, 9, 0, 3, 3, 0, 4, 0, 2},   //
      {2, 3, 0, 6, 0, 9, 9, 9, 0, 3, 0, 0, 5, 2},   //
      {1, 1, 1, 10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  //
      {1, 1, 1, 10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  //
      {0, 3, 0, 6, 0, 3, 9, 9, 0, 7, 7, 7, 7, 0},   //
      {3, 0, 4, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 3},   //
      {0, 5, 0, 3, 0, 3, 0, 0, 0, 8, 8, 8, 8, 0},   //
      {2, 2, 2, 2, 2, 2, 2, 2, 2, 8, 8, 8, 8, 2},   //
  };
  Surface m(14 * 32, 9 * 32);
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 14; ++c) {
      auto it = a.tspr.find(cell_key(kMap[r][c], c, r));
      if (it != a.tspr.end()) tv::gfx::blit(m, it->second, Point{c * 32, r * 32});
    }
  // Places a sprite at a cell's top-left corner moved up and left by off pixels, so sprites larger
  // than a cell overhang their neighbours. For example, at(3, 6, 16) puts the player at (80, 176).
  auto at = [](int col, int row, int off) { return Point{col * 32 - off, row * 32 - off}; };
  tv::gfx::blit(m, a.sprites.at("frente"), at(3, 6, 16));
  tv::gfx::blit(m, a.rat_spr, at(1, 6, 0));
  if (auto it = a.orc_idle.find("derecha"); it != a.orc_idle.end() && !it->second.empty())
    tv::gfx::blit(m, it->second.front(), at(5, 6, 8));
  if (auto it = a.orc_walk.find("frente"); it != a.orc_walk.end() && !it->second.empty())
    tv::gfx::blit(m, it->second[1], at(8, 1, 8));
  if (a.bichito_frames)
    if (auto it = a.bichito_frames->find("izquierda"); it != a.bichito_frames->end())
      tv::gfx::blit(m, it->second.front(), at(10, 6, 12));
  // Shrunk to 24×24 and inset 4 pixels, the helmet sits centred in the 32-pixel cell (11, 1).
  tv::gfx::blit(m, tv::gfx::scale(a.casco_spr, 24, 24), Point{11 * 32 + 4, 1 * 32 + 4});
  return m;
}

// Lays out one animation table as four rows, one per facing, with the facing's name at the left
// and its frames from x + 64 onward. Each frame steps by its enlarged width plus 4. Rows are 48·k
// + 8 pixels apart, so at k = 2 they are 104 apart below a 24-pixel title band. A facing missing
// from the table keeps its label and an empty row.
void frame_grid(Surface& s, const tv::FrameTable& t, int x, int y, int k, const std::string& name) {
  heading(s, name, x, y);
  y += 24;
  int row = 0;
  for (const char* facing : {"frente", "espalda", "izquierda", "derecha"}) {
    auto it = t.find(facing);
    label(s, facing, x, y + row * (48 * k + 8) + 20);
    if (it != t.end())
      for (size_t i = 0; i < it->second.size(); ++i)
        zoomed(s, it->second[i], x + 64 + static_cast<int>(i) * (it->second[i].width() * k + 4),
               y + row * (48 * k + 8), k);
    ++row;
  }
}

}  // namespace

Surface contact_sheet(const std::string& base) {
  const tv::Assets a = tv::load_assets(base);
  Surface s(1600, 2330);
  s.fill(Color(22, 20, 28));
  heading(s, "Tolvane: hoja de contacto", 16, 10);

  // Tiles at twice their size.
  int x = 16, y = 44;
  // One tile per TILE_FILES entry, in that order, 82 pixels apart, with its key 68 pixels below. A
  // key absent from tspr still gets its caption.
  for (const tv::TileFile& t : tv::TILE_FILES) {
    auto it = a.tspr.find(std::string(t.key));
    if (it != a.tspr.end()) zoomed(s, it->second, x, y, 2);
    label(s, std::string(t.key), x, y + 68);
    x += 82;
  }

  // The test map, twice its size, and the small pictures beside it.
  y = 130;
  heading(s, "Mapa de prueba (x2)", 16, y);
  zoomed(s, test_map(a), 16, y + 24, 2);
  x = 940;
  heading(s, "Jugador (x2)", x, y);
  int i = 0;
  for (const char* f : {"frente", "espalda", "izquierda", "derecha"}) {
    zoomed(s, a.sprites.at(f), x + i * 136, y + 24, 2);
    label(s, f, x + i * 136 + 30, y + 156);
    ++i;
  }
  heading(s, "Colores", x, y + 180);
  // Each named colour tints the front-facing player sprite, shown at 1× in columns 104 pixels
  // apart with the colour's name beneath.
  for (size_t c = 0; c < tv::CHAR_COLORS.size(); ++c) {
    const tv::gfx::Surface tinted = tv::apply_tint(a.sprites.at("frente"), tv::CHAR_COLORS[c].rgb);
    zoomed(s, tinted, x + static_cast<int>(c) * 104, y + 204, 1);
    label(s, std::string(tv::CHAR_COLORS[c].name), x + static_cast<int>(c) * 104 + 8, y + 270);
  }
  heading(s, "Rata, casco, cursor", x, y + 296);
  zoomed(s, a.rat_spr, x, y + 320, 3);
  zoomed(s, a.casco_spr, x + 110, y + 320, 2);
  if (a.cursor_img) zoomed(s, *a.cursor_img, x + 230, y + 320, 4);
  zoomed(s, a.rat_spr, x + 340, y + 320, 1);
  zoomed(s, a.casco_spr, x + 380, y + 320, 1);
  if (a.cursor_img) zoomed(s, *a.cursor_img, x + 440, y + 320, 1);
  // Orc frames at twice their size, the night creature beside them.
  y = 750;
  frame_grid(s, a.orc_walk, 16, y, 2, "Orco: caminar (x2)");
  frame_grid(s, a.orc_idle, 720, y, 2, "Orco: quieto (x2)");
  x = 1240;
  heading(s, "Bichito (x1)", x, y);
  if (a.bichito_frames) {
    int r = 0;
    for (const char* f : {"frente", "espalda", "izquierda", "derecha"}) {
      auto it = a.bichito_frames->find(f);
      label(s, f, x, y + 50 + r * 70);
      if (it != a.bichito_frames->end())
        for (size_t k = 0; k < it->second.size(); ++k)
          zoomed(s, it->second[k], x + 70 + static_cast<int>(k) * 62, y + 30 + r * 70, 1);
      ++r;
    }
  }
  y = 1200;
  frame_grid(s, a.orc_attack, 16, y, 2, "Orco: atacar (x2)");

  // The splash screen as it shows, the left border, the button.
  y = 1650;
  heading(s, "Pantalla de espera con boton y cursor", 16, y);
  // The button and cursor are blitted at fixed offsets over the splash background to show them as
  // they appear together.
  if (a.splash_bg) tv::gfx::blit(s, *a.splash_bg, Point{16, y + 24});
  if (a.btn_jugar_img) tv::gfx::blit(s, *a.btn_jugar_img, Point{16 + 370, y + 24 + 556});
  if (a.cursor_img) tv::gfx::blit(s, *a.cursor_img, Point{16 + 560, y + 24 + 590});
  heading(s, "Borde", 1080, y);
  tv::gfx::blit(s, a.left_border, Point{1080, y + 24});
  heading(s, "Boton", 1150, y);
  if (a.btn_jugar_img) tv::gfx::blit(s, *a.btn_jugar_img, Point{1150, y + 24});
  return s;
}

}  // namespace artgen
