#pragma once
// Small, fully deterministic painting helpers for the art generator.
//
// Everything here is integer arithmetic (or plain IEEE + − × ÷ and sqrt), so
// the generated pictures come out bit-identical on every machine; no library
// trigonometry, no std:: distributions.

#include <cstdint>
#include <string_view>
#include <vector>

#include "gfx/surface.hpp"

namespace artgen {

using tv::gfx::Color;
using tv::gfx::Point;
using tv::gfx::Rect;
using tv::gfx::Surface;

// splitmix64: a tiny generator with a fixed, documented output sequence.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : s_(seed) {}
  std::uint32_t next();
  // Whole number in [lo, hi].
  int range(int lo, int hi);
  // True with probability num / den.
  bool chance(int num, int den) { return range(0, den - 1) < num; }

 private:
  std::uint64_t s_;
};

// A well-mixed hash of a cell and a seed, for position-based noise that
// repeats exactly with the tile size.
std::uint32_t hash3(int x, int y, std::uint32_t seed);

// Colour arithmetic.
Color mix(Color a, Color b, int t256);  // t256 = 0 → a, 256 → b; alpha mixed too
Color shade(Color c, int delta);        // add delta to r, g, b (clamped)
Color scale_rgb(Color c, int pct);      // multiply r, g, b by pct / 100

// sin and cos of an angle given in degrees, times 1024, from a table built
// with integer arithmetic only.
int isin(int deg);
int icos(int deg);

// Pixel writes.
void put(Surface& s, int x, int y, Color c);    // replace
void blend(Surface& s, int x, int y, Color c);  // ordinary alpha over
// Wrapped write for seamless tiles (coordinates taken modulo the size).
void put_wrap(Surface& s, int x, int y, Color c);

void fill_rect(Surface& s, Rect r, Color c);
void blend_rect(Surface& s, Rect r, Color c);
// `bm` blends instead of replacing.
// Filled ellipse with centre (cx, cy) and radii rx, ry in half pixels:
// a pixel is inside when its centre is; (cx2, cy2) = 2 × centre.
void fill_ellipse2(Surface& s, int cx2, int cy2, int rx2, int ry2, Color c, bool bm = false);
// Same with whole-pixel centre and radii.
void fill_ellipse(Surface& s, int cx, int cy, int rx, int ry, Color c, bool bm = false);
// Straight line, `w` pixels thick (square brush).
void line(Surface& s, Point a, Point b, Color c, int w = 1, bool bm = false);
// Filled polygon (even-odd), vertices in whole pixels.
void fill_poly(Surface& s, const std::vector<Point>& pts, Color c, bool bm = false);

// Draws a one-pixel outline around every opaque region: each transparent
// pixel that touches (4-neighbourhood) a pixel with alpha ≥ 128 takes the
// colour of that neighbour darkened to `pct` per cent.
void outline_dark(Surface& s, int pct);
// Same with one fixed colour.
void outline_color(Surface& s, Color c);

// Pixel font: 5 × 7 glyphs (with two descender rows), advance 6.
int text_width(std::string_view text, int scale);
void draw_text(Surface& s, std::string_view text, int x, int y, int scale, Color c);
// The glyph mask of `text` at scale 1: width text_width(text, 1), height 9.
std::vector<std::vector<bool>> text_mask(std::string_view text);

}  // namespace artgen
