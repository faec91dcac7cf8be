#pragma once
// Items: the one record type that serves both as a catalogue template and as
// a concrete thing in play, its inspection text, the item lying on a map
// tile, the copy operations and the JSON form in which saves store
// inventory, equipment and bag entries.
//
// Items are shared reference objects (ItemRef). Moving an item between
// slots, the floor and the hand moves the reference; only clone_from_reg,
// _clone_item and inventory stacking make new items. "Is this the same item"
// questions compare pointers, never names.

#include <compare>
#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gfx/surface.hpp"

namespace tv {

// A number of the item record that remembers whether it is whole or
// fractional, because the texts print the two kinds differently ("3" against
// "0.1" or "1.0") and a product keeps the kind of its factor.
class Num {
 public:
  constexpr Num() = default;
  template <std::integral T>
  constexpr Num(T v) : whole_(true), i_(static_cast<std::int64_t>(v)) {}
  template <std::floating_point T>
  constexpr Num(T v) : whole_(false), d_(static_cast<double>(v)) {}

  constexpr bool is_whole() const { return whole_; }
  constexpr double value() const { return whole_ ? static_cast<double>(i_) : d_; }
  constexpr bool is_zero() const { return whole_ ? i_ == 0 : d_ == 0.0; }
  // "3" for a whole number, the shortest round-trip text for a fraction
  // ("0.1", "1.0", "0.30000000000000004").
  std::string text() const;
  // This number times a whole count; whole stays whole (falling back to a
  // real only if the product would overflow), fractional stays fractional.
  Num times(std::int64_t n) const;

  friend constexpr bool operator==(const Num& a, const Num& b) {
    return a.whole_ == b.whole_ && a.value() == b.value();
  }

 private:
  bool whole_ = true;
  std::int64_t i_ = 0;
  double d_ = 0.0;
};

// An item picture, shared by every copy of the item. Places that draw an
// item at another size ask for scaled(); each size is resampled once and
// kept, so drawing a frame makes no new surfaces.
class Sprite {
 public:
  explicit Sprite(gfx::Surface picture) : pic_(std::move(picture)) {}
  const gfx::Surface& picture() const { return pic_; }
  // The picture resampled without filtering to w × h (cached per size). A
  // size below 1 or a missing picture gives an empty surface, which draws
  // nothing.
  const gfx::Surface& scaled(int w, int h) const;

 private:
  gfx::Surface pic_;
  mutable std::map<std::pair<int, int>, gfx::Surface> cache_;
};
using SpriteRef = std::shared_ptr<const Sprite>;

struct Item;
using ItemRef = std::shared_ptr<Item>;

// Quantities read from a save are kept as stored but never above this, so
// that sums over slots stay far from the int range.
inline constexpr int MAX_ITEM_QTY = 100'000'000;
// Bags nest inside bags to at most this depth in saves (a top-level item is
// depth 0); entries below it load and save as empty slots.
inline constexpr int MAX_BAG_DEPTH = 32;
// Slots a bag gets when it is first opened or dropped onto.
inline constexpr int BAG_SIZE = 12;

struct Item {
  Item(std::string name, SpriteRef sprite, std::string item_type, Num defense = 0, Num weight = 0,
       Num ui_scale = 1, std::string desc = "", Num attack = 0, int value = 0,
       std::string rarity = "Común", bool stackable = false, int stack_max = 1);
  // Items are reference objects: copies are made only on purpose, with
  // clone_from_reg / _clone_item.
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;

  std::string name;       // identity for stacking, money, bags, the catalogue and saves
  SpriteRef sprite;       // shared by all copies
  std::string item_type;  // equipment slot label, or "Moneda" / "Consumible" / "Material"
  Num defense;
  Num weight;  // kg per unit
  Num ui_scale;
  std::string desc;
  Num attack;
  int value;  // gold coins
  std::string rarity;
  bool stackable;
  int stack_max;

  // The quantity in this slot; absent reads as 1.
  std::optional<int> _qty;
  // Only on bags, created on first opening or drop: the bag's slots.
  // Absent (never opened) is different from an opened, empty bag.
  std::optional<std::vector<ItemRef>> _bag_contents;

  int qty() const { return _qty.value_or(1); }
  bool is_bag() const { return name == "Mochila"; }
  // The inspection text, lines joined by '\n'; `qty` is the slot's count.
  std::string inspect_text(int qty = 1) const;
};

// The bag's slots, created with BAG_SIZE empty slots if it has none and
// padded up to BAG_SIZE if a save stored fewer (never shortened).
std::vector<ItemRef>& ensure_bag_contents(Item& bag);

// Whether `candidate` lies anywhere inside `bag`, at any depth. Searches
// iteratively and copes with (corrupt) cycles.
bool bag_contains(const Item& bag, const Item* candidate);
// Whether `item` may go into `bag` without a bag ending up inside itself:
// it is not the bag, and the bag is not somewhere inside it.
bool can_put_in_bag(const Item& bag, const Item& item);
// How many levels of items lie inside `item` through its bag contents: 0 for
// an item holding nothing, 1 for a bag of plain items, and so on.
int bag_height(const Item& item);

// A new item with the template's twelve fields (same sprite object), with
// no quantity and no bag contents.
ItemRef clone_from_reg(const Item& tmpl);
// The same copy, used by the shop and the game-master panel.
ItemRef _clone_item(const Item& item);

// An item lying on a map tile. Several may share a tile; the game keeps them
// in one ordered list and lookups by tile take the first.
struct FloorItem {
  FloorItem(ItemRef item_, int col_, int row_) : item(std::move(item_)), col(col_), row(row_) {}
  ItemRef item;
  int col, row;
  // On the game view surface, with the camera's world pixel at (0, 0).
  void draw(gfx::Surface& dst, int cam_x, int cam_y) const;
};

// The item catalogue: item name -> template, in insertion order.
class ItemRegistry {
 public:
  // Adds a template under its name; a name already present is replaced in
  // its original place.
  void add(ItemRef tmpl);
  // The template of `name`, or nullptr.
  ItemRef get(std::string_view name) const;
  bool contains(std::string_view name) const { return index_.find(name) != index_.end(); }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  // Templates in catalogue order.
  const std::vector<ItemRef>& items() const { return items_; }
  std::vector<std::string> names() const;
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<ItemRef> items_;
  std::map<std::string, std::size_t, std::less<>> index_;
};

// The stored form of a slot: null for empty, else {"name", "qty"} plus
// "bag" (one entry per bag slot) when the item has bag contents. With
// nlohmann::ordered_json the keys come in that order; nlohmann::json sorts
// them. Instantiated for both.
template <typename J = nlohmann::json>
J serialize_item(const Item* item);
template <typename J = nlohmann::json>
J serialize_item(const ItemRef& item) {
  return serialize_item<J>(item.get());
}
extern template nlohmann::json serialize_item<nlohmann::json>(const Item*);
extern template nlohmann::ordered_json serialize_item<nlohmann::ordered_json>(const Item*);

// A fresh copy of the catalogue template named by a stored entry, or
// nullptr. Never throws: null, unknown or missing names, other JSON types,
// and bags nested deeper than MAX_BAG_DEPTH give nullptr. A "qty" that is
// not a positive whole number gives quantity 1 (the item is kept); one above
// MAX_ITEM_QTY is lowered to it. A "bag" that is not an array leaves the
// bag unopened. A plain string is an item name (older saves).
ItemRef deserialize_item(const nlohmann::json& entry, const ItemRegistry& reg);
ItemRef deserialize_item(const nlohmann::ordered_json& entry, const ItemRegistry& reg);

}  // namespace tv
