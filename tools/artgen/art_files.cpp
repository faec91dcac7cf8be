/*
 * Lists each picture file the generator writes, pairing a path under the output directory, a
 * storage format and a drawing function. Nothing is drawn until a `draw` is called. The order is
 * fixed: the literal list first, then four rune tiles and three broken tiles appended under
 * numbered names. Opaque tiles are stored as JPEG, and pictures with transparency as PNG with
 * alpha.
 */
#include "artgen/art.hpp"

namespace artgen {

std::vector<ArtFile> art_files() {
  // Joined to the file names by plain concatenation, so the trailing slash is needed.
  const std::string orc_dir = "descargas/PNG/Orc1/Without_shadow/";
  // Drawing functions that take no argument are stored directly. Those that need an argument are
  // wrapped in a lambda that fixes it.
  std::vector<ArtFile> f = {
      {"frente copia.png", Format::PngAlpha, [] { return player_sprite("frente"); }},
      {"espalda copia.png", Format::PngAlpha, [] { return player_sprite("espalda"); }},
      {"derecha copia.png", Format::PngAlpha, [] { return player_sprite("derecha"); }},
      {"izquierda copia.png", Format::PngAlpha, [] { return player_sprite("izquierda"); }},
      {"rata.png", Format::PngAlpha, rat_sprite},
      {"casco.png", Format::PngAlpha, helmet_sprite},
      {"pasto.JPG", Format::Jpeg, [] { return grass_tile(0); }},
      {"pasto2.JPG", Format::Jpeg, [] { return grass_tile(3); }},
      {"agua.JPG", Format::Jpeg, [] { return water_tile(0); }},
      {"agua 2.JPG", Format::Jpeg, [] { return water_tile(1); }},
      {"bloque 1.JPG", Format::Jpeg, [] { return wall_tile(1); }},
      {"bloque 2.JPG", Format::Jpeg, [] { return wall_tile(2); }},
      {"bloque 3.JPG", Format::Jpeg, [] { return wall_tile(3); }},
      {"piedra en el pasto.JPG", Format::Jpeg, stone_tile},
      {"tronco de arbol talado.JPG", Format::Jpeg, log_tile},
      {"camino.JPG", Format::Jpeg, road_tile},
      {"arbol grande.png", Format::PngAlpha, tree_tile},
      {"camino a la izquierda y puente a la derecha.JPG", Format::Jpeg, bridge_tile},
      {"borde lateral izquierdo del juego.JPG", Format::Jpeg, left_border},
      {"pantalla de espera.png", Format::PngOpaque, splash},
      {"boton jugar ahora.JPG", Format::Jpeg, play_button},
      {"maus-cursor copia.png", Format::PngAlpha, cursor_sprite},
      {orc_dir + "orc1_walk_without_shadow.png", Format::PngAlpha, [] { return orc_sheet(0); }},
      {orc_dir + "orc1_idle_without_shadow.png", Format::PngAlpha, [] { return orc_sheet(1); }},
      {orc_dir + "orc1_attack_without_shadow.png", Format::PngAlpha, [] { return orc_sheet(2); }},
      {"bichito.png", Format::PngAlpha, bichito_sheet},
  };
  // `i` is captured by value, so each stored lambda keeps its own glyph number after the loop
  // ends. This gives baldosaconruna1.JPG through baldosaconruna4.JPG.
  for (int i = 1; i <= 4; ++i)
    f.push_back({"baldosaconruna" + std::to_string(i) + ".JPG", Format::Jpeg,
                 [i] { return rune_tile(i); }});
  // Same pattern for the three broken tiles, baldosarota1.JPG to baldosarota3.JPG.
  for (int i = 1; i <= 3; ++i)
    f.push_back(
        {"baldosarota" + std::to_string(i) + ".JPG", Format::Jpeg, [i] { return broken_tile(i); }});
  return f;
}

}  // namespace artgen
