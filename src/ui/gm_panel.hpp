#pragma once
// The game master's panel (I in game-master mode): a tab "Items" listing the
// whole item catalogue, where an item is selected, a quantity typed and
// Enter asks for that many; and a tab "Monstruos" listing the monster kinds,
// where a click chooses the kind a right press on the map will place. The
// panel only reports choices; the game creates the items and the monsters.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/events.hpp"
#include "engine/items.hpp"
#include "gfx/surface.hpp"
#include "gfx/text.hpp"

namespace tv {

// A monster kind of the panel: (label shown, creature type), e.g. ("Orco", "orc").
using MonsterEntry = std::pair<std::string, std::string>;

// What the panel made of an event.
struct GMPanelResult {
  enum class Kind {
    None,           // nothing for the game to do
    Close,          // the panel closed (ESC or its close button)
    Items,          // make `qty` copies of `item`
    SelectMonster,  // `monster` is now the chosen kind
  };
  GMPanelResult() = default;
  explicit GMPanelResult(Kind k) : kind(k) {}

  Kind kind = Kind::None;
  ItemRef item;  // Items: the catalogue template
  int qty = 0;   // Items: 1 to 100
  MonsterEntry monster;

  bool none() const { return kind == Kind::None; }
};

class GMItemPanel {
 public:
  static constexpr int W = 400;
  static constexpr int H = 380;
  static constexpr int ROW_H = 28;
  static constexpr int HEADER = 56;
  static constexpr int FOOTER = 48;
  static constexpr int ROWS = (H - HEADER - FOOTER) / ROW_H;  // 9
  static constexpr int OX = (1040 - W) / 2;                   // 320
  static constexpr int OY = (640 - H) / 2;                    // 130
  static constexpr int MAX_QTY = 100;
  static constexpr gfx::Rect CLOSE_BTN{OX + 372, OY + 4, 22, 18};
  static constexpr gfx::Rect ITEMS_TAB{OX + 10, OY + 28, 80, 20};
  static constexpr gfx::Rect MONSTERS_TAB{OX + 100, OY + 28, 80, 20};
  static constexpr gfx::Rect LIST_CLIP{OX + 2, OY + HEADER, W - 4, H - HEADER - FOOTER};

  // The fonts must outlive the panel.
  GMItemPanel(gfx::Font& font, gfx::Font& font_big) : font(&font), font_big(&font_big) {}

  // Opens or closes the panel. Opening refills the lists from the catalogue
  // and the monster kinds, clears the selection, resets the quantity to "1"
  // and scrolls to the top; the tab and the chosen monster stay.
  void toggle(const ItemRegistry& reg, std::vector<MonsterEntry> monster_kinds = {});
  void close() { active = false; }
  // One row per wheel notch within the current tab's list.
  void handle_scroll(const InputEvent& e);
  // Keys, the wheel and left presses, only while open.
  GMPanelResult handle_event(const InputEvent& e, gfx::Point p);
  // Records the rows it draws; hover effects follow `mouse`.
  void draw(gfx::Surface& canvas, std::optional<gfx::Point> mouse = std::nullopt);

  // Rows on the current tab, and the largest scroll.
  int entry_count() const;
  int max_scroll() const;
  // Row k of the list as drawn (before clipping).
  static gfx::Rect row_rect(int k) { return {OX + 10, OY + HEADER + ROW_H * k, 370, 26}; }

  gfx::Font* font;
  gfx::Font* font_big;
  bool active = false;
  std::vector<gfx::Rect> _item_rects;
  std::vector<std::pair<std::string, ItemRef>> items;
  std::vector<MonsterEntry> monsters;
  ItemRef selected;
  std::string qty_input = "1";
  std::string tab = "items";  // or "monsters"
  int scroll = 0;
  std::optional<MonsterEntry> spawn_monster;

 private:
  void switch_tab(const char* to);
  GMPanelResult handle_key(const InputEvent& e);
  GMPanelResult handle_press(gfx::Point p);
  void draw_tab(gfx::Surface& canvas, gfx::Rect r, const char* label, bool current) const;
  void draw_rows(gfx::Surface& canvas, std::optional<gfx::Point> mouse);
  void draw_footer(gfx::Surface& canvas);
};

}  // namespace tv
