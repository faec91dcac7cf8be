// Trading with the merchant: money in the inventory, paying from the
// earliest stacks, undoing a payment, the stock, and selling.
#include "engine/trade.hpp"

#include <gtest/gtest.h>

#include "engine/item_catalogue.hpp"

namespace tv {
namespace {

// The font and registry are static and built once for the whole suite, while inv_ is a fresh
// Inventory for each test.
class TradeTest : public ::testing::Test {
 protected:
  // Tests only take copies out of the shared registry through clone_from_reg.
  static void SetUpTestSuite() {
    fonts_ = new gfx::Fonts(*gfx::find_monospace());
    reg_ = new ItemRegistry(build_item_catalogue(fonts_->font(), gfx::Surface(48, 48)));
  }
  // The registry is deleted before the fonts it was built with, the reverse of creation.
  static void TearDownTestSuite() {
    delete reg_;
    delete fonts_;
  }
  // Writes _qty directly over the catalogue's value. nullopt leaves the quantity unset.
  ItemRef make(const std::string& name, std::optional<int> qty = std::nullopt) {
    ItemRef it = clone_from_reg(*reg_->get(name));
    it->_qty = qty;
    return it;
  }
  // Fills every empty slot with a helmet.
  void fill_up() {
    // Only null slots are filled, so stacks placed earlier stay where they are. With all 12 slots
    // taken, a purchase can only land where paying empties a slot or a stack has room.
    for (ItemRef& s : inv_.inv)
      if (!s) s = make("Casco");
  }
  // An empty slot reads as 0, so a spent stack and a missing one look the same.
  int qty_at(int slot) const { return inv_.inv[slot] ? inv_.inv[slot]->qty() : 0; }

  static gfx::Fonts* fonts_;
  static ItemRegistry* reg_;
  Inventory inv_;
};
gfx::Fonts* TradeTest::fonts_ = nullptr;
ItemRegistry* TradeTest::reg_ = nullptr;

// 30 in slot 0 plus 7 in slot 11 make 37. Plata is not gold, and the 100 in the thirteenth slot is
// ignored.
TEST_F(TradeTest, MoneyCountsOnlyGoldInTheTwelveSlots) {
  inv_.inv[0] = make("Oro", 30);
  inv_.inv[5] = make("Plata", 50);
  inv_.inv[11] = make("Oro", 7);
  inv_.inv.push_back(make("Oro", 100));  // a thirteenth slot from an old save
  EXPECT_EQ(count_gold(inv_), 37);
}

// The price of 50 takes all 30 from slot 2, then 20 from slot 7, leaving 100 - 20 = 80. The stock
// drops from 2 to 1.
TEST_F(TradeTest, PayingUsesTheEarliestStacksFirst) {
  inv_.inv[2] = make("Oro", 30);
  inv_.inv[7] = make("Oro", 100);
  ShopEntry e{"Espada Hierro", 50, 2};
  ASSERT_EQ(buy(inv_, e, *reg_->get(e.item)), TradeResult::Done);
  // Slot 2 was spent and the sword took the first free slot.
  EXPECT_EQ(inv_.inv[0]->name, "Espada Hierro");
  EXPECT_EQ(inv_.inv[2], nullptr);
  EXPECT_EQ(qty_at(7), 80);
  EXPECT_EQ(e.stock, 1);
}

// After paying, slot 2 is the only free slot, so the helmet must land there.
TEST_F(TradeTest, BoughtItemTakesTheSlotThePaymentEmptied) {
  inv_.inv[2] = make("Oro", 30);
  inv_.inv[7] = make("Oro", 100);
  fill_up();
  ShopEntry e{"Casco", 50, 3};
  ASSERT_EQ(buy(inv_, e, *reg_->get("Casco")), TradeResult::Done);
  EXPECT_EQ(inv_.inv[2]->name, "Casco");
  EXPECT_EQ(qty_at(7), 80);
}

TEST_F(TradeTest, RefusedPurchasesChangeNothing) {
  struct Case {
    const char* what;
    int gold;
    int price;
    int stock;
    bool full;
    TradeResult want;
  } cases[] = {
      {"4 gold for a price of 5", 4, 5, -1, false, TradeResult::NoMoney},
      {"sold out", 100, 5, 0, false, TradeResult::SoldOut},
      {"full, gold stack larger than the price", 20, 10, 3, true, TradeResult::NoRoom},
  };
  // Each case resets the inventory. In the third, 20 gold over a price of 10 leaves a stack of 10,
  // so no slot frees up and NoRoom is returned before any gold is taken.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    inv_ = Inventory();
    inv_.inv[4] = make("Oro", c.gold);
    if (c.full) fill_up();
    ShopEntry e{"Casco", c.price, c.stock};
    EXPECT_EQ(buy(inv_, e, *reg_->get("Casco")), c.want);
    EXPECT_EQ(qty_at(4), c.gold);
    EXPECT_EQ(inv_.inv[4]->name, "Oro");
    EXPECT_EQ(e.stock, c.stock);
  }
}

// Gold equal to the price empties slot 4, which the helmet then takes.
TEST_F(TradeTest, FullInventoryWithGoldEqualToThePriceBuys) {
  inv_.inv[4] = make("Oro", 10);
  fill_up();
  ShopEntry e{"Casco", 10, 3};
  ASSERT_EQ(buy(inv_, e, *reg_->get("Casco")), TradeResult::Done);
  EXPECT_EQ(inv_.inv[4]->name, "Casco");
  EXPECT_EQ(count_gold(inv_), 0);
}

// The potion stack goes from 9 to 10 and gold from 20 to 15. With the stack at 10, the next potion
// has no room.
TEST_F(TradeTest, FullInventoryStillTakesAPotionIntoAStackWithRoom) {
  inv_.inv[0] = make("Oro", 20);
  inv_.inv[1] = make("Poción HP", 9);
  fill_up();
  ShopEntry e{"Poción HP", 5, -1};
  EXPECT_EQ(buy(inv_, e, *reg_->get("Poción HP")), TradeResult::Done);
  EXPECT_EQ(qty_at(1), 10);
  EXPECT_EQ(qty_at(0), 15);
  // Now the stack is full: the next one does not fit and the coins stay.
  EXPECT_EQ(buy(inv_, e, *reg_->get("Poción HP")), TradeResult::NoRoom);
  EXPECT_EQ(qty_at(0), 15);
}

// The first buy leaves 5 gold in slot 0, so the potion takes slot 1. The second buy empties slot 0
// and stacks onto slot 1. A stock of -1 is never decremented.
TEST_F(TradeTest, UnlimitedStockStaysUnlimitedAndPotionsStack) {
  inv_.inv[0] = make("Oro", 10);
  ShopEntry e{"Poción HP", 5, -1};
  EXPECT_EQ(buy(inv_, e, *reg_->get("Poción HP")), TradeResult::Done);
  EXPECT_EQ(buy(inv_, e, *reg_->get("Poción HP")), TradeResult::Done);
  EXPECT_EQ(e.stock, -1);
  EXPECT_EQ(count_gold(inv_), 0);
  EXPECT_EQ(inv_.inv[0], nullptr);
  ASSERT_NE(inv_.inv[1], nullptr);
  EXPECT_EQ(inv_.inv[1]->name, "Poción HP");
  EXPECT_EQ(qty_at(1), 2);
}

// Oro, Plata and Bronce are left out, and entries keep slot order. The price is value / 2 but at
// least 1: 5 gives 2, 1 gives 1, 18 gives 9, and 0 gives 1.
TEST_F(TradeTest, SellableListLeavesCoinsOutAndPricesHalfTheValue) {
  inv_.inv[0] = make("Oro", 5);
  inv_.inv[1] = make("Poción HP", 5);  // value 5 -> 2
  inv_.inv[3] = make("Plata", 2);
  inv_.inv[4] = make("Frasco Vacío");  // value 1 -> 1
  inv_.inv[6] = make("Bronce");
  inv_.inv[9] = make("Pechera Cuero");  // value 18 -> 9
  const auto list = get_sellable(inv_);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].slot, 1);
  EXPECT_EQ(list[0].qty, 5);
  EXPECT_EQ(list[0].price, 2);
  EXPECT_EQ(list[1].slot, 4);
  EXPECT_EQ(list[1].price, 1);
  EXPECT_EQ(list[2].price, 9);
  Item zero("Nada", nullptr, "Material");  // value 0
  EXPECT_EQ(sell_price(zero), 1);
}

// The list is rebuilt after each sale, since a sale changes the stack. Five sales at 2 each give
// 10 gold.
TEST_F(TradeTest, SellingAStackTakesOneUnitAtATime) {
  inv_.inv[3] = make("Poción HP", 5);
  const ItemRef gold = reg_->get("Oro");
  for (int left = 4; left >= 0; --left) {
    const auto list = get_sellable(inv_);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(sell(inv_, list[0], gold), TradeResult::Done);
    if (left > 0) EXPECT_EQ(qty_at(3), left);
  }
  EXPECT_EQ(inv_.inv[3], nullptr);
  EXPECT_EQ(count_gold(inv_), 10);
}

// With every slot full and no gold stack, the coins have nowhere to go. Once qty is 1, the sale
// empties the potion's slot and the coins take it.
TEST_F(TradeTest, SaleWithNoRoomForTheCoinsIsRefused) {
  fill_up();
  inv_.inv[0] = make("Poción HP", 5);
  const auto list = get_sellable(inv_);
  EXPECT_EQ(sell(inv_, list[0], reg_->get("Oro")), TradeResult::NoRoom);
  EXPECT_EQ(qty_at(0), 5);
  EXPECT_EQ(count_gold(inv_), 0);
  // Selling the last unit frees its slot for the coins.
  inv_.inv[0]->_qty = 1;
  EXPECT_EQ(sell(inv_, get_sellable(inv_)[0], reg_->get("Oro")), TradeResult::Done);
  EXPECT_EQ(count_gold(inv_), 2);
}

// The entry holds the item itself, not just the slot, so a different helmet object in the same
// slot gives Gone.
TEST_F(TradeTest, AnEntryWhoseSlotChangedIsNotSold) {
  inv_.inv[3] = make("Casco");
  const auto list = get_sellable(inv_);
  inv_.inv[3] = make("Casco");  // another helmet now
  EXPECT_EQ(sell(inv_, list[0], reg_->get("Oro")), TradeResult::Gone);
  EXPECT_EQ(count_gold(inv_), 0);
}

}  // namespace
}  // namespace tv
