/*
 * Builds the merchant NPC at his fixed tile. He gets a two-node dialog tree, a stock list and a
 * freshly made sprite. Each dialog choice carries either a string action or the number of another
 * node.
 */
#include "game/merchant.hpp"

#include <memory>

namespace tv {

NPC make_merchant() {
  DialogTree tree;
  // Node 0 is the greeting. Its third choice leads to node 1, and every choice in node 1 ends in a
  // string action.
  tree[0] = DialogNode{
      "Bienvenido, viajero. Soy Aldric, el mercader de esta región. Tengo provisiones, armas y "
      "pociones. ¿Qué necesitás?",
      {{"Quiero comprar", std::string("shop")},
       {"Quiero vender", std::string("sell")},
       {"¿Qué sabés de esta zona?", 1},
       {"Adiós", std::string("close")}}};
  tree[1] = DialogNode{
      "Este bosque está lleno de ratas y orcos. Tené cuidado si te alejás del camino. Si "
      "necesitás pociones, volvé cuando quieras.",
      {{"Quiero comprar", std::string("shop")},
       {"Quiero vender", std::string("sell")},
       {"Gracias", std::string("close")}}};
  std::vector<ShopEntry> stock = {
      {"Poción HP", 5, -1},      {"Poción MP", 8, -1},     {"Casco", 10, 3},
      {"Espada Hierro", 20, 2},  {"Escudo Madera", 15, 2}, {"Pechera Cuero", 25, 2},
      {"Pantalón Tela", 8, 3},   {"Botas Cuero", 10, 3},   {"Mochila", 8, 2},
      {"Collar Amuleto", 14, 1},
  };
  auto sprite = std::make_shared<const gfx::Surface>(create_merchant_sprite());
  return NPC("Aldric", MERCHANT_COL, MERCHANT_ROW, sprite, std::move(tree), "merchant",
             std::move(stock));
}

}  // namespace tv
