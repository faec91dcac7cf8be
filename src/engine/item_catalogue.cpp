/*
 * Builds the world's item registry and draws each item's 32 × 32 picture from primitives, chosen
 * by exact item name. build_item_catalogue calls draw_item_picture once per added item through the
 * `drawn` lambda and wraps the result in a shared const Sprite. The helmet alone takes a copy of a
 * loaded picture. The order of insertion is the registry's order.
 */
#include "engine/item_catalogue.hpp"

#include <memory>

#include "gfx/draw.hpp"

namespace tv {

namespace {

using gfx::Color;
using gfx::Point;
using gfx::Rect;

// A coin is a filled disc of radius 12 at the picture's centre, a 2-px ring over it, and one
// letter drawn from (10, 6) in the given font.
void coin(gfx::Surface& s, gfx::Font& font, Color fill, Color ring, const char* letter, Color ink) {
  gfx::draw_circle(s, fill, {16, 16}, 12);
  gfx::draw_circle(s, ring, {16, 16}, 12, 2);
  gfx::draw_text(s, font, letter, ink, {10, 6});
}

// A potion is a rounded 12 × 20 body starting at y 8 and a 12 × 6 neck starting at y 4. The neck
// is drawn second, so it covers the body's top 2 px.
void potion(gfx::Surface& s, Color body, Color neck) {
  gfx::draw_rect(s, body, {10, 8, 12, 20}, 0, 4);
  gfx::draw_rect(s, neck, {10, 4, 12, 6}, 0, 2);
}

}  // namespace

// Names are compared exactly, accents included; a name that matches no branch returns the surface
// as it was created.
gfx::Surface draw_item_picture(std::string_view name, gfx::Font& font) {
  gfx::Surface s(32, 32);
  if (name == "Oro") {
    coin(s, font, {255, 200, 0}, {200, 150, 0}, "G", {120, 80, 0});
  } else if (name == "Plata") {
    coin(s, font, {200, 200, 210}, {150, 150, 160}, "S", {80, 80, 90});
  } else if (name == "Bronce") {
    coin(s, font, {160, 100, 50}, {120, 75, 35}, "B", {80, 50, 20});
  } else if (name == "Poción HP") {
    potion(s, {180, 30, 30}, {220, 60, 60});
  } else if (name == "Poción MP") {
    potion(s, {30, 60, 180}, {60, 100, 220});
  } else if (name == "Frasco Vacío") {
    // The empty flask draws a body shaped like a potion's, then a 2-px outline over the same
    // rounded rectangle, then the neck.
    gfx::draw_rect(s, {140, 140, 150}, {10, 8, 12, 20}, 0, 4);
    gfx::draw_rect(s, {100, 100, 110}, {10, 8, 12, 20}, 2, 4);
    gfx::draw_rect(s, {160, 160, 170}, {10, 4, 12, 6}, 0, 2);
  } else if (name == "Espada Hierro") {
    gfx::draw_line(s, {200, 200, 210}, {16, 28}, {16, 4}, 3);
    gfx::draw_line(s, {180, 160, 50}, {10, 10}, {22, 10}, 3);
    gfx::draw_circle(s, {200, 200, 200}, {16, 3}, 3);
  } else if (name == "Escudo Madera") {
    gfx::draw_ellipse(s, {140, 100, 50}, {6, 4, 20, 24});
    gfx::draw_ellipse(s, {100, 70, 30}, {6, 4, 20, 24}, 2);
    gfx::draw_line(s, {170, 130, 70}, {16, 8}, {16, 22}, 2);
    gfx::draw_line(s, {170, 130, 70}, {10, 16}, {22, 16}, 2);
  } else if (name == "Pechera Cuero") {
    gfx::draw_rect(s, {120, 100, 80}, {6, 4, 20, 22}, 0, 4);
    gfx::draw_rect(s, {90, 75, 55}, {6, 4, 20, 22}, 2, 4);
    gfx::draw_line(s, {150, 130, 100}, {16, 8}, {16, 22}, 2);
  } else if (name == "Mochila") {
    gfx::draw_rect(s, {100, 70, 40}, {8, 6, 16, 20}, 0, 3);
    gfx::draw_rect(s, {80, 55, 30}, {8, 6, 16, 20}, 2, 3);
    gfx::draw_rect(s, {120, 90, 50}, {10, 2, 12, 6}, 0, 2);
  } else if (name == "Pantalón Tela") {
    gfx::draw_rect(s, {70, 60, 100}, {8, 4, 16, 22}, 0, 3);
    gfx::draw_line(s, {50, 40, 80}, {16, 14}, {10, 26}, 3);
    gfx::draw_line(s, {50, 40, 80}, {16, 14}, {22, 26}, 3);
  } else if (name == "Botas Cuero") {
    gfx::draw_rect(s, {90, 60, 30}, {6, 10, 8, 16}, 0, 3);
    gfx::draw_rect(s, {90, 60, 30}, {18, 10, 8, 16}, 0, 3);
    gfx::draw_rect(s, {70, 45, 20}, {4, 22, 12, 6}, 0, 2);
    gfx::draw_rect(s, {70, 45, 20}, {16, 22, 12, 6}, 0, 2);
  } else if (name == "Collar Amuleto") {
    gfx::draw_circle(s, {180, 160, 60}, {16, 16}, 10, 2);
    gfx::draw_circle(s, {220, 200, 80}, {16, 24}, 4);
  } else if (name == "Carne de Vaca") {
    gfx::draw_ellipse(s, {180, 50, 50}, {6, 8, 20, 16});
    gfx::draw_ellipse(s, {200, 80, 70}, {8, 10, 16, 12});
    gfx::draw_rect(s, {140, 100, 80}, {14, 6, 4, 8}, 0, 2);
  } else if (name == "Cuero de Vaca") {
    gfx::draw_rect(s, {140, 100, 60}, {4, 4, 24, 24}, 0, 3);
    gfx::draw_rect(s, {110, 80, 45}, {4, 4, 24, 24}, 2, 3);
    gfx::draw_line(s, {100, 70, 40}, {8, 8}, {24, 24}, 1);
    gfx::draw_line(s, {100, 70, 40}, {8, 24}, {24, 8}, 1);
  } else if (name == "Pesuña") {
    gfx::draw_ellipse(s, {80, 60, 40}, {8, 6, 16, 20});
    gfx::draw_ellipse(s, {60, 45, 30}, {8, 6, 16, 20}, 2);
    gfx::draw_line(s, {50, 35, 25}, {16, 6}, {16, 26}, 2);
  }
  return s;
}

// The font is captured by reference in `drawn` and is used only while this call runs.
ItemRegistry build_item_catalogue(gfx::Font& font, const gfx::Surface& helmet_picture) {
  ItemRegistry reg;
  auto drawn = [&font](std::string_view name) {
    return std::make_shared<const Sprite>(draw_item_picture(name, font));
  };
  // Fields: name, sprite, type, defence, weight, display scale, description,
  // attack, value, rarity, stackable, stack maximum.
  auto add = [&reg, &drawn](std::string name, std::string type, Num def, Num weight,
                            std::string desc, Num atk, int value, int stack_max) {
    // Every item added through `add` gets display scale 1 and rarity "Común". It is stackable just
    // when its maximum exceeds 1: Oro (100) stacks, Espada Hierro (1) does not.
    SpriteRef spr = drawn(name);
    reg.add(std::make_shared<Item>(std::move(name), std::move(spr), std::move(type), def, weight, 1,
                                   std::move(desc), atk, value, "Común", stack_max > 1, stack_max));
  };
  // The helmet bypasses `add`: it keeps its loaded picture, has a display scale of 1.5, and is not
  // stackable.
  reg.add(std::make_shared<Item>("Casco", std::make_shared<const Sprite>(helmet_picture.copy()),
                                 "Cabeza", 2, 3, 1.5, "Casco de hierro básico. Protege la cabeza.",
                                 0, 8, "Común", false, 1));
  // Plata and Bronce have value 0, so their inspection text shows no value line; Oro is worth 1.
  add("Oro", "Moneda", 0, 0.1, "Moneda de oro.", 0, 1, 100);
  add("Plata", "Moneda", 0, 0.05, "Moneda de plata.", 0, 0, 100);
  add("Bronce", "Moneda", 0, 0.02, "Moneda de bronce.", 0, 0, 100);
  add("Poción HP", "Consumible", 0, 0.5, "Restaura 40 HP al usarla.", 0, 5, 10);
  add("Poción MP", "Consumible", 0, 0.5, "Restaura 30 Mana al usarla.", 0, 8, 10);
  add("Frasco Vacío", "Material", 0, 0.2, "Frasco vacío. Puede rellenarse.", 0, 1, 20);
  // Espada Hierro is the only entry with an attack value (5); the helmet, shield, chest piece,
  // trousers and boots carry defence instead.
  add("Espada Hierro", "M.Der", 0, 4, "Espada básica de hierro.", 5, 15, 1);
  add("Escudo Madera", "M.Izq", 3, 5, "Escudo de madera reforzada.", 0, 12, 1);
  add("Pechera Cuero", "Cuerpo", 4, 6, "Pechera de cuero endurecido.", 0, 18, 1);
  add("Mochila", "Espalda", 0, 2, "Mochila de viajero. Práctica.", 0, 6, 1);
  add("Pantalón Tela", "Piernas", 1, 2, "Pantalón de tela resistente.", 0, 6, 1);
  add("Botas Cuero", "Botas", 1, 3, "Botas de cuero curtido.", 0, 8, 1);
  add("Collar Amuleto", "Collar", 0, 0.3, "Amuleto con una gema menor.", 0, 10, 1);
  // Materials stack to 20, except Cuero de Vaca, which stacks to 10.
  add("Carne de Vaca", "Material", 0, 2, "Carne fresca de vaca. Alimento nutritivo.", 0, 3, 20);
  add("Cuero de Vaca", "Material", 0, 3, "Cuero curtido de vaca. Útil para armaduras.", 0, 5, 10);
  add("Pesuña", "Material", 0, 0.5, "Pesuña de vaca. Material de artesanía.", 0, 2, 20);
  return reg;
}

}  // namespace tv
