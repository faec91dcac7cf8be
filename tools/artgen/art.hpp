#pragma once
// The game's own pictures, drawn from code. Every picture is a pure function
// of fixed seeds, so the generator writes the same bytes on every run.

#include <functional>
#include <string>
#include <vector>

#include "artgen/paint.hpp"

namespace artgen {

// How a picture is stored.
enum class Format { Jpeg, PngOpaque, PngAlpha };

struct ArtFile {
  std::string name;  // path under the output directory, exactly as the game reads it
  Format format;
  std::function<Surface()> draw;
};

// Every file the game loads, in a fixed order.
std::vector<ArtFile> art_files();

// ---- Tiles (32 × 32) ------------------------------------------------------------
// kind 0: plain ground (class 0); kind 3: green grass (class 3).
Surface grass_tile(int kind);
Surface water_tile(int phase);   // phase 0: "agua", 1: "agua2"
Surface wall_tile(int variant);  // 1–3
Surface stone_tile();
Surface log_tile();
Surface road_tile();
Surface rune_tile(int glyph);      // 1–4
Surface broken_tile(int variant);  // 1–3
Surface tree_tile();               // with transparency; grass colour under alpha 0
Surface bridge_tile();

// ---- Creatures and items ------------------------------------------------------------
Surface player_sprite(const std::string& facing);  // 64 × 64
Surface rat_sprite();                              // 28 × 28
Surface helmet_sprite();                           // 48 × 48
Surface cursor_sprite();                           // 22 × 22
// Orc frame as the game shows it (48 × 48): sheet 0 walk, 1 idle, 2 attack.
Surface orc_frame(int sheet, const std::string& facing, int frame);
// The orc sheet with 64 × 64 frames: `frames` per row, rows frente,
// espalda, izquierda, derecha.
Surface orc_sheet(int sheet);
// Night creature frame as the game shows it (56 × 56).
Surface bichito_frame(const std::string& facing, int frame);
// The 1696 × 2400 night-creature sheet.
Surface bichito_sheet();

// ---- Screens ----------------------------------------------------------------------
Surface left_border();  // 40 × 640
Surface splash();       // 1040 × 640
Surface play_button();  // 300 × 80

// ---- The program's icon ---------------------------------------------------------
// The icon at size × size (48 or 256).
Surface app_icon(int size);
// The icon files of a freedesktop icon theme directory, under the icon name
// `name`: hicolor/<size>x<size>/apps/<name>.png.
std::vector<ArtFile> icon_files(const std::string& name);

// Enlarges a design picture so that nearest-neighbour scaling back to the
// design size (target pixel x samples x × W / w) gives the design exactly.
Surface upscale_for_sampling(const Surface& design, int w, int h);

}  // namespace artgen
