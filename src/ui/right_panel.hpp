#pragma once
// The column on the right of the screen and the owner of everything the
// character carries: 12 inventory slots, 8 equipment slots and the open bag
// windows. It draws name, level, the three vitals bars, the equipment, the
// carried weight, the inventory grid and the four menu buttons, and records
// every hit rectangle while drawing, so clicks are judged against what the
// last frame showed. Positions follow the live layout: the panel's left
// edge is LEFT_BORDER_W + GAME_WIDTH and its width RIGHT_PANEL_W.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/constants.hpp"
#include "engine/inventory.hpp"
#include "engine/items.hpp"
#include "gfx/surface.hpp"
#include "gfx/text.hpp"

namespace tv {

// One bag window on screen. Its place and title number come from its
// position in RightPanel::open_bags.
struct OpenBag {
  ItemRef bag;        // the bag shown (kept alive by the window)
  int inv_slot = -1;  // the inventory slot it was opened from
  bool minimized = false;
  ItemRef parent;  // always empty
  // The bag's own slot list (its _bag_contents): changes through the window
  // are changes to the bag. At least BAG_SIZE long.
  std::vector<ItemRef>& contents() const { return ensure_bag_contents(*bag); }
};

struct MenuButton {
  gfx::Rect rect;
  std::string action;  // "monsters", "hotkeys", "charsheet", "quit"
};

// What the panel shows of the character.
struct PanelStats {
  std::string name;
  int level = 1;
  int hp = 0, max_hp = 0;
  int mana = 0, max_mana = 0;
  int xp = 0, xp_next = 0;
  friend bool operator==(const PanelStats&, const PanelStats&) = default;
};

// The vitals bar (also used by the character sheet, without the middle
// line): frame, trough, fill of width int(w × v / m) (not capped), highlight
// and shadow bands, and the label with a black shadow.
void draw_bar(gfx::Surface& dst, gfx::Font& font, gfx::Rect r, double v, double m, gfx::Color c,
              std::string_view label, bool middle_line = true);

// How a coin stack of q coins is drawn in an inventory slot: up to 5 loose
// coins, else a pile of layers.
struct CoinPileShape {
  int coins = 0;       // loose coins (0 for a pile)
  int radius = 0;      // of each loose coin
  int layers = 0;      // layers of the pile (0 for loose coins)
  int base_width = 0;  // width of the bottom layer
  int base_dy = 0;     // bottom layer's centre below the slot centre
};
CoinPileShape coin_pile_shape(int q);
// Draws the coins of `coin_name` for quantity q in the 40 × 40 slot at (sx, sy).
void draw_coin_pile(gfx::Surface& dst, std::string_view coin_name, int q, int sx, int sy);

class RightPanel {
 public:
  static constexpr int INV_SLOTS = Inventory::INV_SLOTS;
  static constexpr int BAG_SLOTS = BAG_SIZE;  // 12
  static constexpr int BAG_COLS = 4;
  static constexpr int BAG_ROWS = 3;
  static constexpr int BAG_S = 32;
  static constexpr int BAG_GAP = 3;
  static constexpr int BAG_W = BAG_COLS * (BAG_S + BAG_GAP) + 10;  // 150
  static constexpr int BAG_H = BAG_ROWS * (BAG_S + BAG_GAP) + 28;  // 133

  // `font` (the 12-px font) must outlive the panel.
  RightPanel(gfx::Font& font, Inventory& model);

  gfx::Font& font;
  Inventory& model;  // what the panel shows; owned by the game
  std::vector<OpenBag> open_bags;
  bool inv_minimized = false;

  // Layout of the last draw.
  std::array<std::optional<gfx::Rect>, Equipment::SIZE> _equip_rects{};  // EQUIP_SLOTS order
  int _inv_y = 400;
  std::optional<gfx::Rect> _inv_toggle_rect;
  std::vector<MenuButton> _menu_btns;

  // The panel's left edge in the current layout.
  static int panel_x();

  // The 12 inventory slot rectangles for the grid at panel edge `px` and top
  // _inv_y; none while the inventory is minimized.
  std::vector<gfx::Rect> inv_rects(int px) const;
  // The same into `out` (cleared first), for callers that reuse a buffer.
  void inv_rects_into(int px, std::vector<gfx::Rect>& out) const;
  // The rectangle drawn for an equipment slot at the last draw, or nothing.
  std::optional<gfx::Rect> equip_rect(std::string_view label, int px = 0) const;
  // Bag window bi (position in open_bags), anchored to the game view's
  // right edge, and its 12 slot rectangles (none while minimized).
  gfx::Rect bag_window_rect(int bi) const;
  std::vector<gfx::Rect> bag_slot_rects(int bi) const;
  // The action of the menu button under `p`, or nothing.
  std::optional<std::string> handle_menu_click(gfx::Point p) const;
  // A left press on the inventory heading flips inv_minimized; true if hit.
  bool handle_inv_toggle(gfx::Point p);
  // A left press on the bag windows' buttons (close, minimize, expand);
  // true when one was hit. Later windows move up when one closes.
  bool handle_bag_click(gfx::Point p);

  // Opens the window of the "Mochila" in inventory slot `slot`: gives the
  // bag its slots if it has none, and appends a window unless one already
  // shows this very bag. True when a window was opened (the game then writes
  // "Abriste una mochila." in grey).
  bool open_bag(int slot);
  void close_bag(int bi);
  // "Mochila {n}" ("Mochila {n} [+]" while minimized), n = bi + 1.
  std::string bag_window_title(int bi) const;
  // Position in open_bags of the window showing `bag`, or -1.
  int open_bag_index(const Item* bag) const;

  // The panel, recording every hit rectangle.
  void draw(gfx::Surface& canvas, const PanelStats& st);
  // As draw, from a picture of the panel kept between frames: painted again
  // only when what it shows changed (the stats, a slot's item, quantity or
  // picture, the weight, the minimised inventory, the layout), then copied
  // (the panel is opaque over its column). The hit rectangles stay those of
  // the last painting, which showed the same layout.
  void draw_kept(gfx::Surface& canvas, const PanelStats& st);
  // The next draw_kept paints again whatever it compares.
  void invalidate() { kept_valid_ = false; }
  // Times the kept picture was painted (for tests).
  long repaints() const { return repaints_; }
  // The open bag windows, in list order.
  void draw_bag_windows(gfx::Surface& canvas);

 private:
  std::vector<gfx::Rect> rect_buf_;  // slot rectangles while drawing
  std::string weight_label_;         // the weight line as last formatted
  double weight_label_kg_ = -1.0;

  // What a slot showed: the item, its quantity and its picture.
  struct SlotShown {
    const Item* item = nullptr;
    int qty = 0;
    const void* sprite = nullptr;
    double scale = 0;
    friend bool operator==(const SlotShown&, const SlotShown&) = default;
  };
  // Everything the panel's picture is painted from.
  struct Shown {
    PanelStats stats;
    int px = 0, w = 0;
    bool minimized = false;
    double kg = 0;
    bool warning = false;
    std::size_t inv_size = 0;
    std::array<SlotShown, INV_SLOTS + Equipment::SIZE> slots{};
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  void shown_now(const PanelStats& st, Shown& out) const;
  gfx::Surface kept_;  // canvas-sized; only the panel's column is used
  Shown kept_shown_, now_shown_;
  bool kept_valid_ = false;
  long repaints_ = 0;
  void draw_equipment(gfx::Surface& canvas, int px, int w);
  void draw_inventory(gfx::Surface& canvas, int px, int w);
  void draw_menu(gfx::Surface& canvas, int px, int w);
  void text_centered(gfx::Surface& canvas, std::string_view text, gfx::Color c, int x0, int w,
                     int y);
};

}  // namespace tv
