// The merchant's buy and sell windows: rows, messages, scrolling, buttons.
#include <gtest/gtest.h>

#include "engine/item_catalogue.hpp"
#include "engine/trade.hpp"
#include "game/merchant.hpp"
#include "ui/sell_window.hpp"
#include "ui/shop_window.hpp"

namespace tv {
namespace {

class TradeWindows : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so every test shares these two objects. The fonts are built
  // first because the item catalogue is drawn with the font and a 48 × 48 surface.
  static void SetUpTestSuite() {
    fonts_ = new gfx::Fonts(*gfx::find_monospace());
    reg_ = new ItemRegistry(build_item_catalogue(fonts_->font(), gfx::Surface(48, 48)));
  }
  // Frees the objects in the reverse order of creation: the registry before the fonts it was built
  // with.
  static void TearDownTestSuite() {
    delete reg_;
    delete fonts_;
  }
  // Clones the registry entry, so a test can change its copy without touching the shared
  // catalogue. The name must exist, since the lookup result is dereferenced. A missing qty leaves
  // `_qty` empty.
  ItemRef make(const std::string& name, std::optional<int> qty = std::nullopt) {
    ItemRef it = clone_from_reg(*reg_->get(name));
    it->_qty = qty;
    return it;
  }
  // The row of stock line `i` as last drawn.
  gfx::Point row(const TradeWindow& w, int i) { return w._item_rects.at(i).center(); }
  // Colour of the first pixel of the scroll thumb below y.
  int thumb_height() {
    // Returns the height of the scroll thumb, not a colour. It scans one column 430 px right of
    // the window's origin, over y from OY+38 to OY+347, for the thumb colour. It returns last
    // match − first match + 1, or 0 when nothing matches. For example, matches at y 100 to 285
    // give 186.
    const int x = TradeWindow::OX + 430;
    int top = -1, bottom = -1;
    for (int y = TradeWindow::OY + 38; y < TradeWindow::OY + 348; ++y)
      if (canvas_.get_at(x, y) == Color(80, 70, 110)) {
        if (top < 0) top = y;
        bottom = y;
      }
    return top < 0 ? 0 : bottom - top + 1;
  }

  static gfx::Fonts* fonts_;
  static ItemRegistry* reg_;
  // gtest builds a new fixture for every test, so the canvas, merchant stock, inventory and chat
  // start fresh each time. Only the fonts and registry are shared.
  gfx::Surface canvas_{1040, 640};
  NPC merchant_ = make_merchant();
  Inventory inv_;
  Chat chat_{fonts_->font()};
};
gfx::Fonts* TradeWindows::fonts_ = nullptr;
ItemRegistry* TradeWindows::reg_ = nullptr;

// Four gold against a price of 5: the refusal message stays for 120 draws, and no gold is taken.
TEST_F(TradeWindows, TooLittleGoldIsExplainedForTwoSeconds) {
  ShopWindow shop(fonts_->font(), fonts_->font_big(), *reg_);
  inv_.inv[0] = make("Oro", 4);
  shop.open(merchant_);
  shop.draw(canvas_);
  shop.handle_click(row(shop, 0), inv_, chat_);
  EXPECT_EQ(shop.message, "Necesitás 5 oro (tenés 4).");
  EXPECT_EQ(shop.msg_timer, 120);
  EXPECT_EQ(count_gold(inv_), 4);
}

TEST_F(TradeWindows, PurchaseReportsInStatusAndChatAndLowersTheStock) {
  ShopWindow shop(fonts_->font(), fonts_->font_big(), *reg_);
  inv_.inv[0] = make("Oro", 30);
  shop.open(merchant_);
  shop.scroll = 4;
  shop.draw(canvas_);
  shop.handle_click(row(shop, 5), inv_, chat_);  // the only "Collar Amuleto"
  EXPECT_EQ(shop.message, "Compraste Collar Amuleto!");
  EXPECT_EQ(merchant_.shop_items[9].stock, 0);
  ASSERT_FALSE(chat_.msgs().empty());
  EXPECT_NE(chat_.msgs().back().text.find("Compraste Collar Amuleto por 14 oro."),
            std::string::npos);
  EXPECT_EQ(chat_.msgs().back().color, C_GOLD);
  shop.draw(canvas_);
  shop.handle_click(row(shop, 5), inv_, chat_);
  EXPECT_EQ(shop.message, "Agotado.");
  EXPECT_EQ(shop.msg_timer, 90);
  EXPECT_EQ(count_gold(inv_), 16);
}

// A purchase message starts at 90. Thirty draws take it to 60, a draw while closed leaves it
// there, and reopening keeps both the text and the timer.
TEST_F(TradeWindows, MessageCountsDownOnlyWhileDrawnAndSurvivesReopening) {
  ShopWindow shop(fonts_->font(), fonts_->font_big(), *reg_);
  inv_.inv[0] = make("Oro", 30);
  shop.open(merchant_);
  shop.draw(canvas_);
  shop.handle_click(row(shop, 0), inv_, chat_);
  for (int i = 0; i < 30; ++i) shop.draw(canvas_);
  shop.close();
  shop.draw(canvas_);  // closed: draws nothing, the timer waits
  EXPECT_EQ(shop.msg_timer, 60);
  shop.open(merchant_);
  EXPECT_EQ(shop.message, "Compraste Poción HP!");
  EXPECT_EQ(shop.msg_timer, 60);
}

// Ten stock lines with six visible allow at most 10 − 6 = 4 steps of scroll. Nine downward wheel
// steps stop at 4, and one upward step goes back to 3. The 186 px thumb equals the 310 px scanned
// track × 6 / 10.
TEST_F(TradeWindows, TenLinesScrollAtMostFourWithA186PixelThumb) {
  ShopWindow shop(fonts_->font(), fonts_->font_big(), *reg_);
  shop.open(merchant_);
  shop.draw(canvas_);
  EXPECT_EQ(shop._item_rects.size(), 6u);
  EXPECT_EQ(thumb_height(), 186);
  for (int i = 0; i < 9; ++i) shop.handle_scroll(InputEvent::wheel_event(-1, {}));
  EXPECT_EQ(shop.scroll, 4);
  shop.handle_scroll(InputEvent::wheel_event(1, {}));
  EXPECT_EQ(shop.scroll, 3);
  // The first row shown is now line 3 ("Espada Hierro", 20 gold).
  inv_.inv[0] = make("Oro", 100);
  // Redrawn so `_item_rects` matches scroll 3 before the click.
  shop.draw(canvas_);
  shop.handle_click(row(shop, 0), inv_, chat_);
  EXPECT_EQ(shop.message, "Compraste Espada Hierro!");
}

// The shop's back button returns "back" with a pointer to the very NPC it was opened with. The
// sell window's close button returns nothing. Both leave their window inactive.
TEST_F(TradeWindows, BackButtonClosesAndAsksForTheDialogOfTheSameNpc) {
  ShopWindow shop(fonts_->font(), fonts_->font_big(), *reg_);
  shop.open(merchant_);
  shop.draw(canvas_);
  auto back = shop.handle_click(TradeWindow::BACK_BTN.center(), inv_, chat_);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->first, "back");
  EXPECT_EQ(back->second, &merchant_);
  EXPECT_FALSE(shop.active);
  SellWindow sell(fonts_->font(), fonts_->font_big());
  sell.open(merchant_);
  EXPECT_FALSE(sell.handle_click(TradeWindow::CLOSE_BTN.center(), inv_, nullptr, chat_));
  EXPECT_FALSE(sell.active);
}

// Each click sells one unit for 2 gold. The drawn list shrinks from 5 to 1 with no further
// `refresh`, so the click itself updates the cached list. After the fifth sale the slot is emptied
// and the list is empty.
TEST_F(TradeWindows, SellingAStackOfPotionsTwoGoldAUnit) {
  SellWindow sell(fonts_->font(), fonts_->font_big());
  inv_.inv[2] = make("Poción HP", 5);
  sell.open(merchant_);
  sell.refresh(inv_);
  for (int left = 5; left >= 1; --left) {
    sell.draw(canvas_);
    ASSERT_EQ(sell._cached_sellable.size(), 1u);
    EXPECT_EQ(sell._cached_sellable[0].qty, left);
    sell.handle_click(row(sell, 0), inv_, reg_->get("Oro"), chat_);
    EXPECT_EQ(sell.message, "Vendiste Poción HP por 2 oro.");
  }
  EXPECT_EQ(inv_.inv[2], nullptr);
  EXPECT_EQ(count_gold(inv_), 10);
  EXPECT_TRUE(sell._cached_sellable.empty());
}

// Coins ("Oro", "Plata") are never listed for sale. Drawing an empty list keeps the previous row
// rectangles, so the old row is still clickable, but it finds no entry: no gold and no message.
TEST_F(TradeWindows, OnlyCoinsLeaveNothingToSellAndOldRowsFindNoEntry) {
  SellWindow sell(fonts_->font(), fonts_->font_big());
  inv_.inv[0] = make("Casco");
  sell.open(merchant_);
  sell.refresh(inv_);
  sell.draw(canvas_);
  const gfx::Point first = row(sell, 0);
  inv_.inv[0] = make("Oro", 8);
  inv_.inv[1] = make("Plata", 3);
  sell.refresh(inv_);
  sell.draw(canvas_);
  EXPECT_TRUE(sell._cached_sellable.empty());
  EXPECT_EQ(sell._item_rects.size(), 1u);  // the rows of the last list stay
  sell.handle_click(first, inv_, reg_->get("Oro"), chat_);
  EXPECT_EQ(count_gold(inv_), 8);
  EXPECT_EQ(sell.msg_timer, 0);
}

// Every slot is full and selling one of three potions frees none, so the coins have nowhere to go.
// The stack, the gold and the chat stay unchanged.
TEST_F(TradeWindows, SaleWithoutRoomForTheCoinsIsRefused) {
  SellWindow sell(fonts_->font(), fonts_->font_big());
  for (ItemRef& s : inv_.inv) s = make("Casco");
  inv_.inv[0] = make("Poción HP", 3);
  sell.open(merchant_);
  sell.refresh(inv_);
  sell.draw(canvas_);
  sell.handle_click(row(sell, 0), inv_, reg_->get("Oro"), chat_);
  EXPECT_EQ(sell.message, "Inventario lleno.");
  EXPECT_EQ(inv_.inv[0]->qty(), 3);
  EXPECT_TRUE(chat_.msgs().empty());
}

}  // namespace
}  // namespace tv
