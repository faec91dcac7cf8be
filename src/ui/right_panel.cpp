/*
 * Draws the right-hand column and its bag windows, and turns clicks into panel changes. draw
 * paints the vitals, equipment, weight, inventory grid and menu buttons, and stores the equipment,
 * inventory-heading and menu rectangles as it goes, so the handle_* methods judge points against
 * the last draw. draw_kept wraps draw: it snapshots everything the picture depends on into a Shown
 * value and repaints an offscreen canvas-sized surface only when that snapshot differs, then
 * copies the column. Bag windows are placed purely by their index in open_bags, so closing one
 * shifts the later ones up.
 */
#include "ui/right_panel.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "engine/numbers.hpp"
#include "gfx/blit.hpp"
#include "gfx/draw.hpp"

namespace tv {

using gfx::Color;
using gfx::Point;
using gfx::Rect;

// ---- Bars and coins ------------------------------------------------------------

namespace {

const Color kBlack{0, 0, 0};

// Brightens each channel by d, clamped at 255; the HP red {200,30,30} raised by 70 gives
// {255,100,100}.
Color raise(Color c, int d) {
  return Color(std::min(255, c.r + d), std::min(255, c.g + d), std::min(255, c.b + d));
}
// Darkens each channel by d, clamped at 0; the HP red lowered by 50 gives {150,0,0}.
Color lower(Color c, int d) {
  return Color(std::max(0, c.r - d), std::max(0, c.g - d), std::max(0, c.b - d));
}

// main fills coins and layers, dark draws rims and outlines, light marks only the top pile layer.
struct CoinColors {
  Color main, dark, light;
};

// Any name other than the three listed falls back to the yellow set.
CoinColors coin_colors(std::string_view name) {
  if (name == "Oro") return {{255, 200, 0}, {200, 150, 0}, {255, 230, 100}};
  if (name == "Plata") return {{200, 200, 210}, {150, 150, 160}, {230, 230, 240}};
  if (name == "Bronce") return {{160, 100, 50}, {120, 75, 35}, {200, 140, 80}};
  return {{200, 200, 0}, {150, 150, 0}, {255, 230, 100}};
}

}  // namespace

void draw_bar(gfx::Surface& dst, gfx::Font& font, Rect r, double v, double m, Color c,
              std::string_view label, bool middle_line) {
  const int x = r.x, y = r.y, w = r.w, h = r.h;
  // Three stacked fills, each 1 px smaller than the last, leave a 1-px ring of each frame colour
  // around the trough.
  gfx::draw_rect(dst, {160, 110, 20}, {x - 2, y - 2, w + 4, h + 4}, 0, 4);
  gfx::draw_rect(dst, {60, 40, 5}, {x - 1, y - 1, w + 2, h + 2}, 0, 3);
  gfx::draw_rect(dst, {8, 6, 14}, r);
  // A zero maximum skips the fill, so nothing is divided by zero.
  if (m != 0) {
    // Not capped: a value above its maximum draws past the trough.
    const int f = std::max(0, trunc_int(w * v / m));
    if (f > 0) {
      gfx::draw_rect(dst, c, {x, y, f, h});
      // The highlight is the top third (at least 1 px) and the shadow runs from 2h/3 down: for h
      // 18 that is rows 0–5 and 12–17, and for h 14 it is rows 0–3 and 9–13.
      gfx::draw_rect(dst, raise(c, 70), {x, y, f, std::max(1, floordiv(h, 3))});
      const int sh = floordiv(h * 2, 3);
      gfx::draw_rect(dst, lower(c, 50), {x, y + sh, f, h - sh});
    }
  }
  if (middle_line) {
    const int my = y + floordiv(h, 2);
    gfx::draw_line(dst, kBlack, {x, my}, {x + w, my});
  }
  if (!label.empty()) {
    // Centred on the label's measured height; the black copy one pixel lower forms the shadow.
    const int t = y + floordiv(h - font.size(label).y, 2);
    gfx::draw_text(dst, font, label, kBlack, {x + 5, t + 1});
    gfx::draw_text(dst, font, label, C_WHITE, {x + 5, t});
  }
}

// q up to 5 gives q loose coins, radius 5 up to 3 coins and 4 for 4–5, with none for a negative q.
// Larger counts pick a pile that grows at 15, 40 and 70; for example, q 30 gives 5 layers, base 22
// wide, 8 px below centre.
CoinPileShape coin_pile_shape(int q) {
  if (q <= 5) return {std::max(0, q), q <= 3 ? 5 : 4, 0, 0, 0};
  if (q <= 15) return {0, 0, 3, 18, 6};
  if (q <= 40) return {0, 0, 5, 22, 8};
  if (q <= 70) return {0, 0, 7, 26, 10};
  return {0, 0, 9, 28, 10};
}

void draw_coin_pile(gfx::Surface& dst, std::string_view coin_name, int q, int sx, int sy) {
  // Offsets around the slot centre; shape.coins is at most 5, so the index stays inside this
  // table.
  static constexpr Point kLoose[5] = {{0, 0}, {-6, -4}, {6, -4}, {-4, 5}, {4, 5}};
  const CoinColors col = coin_colors(coin_name);
  // The centre of the 40 × 40 slot; loose coins and pile layers are placed relative to it.
  const int cx = sx + 20, cy = sy + 20;
  const CoinPileShape shape = coin_pile_shape(q);
  for (int i = 0; i < shape.coins; ++i) {
    const Point c{cx + kLoose[i].x, cy + kLoose[i].y};
    gfx::draw_circle(dst, col.main, c, shape.radius);
    gfx::draw_circle(dst, col.dark, c, shape.radius, 1);
  }
  const int by = cy + shape.base_dy;
  // Each layer is 1 px narrower and 3 px higher than the one below. For example, 5 layers on a
  // base of 22 have widths 22 to 18 and centres at by down to by − 12.
  for (int k = 0; k < shape.layers; ++k) {
    const int e = shape.base_width - k;
    const int ly = by - 3 * k;
    const int lx = cx - floordiv(e, 2);
    // The dark ellipse starts 1 px above the main one and ends on the same row, so it shows only
    // as a rim along the top.
    gfx::draw_ellipse(dst, col.dark, {lx, ly - 3, e, 6});
    gfx::draw_ellipse(dst, col.main, {lx, ly - 2, e, 5});
    // Only the last, topmost layer gets the light highlight.
    if (k == shape.layers - 1) gfx::draw_ellipse(dst, col.light, {lx + 2, ly - 2, e - 4, 4});
  }
}

// ---- RightPanel: contents ------------------------------------------------------

RightPanel::RightPanel(gfx::Font& f, Inventory& m) : font(f), model(m) {}

// Computed from layout() on each call, so it follows layout changes.
int RightPanel::panel_x() { return LEFT_BORDER_W + layout().game_width; }

// ---- RightPanel: hit rectangles --------------------------------------------------

std::vector<Rect> RightPanel::inv_rects(int px) const {
  // Allocates a fresh vector on every call; the drawing path fills rect_buf_ through
  // inv_rects_into instead.
  std::vector<Rect> out;
  inv_rects_into(px, out);
  return out;
}

void RightPanel::inv_rects_into(int px, std::vector<Rect>& out) const {
  out.clear();
  if (inv_minimized) return;
  // The grid is centred in the panel width. Its top is _inv_y, which draw_inventory sets to 272,
  // so before any draw the rectangles use the member's starting value.
  const int ix0 =
      px + floordiv(layout().right_panel_w - (INV_COLS * ISZ + (INV_COLS - 1) * ISG), 2);
  // Row-major: slot i is column i % INV_COLS, row i / INV_COLS.
  for (int i = 0; i < INV_SLOTS; ++i)
    out.push_back(
        Rect{ix0 + (i % INV_COLS) * (ISZ + ISG), _inv_y + (i / INV_COLS) * (ISZ + ISG), ISZ, ISZ});
}

// Answers from the rectangles stored by draw_equipment: nothing for an unknown label, or for a
// slot not drawn yet.
std::optional<Rect> RightPanel::equip_rect(std::string_view label, int) const {
  const int i = Equipment::index_of(label);
  if (i < 0) return std::nullopt;
  return _equip_rects[static_cast<std::size_t>(i)];
}

Rect RightPanel::bag_window_rect(int bi) const {
  // Windows stack downward 139 px apart (BAG_H 133 plus 6), their left edge 156 px in from the
  // game view's right edge; for example, window 2 sits at y 286.
  return Rect{LEFT_BORDER_W + layout().game_width - 156, 8 + bi * 139, BAG_W, BAG_H};
}

std::vector<Rect> RightPanel::bag_slot_rects(int bi) const {
  std::vector<Rect> out;
  // An out-of-range index or a minimized window gives an empty list, so callers draw and hit no
  // slots.
  if (bi < 0 || bi >= static_cast<int>(open_bags.size())) return out;
  if (open_bags[static_cast<std::size_t>(bi)].minimized) return out;
  const Rect wr = bag_window_rect(bi);
  out.reserve(BAG_SLOTS);
  // Slots start 4 px in from the window's left and 22 px below its top, past the title row; they
  // are row-major in BAG_COLS columns.
  for (int si = 0; si < BAG_SLOTS; ++si)
    out.push_back(Rect{wr.x + 4 + (si % BAG_COLS) * (BAG_S + BAG_GAP),
                       wr.y + 22 + (si / BAG_COLS) * (BAG_S + BAG_GAP), BAG_S, BAG_S});
  return out;
}

std::optional<std::string> RightPanel::handle_menu_click(Point p) const {
  // Uses the buttons stored by the last draw_menu; before the first draw the list is empty and
  // nothing is hit.
  for (const MenuButton& b : _menu_btns)
    if (b.rect.contains(p)) return b.action;
  return std::nullopt;
}

bool RightPanel::handle_inv_toggle(Point p) {
  // Nothing is hit before the first draw, since only draw sets this rectangle.
  if (!_inv_toggle_rect || !_inv_toggle_rect->contains(p)) return false;
  inv_minimized = !inv_minimized;
  return true;
}

namespace {

Rect close_button(Rect wr) { return Rect{wr.x + 132, wr.y + 2, 16, 14}; }
Rect minimize_button(Rect wr) { return Rect{wr.x + 114, wr.y + 2, 16, 14}; }

}  // namespace

bool RightPanel::handle_bag_click(Point p) {
  for (std::size_t bi = 0; bi < open_bags.size(); ++bi) {
    const Rect wr = bag_window_rect(static_cast<int>(bi));
    OpenBag& ob = open_bags[bi];
    if (close_button(wr).contains(p)) {
      // Returning straight after close_bag matters: the erase shifts the vector, so bi and the
      // reference ob would no longer name the same window.
      close_bag(static_cast<int>(bi));
      return true;
    }
    if (ob.minimized) {
      // The title strip left of the close button (132 px) expands a minimized window; the minimize
      // button is not tested then.
      if (Rect{wr.x, wr.y, 132, 18}.contains(p)) {
        ob.minimized = false;
        return true;
      }
    } else if (minimize_button(wr).contains(p)) {
      ob.minimized = true;
      return true;
    }
  }
  return false;
}

bool RightPanel::open_bag(int slot) {
  // Only the first INV_SLOTS entries can open a bag, even if the inventory vector is longer.
  if (slot < 0 || slot >= static_cast<int>(std::min<std::size_t>(model.inv.size(), INV_SLOTS)))
    return false;
  const ItemRef& bag = model.inv[static_cast<std::size_t>(slot)];
  if (!bag || !bag->is_bag()) return false;
  // Slots are ensured before the duplicate test, so a bag that is already open still gets them.
  // The test compares the bag item itself, not the slot, so the same bag never gets two windows.
  ensure_bag_contents(*bag);
  if (open_bag_index(bag.get()) >= 0) return false;
  open_bags.push_back(OpenBag{bag, slot, false, nullptr});
  return true;
}

void RightPanel::close_bag(int bi) {
  if (bi < 0 || bi >= static_cast<int>(open_bags.size())) return;
  // Erasing moves every later window up one place on screen and renumbers its title.
  open_bags.erase(open_bags.begin() + bi);
}

std::string RightPanel::bag_window_title(int bi) const {
  // bi 0 gives "Mochila 1"; the +1 is done in 64 bits.
  std::string t = "Mochila " + format_int(static_cast<std::int64_t>(bi) + 1);
  if (bi >= 0 && bi < static_cast<int>(open_bags.size()) &&
      open_bags[static_cast<std::size_t>(bi)].minimized)
    t += " [+]";
  return t;
}

// Matches by the bag item's address, so only the very same item counts.
int RightPanel::open_bag_index(const Item* bag) const {
  for (std::size_t i = 0; i < open_bags.size(); ++i)
    if (open_bags[i].bag.get() == bag) return static_cast<int>(i);
  return -1;
}

// ---- RightPanel: drawing -------------------------------------------------------

namespace {

// column picks one of the three x positions computed in draw_equipment; y is the slot's top in
// canvas pixels.
struct EquipPlace {
  std::string_view label;
  int column;  // 0 left, 1 centre, 2 right
  int y;
  std::string_view abbrev;
};
// Where each slot sits in the panel (not the two-column grid of
// EQUIP_SLOTS): a figure with the head on top and the hands at the sides.
constexpr EquipPlace kEquipPlaces[] = {
    {"Cabeza", 1, 104, "Cab"},  {"Collar", 0, 104, "Col"}, {"Cuerpo", 1, 138, "Cpo"},
    {"Espalda", 2, 104, "Esp"}, {"M.Izq", 0, 138, "MIz"},  {"M.Der", 2, 138, "MDe"},
    {"Piernas", 1, 172, "Pie"}, {"Botas", 1, 206, "Bot"},
};

// A linear search of the eight entries; nullptr for an unlisted label, which draw_equipment then
// skips.
const EquipPlace* equip_place(std::string_view label) {
  for (const EquipPlace& e : kEquipPlaces)
    if (e.label == label) return &e;
  return nullptr;
}

// Quantity of a stack in the corner of a slot of edge `edge`.
void draw_qty(gfx::Surface& dst, gfx::Font& font, int q, Rect slot, bool shadow) {
  // Right- and bottom-aligned in the slot. With a shadow, the white text sits 1 px up-left of a
  // black copy; without one it sits in the corner alone.
  const std::string t = format_int(q);
  const Point sz = font.size(t);
  const int x = slot.x + slot.w - sz.x - 1;
  const int y = slot.y + slot.h - sz.y;
  if (shadow) {
    gfx::draw_text(dst, font, t, kBlack, {x, y});
    gfx::draw_text(dst, font, t, C_WHITE, {x - 1, y - 1});
  } else {
    gfx::draw_text(dst, font, t, C_WHITE, {x, y});
  }
}

}  // namespace

void RightPanel::text_centered(gfx::Surface& canvas, std::string_view text, Color c, int x0, int w,
                               int y) {
  // Centred by measured width, with floordiv rounding down even when the text is wider than w; for
  // example, w 200 and text 50 give x0 + 75.
  gfx::draw_text(canvas, font, text, c, {x0 + floordiv(w - font.width(text), 2), y});
}

void RightPanel::draw(gfx::Surface& canvas, const PanelStats& st) {
  const int px = panel_x();
  const int w = layout().right_panel_w;
  gfx::draw_rect(canvas, C_PANEL, {px, 0, w, LOGICAL_H});
  gfx::draw_line(canvas, C_BORDER, {px, 0}, {px, LOGICAL_H}, 2);

  text_centered(canvas, st.name + "  Nv." + format_int(st.level), C_YELLOW, px, w, 8);

  // The bars are inset 6 px on each side inside a two-layer rounded frame covering y 25–92.
  const int bx = px + 6, bw = w - 12;
  gfx::draw_rect(canvas, {100, 70, 10}, {bx - 3, 25, bw + 6, 68}, 0, 5);
  gfx::draw_rect(canvas, {20, 14, 4}, {bx - 2, 26, bw + 4, 66}, 0, 4);
  // HP and MP bars are 18 px high, 22 px apart; the XP bar is 14 px; all three keep the default
  // middle line.
  draw_bar(canvas, font, {bx, 28, bw, 18}, st.hp, st.max_hp, {200, 30, 30},
           "HP " + format_int(st.hp) + "/" + format_int(st.max_hp));
  draw_bar(canvas, font, {bx, 50, bw, 18}, st.mana, st.max_mana, {30, 80, 220},
           "MP " + format_int(st.mana) + "/" + format_int(st.max_mana));
  draw_bar(canvas, font, {bx, 72, bw, 14}, st.xp, st.xp_next, C_XP,
           "XP " + format_int(st.xp) + "/" + format_int(st.xp_next));

  text_centered(canvas, "── Equipo ──", C_BORDER, px, w, 90);
  draw_equipment(canvas, px, w);

  // The weight line is formatted again only when the weight changes.
  const double kg = model._calc_weight();
  // The empty check forces the first format even if kg equals the starting −1.
  if (kg != weight_label_kg_ || weight_label_.empty()) {
    weight_label_ = model.weight_text();
    weight_label_kg_ = kg;
  }
  text_centered(canvas, weight_label_, model.weight_warning() ? C_WARN : C_GRAY, px, w, 242);

  text_centered(canvas, inv_minimized ? "── Inventario [+] ──" : "── Inventario ──", C_BORDER, px,
                w, 258);
  // Recorded on every draw, even while minimized, so the heading stays clickable to expand the
  // grid again.
  _inv_toggle_rect = Rect{px, 258, w, 14};
  draw_inventory(canvas, px, w);
  draw_menu(canvas, px, w);
}

// Items are captured as address, quantity, sprite address and scale; only changes in these, the
// stats, weight, warning, inventory size, layout or minimized flag make draw_kept repaint.
void RightPanel::shown_now(const PanelStats& st, Shown& out) const {
  out.stats = st;
  out.px = panel_x();
  out.w = layout().right_panel_w;
  out.minimized = inv_minimized;
  out.kg = model._calc_weight();
  out.warning = model.weight_warning();
  out.inv_size = model.inv.size();
  auto slot = [](const ItemRef& it) {
    if (!it) return SlotShown{};
    return SlotShown{it.get(), it->qty(), it->sprite.get(), it->ui_scale.value()};
  };
  // Grid positions beyond model.inv's size are recorded empty; equipment fills the entries from
  // INV_SLOTS on, in EQUIP_SLOTS order.
  for (std::size_t i = 0; i < INV_SLOTS; ++i)
    out.slots[i] = i < model.inv.size() ? slot(model.inv[i]) : SlotShown{};
  for (std::size_t i = 0; i < Equipment::SIZE; ++i)
    out.slots[INV_SLOTS + i] = slot(model.equip.at(i));
}

void RightPanel::draw_kept(gfx::Surface& canvas, const PanelStats& st) {
  shown_now(st, now_shown_);
  const Rect column{now_shown_.px, 0, now_shown_.w, LOGICAL_H};
  // Repaints when never painted or invalidated, when anything shown changed, or when the canvas
  // size changed, which also reallocates kept_.
  if (!kept_valid_ || !(now_shown_ == kept_shown_) || kept_.width() != canvas.width() ||
      kept_.height() != canvas.height()) {
    if (kept_.width() != canvas.width() || kept_.height() != canvas.height())
      kept_ = gfx::Surface(canvas.width(), canvas.height());
    // The column's first fill covers it whole, so painting here gives the
    // very pixels painting on the canvas would.
    gfx::ClipScope clip(kept_, column);
    draw(kept_, st);
    kept_shown_ = now_shown_;
    kept_valid_ = true;
    ++repaints_;
  }
  // Only the column is copied; bag windows come from draw_bag_windows and are not in this picture.
  gfx::blit_replace(canvas, kept_, {column.x, column.y}, column);
}

void RightPanel::draw_equipment(gfx::Surface& canvas, int px, int w) {
  // Three x positions: 4 px from the left edge, a 30-px slot centred on w/2, and one ending 4 px
  // from the right edge.
  const int xs[3] = {px + 4, px + floordiv(w, 2) - 15, px + w - 34};
  for (std::size_t i = 0; i < Equipment::SIZE; ++i) {
    const EquipPlace* place = equip_place(EQUIP_SLOTS[i].label);
    if (!place) continue;
    const Rect r{xs[place->column], place->y, 30, 30};
    // Stored for equip_rect; slots with no place keep their old value, empty at first.
    _equip_rects[i] = r;
    gfx::draw_rect(canvas, C_SLOT, r, 0, 3);
    gfx::draw_rect(canvas, C_SLOTBD, r, 1, 3);
    const ItemRef& it = model.equip.at(i);
    if (it) {
      if (it->sprite) {
        // Capped at 36 px, so a sprite overhangs the 30-px slot by at most 3 px a side; for
        // example, scale 1.5 gives 45, capped to 36, offset −3.
        const int s = std::min(36, trunc_int(30 * it->ui_scale.value()));
        const int off = floordiv(30 - s, 2);
        gfx::blit(canvas, it->sprite->scaled(s, s), {r.x + off, r.y + off});
      }
    } else {
      const Point sz = font.size(place->abbrev);
      gfx::draw_text(canvas, font, place->abbrev, {50, 50, 65},
                     {r.x + floordiv(30 - sz.x, 2), r.y + floordiv(30 - sz.y, 2)});
    }
  }
}

void RightPanel::draw_inventory(gfx::Surface& canvas, int px, int) {
  // Fixed at 272 each draw, directly under the 14-px heading row at 258.
  _inv_y = 272;
  if (inv_minimized) return;
  inv_rects_into(px, rect_buf_);  // a reused buffer: drawing allocates nothing
  const std::vector<Rect>& rects = rect_buf_;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const Rect r = rects[i];
    gfx::draw_rect(canvas, C_SLOT, r, 0, 3);
    gfx::draw_rect(canvas, C_SLOTBD, r, 1, 3);
    // Grid slots past the inventory's size, or holding no item, stay as empty frames.
    if (i >= model.inv.size() || !model.inv[i]) continue;
    const Item& it = *model.inv[i];
    const int q = it.qty();
    // Stackable coins show as a pile shaped by quantity instead of their sprite.
    if (it.item_type == "Moneda" && it.stackable) {
      draw_coin_pile(canvas, it.name, q, r.x, r.y);
    } else if (it.sprite) {
      // A display scale above 1 overhangs the slot.
      const int s = trunc_int(ISZ * it.ui_scale.value());
      const int off = floordiv(ISZ - s, 2);
      gfx::blit(canvas, it.sprite->scaled(s, s), {r.x + off, r.y + off});
    }
    // Counts above 1 get a shadowed number in the bottom-right corner, coin piles included.
    if (q > 1) draw_qty(canvas, font, q, r, true);
  }
}

void RightPanel::draw_menu(gfx::Surface& canvas, int px, int w) {
  // Labels and actions pair by index; handle_menu_click returns the action string.
  static constexpr std::string_view kLabels[4] = {"Monstruos", "Hotkeys", "Personaje", "Salir"};
  static constexpr std::string_view kActions[4] = {"monsters", "hotkeys", "charsheet", "quit"};
  // Two columns with 4-px margins and gap, rows 27 px apart; for example, w 200 gives bw 92 and
  // buttons at px + 4 and px + 100.
  const int bw = floordiv(w - 16, 2);
  // Rebuilt on each draw, so clicks are judged against the buttons last drawn.
  _menu_btns.clear();
  for (int i = 0; i < 4; ++i) {
    const Rect r{px + 4 + (i % 2) * (bw + 4), (LOGICAL_H - 64) + (i / 2) * 27, bw, 24};
    _menu_btns.push_back(MenuButton{r, std::string(kActions[i])});
    gfx::draw_rect(canvas, {25, 22, 35}, r, 0, 4);
    gfx::draw_rect(canvas, C_SLOTBD, r, 1, 4);
    const Point sz = font.size(kLabels[i]);
    gfx::draw_text(canvas, font, kLabels[i], C_GRAY,
                   {r.x + floordiv(r.w - sz.x, 2), r.y + floordiv(r.h - sz.y, 2)});
  }
}

void RightPanel::draw_bag_windows(gfx::Surface& canvas) {
  const Color kWin{14, 12, 22};
  const Color kTitle{180, 140, 80};
  for (std::size_t bi = 0; bi < open_bags.size(); ++bi) {
    const OpenBag& ob = open_bags[bi];
    const Rect wr = bag_window_rect(static_cast<int>(bi));
    const std::string title = bag_window_title(static_cast<int>(bi));
    const Rect cb = close_button(wr);
    // A minimized window draws only an 18-px title bar with the close button; clicking the bar
    // expands it (see handle_bag_click).
    if (ob.minimized) {
      const Rect bar{wr.x, wr.y, BAG_W, 18};
      gfx::draw_rect(canvas, kWin, bar, 0, 4);
      gfx::draw_rect(canvas, C_BORDER, bar, 1, 4);
      gfx::draw_text(canvas, font, title, kTitle, {wr.x + 6, wr.y + 2});
      gfx::draw_rect(canvas, {60, 30, 30}, cb, 0, 2);
      gfx::draw_text(canvas, font, "x", C_WHITE, {cb.x + 4, cb.y + 1});
      continue;
    }
    // The body is blended at alpha 230; borders, title and buttons are drawn opaque over it.
    gfx::draw_rect(canvas, kWin.with_alpha(230), wr, 0, 4, gfx::Paint::Blend);
    gfx::draw_rect(canvas, C_BORDER, wr, 1, 4);
    gfx::draw_text(canvas, font, title, kTitle, {wr.x + 6, wr.y + 4});
    gfx::draw_rect(canvas, {60, 30, 30}, cb, 0, 2);
    gfx::draw_text(canvas, font, "x", C_WHITE, {cb.x + 4, cb.y + 1});
    const Rect mb = minimize_button(wr);
    gfx::draw_rect(canvas, {30, 30, 60}, mb, 0, 2);
    gfx::draw_text(canvas, font, "_", C_WHITE, {mb.x + 4, mb.y - 1});
    // Slots and contents pair by index; empty entries stay as bare frames.
    const std::vector<ItemRef>& contents = ob.contents();
    const std::vector<Rect> slots = bag_slot_rects(static_cast<int>(bi));
    for (std::size_t si = 0; si < slots.size(); ++si) {
      const Rect r = slots[si];
      gfx::draw_rect(canvas, C_SLOT, r, 0, 3);
      gfx::draw_rect(canvas, C_SLOTBD, r, 1, 3);
      if (si >= contents.size() || !contents[si]) continue;
      const Item& it = *contents[si];
      // Bag items use a fixed 28-px sprite (a 2-px inset in the 32-px slot) regardless of
      // ui_scale, and their quantities have no shadow.
      if (it.sprite) gfx::blit(canvas, it.sprite->scaled(28, 28), {r.x + 2, r.y + 2});
      if (it.qty() > 1) draw_qty(canvas, font, it.qty(), r, false);
    }
  }
}

}  // namespace tv
