/*
 * Implements the item model. Num keeps a value either whole or real; Sprite caches scaled copies
 * of one picture; Item builds its inspection text. Free functions manage nested bags, walking them
 * with visited sets so that shared or looping contents still end. ItemRegistry holds one template
 * per name. Serialization turns an item and its bag tree into JSON and back, cloning registry
 * templates on the way in and capping depth at MAX_BAG_DEPTH in both directions.
 */
#include "engine/items.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "engine/constants.hpp"
#include "engine/numbers.hpp"
#include "gfx/blit.hpp"
#include "gfx/draw.hpp"

namespace tv {

// ---- Num ---------------------------------------------------------------------

std::string Num::text() const { return whole_ ? format_int(i_) : format_real(d_); }

// A real value stays real: 0.5 × 3 gives the real 1.5.
Num Num::times(std::int64_t n) const {
  if (!whole_) return Num(d_ * static_cast<double>(n));
  std::int64_t out = 0;
  // On 64-bit overflow the product falls back to an approximate real value instead of wrapping.
  if (__builtin_mul_overflow(i_, n, &out)) return Num(static_cast<double>(i_) * double(n));
  return Num(out);
}

// ---- Sprite ------------------------------------------------------------------

const gfx::Surface& Sprite::scaled(int w, int h) const {
  // An invalid request gets a shared empty surface, so callers always receive a reference.
  static const gfx::Surface kNothing;
  if (w < 1 || h < 1 || !pic_.valid()) return kNothing;
  // The native size is served from the original picture and is never cached.
  if (w == pic_.width() && h == pic_.height()) return pic_;
  auto it = cache_.find({w, h});
  if (it != cache_.end()) return it->second;
  // A handful of sizes are ever asked for; the bound only guards misuse.
  if (cache_.size() >= 32) cache_.clear();
  return cache_.emplace(std::make_pair(w, h), gfx::scale(pic_, w, h)).first->second;
}

// ---- Item --------------------------------------------------------------------

Item::Item(std::string name_, SpriteRef sprite_, std::string item_type_, Num defense_, Num weight_,
           Num ui_scale_, std::string desc_, Num attack_, int value_, std::string rarity_,
           bool stackable_, int stack_max_)
    : name(std::move(name_)),
      sprite(std::move(sprite_)),
      item_type(std::move(item_type_)),
      defense(defense_),
      weight(weight_),
      ui_scale(ui_scale_),
      desc(std::move(desc_)),
      attack(attack_),
      value(value_),
      rarity(std::move(rarity_)),
      stackable(stackable_),
      stack_max(stack_max_) {}

// Lines follow a fixed order: name, description, type and rarity, defence, attack, weight, value,
// quantity. Zero defence, zero attack, zero value and a single unit are left out. A stack of 3 at
// 0.5 kg lists 0.5 × 3 kg.
std::string Item::inspect_text(int qty) const {
  std::string out = name;
  auto line = [&out](const std::string& s) {
    out += '\n';
    out += s;
  };
  if (!desc.empty()) line(desc);
  line("Tipo: " + item_type + " | Rareza: " + rarity);
  if (!defense.is_zero()) line("Defensa: +" + defense.text());
  if (!attack.is_zero()) line("Ataque: +" + attack.text());
  // A stack weighs its units together; a single item its own weight.
  const Num w = stackable ? weight.times(qty) : weight;
  line("Peso: " + w.text() + " kg");
  if (value != 0) line("Valor: " + format_int(value) + " oro");
  if (stackable && qty > 1) line("Cantidad: " + format_int(qty));
  return out;
}

// Creates the contents on first use and pads them with empty slots up to BAG_SIZE; a longer list
// keeps its extra entries.
std::vector<ItemRef>& ensure_bag_contents(Item& bag) {
  if (!bag._bag_contents) bag._bag_contents.emplace();
  if (bag._bag_contents->size() < static_cast<std::size_t>(BAG_SIZE))
    bag._bag_contents->resize(BAG_SIZE);
  return *bag._bag_contents;
}

// A depth-first walk over nested contents; the seen set, seeded with the bag, stops shared or
// looping bags from being walked twice. The bag itself counts only if it appears inside.
bool bag_contains(const Item& bag, const Item* candidate) {
  if (candidate == nullptr) return false;
  std::vector<const Item*> todo{&bag};
  std::unordered_set<const Item*> seen{&bag};
  while (!todo.empty()) {
    const Item* b = todo.back();
    todo.pop_back();
    if (!b->_bag_contents) continue;
    for (const ItemRef& it : *b->_bag_contents) {
      if (!it) continue;
      if (it.get() == candidate) return true;
      if (seen.insert(it.get()).second) todo.push_back(it.get());
    }
  }
  return false;
}

// Rejects putting a bag into itself or into any bag it already contains, either of which would
// close a loop.
bool can_put_in_bag(const Item& bag, const Item& item) {
  return &bag != &item && !bag_contains(item, &bag);
}

// Counts the levels of nesting below `item`: 0 with no contents or only empty ones, 1 when it
// holds items, 2 when one of those holds items, and so on. An item reached twice is measured only
// at the first depth the walk finds.
int bag_height(const Item& item) {
  int height = 0;
  std::vector<std::pair<const Item*, int>> todo{{&item, 0}};
  std::unordered_set<const Item*> seen{&item};
  while (!todo.empty()) {
    auto [b, depth] = todo.back();
    todo.pop_back();
    if (!b->_bag_contents) continue;
    for (const ItemRef& it : *b->_bag_contents) {
      if (!it || !seen.insert(it.get()).second) continue;
      height = std::max(height, depth + 1);
      todo.emplace_back(it.get(), depth + 1);
    }
  }
  return height;
}

// Copies the template's fields and shares its sprite pointer; the quantity and bag contents are
// not passed to the constructor.
ItemRef clone_from_reg(const Item& t) {
  return std::make_shared<Item>(t.name, t.sprite, t.item_type, t.defense, t.weight, t.ui_scale,
                                t.desc, t.attack, t.value, t.rarity, t.stackable, t.stack_max);
}

ItemRef _clone_item(const Item& item) { return clone_from_reg(item); }

// ---- FloorItem ---------------------------------------------------------------

void FloorItem::draw(gfx::Surface& dst, int cam_x, int cam_y) const {
  const int sx = col * TILE_SIZE - cam_x;
  const int sy = row * TILE_SIZE - cam_y;
  gfx::draw_rect(dst, gfx::Color(80, 60, 10), gfx::Rect{sx + 1, sy + 1, 30, 30}, 1);
  // The picture is centred on the tile and overhangs it by 8 px each side.
  if (item && item->sprite) gfx::blit(dst, item->sprite->scaled(48, 48), {sx - 8, sy - 8});
}

// ---- ItemRegistry ------------------------------------------------------------

void ItemRegistry::add(ItemRef tmpl) {
  // A null template is ignored. A name already present replaces its template in place, keeping its
  // position in names(); a new name is appended.
  if (!tmpl) return;
  auto it = index_.find(tmpl->name);
  if (it != index_.end()) {
    items_[it->second] = std::move(tmpl);
    return;
  }
  index_.emplace(tmpl->name, items_.size());
  items_.push_back(std::move(tmpl));
}

ItemRef ItemRegistry::get(std::string_view name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : items_[it->second];
}

std::vector<std::string> ItemRegistry::names() const {
  std::vector<std::string> out;
  out.reserve(items_.size());
  for (const ItemRef& it : items_) out.push_back(it->name);
  return out;
}

// ---- Serialization -----------------------------------------------------------

namespace {

// `path` holds the bags being written around this entry, so a (corrupt)
// bag that contains itself cannot loop.
template <typename J>
J serialize_at(const Item* item, int depth, std::vector<const Item*>& path) {
  // A depth past MAX_BAG_DEPTH, or a repeat of an enclosing bag, writes null in place of the
  // entry.
  if (item == nullptr || depth > MAX_BAG_DEPTH) return nullptr;
  for (const Item* p : path)
    if (p == item) return nullptr;
  J out = J::object();
  out["name"] = item->name;
  out["qty"] = item->qty();
  if (item->_bag_contents) {
    J bag = J::array();
    path.push_back(item);
    // Every slot writes an entry, null for an empty one, so slot positions survive a round trip.
    for (const ItemRef& inner : *item->_bag_contents)
      bag.push_back(serialize_at<J>(inner.get(), depth + 1, path));
    path.pop_back();
    out["bag"] = std::move(bag);
  }
  return out;
}

// The stored quantity as a whole number, or nothing when it is unusable.
template <typename J>
std::optional<int> read_qty(const J& v) {
  // Examples: 0 or −3 give nothing, 2.0 gives 2, 2.5 gives nothing, and anything above
  // MAX_ITEM_QTY is capped to it. Unsigned is checked first because nlohmann reports unsigned
  // values as integers too.
  if (v.is_number_unsigned()) {
    const auto u = v.template get<std::uint64_t>();
    if (u < 1) return std::nullopt;
    return u > static_cast<std::uint64_t>(MAX_ITEM_QTY) ? MAX_ITEM_QTY : static_cast<int>(u);
  }
  if (v.is_number_integer()) {
    const auto i = v.template get<std::int64_t>();
    if (i < 1) return std::nullopt;
    return i > MAX_ITEM_QTY ? MAX_ITEM_QTY : static_cast<int>(i);
  }
  if (!v.is_number_float()) return std::nullopt;
  const double d = v.template get<double>();
  if (!std::isfinite(d) || d != std::floor(d) || d < 1) return std::nullopt;
  return d > MAX_ITEM_QTY ? MAX_ITEM_QTY : static_cast<int>(d);
}

template <typename J>
ItemRef deserialize_at(const J& entry, const ItemRegistry& reg, int depth) {
  if (depth > MAX_BAG_DEPTH) return nullptr;
  // A bare name string is accepted as an item with no quantity or bag set.
  if (entry.is_string()) {
    ItemRef t = reg.get(entry.template get_ref<const std::string&>());
    return t ? clone_from_reg(*t) : nullptr;
  }
  if (!entry.is_object()) return nullptr;
  auto name_it = entry.find("name");
  if (name_it == entry.end() || !name_it->is_string()) return nullptr;
  ItemRef t = reg.get(name_it->template get_ref<const std::string&>());
  if (!t) return nullptr;
  // A quantity that is not a positive whole number keeps the item, as one.
  int qty = 1;
  auto qty_it = entry.find("qty");
  if (qty_it != entry.end()) qty = read_qty(*qty_it).value_or(1);
  ItemRef item = clone_from_reg(*t);
  item->_qty = qty;
  auto bag_it = entry.find("bag");
  // A bag is read slot by slot, and unreadable slots become null, so positions match the stored
  // array. It is not padded to BAG_SIZE here.
  if (bag_it != entry.end() && bag_it->is_array()) {
    std::vector<ItemRef> contents;
    contents.reserve(bag_it->size());
    for (const auto& inner : *bag_it) contents.push_back(deserialize_at(inner, reg, depth + 1));
    item->_bag_contents = std::move(contents);
  }
  return item;
}

}  // namespace

template <typename J>
J serialize_item(const Item* item) {
  std::vector<const Item*> path;
  return serialize_at<J>(item, 0, path);
}
// Explicit instantiations let both JSON flavours use the template, which is defined only in this
// file.
template nlohmann::json serialize_item<nlohmann::json>(const Item*);
template nlohmann::ordered_json serialize_item<nlohmann::ordered_json>(const Item*);

ItemRef deserialize_item(const nlohmann::json& entry, const ItemRegistry& reg) {
  return deserialize_at(entry, reg, 0);
}

ItemRef deserialize_item(const nlohmann::ordered_json& entry, const ItemRegistry& reg) {
  return deserialize_at(entry, reg, 0);
}

}  // namespace tv
