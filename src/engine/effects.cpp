/*
 * Draws the short-lived effects and the tooltip, and derives each one's fade from its remaining
 * timer. Every effect placed in the world truncates its position and subtracts the camera before
 * drawing. Random shapes (heal particles, blood spots) are rolled once in the constructor and
 * reused every frame, so an effect keeps its look while it fades. The tooltip splits its text once
 * when built and recomputes its box on each draw.
 */
#include "engine/effects.hpp"

#include <algorithm>

#include "engine/numbers.hpp"
#include "engine/random.hpp"
#include "gfx/blit.hpp"
#include "gfx/draw.hpp"

namespace tv {

using gfx::Paint;
using gfx::Point;

// ---- FloatingText ------------------------------------------------------------

FloatingText::FloatingText(std::string text, double wx, double wy, gfx::Color color,
                           gfx::Font& font)
    : text(std::move(text)), wx(wx), wy(wy), color(color), font(&font) {}

// Rising half a pixel per frame, a text climbs 25 px over its 50 frames.
void FloatingText::update() {
  --timer;
  wy -= 0.5;
}

// Clamped at 255 while the timer is 43 or more; below that it falls by 6 per frame, e.g. timer 10
// gives 60.
int FloatingText::opacity() const { return std::clamp(6 * timer, 0, 255); }

void FloatingText::draw(gfx::Surface& dst, int cam_x, int cam_y) const {
  if (timer <= 0 || font == nullptr) return;
  // The picture comes from the font's cache in full opacity; the fade is
  // applied while copying, so every frame reuses the same picture.
  const gfx::Surface& pic = font->render(text, color);
  const int cx = trunc_int(wx) - cam_x;
  const int top = trunc_int(wy) - cam_y;
  // The left edge is half the picture's width before the centre: a 40-px picture at cx 100 starts
  // at x 80.
  gfx::blit_alpha(dst, pic, Point{cx - pic.width() / 2, top}, static_cast<std::uint8_t>(opacity()));
}

// ---- AttackEffect ------------------------------------------------------------

int AttackEffect::radius() const { return trunc_int(16 + (ATTACK_DUR - timer) * 1.2); }

// Starts at 180 rather than 255 and falls linearly with the timer; at half the timer it is 90. The
// clamp keeps a negative timer at 0.
int AttackEffect::opacity() const {
  return std::clamp(trunc_int(180.0 * timer / ATTACK_DUR), 0, 255);
}

void AttackEffect::draw(gfx::Surface& dst, int cam_x, int cam_y) const {
  if (timer <= 0) return;
  const Point c{trunc_int(wx) - cam_x, trunc_int(wy) - cam_y};
  gfx::draw_circle(dst, gfx::Color(255, 200, 50, opacity()), c, radius(), 2, Paint::Blend);
}

// ---- HealEffect --------------------------------------------------------------

HealEffect::HealEffect(double wx, double wy) : wx(wx), wy(wy) {
  // The random values are fixed here, so every frame draws the same particles along the same
  // paths.
  for (auto& p : particles) {
    p.offset = rand_int(-14, 14);
    p.speed = rand_uniform(0.6, 1.6);
    p.radius = rand_int(3, 6);
  }
}

// Linear over DUR: timer 20 gives trunc(127.5) = 127.
int HealEffect::opacity() const { return std::clamp(trunc_int(255.0 * timer / DUR), 0, 255); }

void HealEffect::draw(gfx::Surface& dst, int cam_x, int cam_y) const {
  if (timer <= 0) return;
  const double progress = 1.0 - static_cast<double>(timer) / DUR;
  const gfx::Color c = COLOR.with_alpha(opacity());
  const int bx = trunc_int(wx) - cam_x;
  const int by = trunc_int(wy) - cam_y;
  for (const auto& p : particles) {
    // progress × DUR equals the frames elapsed, so each particle has risen frames × speed: 20
    // frames at speed 1.5 is 30 px.
    const Point at{bx + p.offset, trunc_int(by - progress * DUR * p.speed)};
    gfx::draw_circle(dst, c, at, p.radius, 0, Paint::Blend);
  }
}

// ---- BloodSplatter -----------------------------------------------------------

BloodSplatter::BloodSplatter(int col, int row, bool big)
    : col(col), row(row), timer(big ? BIG_DUR : SMALL_DUR) {
  // A big splatter rolls 8 spots within ±12 px across and ±10 px down, radius 2 to 5; a small one
  // rolls 4 spots within ±6 and ±4, radius 2 to 3.
  const int count = big ? 8 : 4;
  const int reach = big ? 12 : 6;
  const int max_radius = big ? 5 : 3;
  spots.reserve(count);
  for (int i = 0; i < count; ++i) {
    Spot s;
    s.dx = rand_int(-reach, reach);
    s.dy = rand_int(-reach + 2, reach - 2);
    s.radius = rand_int(2, max_radius);
    spots.push_back(s);
  }
}

// The divisor is the small splatter's lifetime for both sizes.
int BloodSplatter::opacity() const {
  // Example: a big splatter at timer 450 gives 300, clamped to 200; at timer 150 it gives 100.
  return std::clamp(trunc_int(200.0 * timer / SMALL_DUR), 0, 200);
}

void BloodSplatter::draw(gfx::Surface& dst, int cam_x, int cam_y) const {
  if (timer <= 0) return;
  // Spots are placed around the tile's centre: the tile's left edge plus half a tile, minus the
  // camera.
  const int cx = col * TILE_SIZE - cam_x + TILE_SIZE / 2;
  const int cy = row * TILE_SIZE - cam_y + TILE_SIZE / 2;
  const gfx::Color c = COLOR.with_alpha(opacity());
  for (const auto& s : spots)
    gfx::draw_circle(dst, c, Point{cx + s.dx, cy + s.dy}, s.radius, 0, Paint::Blend);
}

// ---- Tooltip -----------------------------------------------------------------

namespace {

constexpr int kTipLineH = 18;
constexpr gfx::Color kTipFill{10, 10, 10, 210};

// Splits at each '\n' only. "a\nb" gives two lines, a trailing break adds an empty last line, and
// empty text gives one empty line, so box() always counts at least one line.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      out.emplace_back(text.substr(start));
      return out;
    }
    out.emplace_back(text.substr(start, nl - start));
    start = nl + 1;
  }
}

}  // namespace

Tooltip::Tooltip(std::string_view text, int x, int y, gfx::Font& font, int timer)
    : lines(split_lines(text)), x(x), y(y), font(&font), timer(timer) {}

// The width adds 8 px of padding on each side of the widest line, so without a font it is just 16.
// The height is 18 per line plus 10, so two lines give 46.
gfx::Rect Tooltip::box() const {
  int widest = 0;
  if (font != nullptr)
    for (const auto& l : lines) widest = std::max(widest, font->width(l));
  const int w = widest + 16;
  const int h = kTipLineH * static_cast<int>(lines.size()) + 10;
  // The box sits 4 px above the point and is pushed left so its right edge stays 4 px inside the
  // canvas. A point near the top pins the box to 0 instead: y 30 with two lines gives top 0.
  return gfx::Rect{std::min(x, LOGICAL_W - w - 4), std::max(0, y - h - 4), w, h};
}

void Tooltip::draw(gfx::Surface& canvas) const {
  if (timer <= 0 || font == nullptr) return;
  const gfx::Rect b = box();
  gfx::draw_rect(canvas, kTipFill, b, 0, 0, Paint::Blend);
  gfx::draw_rect(canvas, C_COPPER, b, 1);
  // Lines start 8 px in and 5 px down, one every 18 px, matching the padding that box() adds.
  for (std::size_t i = 0; i < lines.size(); ++i)
    gfx::draw_text(canvas, *font, lines[i], C_YELLOW,
                   Point{b.x + 8, b.y + 5 + kTipLineH * static_cast<int>(i)});
}

}  // namespace tv
