/*
 * Draws the hotkey dialog and the hotkey bar along the bottom of the game view, and turns input
 * into edits of the shared hotkeys. A left press on a dialog slot starts editing it from its
 * current spell. Typed text, Backspace, Enter and Escape then act on edit_input, and Enter assigns
 * the spell if find_spell knows it or clears the slot otherwise. While the dialog is open, every
 * key is consumed. The bar shows each slot's spell and mana, or folds into a small tab that
 * handle_bar_click reopens.
 */
#include "ui/hotkey_menu.hpp"

#include <string_view>

#include "engine/clock.hpp"
#include "engine/constants.hpp"
#include "engine/numbers.hpp"
#include "engine/text_util.hpp"
#include "gfx/draw.hpp"
#include "ui/text_edit.hpp"

namespace tv {

namespace {

// Inside `r` with its right and bottom edges counted in.
bool within_edges(gfx::Rect r, gfx::Point p) {
  // Used for the dialog slots and the bar's close button, so a press on their last row or column
  // still counts.
  return p.x >= r.x && p.x <= r.right() && p.y >= r.y && p.y <= r.bottom();
}

const std::string& available_text() {
  // The text is built on the first call and reused by every later one.
  static const std::string text = [] {
    std::string s = "Disponibles: ";
    for (std::size_t i = 0; i < SPELLS.size(); ++i) {
      if (i) s += " | ";
      s += std::string(SPELLS[i].key) + "(" + std::string(SPELLS[i].desc) + ")";
    }
    return s;
  }();
  return text;
}

// Lists the spell keys separated by commas, for the error message.
std::string spell_names() {
  std::string s;
  for (std::size_t i = 0; i < SPELLS.size(); ++i) {
    if (i) s += ", ";
    s += SPELLS[i].key;
  }
  return s;
}

}  // namespace

// Either way, any edit in progress is dropped.
void HotkeyMenu::toggle() {
  visible = !visible;
  editing.reset();
  edit_input.clear();
}

gfx::Rect HotkeyMenu::slot_rect(std::size_t i) {
  const int k = static_cast<int>(i);
  // Six slots per row, 76 pixels apart across and 86 down, so slot 7 sits at OX + 92, OY + 154.
  return {OX + 16 + 76 * (k % 6), OY + 68 + 86 * (k / 6), 66, 72};
}

bool HotkeyMenu::handle_event(const InputEvent& e, gfx::Point p) {
  if (!visible) return false;
  if (e.type == EventType::KeyDown) {
    if (!editing) {
      // Outside editing, only Escape and K close the dialog, yet every key is reported as used.
      if (e.key == SDLK_ESCAPE || e.key == SDLK_k) toggle();
      return true;
    }
    if (e.key == SDLK_RETURN || e.key == SDLK_KP_ENTER) {
      // The name is trimmed and lowercased before the lookup, so surrounding spaces and capitals
      // don't matter.
      const std::string sp = lower_text(trim_space(edit_input));
      if (find_spell(sp)) {
        hotkeys->set(*editing, sp);
        _msg = "'" + sp + "' asignado!";
        // _msg_t counts draws: 120 for a success and 180 for the longer error.
        _msg_t = 120;
      } else {
        // An unknown or empty name clears the slot; only a non-empty one gets a message explaining
        // why.
        hotkeys->clear(*editing);
        if (!sp.empty()) {
          _msg = "'" + sp + "' no existe. Usá: " + spell_names();
          _msg_t = 180;
        }
      }
      editing.reset();
      edit_input.clear();
    } else if (e.key == SDLK_ESCAPE) {
      editing.reset();
      edit_input.clear();
    } else if (e.key == SDLK_BACKSPACE) {
      erase_last_char(edit_input);
    } else if (!e.text.empty()) {
      edit_input += e.text;
    }
    return true;
  }
  if (e.type == EventType::MouseDown && e.button == kButtonLeft) {
    for (std::size_t i = 0; i < Hotkeys::SIZE; ++i) {
      // The first slot whose edges contain the point becomes the one being edited.
      if (!within_edges(slot_rect(i), p)) continue;
      editing = i;
      edit_input.assign(hotkeys->at(i));
      return true;
    }
  }
  return false;
}

// Each slot's rectangle without its rounded corner rows at the top and bottom, which is the part
// its opaque fill is sure to cover.
void HotkeyMenu::add_covers(gfx::CoverScope& covers) const {
  if (!visible) return;
  for (std::size_t i = 0; i < Hotkeys::SIZE; ++i) {
    const gfx::Rect r = slot_rect(i);
    covers.add({r.x, r.y + SLOT_RADIUS, r.w, r.h - 2 * SLOT_RADIUS});
  }
}

void HotkeyMenu::draw(gfx::Surface& canvas) {
  if (!visible) return;
  const gfx::Rect box{OX, OY, W, H};
  {
    // The slots paint over part of the translucent background.
    gfx::CoverScope slots(canvas);
    // With the slot middles covered, the translucent background skips pixels that the slots then
    // paint over.
    add_covers(slots);
    gfx::draw_rect(canvas, Color(14, 14, 22, 248), box, 0, 0, gfx::Paint::Blend);
  }
  gfx::draw_rect(canvas, C_BORDER, box, 2, 6);
  gfx::draw_text(canvas, *font, "── Configurar Hotkeys ──", C_YELLOW, {OX + 16, OY + 8});
  gfx::draw_text(canvas, *font, "Clic en un slot, escribí el hechizo y Enter.", C_GRAY,
                 {OX + 10, OY + 26});
  gfx::draw_text(canvas, *font, available_text(), C_HEAL, {OX + 10, OY + 44});
  for (std::size_t i = 0; i < Hotkeys::SIZE; ++i) {
    const gfx::Rect r = slot_rect(i);
    const bool edited = editing == i;
    gfx::draw_rect(canvas, C_SLOT, r, 0, SLOT_RADIUS);
    gfx::draw_rect(canvas, edited ? C_YELLOW : C_SLOTBD, r, 1, SLOT_RADIUS);
    gfx::draw_text(canvas, *font, FNAMES[i], C_WHITE, {r.x + 4, r.y + 4});
    const std::string_view spell = hotkeys->at(i);
    if (edited) {
      gfx::draw_text(canvas, *font, edit_input, C_YELLOW, {r.x + 4, r.y + 28});
      // The cursor shows for 500 ms and then hides for 500 ms.
      if ((ticks_ms() / 500) % 2 == 0)
        gfx::draw_text(canvas, *font, "|", C_YELLOW, {r.x + 4 + font->width(edit_input), r.y + 28});
    } else if (!spell.empty()) {
      gfx::draw_text(canvas, *font, spell, C_HEAL, {r.x + 4, r.y + 24});
      if (const Spell* s = find_spell(spell))
        gfx::draw_text(canvas, *font, format_int(s->mana) + "mp", C_MANA, {r.x + 4, r.y + 40});
    } else {
      gfx::draw_text(canvas, *font, "vacío", Color(55, 55, 65), {r.x + 4, r.y + 28});
    }
  }
  gfx::draw_text(canvas, *font, "[K] cerrar", Color(70, 70, 80), {OX + 400, OY + 286});
  if (_msg_t > 0) {
    // Each draw takes one from the count, so the message lasts that many frames.
    --_msg_t;
    // Success messages are told apart from errors by containing "asignado".
    const bool ok = _msg.find("asignado") != std::string::npos;
    gfx::draw_text(canvas, *font, _msg, ok ? Color(80, 255, 120) : Color(255, 120, 80),
                   {OX + 10, OY + 286});
  }
}

bool HotkeyMenu::handle_bar_click(gfx::Point p, int view_h) {
  // The close button answers only while the bar is shown, and the tab only while it is hidden.
  if (bar_visible && within_edges(bar_close_rect(view_h), p)) {
    bar_visible = false;
    return true;
  }
  // The tab answers down to the view's bottom edge.
  if (!bar_visible && p.x >= 4 && p.x <= 64 && p.y >= view_h - 22 && p.y <= view_h) {
    bar_visible = true;
    return true;
  }
  return false;
}

// Draws the bar at the foot of the view or, when the bar is hidden, only the tab that reopens it.
void draw_hotkey_bar(gfx::Surface& view, const HotkeyMenu& menu, gfx::Font& font) {
  const int g = view.height();
  if (!menu.bar_visible) {
    const gfx::Rect tab = HotkeyMenu::bar_tab_rect(g);
    gfx::draw_rect(view, Color(20, 20, 32), tab, 0, 3);
    gfx::draw_rect(view, C_SLOTBD, tab, 1, 3);
    gfx::draw_text(view, font, "F1-F12", Color(100, 100, 100), {8, g - 20});
    return;
  }
  constexpr int kSlotW = 56, kSlotH = 40, kGap = 3;
  constexpr int kBarW = 12 * (kSlotW + kGap) - kGap;  // 705
  gfx::draw_rect(view, Color(10, 10, 18, 200), {4, g - 48, kBarW, 44}, 0, 0, gfx::Paint::Blend);
  const gfx::Rect close = HotkeyMenu::bar_close_rect(g);
  gfx::draw_rect(view, Color(40, 20, 20), close, 0, 3);
  gfx::draw_text(view, font, "x", C_GRAY, {718, g - 47});
  for (std::size_t i = 0; i < Hotkeys::SIZE; ++i) {
    // Slot i starts at x 4 + 59 i: slots are 56 pixels wide with 3-pixel gaps.
    const gfx::Rect r{4 + (kSlotW + kGap) * static_cast<int>(i), g - 46, kSlotW, kSlotH};
    const std::string_view spell = menu.hotkeys->at(i);
    gfx::draw_rect(view, Color(20, 20, 32), r, 0, 3);
    // Assigned slots get a green border.
    gfx::draw_rect(view, spell.empty() ? C_SLOTBD : Color(40, 70, 50), r, 1, 3);
    gfx::draw_text(view, font, FNAMES[i], Color(100, 100, 100), {r.x + 3, r.y + 2});
    if (spell.empty()) continue;
    gfx::draw_text(view, font, spell, C_HEAL, {r.x + 3, r.y + 15});
    // The mana cost shows only when the name is a known spell.
    if (const Spell* s = find_spell(spell))
      gfx::draw_text(view, font, format_int(s->mana) + "mp", C_MANA, {r.x + 3, r.y + 27});
  }
}

}  // namespace tv
