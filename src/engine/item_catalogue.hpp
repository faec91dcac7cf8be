#pragma once
// The 17 items that exist in the world, built when a character enters it:
// their records and their 32 × 32 pictures, drawn with the drawing
// primitives (the helmet alone uses its loaded picture).

#include <string_view>

#include "engine/items.hpp"
#include "gfx/surface.hpp"
#include "gfx/text.hpp"

namespace tv {

// The catalogue in its fixed order ("Casco", "Oro", "Plata", "Bronce",
// "Poción HP", "Poción MP", "Frasco Vacío", "Espada Hierro", "Escudo Madera",
// "Pechera Cuero", "Mochila", "Pantalón Tela", "Botas Cuero",
// "Collar Amuleto", "Carne de Vaca", "Cuero de Vaca", "Pesuña").
// `font` is the 12-px font (the letters on the coins); `helmet_picture` is
// the loaded 48 × 48 helmet picture, copied into the helmet's sprite.
ItemRegistry build_item_catalogue(gfx::Font& font, const gfx::Surface& helmet_picture);

// The drawn 32 × 32 picture of a catalogue item other than the helmet; an
// unknown name gives a fully transparent picture.
gfx::Surface draw_item_picture(std::string_view name, gfx::Font& font);

}  // namespace tv
