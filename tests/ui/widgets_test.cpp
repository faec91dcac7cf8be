// The menu widgets: typing limits, focus, masking, the blinking cursor and
// the hover colours.
#include "ui/widgets.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "engine/clock.hpp"

namespace tv {
namespace {

class Widgets : public ::testing::Test {
 protected:
  // A failed font lookup stops the setup with a fatal failure, leaving `fonts_` null.
  static void SetUpTestSuite() {
    auto files = gfx::find_monospace();
    ASSERT_TRUE(files);
    fonts_ = new gfx::Fonts(*files);
  }
  static void TearDownTestSuite() {
    delete fonts_;
    fonts_ = nullptr;
  }
  // A text-input event: key code 0 carrying the typed text `t`.
  static InputEvent type(const std::string& t) { return InputEvent::key_down(0, t); }
  static gfx::Fonts* fonts_;
};
gfx::Fonts* Widgets::fonts_ = nullptr;

// The limit of 20 counts characters, not bytes: 18 'a' plus "ñé" is 20 characters but 22 bytes.
// One more character is refused. Backspace removes a whole two-byte character. Keys without text
// leave the text unchanged, and backspace on empty text does nothing. The default limit is 30.
TEST_F(Widgets, InputKeepsToItsLimitButStillTakesBackspace) {
  UIInput in(0, 0, 200, 30, fonts_->get(16), "", false, 20);
  in.active = true;
  in.handle_event(type(std::string(18, 'a')), {});
  in.handle_event(type("ñé"), {});  // two characters, four bytes: fits exactly
  EXPECT_EQ(in.text, std::string(18, 'a') + "ñé");
  in.handle_event(type("x"), {});
  EXPECT_EQ(in.text, std::string(18, 'a') + "ñé");
  in.handle_event(InputEvent::key_down(SDLK_BACKSPACE), {});
  EXPECT_EQ(in.text, std::string(18, 'a') + "ñ");  // one whole character
  in.handle_event(type("z"), {});
  EXPECT_EQ(in.text, std::string(18, 'a') + "ñz");
  for (KeyCode k : {SDLK_RETURN, SDLK_ESCAPE, SDLK_TAB, SDLK_LEFT, SDLK_F1})
    in.handle_event(InputEvent::key_down(k), {});
  EXPECT_EQ(in.text, std::string(18, 'a') + "ñz");
  UIInput empty(0, 0, 10, 10, fonts_->get(16));
  empty.active = true;
  empty.handle_event(InputEvent::key_down(SDLK_BACKSPACE), {});
  EXPECT_EQ(empty.text, "");
  EXPECT_EQ(empty.max_len, 30u);
}

// An input that is not focused ignores typing. A press of any of the three buttons focuses the
// input when it lands inside the box at 100,100 of size 200 × 30, and unfocuses it when it lands
// outside.
TEST_F(Widgets, AnyMousePressMovesTheFocusAndOnlyFocusedInputsType) {
  UIInput in(100, 100, 200, 30, fonts_->get(16));
  in.handle_event(type("a"), {});
  EXPECT_EQ(in.text, "");
  for (int button : {kButtonRight, kButtonMiddle, kButtonLeft}) {
    in.handle_event(InputEvent::mouse_down(button, {150, 110}), {150, 110});
    EXPECT_TRUE(in.active) << button;
    in.handle_event(InputEvent::mouse_down(button, {10, 10}), {10, 10});
    EXPECT_FALSE(in.active) << button;
  }
  // A release moves nothing.
  in.active = true;
  in.handle_event(InputEvent::mouse_up(kButtonLeft, {10, 10}), {10, 10});
  EXPECT_TRUE(in.active);
}

TEST_F(Widgets, PasswordShowsStarsAndTheCursorBlinks) {
  ManualClock clock(0, 0);
  gfx::Font& f = fonts_->get(16);
  // Masking goes by character: "añb" is three characters but four bytes, and shows as three stars.
  UIInput pw(0, 0, 300, 40, f, "contraseña", true);
  pw.text = "añb";
  EXPECT_EQ(pw.shown_text(), "***");

  // Drawn: stars and cursor while focused in the first half second, stars
  // alone in the next; an empty unfocused input shows its placeholder, an
  // empty focused one only the cursor.
  auto render = [&](const UIInput& in) {
    gfx::Surface s(300, 40);
    s.fill(gfx::Color(0, 0, 0));
    // A pointer at −1,−1 is outside the box, so nothing is drawn as hovered.
    in.draw(s, {-1, -1});
    return s;
  };
  auto same = [](const gfx::Surface& a, const gfx::Surface& b) {
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if (a.get_at(x, y) != b.get_at(x, y)) return false;
    return true;
  };
  // Builds the reference image: an empty box with the same focus, then `text` placed 8 px in and
  // centred vertically in the 40 px height. The clock is restored so the test's own timing is
  // undisturbed.
  auto expected = [&](const std::string& text, gfx::Color c, bool active) {
    gfx::Surface s(300, 40);
    s.fill(gfx::Color(0, 0, 0));
    UIInput plain(0, 0, 300, 40, f, "");
    plain.active = active;
    const std::uint64_t now = clock.ticks();
    clock.set_ticks(500);  // the box alone: empty, in the cursor's off phase
    plain.draw(s, {-1, -1});
    clock.set_ticks(now);
    gfx::draw_text(s, f, text, c, {8, 20 - f.height() / 2});
    return s;
  };
  pw.active = true;
  // At 100 the cursor is shown and at 600 it is not. At 1100 the image matches the one at 100
  // again, so the blink repeats every 1000 ticks.
  clock.set_ticks(100);
  const gfx::Surface on = render(pw);
  clock.set_ticks(600);
  EXPECT_TRUE(same(render(pw), expected("***", C_WHITE, true)));
  clock.set_ticks(1100);
  EXPECT_TRUE(same(on, expected("***|", C_WHITE, true)));
  EXPECT_TRUE(same(render(pw), on));

  // An empty input that is not focused shows its placeholder in C_PLACEHOLDER. Once focused, at
  // tick 0 it shows only the cursor.
  UIInput empty(0, 0, 300, 40, f, "usuario");
  EXPECT_TRUE(same(render(empty), expected("usuario", C_PLACEHOLDER, false)));
  empty.active = true;
  clock.set_ticks(0);
  EXPECT_TRUE(same(render(empty), expected("|", C_WHITE, true)));
}

TEST_F(Widgets, ButtonTurnsYellowUnderThePointerAndActsOnThePressOnly) {
  UIButton b(10, 10, 100, 30, "Salir", fonts_->get(16), C_GRAY, gfx::Color(150, 150, 150));
  gfx::Surface s(200, 60);
  // The pixel on the top edge of the button, halfway across, where the border colour can be read.
  const gfx::Point border{10 + 50, 10};  // top edge, middle
  b.draw(s, {0, 0});
  EXPECT_EQ(s.get_at(border.x, border.y), C_GRAY);
  b.draw(s, {50, 20});
  EXPECT_EQ(s.get_at(border.x, border.y), C_YELLOW);

  // Only a left press with the pointer inside counts as a click: a release, a right press or a
  // press outside do not.
  EXPECT_TRUE(b.clicked({50, 20}, InputEvent::mouse_down(kButtonLeft, {50, 20})));
  EXPECT_FALSE(b.clicked({50, 20}, InputEvent::mouse_up(kButtonLeft, {50, 20})));
  EXPECT_FALSE(b.clicked({50, 20}, InputEvent::mouse_down(kButtonRight, {50, 20})));
  EXPECT_FALSE(b.clicked({5, 5}, InputEvent::mouse_down(kButtonLeft, {5, 5})));
}

}  // namespace
}  // namespace tv
