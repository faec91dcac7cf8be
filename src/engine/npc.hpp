#pragma once
// Non-player characters: they stand on a fixed tile, idle in place (a slow
// bob and random turns), face a player standing next to them, and carry a
// small dialog tree and, for the merchant, a stock.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "gfx/surface.hpp"
#include "gfx/text.hpp"

namespace tv {

// An option's action: another node, or "shop", "sell", "close".
using DialogAction = std::variant<int, std::string>;

struct DialogOption {
  std::string label;
  DialogAction action;
};

struct DialogNode {
  std::string text;
  std::vector<DialogOption> options;
};

using DialogTree = std::map<int, DialogNode>;

// One line of the merchant's stock: item name, price in gold, units left
// (−1 = unlimited).
struct ShopEntry {
  std::string item;
  int price = 0;
  int stock = -1;
};

class NPC {
 public:
  // A single picture, or one per facing word.
  using Sprite = std::variant<std::shared_ptr<const gfx::Surface>,
                              std::map<std::string, std::shared_ptr<const gfx::Surface>>>;

  NPC(std::string name, int col, int row, Sprite sprite, DialogTree dialog_tree,
      std::string npc_type = "generic", std::vector<ShopEntry> shop_items = {});

  std::string name;
  int col, row;
  Sprite sprite;
  std::string npc_type;
  DialogTree dialog_tree;
  std::vector<ShopEntry> shop_items;
  int _idle_timer = 0;
  std::string _facing = "frente";
  int _turn_cd;
  double _bob_offset = 0.0;

  int x() const { return col * 32; }
  int y() const { return row * 32; }
  bool is_merchant() const { return npc_type == "merchant"; }
  // One of the eight tiles around the NPC.
  bool is_adjacent_to(int c, int r) const;
  // One frame of idle behaviour; `player` is the player's tile when known.
  void update(std::optional<std::pair<int, int>> player = std::nullopt);
  void draw(gfx::Surface& surface, int cam_x, int cam_y, gfx::Font& font) const;
};

// The merchant's 32 × 32 picture on a transparent background.
gfx::Surface create_merchant_sprite();

}  // namespace tv
