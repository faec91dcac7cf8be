#pragma once
// The windows of one game, kept together: the merchant's dialog, buy and
// sell windows, the hotkey window with its bar, the enemy list, the
// character sheet, the floating minimap and the game master's panel.

#include "engine/hotkeys.hpp"
#include "engine/items.hpp"
#include "gfx/text.hpp"
#include "ui/character_sheet.hpp"
#include "ui/dialog_window.hpp"
#include "ui/enemy_panel.hpp"
#include "ui/floating_minimap.hpp"
#include "ui/gm_panel.hpp"
#include "ui/hotkey_menu.hpp"
#include "ui/sell_window.hpp"
#include "ui/shop_window.hpp"

namespace tv {

struct Windows {
  // All closed, the minimap and the hotkey bar shown. `reg` and `hotkeys`
  // belong to the game and outlive the windows.
  Windows(gfx::Fonts& fonts, const ItemRegistry& reg, Hotkeys& hotkeys)
      : dialog(fonts.font(), fonts.font_big()),
        shop(fonts.font(), fonts.font_big(), reg),
        sell(fonts.font(), fonts.font_big()),
        hotkey_menu(fonts.font(), hotkeys),
        enemy_panel(fonts.font()),
        sheet(fonts.font(), fonts.font_big()),
        minimap(fonts.font()),
        gm_item_panel(fonts.font(), fonts.font_big()) {}

  // The merchant's windows are modal: while one is open it takes the mouse.
  bool trade_open() const { return dialog.active || shop.active || sell.active; }

  DialogWindow dialog;
  ShopWindow shop;
  SellWindow sell;
  HotkeyMenu hotkey_menu;
  EnemyPanel enemy_panel;
  CharacterSheet sheet;
  FloatingMinimap minimap;
  GMItemPanel gm_item_panel;
};

}  // namespace tv
