/*
 * Tests the right-hand panel and the Inventory it draws: gold stacking, weight text and its
 * warning, coin pile shapes, bar filling, hit rectangles that follow the panel width, the
 * minimized inventory, bag windows, equipment labels, and the kept picture that repaints only on a
 * change. Fonts and an item registry, whose helmet image is a flat grey square, are shared by the
 * whole suite. The layout is reset around each test because set_panel_width edits the shared
 * layout. Hit rectangles are filled by drawing, so tests draw before reading them.
 */
#include "ui/right_panel.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "engine/item_catalogue.hpp"

namespace tv {
namespace {

using gfx::Color;
using gfx::Point;
using gfx::Rect;

class RightPanelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto files = gfx::find_monospace();
    ASSERT_TRUE(files.has_value()) << "no monospace face; install " << gfx::kMonospacePackage;
    fonts_ = new gfx::Fonts(*files);
    gfx::Surface helmet(48, 48);
    // This exact grey is what later checks look for to find where a Casco was drawn.
    helmet.fill(Color(90, 90, 100));
    reg_ = new ItemRegistry(build_item_catalogue(fonts_->font(), helmet));
  }
  static void TearDownTestSuite() {
    delete reg_;
    delete fonts_;
  }
  void SetUp() override { reset_layout(); }
  void TearDown() override { reset_layout(); }

  // tmpl hands back the registry's shared template, while make returns a fresh clone, so tests
  // change clones and never the templates.
  static ItemRef tmpl(std::string_view name) { return reg_->get(name); }
  static ItemRef make(std::string_view name, int qty = 0) {
    ItemRef it = clone_from_reg(*reg_->get(name));
    // A qty of 0 or less leaves the clone's quantity as it came.
    if (qty > 0) it->_qty = qty;
    return it;
  }
  static void set_panel_width(int w) {
    layout().right_panel_w = w;
    // The layout must be recalculated after the width changes so that panel_x and every rectangle
    // see the new width.
    _recalc_layout();
  }
  // Whether some pixel of `area` has exactly colour `c`.
  static bool has_colour(const gfx::Surface& s, Rect area, Color c) {
    for (int y = area.y; y < area.bottom(); ++y)
      for (int x = area.x; x < area.right(); ++x)
        if (s.get_at(x, y) == c) return true;
    return false;
  }

  Inventory model_;
  RightPanel panel_{fonts_->font(), model_};
  gfx::Surface canvas_{LOGICAL_W, LOGICAL_H};
  PanelStats stats_{"Lyra", 3, 80, 100, 40, 80, 7, 30};

  static inline gfx::Fonts* fonts_ = nullptr;
  static inline ItemRegistry* reg_ = nullptr;
};

TEST_F(RightPanelTest, GoldFillsStacksOfAHundred) {
  // 250 gold fills three stacks of at most 100 in the first free slots; the return value is the
  // amount that did not fit, here 0.
  EXPECT_EQ(model_.add_to_inv(tmpl("Oro"), 250), 0);
  ASSERT_TRUE(model_.inv[0] && model_.inv[1] && model_.inv[2]);
  EXPECT_EQ(model_.inv[0]->qty(), 100);
  EXPECT_EQ(model_.inv[1]->qty(), 100);
  EXPECT_EQ(model_.inv[2]->qty(), 50);
  EXPECT_FALSE(model_.inv[3]);
  // New stacks are copies: the template itself never enters a slot.
  for (int i = 0; i < 3; ++i) EXPECT_NE(model_.inv[i].get(), tmpl("Oro").get());
  // The template itself keeps no quantity, so stacking only ever changed the copies.
  EXPECT_FALSE(tmpl("Oro")->_qty.has_value());
}

TEST_F(RightPanelTest, GoldTopsUpStacksThenStartsANewOne) {
  model_.inv[2] = make("Oro", 100);
  model_.inv[5] = make("Oro", 90);
  Item* full = model_.inv[2].get();
  // Of 30 gold, the full stack at slot 2 takes nothing, slot 5 takes 10 to reach 100, and the
  // other 20 start a new stack in the first empty slot, 0.
  EXPECT_EQ(model_.add_to_inv(tmpl("Oro"), 30), 0);
  EXPECT_EQ(model_.inv[2].get(), full);
  EXPECT_EQ(model_.inv[2]->qty(), 100);
  EXPECT_EQ(model_.inv[5]->qty(), 100);
  ASSERT_TRUE(model_.inv[0]);
  EXPECT_EQ(model_.inv[0]->qty(), 20);
}

TEST_F(RightPanelTest, FullInventoryRefusesAndStaysUnchanged) {
  for (auto& slot : model_.inv) slot = make("Espada Hierro");
  const std::vector<ItemRef> before = model_.inv;
  // With every slot holding a non-matching item, all 7 gold come back, and the helmet comes back
  // as 1.
  EXPECT_EQ(model_.add_to_inv(tmpl("Oro"), 7), 7);
  EXPECT_EQ(model_.add_to_inv(make("Casco")), 1);
  EXPECT_EQ(model_.inv, before);

  // Only the room left in matching stacks is used.
  model_.inv[4] = make("Oro", 95);
  // 95 + 8: five fit into the matching stack and 3 are returned.
  EXPECT_EQ(model_.add_to_inv(tmpl("Oro"), 8), 3);
  EXPECT_EQ(model_.inv[4]->qty(), 100);
}

TEST_F(RightPanelTest, NonStackableItemGoesInItself) {
  model_.inv[0] = make("Mochila");
  ItemRef helmet = make("Casco");
  EXPECT_EQ(model_.add_to_inv(helmet), 0);
  // A non-stackable item goes in as the very object passed, in the first free slot.
  EXPECT_EQ(model_.inv[1].get(), helmet.get());
}

TEST_F(RightPanelTest, WeightTextAndItsWarningColour) {
  struct Case {
    std::vector<std::pair<const char*, int>> inv;
    const char* equipped;  // sword in "M.Der", or nothing
    const char* text;
    bool warn;
  };
  // 13 gold plus an equipped sword weigh 5.3 kg; the warning is off at exactly 80.0 and on at
  // 80.1, and an empty inventory reads 0.0.
  const Case cases[] = {
      {{{"Oro", 13}}, "Espada Hierro", "Peso: 5.3/100 kg", false},
      {{{"Carne de Vaca", 20}, {"Carne de Vaca", 20}}, nullptr, "Peso: 80.0/100 kg", false},
      {{{"Carne de Vaca", 20}, {"Carne de Vaca", 20}, {"Oro", 1}},
       nullptr,
       "Peso: 80.1/100 kg",
       true},
      {{}, nullptr, "Peso: 0.0/100 kg", false},
  };
  for (const Case& c : cases) {
    Inventory m;
    RightPanel p(fonts_->font(), m);
    for (std::size_t i = 0; i < c.inv.size(); ++i) m.inv[i] = make(c.inv[i].first, c.inv[i].second);
    if (c.equipped) m.equip.set("M.Der", make(c.equipped));
    EXPECT_EQ(m.weight_text(), c.text);
    EXPECT_EQ(m.weight_warning(), c.warn) << c.text;

    gfx::Surface canvas(LOGICAL_W, LOGICAL_H);
    p.draw(canvas, stats_);
    // The weight line is the 14-pixel strip at y 242 across the panel, drawn either in C_WARN or
    // in C_GRAY but never in both.
    const Rect line{RightPanel::panel_x(), 242, layout().right_panel_w, 14};
    EXPECT_EQ(has_colour(canvas, line, C_WARN), c.warn) << c.text;
    EXPECT_EQ(has_colour(canvas, line, C_GRAY), !c.warn) << c.text;
  }
}

TEST_F(RightPanelTest, BagContentsWeighNothing) {
  ItemRef bag = make("Mochila");
  ensure_bag_contents(*bag)[0] = make("Cuero de Vaca", 10);
  model_.inv[0] = bag;
  model_.equip.set("Espalda", make("Mochila"));
  // The hide inside the bag adds nothing, so the 4.0 comes from the two bags alone, one in a slot
  // and one on the back.
  EXPECT_DOUBLE_EQ(model_._calc_weight(), 4.0);
  // An equipped stack counts once, whatever its quantity.
  model_.equip.set("Cabeza", make("Casco", 5));
  // A worn helmet stack of 5 adds 3.0, the same as a single helmet.
  EXPECT_DOUBLE_EQ(model_._calc_weight(), 7.0);
}

TEST_F(RightPanelTest, CoinPileShapes) {
  struct Case {
    int q, coins, radius, layers;
  };
  // Up to 5 coins are drawn loose, with radius 5 for up to 3 and radius 4 from 4; from 6 on they
  // become layered piles of 3, 5, 7 or 9 layers, stepping up after 15, 40 and 70.
  const Case cases[] = {{1, 1, 5, 0},  {3, 3, 5, 0},  {4, 4, 4, 0},  {5, 5, 4, 0},
                        {6, 0, 0, 3},  {15, 0, 0, 3}, {16, 0, 0, 5}, {40, 0, 0, 5},
                        {41, 0, 0, 7}, {70, 0, 0, 7}, {71, 0, 0, 9}, {100, 0, 0, 9}};
  for (const Case& c : cases) {
    const CoinPileShape s = coin_pile_shape(c.q);
    EXPECT_EQ(s.coins, c.coins) << c.q;
    if (c.coins) EXPECT_EQ(s.radius, c.radius) << c.q;
    EXPECT_EQ(s.layers, c.layers) << c.q;
  }
  // A full stack of gold: its top layer shows the light colour.
  gfx::Surface slot(40, 40);
  draw_coin_pile(slot, "Oro", 100, 0, 0);
  EXPECT_EQ(slot.get_at(19, 5), Color(255, 230, 100));
  EXPECT_EQ(slot.get_at(19, 29), Color(255, 200, 0));  // bottom layer face
  // Three silver coins: the middle one has a 1-px rim of radius 5.
  gfx::Surface loose(40, 40);
  draw_coin_pile(loose, "Plata", 3, 0, 0);
  EXPECT_EQ(loose.get_at(19, 24), Color(150, 150, 160));
  EXPECT_EQ(loose.get_at(19, 22), Color(200, 200, 210));
}

TEST_F(RightPanelTest, BarFillIsNotCappedAtItsTrough) {
  gfx::Surface s(200, 40);
  const Color c{200, 30, 30};
  // 150 of 100 fills past the 100-wide trough, so x 130 is bar colour even though the trough ends
  // at 110.
  draw_bar(s, fonts_->font(), {10, 10, 100, 18}, 150, 100, c, "");
  EXPECT_EQ(s.get_at(130, 18), c);                    // past the trough
  EXPECT_EQ(s.get_at(50, 11), Color(255, 100, 100));  // highlight band
  EXPECT_EQ(s.get_at(50, 25), Color(150, 0, 0));      // shadow band
  EXPECT_EQ(s.get_at(50, 19), Color(0, 0, 0));        // middle line

  gfx::Surface empty(200, 40);
  // A negative value fills nothing and leaves only the trough colour.
  draw_bar(empty, fonts_->font(), {10, 10, 100, 18}, -5, 100, c, "");
  EXPECT_EQ(empty.get_at(20, 14), Color(8, 6, 14));  // trough only
}

TEST_F(RightPanelTest, HitRectanglesFollowThePanelWidth) {
  for (int w : {220, 140, 320}) {
    set_panel_width(w);
    Inventory m;
    RightPanel p(fonts_->font(), m);
    // equip_rect and _menu_btns stay empty until a draw fills them.
    EXPECT_FALSE(p.equip_rect("Cabeza"));  // nothing before the first draw
    EXPECT_TRUE(p._menu_btns.empty());
    gfx::Surface canvas(LOGICAL_W, LOGICAL_H);
    p.draw(canvas, stats_);
    const int px = RightPanel::panel_x();
    EXPECT_EQ(px, LOGICAL_W - w);

    EXPECT_EQ(p.equip_rect("Collar"), (Rect{px + 4, 104, 30, 30})) << w;
    // Head and boots are centred, at px + w / 2 − 15 for a 30-pixel slot; the right hand sits 4
    // pixels in from the right edge.
    EXPECT_EQ(p.equip_rect("Cabeza"), (Rect{px + w / 2 - 15, 104, 30, 30})) << w;
    EXPECT_EQ(p.equip_rect("M.Der"), (Rect{px + w - 34, 138, 30, 30})) << w;
    EXPECT_EQ(p.equip_rect("Botas"), (Rect{px + w / 2 - 15, 206, 30, 30})) << w;
    EXPECT_FALSE(p.equip_rect("Sombrero"));

    const auto inv = p.inv_rects(px);
    ASSERT_EQ(inv.size(), 12u);
    // The grid is 126 pixels wide, three 40-pixel columns with 3-pixel gaps, centred in the panel;
    // index 4 is row 1, column 1, and index 11 is row 3, column 2.
    const int ix0 = px + (w - 126) / 2;
    EXPECT_EQ(inv[0], (Rect{ix0, 272, 40, 40})) << w;
    EXPECT_EQ(inv[4], (Rect{ix0 + 43, 315, 40, 40})) << w;
    EXPECT_EQ(inv[11], (Rect{ix0 + 86, 401, 40, 40})) << w;
    EXPECT_EQ(p._inv_toggle_rect, (Rect{px, 258, w, 14}));

    // Menu buttons form two columns of width (w − 16) / 2 with 4-pixel margins; a press at y 570
    // is above every button.
    const int bw = (w - 16) / 2;
    ASSERT_EQ(p._menu_btns.size(), 4u);
    EXPECT_EQ(p._menu_btns[3].rect, (Rect{px + 4 + bw + 4, 603, bw, 24})) << w;
    EXPECT_EQ(p.handle_menu_click({px + 5, 577}), "monsters");
    EXPECT_EQ(p.handle_menu_click({px + bw + 9, 580}), "hotkeys");
    EXPECT_EQ(p.handle_menu_click({px + 5, 604}), "charsheet");
    EXPECT_EQ(p.handle_menu_click({px + w - 13, 626}), "quit");
    EXPECT_FALSE(p.handle_menu_click({px + 5, 570}));

    // Bag windows sit to the left of the panel, 156 pixels before px, whatever its width.
    EXPECT_EQ(p.bag_window_rect(1), (Rect{px - 156, 147, 150, 133}));
  }
  // The case of the narrowest panel, by the numbers.
  set_panel_width(140);
  panel_.draw(canvas_, stats_);
  // With w 140 the grid offset is (140 − 126) / 2 = 7, so a panel at 900 puts the first slot at
  // 907; Espalda shares the right column at 900 + 140 − 34 = 1006.
  EXPECT_EQ(panel_.inv_rects(900)[0].x, 907);
  EXPECT_EQ(panel_.equip_rect("Espalda")->x, 1006);
}

TEST_F(RightPanelTest, MinimizedInventoryHasNoSlots) {
  model_.inv[0] = make("Casco");
  // Before any draw there is no heading rectangle, so the toggle is not hit.
  EXPECT_FALSE(panel_.handle_inv_toggle({900, 260}));  // no heading drawn yet
  panel_.draw(canvas_, stats_);
  const int px = RightPanel::panel_x();
  const Rect first = panel_.inv_rects(px)[0];
  // The heading strip starts at y 258, so 257 misses and 260 toggles.
  EXPECT_FALSE(panel_.handle_inv_toggle({px + 5, 257}));
  ASSERT_TRUE(panel_.handle_inv_toggle({px + 5, 260}));
  EXPECT_TRUE(panel_.inv_minimized);
  EXPECT_TRUE(panel_.inv_rects(px).empty());

  gfx::Surface canvas(LOGICAL_W, LOGICAL_H);
  panel_.draw(canvas, stats_);
  // While minimized, the grid area shows only panel background, and the helmet in slot 0 is not
  // drawn.
  EXPECT_EQ(canvas.get_at(first.x + 20, first.y + 20), C_PANEL);  // no grid, no helmet
  EXPECT_TRUE(panel_.handle_inv_toggle({px + 5, 260}));
  EXPECT_EQ(panel_.inv_rects(px).size(), 12u);
}

TEST_F(RightPanelTest, ItemsAreDrawnAtTheirDisplayScale) {
  model_.equip.set("Cabeza", make("Casco"));
  model_.inv[0] = make("Casco");
  model_.inv[1] = make("Poción HP", 3);
  panel_.draw(canvas_, stats_);
  const Rect head = *panel_.equip_rect("Cabeza");
  const Color helmet{90, 90, 100};
  // Scale 1.5 in a 30-px slot: capped at 36 px, overhanging 3 px.
  EXPECT_EQ(canvas_.get_at(head.x - 3, head.y - 3), helmet);
  EXPECT_NE(canvas_.get_at(head.x - 4, head.y - 4), helmet);
  EXPECT_EQ(canvas_.get_at(head.right() + 2, head.bottom() + 2), helmet);
  const Rect s0 = panel_.inv_rects(RightPanel::panel_x())[0];
  // 60 px in a 40-px slot, centred.
  EXPECT_EQ(canvas_.get_at(s0.x - 10, s0.y - 10), helmet);
  // The helmet runs from 10 above the slot to 9 below its bottom, 60 pixels centred on the
  // 40-pixel slot.
  EXPECT_EQ(canvas_.get_at(s0.x - 10, s0.bottom() + 9), helmet);
  // The stack count is written in white in the corner of slot 1.
  const Rect s1 = panel_.inv_rects(RightPanel::panel_x())[1];
  // The bottom-right corner of slot 1 gets white pixels from the stack count 3.
  EXPECT_TRUE(has_colour(canvas_, {s1.x + 25, s1.y + 22, 15, 18}, C_WHITE));
}

TEST_F(RightPanelTest, BagWindowsOpenOnceAndRenumber) {
  ItemRef a = make("Mochila"), b = make("Mochila");
  model_.inv[0] = a;
  model_.inv[1] = b;
  model_.inv[2] = make("Casco");
  // open_bag refuses a non-bag, an empty slot and an index past the 12 slots.
  EXPECT_FALSE(panel_.open_bag(2));  // not a bag
  EXPECT_FALSE(panel_.open_bag(3));  // empty slot
  EXPECT_FALSE(panel_.open_bag(40));

  EXPECT_TRUE(panel_.open_bag(0));
  // Opening a bag gives it 12 content slots if it had none.
  ASSERT_TRUE(a->_bag_contents);
  EXPECT_EQ(a->_bag_contents->size(), 12u);
  EXPECT_FALSE(panel_.open_bag(0));  // already open: one window
  EXPECT_EQ(panel_.open_bags.size(), 1u);
  EXPECT_TRUE(panel_.open_bag(1));
  ASSERT_EQ(panel_.open_bags.size(), 2u);
  EXPECT_EQ(panel_.open_bags[1].inv_slot, 1);
  EXPECT_EQ(panel_.bag_window_rect(1).y, 147);
  // Titles number windows by their position, starting at 1.
  EXPECT_EQ(panel_.bag_window_title(1), "Mochila 2");

  // The window edits the bag itself.
  ItemRef potion = make("Poción HP", 2);
  panel_.open_bags[1].contents()[2] = potion;
  // contents() reaches the bag's own slots, so a write through the window lands in the bag.
  EXPECT_EQ((*b->_bag_contents)[2].get(), potion.get());

  // Slots of the second window.
  const auto slots = panel_.bag_slot_rects(1);
  ASSERT_EQ(slots.size(), 12u);
  const Rect wr = panel_.bag_window_rect(1);
  // Slots are 32 pixels on a 35-pixel pitch below a 22-pixel title; index 5 is one pitch right and
  // one down, so rows hold four slots.
  EXPECT_EQ(slots[5], (Rect{wr.x + 4 + 35, wr.y + 22 + 35, 32, 32}));

  // Closing the first moves the second up and renumbers it.
  const Rect w0 = panel_.bag_window_rect(0);
  // A press 133 right of the window's corner closes it; one at 115, used below, minimizes it.
  EXPECT_TRUE(panel_.handle_bag_click({w0.x + 133, w0.y + 3}));
  ASSERT_EQ(panel_.open_bags.size(), 1u);
  EXPECT_EQ(panel_.open_bags[0].bag.get(), b.get());
  // The remaining window moves up to the first position at y 8.
  EXPECT_EQ(panel_.bag_window_rect(0).y, 8);
  EXPECT_EQ(panel_.bag_window_title(0), "Mochila 1");

  // Minimize, then expand through the title strip.
  EXPECT_TRUE(panel_.handle_bag_click({w0.x + 115, w0.y + 3}));
  EXPECT_TRUE(panel_.open_bags[0].minimized);
  EXPECT_TRUE(panel_.bag_slot_rects(0).empty());
  EXPECT_EQ(panel_.bag_window_title(0), "Mochila 1 [+]");
  EXPECT_FALSE(panel_.handle_bag_click({w0.x + 50, w0.y + 60}));  // below the title bar
  EXPECT_TRUE(panel_.handle_bag_click({w0.x + 50, w0.y + 5}));
  EXPECT_FALSE(panel_.open_bags[0].minimized);
  // Clicking the title strip only restores a minimized window; on an expanded one it is not taken.
  EXPECT_FALSE(panel_.handle_bag_click({w0.x + 50, w0.y + 5}));  // expanded: the title is inert
}

TEST_F(RightPanelTest, BagWindowShowsItsItems) {
  ItemRef bag = make("Mochila");
  model_.inv[0] = bag;
  panel_.open_bag(0);
  (*bag->_bag_contents)[0] = make("Casco");
  panel_.draw_bag_windows(canvas_);
  const Rect s0 = panel_.bag_slot_rects(0)[0];
  // Items in bag slots are drawn 28 × 28 at a 2-pixel inset: +2 through +29 show the helmet, +30
  // does not.
  EXPECT_EQ(canvas_.get_at(s0.x + 2, s0.y + 2), Color(90, 90, 100));  // 28 × 28 at +2
  EXPECT_EQ(canvas_.get_at(s0.x + 29, s0.y + 29), Color(90, 90, 100));
  EXPECT_NE(canvas_.get_at(s0.x + 30, s0.y + 30), Color(90, 90, 100));
}

TEST_F(RightPanelTest, EquipmentAcceptsOnlySlotLabels) {
  // Only the fixed slot labels are accepted, and label(7) shows that the last of them is Botas.
  EXPECT_FALSE(model_.equip.set("Sombrero", make("Casco")));
  EXPECT_TRUE(model_.equip.set("Cabeza", make("Casco")));
  EXPECT_EQ(model_.equip.get("Cabeza")->name, "Casco");
  EXPECT_EQ(model_.equip.at(0)->name, "Casco");
  EXPECT_EQ(Equipment::label(7), "Botas");
  EXPECT_FALSE(model_.equip.get("Sombrero"));
}

// Each step changes (or not) what the panel shows; the kept picture must then
// be painted again exactly when it changed, and match a fresh drawing.
TEST_F(RightPanelTest, KeptPictureFollowsEveryChange) {
  model_.add_to_inv(tmpl("Oro"), 30);
  model_.equip.set("Cabeza", make("Casco"));
  struct Step {
    const char* what;
    std::function<void()> act;
    bool repaint;
  };
  const Step steps[] = {
      {"nothing", [] {}, false},
      {"hp drops", [this] { stats_.hp -= 7; }, true},
      {"xp rises", [this] { stats_.xp += 1; }, true},
      {"an item added", [this] { model_.add_to_inv(tmpl("Poción HP"), 1); }, true},
      {"a stack changed in place", [this] { model_.inv[0]->_qty = 12; }, true},
      {"an item taken out", [this] { model_.inv[1].reset(); }, true},
      {"an item moved to another slot", [this] { std::swap(model_.inv[0], model_.inv[5]); }, true},
      {"an item equipped", [this] { model_.equip.set("Botas", make("Casco")); }, true},
      {"an item unequipped", [this] { model_.equip.at(0).reset(); }, true},
      {"inventory minimised", [this] { panel_.inv_minimized = true; }, true},
      {"inventory restored", [this] { panel_.inv_minimized = false; }, true},
      {"panel widened", [] { set_panel_width(RIGHT_PANEL_W_MAX); }, true},
  };
  gfx::Surface fresh{LOGICAL_W, LOGICAL_H};
  panel_.draw_kept(canvas_, stats_);
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    const long before = panel_.repaints();
    st.act();
    panel_.draw_kept(canvas_, stats_);
    EXPECT_EQ(panel_.repaints() - before, st.repaint ? 1 : 0);
    // The rectangles left by draw_kept must match those a fresh draw computes, so clicks land in
    // the same places whether or not a repaint happened.
    const auto toggle = panel_._inv_toggle_rect;
    const auto equip = panel_._equip_rects;
    panel_.draw(fresh, stats_);
    EXPECT_EQ(panel_._inv_toggle_rect, toggle);
    EXPECT_EQ(panel_._equip_rects, equip);
    const int px = RightPanel::panel_x();
    // Only the panel's columns, from px to the right edge, are compared.
    for (int y = 0; y < LOGICAL_H; ++y)
      for (int x = px; x < LOGICAL_W; ++x)
        ASSERT_EQ(canvas_.get_at(x, y), fresh.get_at(x, y)) << x << "," << y;
  }
  // Asked for, a painting happens even with nothing changed.
  const long before = panel_.repaints();
  // invalidate forces the next draw_kept to repaint even though nothing it shows has changed.
  panel_.invalidate();
  panel_.draw_kept(canvas_, stats_);
  EXPECT_EQ(panel_.repaints() - before, 1);
}

}  // namespace
}  // namespace tv
