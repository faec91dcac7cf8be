#pragma once
// Drawing primitives on surfaces. Every primitive respects the target's clip
// and paints each pixel of its shape exactly once per call, so a Blend-mode
// shape never shows darker seams where its parts meet. Every primitive
// leaves out the target's covered pixels (Surface::covered).
//
// Paint modes:
//  - Replace (default): the shape's pixels are set to the colour, alpha
//    included, exactly as given (no blending with what was there).
//  - Blend: the colour is blended over the target with ordinary "source
//    over" alpha blending (see blend_pixel), so a shape can be drawn "at
//    opacity a" by passing a colour whose alpha is a, without a temporary
//    surface.
//
// Width 0 fills a shape; width w > 0 draws an outline w pixels thick; a
// negative width draws nothing.
//
// Coordinates: pixel (x, y) is the unit square [x, x + 1) × [y, y + 1) with
// its centre at (x + ½, y + ½). Rectangles, ellipses and circle centres are
// measured on the pixel grid lines (a circle of radius r fills a 2r × 2r
// square, like the ellipse inscribed in (cx − r, cy − r, 2r, 2r)), whereas
// line end points and polygon corners name pixels.

#include <cstddef>
#include <cstdint>
#include <span>

#include "gfx/surface.hpp"

namespace tv::gfx {

enum class Paint { Replace, Blend };

// "Source over" blend of one ARGB8888 pixel over another:
//   out_a   = sa + da × (255 − sa) / 255
//   out_rgb = (s × sa + d × da × (255 − sa) / 255) / out_a
// with rounding to nearest; a fully transparent source leaves d unchanged
// and a fully opaque one replaces it.
std::uint32_t blend_pixel(std::uint32_t dst, std::uint32_t src);

// blend_pixel for an opaque target (alpha 255), without division or branch:
// each channel is round((s × sa + d × (255 − sa)) / 255) and alpha stays 255.
// Red and blue are worked side by side in one word (each 16-bit lane stays
// below 2^16); x / 255 rounded is (x + 128 + ((x + 128) >> 8)) >> 8.
inline std::uint32_t blend_over_opaque(std::uint32_t dst, std::uint32_t src) {
  const std::uint32_t sa = src >> 24, ia = 255u - sa;
  std::uint32_t rb = (dst & 0x00FF00FFu) * ia + (src & 0x00FF00FFu) * sa + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  std::uint32_t g = ((dst >> 8) & 0xFFu) * ia + ((src >> 8) & 0xFFu) * sa + 0x80u;
  g = ((g + (g >> 8)) >> 8) & 0xFFu;
  return 0xFF000000u | rb | (g << 8);
}

// True when every one of the n pixels is opaque.
inline bool all_opaque(const std::uint32_t* px, std::ptrdiff_t n) {
  std::uint32_t all = 0xFFFFFFFFu;
  for (std::ptrdiff_t i = 0; i < n; ++i) all &= px[i];
  return (all >> 24) == 0xFFu;
}

// Rectangle `r` (nothing when it is empty). Width w > 0 draws a border w
// pixels thick inside the rectangle; a border that would meet itself
// (2w ≥ the smaller side) fills the rectangle instead. `radius` > 0 rounds the
// corners: each corner is a quarter of the circle of that radius (same pixel
// rule as draw_circle) centred `radius` pixels in from both edges; the radius
// is clamped to half the smaller side. A rounded border is the rounded
// rectangle minus the one inset by w with radius − w (square inner corners
// when w ≥ radius), so it keeps its width around the corners.
void draw_rect(Surface& dst, Color c, Rect r, int width = 0, int radius = 0,
               Paint mode = Paint::Replace);
// Circle of `radius` around the grid point `center`: pixel (x, y) is inside
// when its centre is within the radius, that is
//   (x + ½ − cx)² + (y + ½ − cy)² ≤ radius².
// The disc spans columns cx − radius … cx + radius − 1 (2 × radius pixels).
// Width w > 0 draws the ring between radius and radius − w (a disc when
// w ≥ radius). A radius below 1 draws nothing.
void draw_circle(Surface& dst, Color c, Point center, int radius, int width = 0,
                 Paint mode = Paint::Replace);
// Ellipse inscribed in `r`: pixel (x, y) is inside when its centre satisfies
//   ((x + ½ − ex) / (w/2))² + ((y + ½ − ey) / (h/2))² ≤ 1,  (ex, ey) = r's centre.
// Width w > 0 draws the ring between it and the ellipse inscribed in `r` inset
// by w on every side (filled when that is empty). An empty `r` draws nothing.
void draw_ellipse(Surface& dst, Color c, Rect r, int width = 0, Paint mode = Paint::Replace);
// Straight line from pixel `a` to pixel `b`, both included, along the
// Bresenham path. A line `width` pixels thick spreads across its main
// direction: a mostly vertical line (|dx| ≤ |dy|) gets a horizontal run of
// `width` pixels on every row, from x − width/2 + (1 if width is even) to
// x + width/2; a mostly horizontal one gets the same run vertically on every
// column. A width below 1 draws nothing.
void draw_line(Surface& dst, Color c, Point a, Point b, int width = 1, Paint mode = Paint::Replace);
// Polygon through the points (closed; fewer than 3 points draw nothing).
// Width 0 fills it by scanlines: pixel (x, y) is painted when the point (x, y)
// (corners name pixels) lies inside the polygon by the even-odd rule or on
// its edges. Width w > 0 draws the closed outline as w-pixel lines (see
// draw_line), each pixel once even where the lines overlap.
void draw_polygon(Surface& dst, Color c, std::span<const Point> pts, int width = 0,
                  Paint mode = Paint::Replace);

}  // namespace tv::gfx
