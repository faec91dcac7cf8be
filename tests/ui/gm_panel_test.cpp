// The game master's panel: quantity input, tabs, scrolling, the chosen
// monster, and what it draws.
#include "ui/gm_panel.hpp"

#include <gtest/gtest.h>

#include "engine/constants.hpp"
#include "engine/item_catalogue.hpp"

namespace tv {
namespace {

// Four entries of display name and key; on the monsters tab each becomes one row, which is why
// four row rectangles are expected there.
const std::vector<MonsterEntry> kMonsters = {
    {"Rata", "rat"}, {"Orco", "orc"}, {"Bichito", "bichito"}, {"Vaca", "cow"}};

class GMPanel : public ::testing::Test {
 protected:
  // Fonts and the registry are built once and shared by every test; panel_ is constructed from
  // fonts_ in each fixture, so these must exist before any test object.
  static void SetUpTestSuite() {
    fonts_ = new gfx::Fonts(*gfx::find_monospace());
    reg_ = new ItemRegistry(build_item_catalogue(fonts_->font(), gfx::Surface(48, 48)));
  }
  static void TearDownTestSuite() {
    delete reg_;
    delete fonts_;
  }
  void SetUp() override {
    // toggle opens the panel with the items and monsters, and the draw after it fills _item_rects,
    // which click_row needs.
    panel_.toggle(*reg_, kMonsters);
    draw();
  }
  void draw() {
    canvas_.fill(Color(0, 0, 0));
    panel_.draw(canvas_);
  }
  GMPanelResult key(KeyCode k, std::string text = {}) {
    return panel_.handle_event(InputEvent::key_down(k, std::move(text)), {0, 0});
  }
  GMPanelResult click(gfx::Point p) {
    // Every click redraws, so row rectangles and pixels read afterwards show the state the click
    // produced.
    const GMPanelResult r = panel_.handle_event(InputEvent::mouse_down(kButtonLeft, p), p);
    draw();
    return r;
  }
  // at() throws for a row that was not drawn instead of reading past the drawn rows.
  GMPanelResult click_row(int k) { return click(panel_._item_rects.at(k).center()); }
  // Presses each character of `digits` as a key that types it.
  void type(std::string_view digits) {
    for (char c : digits) key(c, std::string(1, c));
  }
  // True if colour c appears anywhere in a 120 × 14 box from p, a coarse check that text of that
  // colour was drawn there.
  bool text_drawn_at(gfx::Point p, Color c) const {
    for (int y = p.y; y < p.y + 14; ++y)
      for (int x = p.x; x < p.x + 120; ++x)
        if (canvas_.get_at(x, y) == c) return true;
    return false;
  }

  static gfx::Fonts* fonts_;
  static ItemRegistry* reg_;
  gfx::Surface canvas_{1040, 640};
  GMItemPanel panel_{fonts_->font(), fonts_->font_big()};
};
gfx::Fonts* GMPanel::fonts_ = nullptr;
ItemRegistry* GMPanel::reg_ = nullptr;

TEST_F(GMPanel, EnterAsksForTheTypedQuantityWithinOneToHundred) {
  struct Case {
    std::string_view typed;  // after clearing the "1" the panel starts with
    std::string input;
    int qty;
  };
  // At most three digits are kept ("2507" stays "250"), and the quantity asked for is clamped to
  // 1..100: 250 gives 100, while empty or "0" gives 1.
  const Case cases[] = {
      {"250", "250", 100}, {"2507", "250", 100}, {"", "", 1}, {"0", "0", 1}, {"42", "42", 42},
  };
  for (const Case& c : cases) {
    click_row(3);
    ASSERT_EQ(panel_.selected, reg_->items()[3]);
    EXPECT_EQ(panel_.qty_input, "1");
    // Removes the "1" the selection starts with, so the typed digits stand alone.
    key(SDLK_BACKSPACE);
    type(c.typed);
    EXPECT_EQ(panel_.qty_input, c.input) << c.typed;
    const GMPanelResult r = key(SDLK_RETURN);
    ASSERT_EQ(r.kind, GMPanelResult::Kind::Items) << c.typed;
    EXPECT_EQ(r.item, reg_->items()[3]);
    EXPECT_EQ(r.qty, c.qty) << c.typed;
    // The panel stays open and keeps what was typed.
    EXPECT_TRUE(panel_.active);
    EXPECT_EQ(panel_.qty_input, c.input);
  }
}

TEST_F(GMPanel, EnterWithoutASelectedItemAsksForNothing) {
  EXPECT_TRUE(key(SDLK_RETURN).none());
  click_row(0);
  // Switching to the monsters tab drops the item selection; after that Enter yields nothing and
  // digits do not reach qty_input.
  click(GMItemPanel::MONSTERS_TAB.center());
  EXPECT_EQ(panel_.selected, nullptr);
  EXPECT_TRUE(key(SDLK_RETURN).none());
  type("7");
  EXPECT_EQ(panel_.qty_input, "1");
}

TEST_F(GMPanel, ListsScrollOnlyAsFarAsTheirEntries) {
  ASSERT_EQ(panel_.items.size(), 17u);
  // Twenty notches down stop at 8, the furthest the 17-entry list scrolls.
  for (int i = 0; i < 20; ++i) panel_.handle_event(InputEvent::wheel_event(-1, {500, 300}), {});
  EXPECT_EQ(panel_.scroll, 8);
  draw();
  EXPECT_EQ(canvas_.get_at(GMItemPanel::OX + 390, GMItemPanel::OY + 300), Color(80, 70, 110));
  // The first row now shows entry 8.
  click_row(0);
  EXPECT_EQ(panel_.selected, reg_->items()[8]);
  panel_.handle_event(InputEvent::wheel_event(1, {500, 300}), {});
  EXPECT_EQ(panel_.scroll, 7);

  click(GMItemPanel::MONSTERS_TAB.center());
  // Changing tab resets the scroll to 0, and the four monsters do not scroll at all.
  EXPECT_EQ(panel_.scroll, 0);
  panel_.handle_event(InputEvent::wheel_event(-1, {500, 300}), {});
  EXPECT_EQ(panel_.scroll, 0);
  draw();
  EXPECT_EQ(panel_._item_rects.size(), 4u);
  EXPECT_NE(canvas_.get_at(GMItemPanel::OX + 388, GMItemPanel::OY + 100), Color(30, 30, 40));
}

TEST_F(GMPanel, TheChosenMonsterOutlivesTabsAndClosing) {
  click(GMItemPanel::MONSTERS_TAB.center());
  const GMPanelResult r = click_row(3);
  ASSERT_EQ(r.kind, GMPanelResult::Kind::SelectMonster);
  EXPECT_EQ(r.monster, (MonsterEntry{"Vaca", "cow"}));
  EXPECT_EQ(panel_.spawn_monster, r.monster);
  // Its row is highlighted, and the footer names it.
  const gfx::Rect row = panel_._item_rects[3];
  // The chosen monster's row gets a dark red background; it survives tab switches and closing, as
  // the later checks show.
  EXPECT_EQ(canvas_.get_at(row.x + 2, row.y + 2), Color(50, 20, 20));
  EXPECT_TRUE(text_drawn_at({GMItemPanel::OX + 16, GMItemPanel::OY + 336}, Color(255, 100, 100)));

  // Items tab and back: still chosen.
  click(GMItemPanel::ITEMS_TAB.center());
  click(GMItemPanel::MONSTERS_TAB.center());
  EXPECT_EQ(canvas_.get_at(row.x + 2, row.y + 2), Color(50, 20, 20));

  // ESC closes; reopening keeps the tab and the choice.
  EXPECT_EQ(key(SDLK_ESCAPE).kind, GMPanelResult::Kind::Close);
  EXPECT_FALSE(panel_.active);
  EXPECT_EQ(panel_.spawn_monster, r.monster);
  panel_.toggle(*reg_, kMonsters);
  draw();
  EXPECT_EQ(panel_.tab, "monsters");
  EXPECT_EQ(canvas_.get_at(row.x + 2, row.y + 2), Color(50, 20, 20));

  // The items tab asks for a selection again.
  click(GMItemPanel::ITEMS_TAB.center());
  click_row(2);
  // Closing and reopening clears the item selection and restores qty_input to "1", while the tab
  // and the monster choice stay.
  panel_.toggle(*reg_, kMonsters);  // closed
  panel_.toggle(*reg_, kMonsters);  // open again
  EXPECT_EQ(panel_.selected, nullptr);
  EXPECT_EQ(panel_.qty_input, "1");
  draw();
  // With no item selected, the footer shows gray text at this spot.
  EXPECT_TRUE(text_drawn_at({GMItemPanel::OX + 16, GMItemPanel::OY + 344}, C_GRAY));
}

TEST_F(GMPanel, TheCloseButtonClosesAndAClosedPanelIgnoresEvents) {
  // The close button gives Close; after that, a closed panel returns nothing for keys or clicks
  // and leaves the tab unchanged.
  EXPECT_EQ(click(GMItemPanel::CLOSE_BTN.center()).kind, GMPanelResult::Kind::Close);
  EXPECT_FALSE(panel_.active);
  EXPECT_TRUE(key(SDLK_ESCAPE).none());
  EXPECT_TRUE(click(GMItemPanel::MONSTERS_TAB.center()).none());
  EXPECT_EQ(panel_.tab, "items");
}

}  // namespace
}  // namespace tv
