// The hotkey window's editing and the hotkey bar's buttons.
#include "ui/hotkey_menu.hpp"

#include <gtest/gtest.h>

namespace tv {
namespace {

class HotkeyMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fonts_ = std::make_unique<gfx::Fonts>(*gfx::find_monospace());
    // The menu is given keys_, and the checks read assignments back through keys_, so both share
    // the same Hotkeys; toggle opens the menu before every test.
    menu_ = std::make_unique<HotkeyMenu>(fonts_->font(), keys_);
    menu_->toggle();
  }
  bool key(KeyCode k, std::string text = {}) {
    return menu_->handle_event(InputEvent::key_down(k, std::move(text)), {});
  }
  void type(const std::string& s) {
    // Each character is sent with its own code as the key and as the text.
    for (char c : s) key(static_cast<KeyCode>(c), std::string(1, c));
  }
  bool click(gfx::Point p) {
    return menu_->handle_event(InputEvent::mouse_down(kButtonLeft, p), p);
  }
  gfx::Point slot(std::size_t i) { return HotkeyMenu::slot_rect(i).center(); }

  std::unique_ptr<gfx::Fonts> fonts_;
  Hotkeys keys_;
  std::unique_ptr<HotkeyMenu> menu_;
};

TEST_F(HotkeyMenuTest, EnterAssignsRefusesOrClears) {
  // Typed text is trimmed and lowercased before lookup: a known spell is stored with a 120-frame
  // message, an unknown one empties the slot and shows a 180-frame hint naming the valid spell,
  // and empty input empties it with no message.
  struct Case {
    const char* typed;
    const char* spell;  // F3 afterwards
    const char* msg;
    int frames;
  } cases[] = {
      {"  EXURA ", "exura", "'exura' asignado!", 120},
      {"Fuego", "", "'fuego' no existe. Usá: exura", 180},
      {"", "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    keys_.set(2, "exura");
    // The message and its timer are cleared each round, so each case checks only what its own
    // Enter produced.
    menu_->_msg.clear();
    menu_->_msg_t = 0;
    ASSERT_TRUE(click(slot(2)));
    EXPECT_EQ(menu_->edit_input, "exura");  // starts from the current spell
    menu_->edit_input.clear();
    type(c.typed);
    EXPECT_TRUE(key(SDLK_RETURN));
    EXPECT_EQ(keys_.at(2), c.spell);
    EXPECT_EQ(menu_->_msg, c.msg);
    EXPECT_EQ(menu_->_msg_t, c.frames);
    EXPECT_FALSE(menu_->editing);
  }
}

TEST_F(HotkeyMenuTest, EscapeWhileEditingKeepsTheSpellAndKIsText) {
  keys_.set(0, "exura");
  click(slot(0));
  type("kk");
  // While editing, K is typed as text and does not close the menu.
  EXPECT_TRUE(key(SDLK_k, "k"));
  EXPECT_EQ(menu_->edit_input, "exurakkk");
  EXPECT_TRUE(menu_->visible);
  key(SDLK_BACKSPACE);
  EXPECT_EQ(menu_->edit_input, "exurakk");
  // ESC drops the edited text, keeps the stored spell and leaves the menu open.
  EXPECT_TRUE(key(SDLK_ESCAPE));
  EXPECT_EQ(keys_.at(0), "exura");
  EXPECT_TRUE(menu_->visible);
  // Not editing: any key is taken, K or ESC closes.
  EXPECT_TRUE(key(SDLK_F1));
  EXPECT_TRUE(key(SDLK_k, "k"));
  EXPECT_FALSE(menu_->visible);
  EXPECT_FALSE(key(SDLK_k, "k"));  // closed: nothing taken
}

TEST_F(HotkeyMenuTest, SlotEdgesCountAndPressesElsewherePass) {
  const gfx::Rect r = HotkeyMenu::slot_rect(7);
  // Slot 7 lies 76 right and 86 down from the first slot's corner at (285 + 16, 170 + 68).
  EXPECT_EQ(r, (gfx::Rect{285 + 16 + 76, 170 + 68 + 86, 66, 72}));
  // A press at right(), bottom() still lands on the slot, while two pixels further right falls in
  // the gap.
  EXPECT_TRUE(click({r.right(), r.bottom()}));
  EXPECT_EQ(menu_->editing, 7u);
  EXPECT_FALSE(click({r.right() + 2, r.y}));  // the gap between slots
  EXPECT_FALSE(click({10, 10}));
  EXPECT_FALSE(menu_->handle_event(InputEvent::mouse_move({400, 300}), {400, 300}));
}

TEST_F(HotkeyMenuTest, ToggleStopsEditing) {
  click(slot(4));
  type("ex");
  menu_->toggle();
  EXPECT_FALSE(menu_->editing);
  EXPECT_TRUE(menu_->edit_input.empty());
}

TEST_F(HotkeyMenuTest, BarCollapsesAndTheTabBringsItBack) {
  // g is the bar's reference y passed to every call; the close button is hit at g − 30 and the
  // collapsed tab at g.
  const int g = 510;
  EXPECT_FALSE(menu_->handle_bar_click({100, 100}, g));
  EXPECT_FALSE(menu_->handle_bar_click({30, g - 10}, g));  // the tab only exists collapsed
  // The collapse press only works while the bar is shown; once hidden, the same point is not
  // taken.
  EXPECT_TRUE(menu_->handle_bar_click({731, g - 30}, g));  // close button, far corner
  EXPECT_FALSE(menu_->bar_visible);
  EXPECT_FALSE(menu_->handle_bar_click({731, g - 30}, g));
  EXPECT_TRUE(menu_->handle_bar_click({64, g}, g));
  EXPECT_TRUE(menu_->bar_visible);
}

TEST_F(HotkeyMenuTest, BarShowsAssignedSpells) {
  keys_.set(2, "exura");
  gfx::Surface view(720, 510);
  draw_hotkey_bar(view, *menu_, fonts_->font());
  // Slot 3's border is green for a spell, slot 4's the plain slot border.
  EXPECT_EQ(view.get_at(4 + 59 * 2, 510 - 30), Color(40, 70, 50));
  EXPECT_EQ(view.get_at(4 + 59 * 3, 510 - 30), C_SLOTBD);
}

}  // namespace
}  // namespace tv
