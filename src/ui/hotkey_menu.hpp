#pragma once
// The hotkey window ("K"): twelve F-key slots; clicking one edits it, typing
// a spell name and Enter assigns it. Also the hotkey bar along the bottom of
// the game view, shown in full or collapsed to a small tab.

#include <cstddef>
#include <optional>
#include <string>

#include "engine/events.hpp"
#include "engine/hotkeys.hpp"
#include "gfx/surface.hpp"
#include "gfx/text.hpp"

namespace tv {

class HotkeyMenu {
 public:
  static constexpr int W = 470;
  static constexpr int H = 300;
  static constexpr int OX = (1040 - W) / 2;  // 285
  static constexpr int OY = (640 - H) / 2;   // 170

  // `font` and `hotkeys` (the game's table) must outlive the window.
  HotkeyMenu(gfx::Font& font, Hotkeys& hotkeys) : font(&font), hotkeys(&hotkeys) {}

  // Opens or closes the window; either way editing stops.
  void toggle();
  // While open: every key press, and a left press on a slot. True when the
  // window used the event.
  bool handle_event(const InputEvent& e, gfx::Point p);
  // The spell assigned to an F-key code, or empty.
  std::string_view get_spell(KeyCode k) const { return hotkeys->get_spell(k); }
  void draw(gfx::Surface& canvas);
  // Adds to `covers` what draw will paint opaque: the middle of every slot
  // (without its rounded corner rows).
  void add_covers(gfx::CoverScope& covers) const;

  // Slot i of the window on the canvas.
  static gfx::Rect slot_rect(std::size_t i);
  static constexpr int SLOT_RADIUS = 4;

  // The bar's hit areas, in game-view pixels for a view `view_h` high.
  static gfx::Rect bar_close_rect(int view_h) { return {713, view_h - 48, 18, 18}; }
  static gfx::Rect bar_tab_rect(int view_h) { return {4, view_h - 22, 60, 18}; }
  // A left press at `p` (game-view pixels): the close button collapses the
  // bar, the tab shows it again (edges included). True when used.
  bool handle_bar_click(gfx::Point p, int view_h);

  gfx::Font* font;
  Hotkeys* hotkeys;
  bool visible = false;
  bool bar_visible = true;
  std::optional<std::size_t> editing;
  std::string edit_input;
  std::string _msg;
  int _msg_t = 0;
};

// The hotkey bar on the game view (after the darkness, so night never dims it).
void draw_hotkey_bar(gfx::Surface& view, const HotkeyMenu& menu, gfx::Font& font);

}  // namespace tv
