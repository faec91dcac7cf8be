/*
 * Draws a circular minimap centred on the player and turns mouse input into zoom steps, drags and
 * map clicks. The picture is cached in layers that are rebuilt only when their inputs change.
 * _mm_base holds one pixel per tile and is built at the first draw. cells_ holds the explored v ×
 * v cells and follows the player's tile, the zoom and the fog version. next_ adds creature dots
 * and the player mark, and scaled_ is rescaled and masked only when that picture's pixels differ
 * from the previous one. A press and release without movement returns ClickMap, and get_map_pos
 * then turns the point into a tile.
 */
#include "ui/floating_minimap.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "engine/clock.hpp"
#include "engine/constants.hpp"
#include "engine/numbers.hpp"
#include "engine/world.hpp"
#include "gfx/blit.hpp"
#include "gfx/draw.hpp"

namespace tv {

namespace {

constexpr Color kUnseen{8, 8, 12};
constexpr Color kDot{200, 50, 50};
constexpr Color kPlayer{255, 220, 50};
constexpr int kRing = FloatingMinimap::RADIUS + 8;  // 63
// The squared reveal radius: cells and creatures farther off are shown dimmed
// or not at all.
constexpr int kReach2 = FOG_REVEAL_RADIUS * FOG_REVEAL_RADIUS;

double rad(double deg) { return deg * std::numbers::pi / 180.0; }

int dist2(int dc, int dr) { return dc * dc + dr * dr; }

// The ring, the sun, the moon and the compass letters around a centre of a
// `size` square: the same every frame, so drawn once.
gfx::Surface make_decor(gfx::Font& font, int size) {
  gfx::Surface s(size, size);
  const int cx = size / 2, cy = size / 2;
  gfx::draw_circle(s, C_BORDER, {cx, cy}, FloatingMinimap::RADIUS, 2);
  // The dots run clockwise from the top, because screen y grows downward. The first 180 run down
  // the right side in gold and the rest run back up the left side in blue.
  for (int d = 0; d < 360; ++d) {
    const double a = rad(d - 90);
    gfx::draw_circle(s, d < 180 ? Color(255, 200, 60) : Color(40, 50, 120),
                     {cx + trunc_int(kRing * std::cos(a)), cy + trunc_int(kRing * std::sin(a))}, 2);
  }
  // The sun and the moon sit 73 pixels above and below the centre, 10 pixels beyond the ring at
  // 63.
  const gfx::Point sun{cx, cy - 73};
  gfx::draw_circle(s, Color(255, 200, 40), sun, 6);
  // Eight rays, each 9 pixels long, one every 45 degrees.
  for (int b = 0; b < 360; b += 45)
    gfx::draw_line(
        s, Color(255, 220, 60), sun,
        {sun.x + trunc_int(9 * std::cos(rad(b))), sun.y + trunc_int(9 * std::sin(rad(b)))});
  const gfx::Point moon{cx, cy + 73};
  gfx::draw_circle(s, Color(180, 190, 220), moon, 5);
  // A dark disc offset up and to the left covers part of the moon, leaving a crescent.
  gfx::draw_circle(s, Color(40, 50, 120), {moon.x - 2, moon.y - 1}, 4);
  static constexpr struct {
    const char* text;
    int dx, dy;
  } kLetters[] = {{"N", 0, -1}, {"S", 0, 1}, {"E", 1, 0}, {"O", -1, 0}};
  for (const auto& l : kLetters) {
    // The letters stand 83 pixels out, moved back 4 and 6 pixels to roughly centre each glyph. A
    // black copy one pixel down and to the right serves as a shadow.
    const gfx::Point at{cx + 83 * l.dx - 4, cy + 83 * l.dy - 6};
    gfx::draw_text(s, font, l.text, Color(0, 0, 0), {at.x + 1, at.y + 1});
    gfx::draw_text(s, font, l.text, C_YELLOW, at);
  }
  return s;
}

}  // namespace

namespace {
// Compares the sizes first, then each row byte for byte at 4 bytes per pixel. draw uses it to skip
// rescaling when the picture is unchanged.
bool same_pixels(const gfx::Surface& a, const gfx::Surface& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int r = 0; r < a.height(); ++r)
    if (std::memcmp(a.row(r), b.row(r), static_cast<std::size_t>(a.width()) * 4) != 0) return false;
  return true;
}
}  // namespace

// Pixels within RADIUS of (55, 55) are set white. blit_mult later multiplies the scaled view by
// this mask to cut it to the circle.
FloatingMinimap::FloatingMinimap(gfx::Font& f) : font(&f), _mask(SIZE, SIZE) {
  for (int py = 0; py < SIZE; ++py)
    for (int px = 0; px < SIZE; ++px)
      if (dist2(px - RADIUS, py - RADIUS) <= RADIUS * RADIUS) _mask.set_at(px, py, C_WHITE);
}

// Tests the minus button, then the plus button, then the circle, each within a radius around its
// centre, so a button press never starts a drag.
MinimapResult FloatingMinimap::handle_event(const InputEvent& e, gfx::Point p) {
  if (!visible) return MinimapResult::Unused;
  auto near = [&](gfx::Point c, int r) { return dist2(p.x - c.x, p.y - c.y) <= r * r; };
  if (e.type == EventType::MouseDown && e.button == kButtonLeft) {
    if (near(minus_center(), 8)) {
      // zoom_idx stays within 0 to 4. Extra presses at either end change nothing but are still
      // reported as used.
      zoom_idx = std::max(0, zoom_idx - 1);
      return MinimapResult::Used;
    }
    if (near(plus_center(), 8)) {
      zoom_idx = std::min(static_cast<int>(ZOOM_LEVELS.size()) - 1, zoom_idx + 1);
      return MinimapResult::Used;
    }
    if (near(center(), RADIUS)) {
      dragging = true;
      // The offset from the corner keeps the map at the same place under the pointer while
      // dragging.
      _drag_off = {p.x - x, p.y - y};
      _drag_moved = false;
      return MinimapResult::Used;
    }
    return MinimapResult::Unused;
  }
  if (e.type == EventType::MouseMove && dragging) {
    _drag_moved = true;
    x = p.x - _drag_off.x;
    y = p.y - _drag_off.y;
    return MinimapResult::Used;
  }
  // A release with no move since the press counts as a click on the map rather than a drag.
  if (e.type == EventType::MouseUp && e.button == kButtonLeft && dragging) {
    dragging = false;
    return _drag_moved ? MinimapResult::Used : MinimapResult::ClickMap;
  }
  return MinimapResult::Unused;
}

// Each pixel from the centre is 1/zoom tiles. At zoom 1.6 with the player at column 50, a point 16
// pixels right of centre gives column 60.
Tile FloatingMinimap::get_map_pos(gfx::Point p, const Player& player) const {
  const double z = zoom();
  const gfx::Point c = center();
  const int col = trunc_int(player.col + (p.x - c.x) / z);
  const int row = trunc_int(player.row + (p.y - c.y) / z);
  return {std::clamp(col, 0, MAP_COLS - 1), std::clamp(row, 0, MAP_ROWS - 1)};
}

void FloatingMinimap::draw_cells(const Player& player, int v, int ox, int oy) {
  // Tile classes outside the colour table get a fixed green.
  if (!_mm_base) {
    const WorldMap& map = world_map();
    _mm_base = gfx::Surface(MAP_COLS, MAP_ROWS);
    for (int r = 0; r < MAP_ROWS; ++r)
      for (int c = 0; c < MAP_COLS; ++c) {
        const int cls = map[r][c];
        _mm_base.set_at(
            c, r, cls >= 0 && cls < NUM_TILE_CLASSES ? MINIMAP_COLORS[cls] : Color(34, 110, 34));
      }
  }
  // The surface is reallocated only when the zoom changes the cell count.
  if (cells_.width() != v) cells_ = gfx::Surface(v, v);
  // The player's tile and the fog version are recorded so that draw can tell when cells_ is stale.
  cells_at_ = {player.col, player.row};
  cells_fog_ = fog_version();
  const std::uint32_t unseen = gfx::pack(kUnseen);
  const FogMap& fog = fog_map();
  for (int r = 0; r < v; ++r) {
    std::uint32_t* out = cells_.row(r);
    const int tr = oy + r;
    for (int c = 0; c < v; ++c) {
      const int tc = ox + c;
      // Cells off the map or still hidden by fog get the unseen colour.
      if (!in_map(tc, tr) || !fog[tr][tc]) {
        out[c] = unseen;
        continue;
      }
      std::uint32_t px = _mm_base.row(tr)[tc];
      // Beyond the reveal radius the top byte is kept and each of the three lower bytes is halved:
      // 0xFF80C040 becomes 0xFF406020.
      if (dist2(tc - player.col, tr - player.row) > kReach2)
        px = (px & 0xFF000000u) | ((px >> 1) & 0x007F7F7Fu);
      out[c] = px;
    }
  }
}

void FloatingMinimap::draw(gfx::Surface& canvas, const Player& player,
                           std::span<Creature* const> creatures) {
  if (!visible) return;
  // 1–2. The explored cells around the player: again only when the player's
  // tile, the zoom or the explored cells changed.
  const int v = trunc_int(SIZE / zoom());
  // v cells span the 110-pixel circle: 110 at zoom 1.0, and about 68 for 110 / 1.6. ox and oy put
  // the player's tile on the middle cell.
  const int ox = player.col - floordiv(v, 2), oy = player.row - floordiv(v, 2);
  const bool cells_changed = cells_.width() != v || cells_at_ != Tile{player.col, player.row} ||
                             cells_fog_ != fog_version();
  if (cells_changed) draw_cells(player, v, ox, oy);
  // 3. Creatures within the reveal radius.
  dots_.clear();
  for (const Creature* cr : creatures) {
    if (!cr || !cr->alive) continue;
    // Creatures beyond the reveal radius get no dot. Dots are stored in cell coordinates relative
    // to ox and oy.
    if (dist2(cr->col - player.col, cr->row - player.row) > kReach2) continue;
    dots_.push_back({cr->col - ox, cr->row - oy});
  }
  // next_ is rebuilt when the cells changed, the dots differ from the last ones, or nothing has
  // been scaled yet.
  if (cells_changed || dots_ != last_dots_ || !scaled_) {
    // After the swap, last_dots_ holds this frame's dots for the next comparison; dots_ is cleared
    // at the next draw.
    std::swap(dots_, last_dots_);
    if (next_.width() != v) next_ = gfx::Surface(v, v);
    for (int r = 0; r < v; ++r)
      std::memcpy(next_.row(r), cells_.row(r), static_cast<std::size_t>(v) * 4);
    for (const Tile d : last_dots_) next_.set_at(d.col, d.row, kDot);
    // 4. The player.
    const int mid = floordiv(v, 2);
    // The player is a 3 × 3 block on the middle cell.
    for (int dr = -1; dr <= 1; ++dr)
      for (int dc = -1; dc <= 1; ++dc) next_.set_at(mid + dc, mid + dr, kPlayer);
    // 5. Stretched, cut to the circle: again only when the cells changed.
    if (!scaled_ || !same_pixels(next_, view_)) {
      std::swap(view_, next_);
      if (!scaled_) scaled_ = gfx::Surface(SIZE, SIZE);
      gfx::scale_into(view_, scaled_);
      gfx::blit_mult(scaled_, _mask, {0, 0});
    }
  }
  gfx::blit(canvas, scaled_, {x, y});
  // 6–11. Border, ring, sun, moon and letters.
  if (!decor_) decor_ = make_decor(*font, DECOR);
  const gfx::Point c = center();
  gfx::blit(canvas, decor_, {c.x - DECOR / 2, c.y - DECOR / 2});
  // 8. The needle of the real day/night cycle.
  const double p = floormod(wall_time(), static_cast<double>(CYCLE_TOTAL)) / CYCLE_TOTAL;
  const double a = rad(p * 360 - 90);
  const gfx::Point needle{c.x + trunc_int(kRing * std::cos(a)),
                          c.y + trunc_int(kRing * std::sin(a))};
  // A white disc with a black one-pixel outline.
  gfx::draw_circle(canvas, C_WHITE, needle, 4);
  gfx::draw_circle(canvas, Color(0, 0, 0), needle, 4, 1);
  // 12. The zoom row.
  static constexpr std::array<std::string_view, 5> kZoomText = {"0.6x", "0.8x", "1.0x", "1.3x",
                                                                "1.6x"};
  const int zy = y + 114;
  // The buttons sit at y + 122, 20 pixels either side of the centre, matching where handle_event
  // tests for presses.
  for (const gfx::Point b : {minus_center(), plus_center()}) {
    gfx::draw_circle(canvas, Color(30, 25, 40), b, 8);
    gfx::draw_circle(canvas, C_BORDER, b, 8, 1);
  }
  gfx::draw_text(canvas, *font, "-", C_WHITE, {c.x - 23, zy + 1});
  gfx::draw_text(canvas, *font, "+", C_WHITE, {c.x + 17, zy + 1});
  // The labels follow ZOOM_LEVELS entry by entry, five each, so zoom_idx indexes both arrays.
  const std::string_view zt = kZoomText[static_cast<std::size_t>(zoom_idx)];
  // Subtracting half the label's width centres it on the circle.
  gfx::draw_text(canvas, *font, zt, C_GRAY, {c.x - floordiv(font->width(zt), 2), zy + 1});
}

}  // namespace tv
