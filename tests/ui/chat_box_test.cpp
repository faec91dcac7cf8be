#include "ui/chat_box.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/clock.hpp"

namespace tv {
namespace {

using gfx::Color;
using gfx::Surface;

// Wall-clock second at which a cycle starts (a multiple of 7200).
constexpr double kCycle = 7200.0 * 240000;

class ChatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto files = gfx::find_monospace();
    ASSERT_TRUE(files.has_value()) << "no monospace face; install " << gfx::kMonospacePackage;
    fonts_ = std::make_unique<gfx::Fonts>(*files);
    chat_ = std::make_unique<Chat>(fonts_->font());
    reset_layout();
  }
  void TearDown() override { reset_layout(); }

  void fill(int n) {
    for (int i = 0; i < n; ++i) chat_->add("linea " + std::to_string(i));
  }
  std::optional<std::string> key(KeyCode k, std::string text = {}) {
    return chat_->handle_event(InputEvent::key_down(k, std::move(text)));
  }
  std::optional<std::string> type(const std::string& text) { return key(0, text); }
  // A wheel notch with the pointer in the middle of the chat box.
  void wheel(int amount) {
    const gfx::Rect r = Chat::rect();
    chat_->handle_scroll(InputEvent::wheel_event(amount, r.center()));
  }

  ManualClock clock_{kCycle, 0};
  std::unique_ptr<gfx::Fonts> fonts_;
  std::unique_ptr<Chat> chat_;
};

TEST_F(ChatTest, LinesCarryTheInGameTime) {
  struct Case {
    double t;
    const char* label;
  };
  for (Case c : {Case{0, "[06:00] "}, Case{3600, "[18:00] "}, Case{7199, "[05:59] "}}) {
    clock_.set_wall(kCycle + c.t);
    chat_->add("Bienvenido", C_YELLOW);
    EXPECT_EQ(chat_->msgs().back().text, std::string(c.label) + "Bienvenido");
    EXPECT_EQ(chat_->msgs().back().color, C_YELLOW);
  }
  chat_->add("pista");
  EXPECT_EQ(chat_->msgs().back().color, C_GRAY);
}

TEST_F(ChatTest, KeepsTheNewest200Lines) {
  fill(200);
  EXPECT_EQ(chat_->msgs().size(), 200u);
  EXPECT_EQ(chat_->msgs().front().text, "[06:00] linea 0");
  chat_->add("linea 200");
  EXPECT_EQ(chat_->msgs().size(), 200u);
  EXPECT_EQ(chat_->msgs().front().text, "[06:00] linea 1");
  EXPECT_EQ(chat_->msgs().back().text, "[06:00] linea 200");
}

TEST_F(ChatTest, WheelStepsThreeLinesWithinTheLinesHeld) {
  fill(12);  // start height 130: five lines visible, so at most 7 back
  ASSERT_EQ(Chat::visible_lines(layout().chat_height), 5);
  const int up[] = {3, 6, 7, 7};
  for (int expect : up) {
    wheel(+1);
    EXPECT_EQ(chat_->scroll(), expect);
  }
  const int down[] = {4, 1, 0, 0};
  for (int expect : down) {
    wheel(-1);
    EXPECT_EQ(chat_->scroll(), expect);
  }
  wheel(+5);  // the amount does not matter
  EXPECT_EQ(chat_->scroll(), 3);
  chat_->add("nueva");  // a new line brings the newest back
  EXPECT_EQ(chat_->scroll(), 0);

  Chat few(fonts_->font());  // everything fits: nothing to scroll
  few.add("sola");
  EXPECT_FALSE(few.handle_scroll(InputEvent::wheel_event(1, {100, 600}), 40, 510, 780, 130));
  EXPECT_EQ(few.scroll(), 0);
}

TEST_F(ChatTest, WheelOutsideTheBoxIsIgnored) {
  fill(12);
  const gfx::Point elsewhere[] = {{300, 200}, {900, 600}, {20, 600}, {300, 509}};
  for (gfx::Point p : elsewhere) {
    EXPECT_FALSE(chat_->handle_scroll(InputEvent::wheel_event(1, p)));
    EXPECT_EQ(chat_->scroll(), 0) << p.x << "," << p.y;
  }
  EXPECT_FALSE(chat_->handle_scroll(InputEvent::mouse_down(kButtonLeft, {300, 600})));
  EXPECT_EQ(chat_->scroll(), 0);
}

TEST_F(ChatTest, SmallestBoxShowsOneLine) {
  layout().chat_height = CHAT_HEIGHT_MIN;
  _recalc_layout();
  EXPECT_EQ(Chat::visible_lines(60), 1);
  fill(3);
  wheel(+1);
  EXPECT_EQ(chat_->scroll(), 2);
}

TEST_F(ChatTest, ReturnOpensThenSendsTheTrimmedLine) {
  EXPECT_FALSE(type("x").has_value());  // ignored while closed
  EXPECT_EQ(chat_->input(), "");
  EXPECT_FALSE(key(SDLK_RETURN).has_value());
  EXPECT_TRUE(chat_->active());

  type("  hola  ");
  EXPECT_EQ(chat_->input(), "  hola  ");
  const auto sent = key(SDLK_RETURN);
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ(*sent, "hola");
  EXPECT_FALSE(chat_->active());
  EXPECT_EQ(chat_->input(), "");
  ASSERT_EQ(chat_->msgs().size(), 1u);
  EXPECT_EQ(chat_->msgs().back().text, "[06:00] > hola");
  EXPECT_EQ(chat_->msgs().back().color, C_WHITE);

  // Only spaces: the input closes and nothing is sent or echoed.
  key(SDLK_RETURN);
  type("   ");
  EXPECT_FALSE(key(SDLK_RETURN).has_value());
  EXPECT_FALSE(chat_->active());
  EXPECT_EQ(chat_->msgs().size(), 1u);

  // Key releases never count.
  chat_->handle_event(InputEvent::key_up(SDLK_RETURN));
  EXPECT_FALSE(chat_->active());
}

TEST_F(ChatTest, EditingKeepsWholeCharactersUpTo80) {
  key(SDLK_RETURN);
  type("ñandú");
  key(SDLK_BACKSPACE);
  EXPECT_EQ(chat_->input(), "ñand");
  for (int i = 0; i < 4; ++i) key(SDLK_BACKSPACE);
  EXPECT_EQ(chat_->input(), "");
  key(SDLK_BACKSPACE);  // nothing left to remove
  EXPECT_EQ(chat_->input(), "");

  type("a\x1b\r\tb\xff");  // control characters and broken bytes are dropped
  EXPECT_EQ(chat_->input(), "ab");
  key(SDLK_BACKSPACE);
  key(SDLK_BACKSPACE);

  for (int i = 0; i < 79; ++i) type("x");
  type("áé");  // only the first still fits
  type("y");
  EXPECT_EQ(chat_->input(), std::string(79, 'x') + "á");
  key(SDLK_BACKSPACE);
  type("y");
  EXPECT_EQ(chat_->input(), std::string(79, 'x') + "y");
}

// ---- Drawing -----------------------------------------------------------------

class ChatDrawTest : public ChatTest {
 protected:
  // The box at its start place (40, 510, 780, 130) on a blank canvas.
  Surface draw() {
    Surface s(LOGICAL_W, LOGICAL_H);
    s.fill(Color(255, 0, 255));
    chat_->draw(s);
    return s;
  }
  static constexpr int X = 40, Y = 510, W = 780, H = 130;
};

TEST_F(ChatDrawTest, LongLinesAreCutAtTheEndAndClipped) {
  chat_->add(std::string(300, 'W'), C_WHITE);
  const Surface s = draw();
  // The line's row: text reaches close to the limit but never past x + w − 10.
  const int row_top = Y + 20, row_bottom = row_top + 18;
  int last = -1;
  for (int y = row_top; y < row_bottom; ++y)
    for (int x = X; x < X + W; ++x)
      if (s.get_at(x, y) != C_CHAT && s.get_at(x, y) != C_BORDER) last = std::max(last, x);
  EXPECT_LE(last, X + W - 11);
  EXPECT_GE(last, X + W - 26);
  // Nothing spills outside the box; the canvas around it is untouched.
  EXPECT_EQ(s.get_at(X + W, row_top + 5), Color(255, 0, 255));
  EXPECT_EQ(s.get_at(X - 1, row_top + 5), Color(255, 0, 255));

  // A narrower box cuts the same line shorter.
  Surface n(LOGICAL_W, LOGICAL_H);
  chat_->draw(n, X, Y, 300, H);
  for (int y = row_top; y < row_bottom; ++y)
    for (int x = X + 300 - 10; x < X + 300; ++x)
      EXPECT_TRUE(n.get_at(x, y) == C_CHAT || n.get_at(x, y) == C_BORDER) << x << "," << y;
}

TEST_F(ChatDrawTest, ScrollBarFollowsTheView) {
  fill(4);  // fits: no bar
  Surface s = draw();
  EXPECT_EQ(s.get_at(X + W - 5, Y + 40), C_CHAT);

  fill(8);  // 12 lines, 5 visible: thumb max(12, 90 × 5 / 12) = 37 tall
  const int bx = X + W - 5;
  s = draw();
  EXPECT_EQ(s.get_at(bx, Y + 30), Color(30, 30, 40));   // track
  EXPECT_EQ(s.get_at(bx, Y + 71), Color(60, 55, 80));   // thumb at the bottom
  EXPECT_EQ(s.get_at(bx, Y + 107), Color(60, 55, 80));  // its last row
  EXPECT_EQ(s.get_at(bx, Y + 70), Color(30, 30, 40));

  for (int i = 0; i < 3; ++i) wheel(+1);  // fully back: thumb at the top
  s = draw();
  EXPECT_EQ(s.get_at(bx, Y + 20), Color(80, 70, 110));
  EXPECT_EQ(s.get_at(bx, Y + 54), Color(80, 70, 110));
  EXPECT_EQ(s.get_at(bx, Y + 60), Color(30, 30, 40));

  // Back 4 of 7: top at 18 + trunc(53 × (1 − 4 / 7)) = 18 + 22.
  wheel(-1);
  ASSERT_EQ(chat_->scroll(), 4);
  s = draw();
  EXPECT_EQ(s.get_at(bx, Y + 39), Color(30, 30, 40));
  EXPECT_EQ(s.get_at(bx, Y + 40), Color(80, 70, 110));
  EXPECT_EQ(s.get_at(bx, Y + 76), Color(80, 70, 110));
  EXPECT_EQ(s.get_at(bx, Y + 77), Color(30, 30, 40));
}

TEST_F(ChatDrawTest, ShownLinesFollowTheScroll) {
  fill(12);
  for (int i = 0; i < 3; ++i) wheel(+1);  // lines 0–4 shown
  Surface s = draw();
  // The same canvas drawn with only the expected five lines held.
  Chat expect(fonts_->font());
  for (int i = 0; i < 5; ++i) expect.add("linea " + std::to_string(i));
  Surface e(LOGICAL_W, LOGICAL_H);
  e.fill(Color(255, 0, 255));
  expect.draw(e);
  for (int y = Y + 18; y < Y + H - 22; ++y)
    for (int x = X + 2; x < X + W - 10; ++x)
      ASSERT_EQ(s.get_at(x, y), e.get_at(x, y)) << x << "," << y;
}

// ---- The kept picture -------------------------------------------------------

// Each step changes (or not) what the box shows; the kept picture must then
// be painted again exactly when it changed, and match a fresh drawing.
TEST_F(ChatDrawTest, KeptPictureFollowsEveryChange) {
  fill(12);
  struct Step {
    const char* what;
    std::function<void()> act;
    bool repaint;
  };
  const Step steps[] = {
      {"nothing", [] {}, false},
      {"a line added", [this] { fill(1); }, true},
      {"scrolled back", [this] { wheel(+1); }, true},
      {"scrolled forward", [this] { wheel(-1); }, true},
      {"scrolled past the newest", [this] { wheel(-1); }, false},
      {"input opened", [this] { key(SDLK_RETURN); }, true},
      {"text typed", [this] { type("hola"); }, true},
      {"cursor blinks off", [this] { clock_.advance(0.5); }, true},
      {"same blink phase", [this] { clock_.advance(0.2); }, false},
      {"backspace", [this] { key(SDLK_BACKSPACE); }, true},
      {"line sent", [this] { key(SDLK_RETURN); }, true},
      {"time passes, input closed", [this] { clock_.advance(0.5); }, false},
  };
  Surface kept(LOGICAL_W, LOGICAL_H), fresh(LOGICAL_W, LOGICAL_H);
  chat_->draw_kept(kept, X, Y, W, H);
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    const long before = chat_->repaints();
    st.act();
    chat_->draw_kept(kept, X, Y, W, H);
    EXPECT_EQ(chat_->repaints() - before, st.repaint ? 1 : 0);
    chat_->draw(fresh, X, Y, W, H);
    for (int y = Y; y < Y + H; ++y)
      for (int x = X; x < X + W; ++x)
        ASSERT_EQ(kept.get_at(x, y), fresh.get_at(x, y)) << x << "," << y;
  }
  // A box of another size is painted again at its size.
  const long before = chat_->repaints();
  chat_->draw_kept(kept, X, Y - 40, W, H + 40);
  EXPECT_EQ(chat_->repaints() - before, 1);
  chat_->draw(fresh, X, Y - 40, W, H + 40);
  for (int y = Y - 40; y < Y + H; ++y)
    for (int x = X; x < X + W; ++x)
      ASSERT_EQ(kept.get_at(x, y), fresh.get_at(x, y)) << x << "," << y;
}

}  // namespace
}  // namespace tv
