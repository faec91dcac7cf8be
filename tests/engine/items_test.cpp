/*
 * Exercises single items: the inspection text, cloning from the catalogue, conversion to and from
 * JSON for stacks and nested bags, bag containment checks and drawing an item on the floor. The
 * fixture builds one catalogue for the suite, and make clones a template so each test owns fresh
 * items it may change; the registry's own entries are only read. Stored forms go through
 * nlohmann::json, and through ordered_json wherever the exact key order of the dumped text is
 * compared.
 */
#include "engine/items.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/item_catalogue.hpp"
#include "gfx/text.hpp"

namespace tv {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

class ItemsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto files = gfx::find_monospace();
    ASSERT_TRUE(files.has_value()) << "no monospace face; install " << gfx::kMonospacePackage;
    fonts_ = new gfx::Fonts(*files);
    gfx::Surface helmet(48, 48);
    helmet.fill(gfx::Color(90, 90, 100));
    reg_ = new ItemRegistry(build_item_catalogue(fonts_->font(), helmet));
  }
  static void TearDownTestSuite() {
    delete reg_;
    delete fonts_;
  }
  // Tests change quantities and bag contents only on these clones, never on the registry's
  // templates.
  static ItemRef make(std::string_view name) { return clone_from_reg(*reg_->get(name)); }
  // Splits on every newline and keeps the piece after the last one, so "a\nb" gives {"a", "b"}. A
  // trailing newline would add an empty last line, which the exact comparisons would catch.
  static std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1)
      out.push_back(s.substr(start, nl - start));
    out.push_back(s.substr(start));
    return out;
  }

  static inline gfx::Fonts* fonts_ = nullptr;
  static inline ItemRegistry* reg_ = nullptr;
};

TEST_F(ItemsTest, HelmetInspectionHasExactlySixLines) {
  EXPECT_EQ(lines(reg_->get("Casco")->inspect_text()),
            (std::vector<std::string>{"Casco", "Casco de hierro básico. Protege la cabeza.",
                                      "Tipo: Cabeza | Rareza: Común", "Defensa: +2", "Peso: 3 kg",
                                      "Valor: 8 oro"}));
}

TEST_F(ItemsTest, InspectionNumbersKeepTheirKind) {
  struct Case {
    const char* name;
    int qty;
    std::vector<std::string> tail;  // the last lines of the text
  };
  // For stackable items the weight line covers the whole stack, so 3 × 0.1 appears as
  // 0.30000000000000004, the double result. A fractional weight keeps its decimal point even when
  // the total is whole, as in 1.0, while whole weights show none.
  const Case cases[] = {
      {"Oro", 3, {"Peso: 0.30000000000000004 kg", "Valor: 1 oro", "Cantidad: 3"}},
      {"Oro", 1, {"Tipo: Moneda | Rareza: Común", "Peso: 0.1 kg", "Valor: 1 oro"}},
      {"Poción HP", 2, {"Peso: 1.0 kg", "Valor: 5 oro", "Cantidad: 2"}},
      {"Carne de Vaca", 3, {"Peso: 6 kg", "Valor: 3 oro", "Cantidad: 3"}},
      // Not stackable: its own weight, no count.
      {"Espada Hierro", 5, {"Ataque: +5", "Peso: 4 kg", "Valor: 15 oro"}},
      // Worth nothing: no value line.
      {"Plata", 2, {"Tipo: Moneda | Rareza: Común", "Peso: 0.1 kg", "Cantidad: 2"}},
  };
  for (const Case& c : cases) {
    const auto got = lines(reg_->get(c.name)->inspect_text(c.qty));
    // Only the last lines are compared, taken by counting tail.size() back from the end; the cast
    // gives the iterator arithmetic a signed offset.
    ASSERT_GE(got.size(), c.tail.size()) << c.name;
    EXPECT_EQ(std::vector<std::string>(got.end() - static_cast<long>(c.tail.size()), got.end()),
              c.tail)
        << c.name << " x" << c.qty;
  }
}

TEST_F(ItemsTest, EmptyDescriptionHasNoSecondLine) {
  // Built directly, outside the catalogue, with no picture. The expected text has neither a
  // description line nor any attack, defense or value line.
  Item bare("Piedra", nullptr, "Material", 0, 1.5);
  EXPECT_EQ(bare.inspect_text(), "Piedra\nTipo: Material | Rareza: Común\nPeso: 1.5 kg");
}

TEST_F(ItemsTest, CloneCopiesTheTwelveFieldsOnly) {
  ItemRef bag = make("Mochila");
  // Quantity and bag contents are set on the source so the test can show that the clone leaves
  // both unset.
  bag->_qty = 4;
  ensure_bag_contents(*bag)[0] = make("Oro");
  ItemRef copy = clone_from_reg(*bag);
  EXPECT_NE(copy.get(), bag.get());
  EXPECT_EQ(copy->sprite.get(), bag->sprite.get());  // the picture is shared, not copied
  EXPECT_EQ(copy->name, "Mochila");
  EXPECT_EQ(copy->weight, bag->weight);
  EXPECT_FALSE(copy->_qty.has_value());
  EXPECT_FALSE(copy->_bag_contents.has_value());
  // _clone_item also makes a new object rather than handing back its argument.
  EXPECT_NE(_clone_item(*bag).get(), bag.get());
}

TEST_F(ItemsTest, SerializedFormOfStacksAndBags) {
  ItemRef sword = make("Espada Hierro");  // never had a quantity
  // An item with no stored quantity is still written with qty 1, and an empty slot is written as
  // JSON null.
  EXPECT_EQ(serialize_item<ordered_json>(sword).dump(), R"({"name":"Espada Hierro","qty":1})");
  EXPECT_EQ(serialize_item<ordered_json>(nullptr).dump(), "null");
  EXPECT_EQ(serialize_item(nullptr), json(nullptr));

  ItemRef bag = make("Mochila");
  EXPECT_EQ(serialize_item<ordered_json>(bag).dump(),
            R"({"name":"Mochila","qty":1})");  // never opened

  // Opening gives the bag twelve empty slots. From then on the bag key is written even when every
  // slot is null.
  ensure_bag_contents(*bag);  // opened once, still empty
  EXPECT_EQ(serialize_item<ordered_json>(bag).dump(),
            R"({"name":"Mochila","qty":1,"bag":[null,null,null,null,null,null,null,null,)"
            R"(null,null,null,null]})");

  ItemRef potions = make("Poción HP");
  potions->_qty = 3;
  (*bag->_bag_contents)[1] = potions;
  EXPECT_EQ(serialize_item<ordered_json>(bag).dump(),
            R"({"name":"Mochila","qty":1,"bag":[null,{"name":"Poción HP","qty":3},null,null,)"
            R"(null,null,null,null,null,null,null,null]})");
  // The plain JSON type holds the same content (with its keys sorted).
  EXPECT_EQ(serialize_item(bag), json::parse(serialize_item<ordered_json>(bag).dump()));
}

TEST_F(ItemsTest, NestedBagsRoundTrip) {
  ItemRef outer = make("Mochila");
  ItemRef inner = make("Mochila");
  ItemRef gold = make("Oro");
  gold->_qty = 250;  // above the stack maximum: kept as stored
  ensure_bag_contents(*inner)[11] = gold;
  ensure_bag_contents(*outer)[0] = inner;
  (*outer->_bag_contents)[5] = make("Casco");

  // Dumping and parsing again turns the input into a fresh JSON value, as reading a save file
  // would.
  const json stored = json::parse(serialize_item(outer).dump());
  ItemRef back = deserialize_item(stored, *reg_);
  ASSERT_TRUE(back);
  // Equal serialized forms mean that names, quantities and slot positions all came back, including
  // the 250 above the stack maximum.
  EXPECT_EQ(serialize_item(back), serialize_item(outer));
  const Item& back_inner = *(*back->_bag_contents)[0];
  EXPECT_EQ((*back_inner._bag_contents)[11]->qty(), 250);
  EXPECT_NE(&back_inner, inner.get());

  // Each load makes new objects, none of them a catalogue template.
  ItemRef again = deserialize_item(stored, *reg_);
  EXPECT_NE(again.get(), back.get());
  // Loaded items are new objects, distinct from the registry template and from the results of an
  // earlier load.
  EXPECT_NE(again.get(), reg_->get("Mochila").get());
  EXPECT_NE((*again->_bag_contents)[5].get(), (*back->_bag_contents)[5].get());
}

TEST_F(ItemsTest, DeserializationOfEveryKindOfEntry) {
  struct Case {
    const char* stored;
    const char* name;  // nullptr: an empty slot
    int qty;
    bool has_qty;
  };
  // Each stored form with its expected result. An unknown name, a non-string name, or anything
  // other than null, a name string or an object gives an empty slot. A huge quantity is capped at
  // MAX_ITEM_QTY, and a whole number written as 3.0 is accepted; any other quantity falls back to
  // 1. Only the object form sets _qty, and no form creates bag contents without a bag key.
  const Case cases[] = {
      {"null", nullptr, 0, false},
      {R"("Casco")", "Casco", 1, false},  // older saves stored bare names
      {R"("Dragón")", nullptr, 0, false},
      {"42", nullptr, 0, false},
      {"true", nullptr, 0, false},
      {"[]", nullptr, 0, false},
      {"{}", nullptr, 0, false},
      {R"({"name": "Dragón", "qty": 1})", nullptr, 0, false},
      {R"({"name": 7})", nullptr, 0, false},
      {R"({"name": "Oro"})", "Oro", 1, true},
      {R"({"name": "Oro", "qty": 37})", "Oro", 37, true},
      {R"({"name": "Oro", "qty": 500})", "Oro", 500, true},
      {R"({"name": "Oro", "qty": 3.0})", "Oro", 3, true},
      {R"({"name": "Oro", "qty": 1e30})", "Oro", MAX_ITEM_QTY, true},
      {R"({"name": "Oro", "qty": 18446744073709551615})", "Oro", MAX_ITEM_QTY, true},
      // A quantity that is not a positive whole number keeps the item, as one.
      {R"({"name": "Oro", "qty": 0})", "Oro", 1, true},
      {R"({"name": "Oro", "qty": -4})", "Oro", 1, true},
      {R"({"name": "Oro", "qty": 2.5})", "Oro", 1, true},
      {R"({"name": "Oro", "qty": "5"})", "Oro", 1, true},
      {R"({"name": "Oro", "qty": null})", "Oro", 1, true},
  };
  for (const Case& c : cases) {
    ItemRef got = deserialize_item(json::parse(c.stored), *reg_);
    if (!c.name) {
      EXPECT_FALSE(got) << c.stored;
      continue;
    }
    ASSERT_TRUE(got) << c.stored;
    EXPECT_EQ(got->name, c.name) << c.stored;
    EXPECT_EQ(got->qty(), c.qty) << c.stored;
    EXPECT_EQ(got->_qty.has_value(), c.has_qty) << c.stored;
    EXPECT_FALSE(got->_bag_contents.has_value()) << c.stored;
  }
}

TEST_F(ItemsTest, StoredBagContentsKeepTheirLength) {
  // A stored bag list keeps its own length. Entries that cannot load, such as an unknown name or a
  // bare number, become empty slots in their places.
  ItemRef bag = deserialize_item(
      json::parse(R"({"name": "Mochila", "bag": [{"name": "Dragón"}, "Oro", 5]})"), *reg_);
  ASSERT_TRUE(bag && bag->_bag_contents);
  ASSERT_EQ(bag->_bag_contents->size(), 3u);
  EXPECT_FALSE((*bag->_bag_contents)[0]);
  EXPECT_EQ((*bag->_bag_contents)[1]->name, "Oro");
  EXPECT_FALSE((*bag->_bag_contents)[2]);
  // Opening it later pads it to a full bag, never shortens it.
  EXPECT_EQ(ensure_bag_contents(*bag).size(), 12u);

  // A "bag" that is not a list leaves the bag unopened.
  for (const char* odd : {R"("x")", "{}", "3", "null"}) {
    ItemRef b = deserialize_item(
        json::parse(std::string(R"({"name": "Mochila", "bag": )") + odd + "}"), *reg_);
    ASSERT_TRUE(b) << odd;
    EXPECT_FALSE(b->_bag_contents.has_value()) << odd;
  }
}

TEST_F(ItemsTest, DeeplyNestedBagsStopAtTheDepthLimit) {
  // 5000 bags inside each other: loading must neither crash nor recurse
  // without bound. Bags down to the limit load; deeper entries are empty.
  json entry = {{"name", "Oro"}, {"qty", 2}};
  // Wraps the gold entry in 5000 bags from the inside out, each bag holding the previous level in
  // slot 0. Moving the entry avoids copying the whole nested value at each level.
  for (int i = 0; i < 5000; ++i) {
    json bag = {{"name", "Mochila"}, {"qty", 1}, {"bag", json::array()}};
    bag["bag"].push_back(std::move(entry));
    entry = std::move(bag);
  }
  ItemRef top = deserialize_item(entry, *reg_);
  ASSERT_TRUE(top);
  int depth = 0;
  const Item* cur = top.get();
  // Follows slot 0 downward until a bag has no contents or an empty first slot; the number of
  // steps taken is the depth that loaded.
  while (cur->_bag_contents && (*cur->_bag_contents)[0]) {
    cur = (*cur->_bag_contents)[0].get();
    ++depth;
  }
  EXPECT_EQ(depth, MAX_BAG_DEPTH);
  // The deepest loaded item is a bag, so the gold at level 5000 was never reached.
  EXPECT_EQ(cur->name, "Mochila");

  // What loaded saves again the same way.
  EXPECT_EQ(serialize_item(deserialize_item(json::parse(serialize_item(top).dump()), *reg_)),
            serialize_item(top));
}

TEST_F(ItemsTest, BagContainmentIsFoundAtAnyDepth) {
  // The chain: a holds b in slot 3, b holds c in slot 0, and c holds the potion in slot 7.
  ItemRef a = make("Mochila"), b = make("Mochila"), c = make("Mochila");
  ItemRef potion = make("Poción HP");
  ensure_bag_contents(*a)[3] = b;
  ensure_bag_contents(*b)[0] = c;
  ensure_bag_contents(*c)[7] = potion;
  EXPECT_TRUE(bag_contains(*a, potion.get()));
  EXPECT_TRUE(bag_contains(*a, c.get()));
  EXPECT_FALSE(bag_contains(*c, a.get()));
  EXPECT_FALSE(bag_contains(*a, a.get()));
  EXPECT_FALSE(bag_contains(*a, nullptr));
  // Putting a into c would close a loop, and a cannot go into itself. The potion may go into a
  // even though it already sits deeper inside.
  EXPECT_FALSE(can_put_in_bag(*c, *a));  // a already holds c
  EXPECT_FALSE(can_put_in_bag(*a, *a));
  EXPECT_TRUE(can_put_in_bag(*a, *potion));

  // A corrupt cycle neither hangs the search nor the writer.
  (*c->_bag_contents)[0] = a;
  EXPECT_TRUE(bag_contains(*a, a.get()));
  EXPECT_FALSE(bag_contains(*a, make("Oro").get()));
  const auto stored = serialize_item(a);
  // The writer emits null where the loop returns to a, so the stored form stays finite.
  EXPECT_TRUE(stored["bag"][3]["bag"][0]["bag"][0].is_null());
  (*c->_bag_contents)[0] = nullptr;  // break the cycle so the test does not leak
}

TEST_F(ItemsTest, FloorItemOutlinesItsTileAndOverhangsIt) {
  gfx::Surface view(200, 200);
  FloorItem fi(make("Oro"), 3, 2);
  fi.draw(view, 32, 16);  // tile at (64, 48) in the view; picture 48 px at (56, 40)
  EXPECT_EQ(view.get_at(65, 49), gfx::Color(80, 60, 10));  // outline, outside the coin
  EXPECT_EQ(view.get_at(94, 49), gfx::Color(80, 60, 10));
  // The coin face and rim land where the 48 px picture puts them. The rim at x 62 lies left of the
  // tile's edge at x 64, so the picture overhangs the tile by 8 px on the left and on top.
  EXPECT_EQ(view.get_at(66, 64), gfx::Color(255, 200, 0));  // coin face, scaled 1.5×
  EXPECT_EQ(view.get_at(62, 64), gfx::Color(200, 150, 0));  // its rim, left of the tile
  // Transparent there, because the picture starting at y 40 ends at y 88.
  EXPECT_EQ(view.get_at(80, 90).a, 0);                      // below the picture
}

}  // namespace
}  // namespace tv
