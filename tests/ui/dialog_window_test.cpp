/*
 * Tests the dialog window with the merchant NPC: wrapping text to a pixel width, the window's
 * height and placement, and option clicks that either move to another node or close the window and
 * return a word. Each test builds its own fonts. The option rectangles are filled by draw, so
 * every click check comes after a draw of the current node.
 */
#include "ui/dialog_window.hpp"

#include <gtest/gtest.h>

#include "game/merchant.hpp"

namespace tv {
namespace {

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override { fonts_ = std::make_unique<gfx::Fonts>(*gfx::find_monospace()); }
  std::unique_ptr<gfx::Fonts> fonts_;
};

TEST_F(DialogTest, WrapKeepsLinesWithinTheWidthAndLongWordsAlone) {
  gfx::Font& f = fonts_->font();
  const std::string text =
      "Este bosque está lleno de ratas y orcos. Tené cuidado si te alejás del camino.";
  // Rejoining the lines with single spaces gives the text back, so wrapping splits only at spaces
  // and loses no word.
  const auto lines = wrap_text(text, f, 200);
  ASSERT_GT(lines.size(), 1u);
  std::string joined;
  for (const auto& l : lines) {
    EXPECT_LE(f.width(l), 200);
    joined += (joined.empty() ? "" : " ") + l;
  }
  EXPECT_EQ(joined, text);
  const std::string huge(120, 'W');
  // A word wider than 440 pixels gets a line of its own and is not split, so that line may exceed
  // the width.
  const auto two = wrap_text("a " + huge + " b", f, 440);
  ASSERT_EQ(two.size(), 3u);
  EXPECT_EQ(two[1], huge);
  EXPECT_TRUE(wrap_text("", f, 440).empty());
}

TEST_F(DialogTest, HeightAndPosition) {
  EXPECT_EQ(DialogWindow::height(1, 0), 120);
  EXPECT_EQ(DialogWindow::origin(120), (gfx::Point{280, 320}));
  const int tall = DialogWindow::height(14, 10);
  // With 14 lines and 10 options the window's bottom sits 10 pixels above the 640-high screen's
  // lower edge.
  EXPECT_EQ(DialogWindow::origin(tall).y, 640 - tall - 10);
}

TEST_F(DialogTest, OptionsLeadToNodesOrCloseWithTheirWord) {
  NPC merchant = make_merchant();
  DialogWindow w(fonts_->font(), fonts_->font_big());
  gfx::Surface canvas(1040, 640);
  w.open(merchant);
  w.draw(canvas);
  ASSERT_EQ(w._option_rects.size(), 4u);
  EXPECT_FALSE(w.handle_click({w._option_rects[0].x, w._option_rects[0].y - 2}));  // between rows
  EXPECT_EQ(w.handle_click(w._option_rects[2].center()), "next");
  EXPECT_EQ(w.node_id, 1);
  w.draw(canvas);
  ASSERT_EQ(w._option_rects.size(), 3u);
  EXPECT_EQ(w.handle_click(w._option_rects[0].center()), "shop");
  EXPECT_FALSE(w.active);
  w.open(merchant);
  EXPECT_EQ(w.node_id, 0);
}

}  // namespace
}  // namespace tv
