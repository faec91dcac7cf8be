/*
 * Shows the game-master panel and turns keys, wheel notches and left presses into GMPanelResult
 * values for the game. handle_event routes keys to handle_key, the wheel to handle_scroll and left
 * presses to handle_press. draw records each visible row's rectangle in _item_rects, and
 * handle_press maps a press onto those rows plus the scroll, so a press acts on the rows as last
 * drawn. The items tab keeps a selected item and a typed quantity. The monsters tab keeps
 * spawn_monster, which survives tab switches and reopening.
 */
#include "ui/gm_panel.hpp"

#include <algorithm>

#include "engine/constants.hpp"
#include "engine/numbers.hpp"
#include "gfx/blit.hpp"
#include "gfx/draw.hpp"

namespace tv {

namespace {
constexpr Color kFrame{180, 150, 30};
constexpr Color kChosenText{255, 100, 100};
constexpr Color kRowHover{35, 30, 50};
constexpr Color kRowPlain{22, 20, 32};
constexpr int kTrackH = 272;

// True only for a single character from 0 to 9, so longer text adds nothing to the quantity.
bool is_digit_text(const std::string& t) { return t.size() == 1 && t[0] >= '0' && t[0] <= '9'; }
}  // namespace

// Closing returns at once and leaves the lists as they were.
void GMItemPanel::toggle(const ItemRegistry& reg, std::vector<MonsterEntry> monster_kinds) {
  active = !active;
  if (!active) return;
  items.clear();
  for (const ItemRef& it : reg.items()) items.emplace_back(it->name, it);
  monsters = std::move(monster_kinds);
  selected.reset();
  qty_input = "1";
  scroll = 0;
}

int GMItemPanel::entry_count() const {
  return static_cast<int>(tab == "items" ? items.size() : monsters.size());
}

// With 12 entries and 9 rows the scroll runs from 0 to 3; with 5 entries it stays at 0.
int GMItemPanel::max_scroll() const { return std::max(0, entry_count() - ROWS); }

void GMItemPanel::handle_scroll(const InputEvent& e) {
  // A positive wheel value moves toward the top. Each event shifts the list by one row, whatever
  // its size.
  if (e.wheel > 0) scroll = std::max(0, scroll - 1);
  if (e.wheel < 0) scroll = std::min(max_scroll(), scroll + 1);
}

// Each tab switch drops the item selection but keeps spawn_monster.
void GMItemPanel::switch_tab(const char* to) {
  tab = to;
  scroll = 0;
  selected.reset();
}

GMPanelResult GMItemPanel::handle_event(const InputEvent& e, gfx::Point p) {
  if (!active) return {};
  switch (e.type) {
    case EventType::KeyDown:
      return handle_key(e);
    case EventType::Wheel:
      handle_scroll(e);
      return {};
    case EventType::MouseDown:
      return e.button == kButtonLeft ? handle_press(p) : GMPanelResult{};
    default:
      return {};
  }
}

GMPanelResult GMItemPanel::handle_key(const InputEvent& e) {
  // Escape closes the panel on either tab, even with nothing selected.
  if (e.key == SDLK_ESCAPE) {
    close();
    return GMPanelResult(GMPanelResult::Kind::Close);
  }
  // Every other key acts only on the items tab with an item selected.
  if (tab != "items" || !selected) return {};
  if (e.key == SDLK_RETURN || e.key == SDLK_KP_ENTER) {
    // At most three digits, so the number always fits.
    int n = 0;
    // Each digit shifts the total left by one place, so "042" gives 42.
    for (char c : qty_input) n = n * 10 + (c - '0');
    GMPanelResult r(GMPanelResult::Kind::Items);
    r.item = selected;
    // An empty field counts as 1, while "0" and "999" clamp to 1 and 100.
    r.qty = std::clamp(qty_input.empty() ? 1 : n, 1, MAX_QTY);
    return r;
  }
  if (e.key == SDLK_BACKSPACE) {
    if (!qty_input.empty()) qty_input.pop_back();
  } else if (is_digit_text(e.text) && qty_input.size() < 3) {
    qty_input += e.text;
  }
  return {};
}

GMPanelResult GMItemPanel::handle_press(gfx::Point p) {
  // The close button and the tabs are tested before the rows.
  if (CLOSE_BTN.contains(p)) {
    close();
    return GMPanelResult(GMPanelResult::Kind::Close);
  }
  if (ITEMS_TAB.contains(p)) {
    switch_tab("items");
    return {};
  }
  if (MONSTERS_TAB.contains(p)) {
    switch_tab("monsters");
    return {};
  }
  for (std::size_t k = 0; k < _item_rects.size(); ++k) {
    if (!_item_rects[k].contains(p)) continue;
    // Row k on screen is entry k + scroll, so with scroll 3 the top row is entry 3.
    const int idx = static_cast<int>(k) + scroll;
    // Rows drawn past the end of a short list do nothing.
    if (idx >= entry_count()) return {};
    const auto i = static_cast<std::size_t>(idx);
    if (tab == "items") {
      // Selecting an item resets the quantity to "1".
      selected = items[i].second;
      qty_input = "1";
      return {};
    }
    // A monster press also drops the item selection and reports the chosen kind.
    spawn_monster = monsters[i];
    selected.reset();
    GMPanelResult r(GMPanelResult::Kind::SelectMonster);
    r.monster = monsters[i];
    return r;
  }
  return {};
}

void GMItemPanel::draw_tab(gfx::Surface& canvas, gfx::Rect r, const char* label,
                           bool current) const {
  gfx::draw_rect(canvas, current ? Color(50, 45, 20) : Color(25, 22, 38), r, 0, 4);
  gfx::draw_rect(canvas, current ? C_YELLOW : C_SLOTBD, r, 1, 4);
  gfx::draw_text(canvas, *font, label, current ? C_YELLOW : C_GRAY, {r.x + 6, r.y + 3});
}

void GMItemPanel::draw_rows(gfx::Surface& canvas, std::optional<gfx::Point> mouse) {
  _item_rects.clear();
  // Rows are clipped to the list area between the header and the footer.
  gfx::ClipScope clip(canvas, LIST_CLIP);
  const int n = entry_count();
  const bool on_items = tab == "items";
  // Draws at most ROWS rows, fewer when the list ends first.
  for (int k = 0; k < ROWS && k + scroll < n; ++k) {
    const int row = k + scroll;
    const auto i = static_cast<std::size_t>(row);
    const gfx::Rect r = row_rect(k);
    _item_rects.push_back(r);
    const bool hover = mouse && r.contains(*mouse);
    if (on_items) {
      const ItemRef& it = items[i].second;
      // An item row counts as selected when its reference equals the selected one.
      const bool sel = selected && it == selected;
      gfx::draw_rect(canvas, sel ? Color(50, 45, 20) : hover ? kRowHover : kRowPlain, r, 0, 3);
      if (it && it->sprite) gfx::blit(canvas, it->sprite->scaled(20, 20), {r.x + 4, r.y + 3});
      gfx::draw_text(canvas, *font, items[i].first, sel ? C_YELLOW : C_WHITE, {r.x + 28, r.y + 4});
    } else {
      const MonsterEntry& m = monsters[i];
      // The chosen monster is matched by its label.
      const bool chosen = spawn_monster && spawn_monster->first == m.first;
      gfx::draw_rect(canvas, chosen ? Color(50, 20, 20) : hover ? kRowHover : kRowPlain, r, 0, 3);
      gfx::draw_text(canvas, *font, "  " + m.first, chosen ? kChosenText : C_WHITE,
                     {r.x + 8, r.y + 4});
    }
  }
}

void GMItemPanel::draw_footer(gfx::Surface& canvas) {
  const int fx = OX + 16, fy = OY + H - FOOTER + 4;  // oy + 336
  // The footer shows the current tab's choice, or a hint when nothing is chosen.
  if (tab == "items") {
    if (selected) {
      gfx::draw_text(canvas, *font, "Item: " + selected->name, C_YELLOW, {fx, fy});
      gfx::draw_text(canvas, *font, "Cant: " + qty_input + "_  [Enter]=generar", C_WHITE,
                     {fx, fy + 16});
    } else {
      gfx::draw_text(canvas, *font, "Click izq = seleccionar item", C_GRAY, {fx, fy + 8});
    }
  } else if (spawn_monster) {
    gfx::draw_text(canvas, *font, "Monstruo: " + spawn_monster->first, kChosenText, {fx, fy});
    gfx::draw_text(canvas, *font, "Click der en mapa = spawnear", C_WHITE, {fx, fy + 16});
  } else {
    gfx::draw_text(canvas, *font, "Click izq = seleccionar monstruo", C_GRAY, {fx, fy + 8});
  }
}

void GMItemPanel::draw(gfx::Surface& canvas, std::optional<gfx::Point> mouse) {
  if (!active) return;
  const gfx::Rect box{OX, OY, W, H};
  // The body is blended over the game, then framed.
  gfx::draw_rect(canvas, Color(14, 12, 22, 245), box, 0, 6, gfx::Paint::Blend);
  gfx::draw_rect(canvas, kFrame, box, 2, 6);
  gfx::draw_text(canvas, *font_big, "[GM] Panel", GM_GOLD, {OX + 16, OY + 6});

  const bool close_hot = mouse && CLOSE_BTN.contains(*mouse);
  gfx::draw_rect(canvas, close_hot ? Color(80, 30, 30) : Color(60, 30, 30), CLOSE_BTN, 0, 3);
  gfx::draw_text(canvas, *font, "X", C_WHITE, {CLOSE_BTN.x + 6, CLOSE_BTN.y + 2});

  draw_tab(canvas, ITEMS_TAB, "Items", tab == "items");
  draw_tab(canvas, MONSTERS_TAB, "Monstruos", tab == "monsters");
  draw_rows(canvas, mouse);

  const int n = entry_count();
  // The scrollbar appears only when there are more entries than rows.
  if (n > ROWS) {
    gfx::draw_rect(canvas, Color(30, 30, 40), {OX + 386, OY + 58, 8, kTrackH}, 0, 3);
    // The thumb's height follows the visible share, with a minimum of 12. With 18 entries it is
    // 272 × 9 / 18 = 136.
    const int th = std::max(12, trunc_int(static_cast<double>(kTrackH) * ROWS / n));
    // The thumb moves over the rest of the track. With 18 entries at scroll 9 it sits at OY + 58 +
    // 136 and touches the bottom.
    const int ty =
        OY + 58 + trunc_int(static_cast<double>(kTrackH - th) * scroll / std::max(1, n - ROWS));
    gfx::draw_rect(canvas, Color(80, 70, 110), {OX + 386, ty, 8, th}, 0, 3);
  }
  draw_footer(canvas);
}

}  // namespace tv
