#pragma once
// Drawing primitives on surfaces. Every primitive respects the target's clip.
//
// Paint modes:
//  - Replace (default): the shape's pixels are set to the colour, alpha
//    included, exactly as given (no blending with what was there).
//  - Blend: the colour is blended over the target with ordinary "source
//    over" alpha blending (see blend_pixel), so a shape can be drawn "at
//    opacity a" by passing a colour whose alpha is a, without a temporary
//    surface.
//
// Width 0 fills a shape; width w > 0 draws an outline w pixels thick.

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

// Rectangle, optionally with rounded corners of `radius` pixels.
void draw_rect(Surface& dst, Color c, Rect r, int width = 0, int radius = 0,
               Paint mode = Paint::Replace);
// Circle of `radius` around `center` (a pixel is inside when its centre is
// within the radius).
void draw_circle(Surface& dst, Color c, Point center, int radius, int width = 0,
                 Paint mode = Paint::Replace);
// Ellipse inscribed in `r`.
void draw_ellipse(Surface& dst, Color c, Rect r, int width = 0, Paint mode = Paint::Replace);
// Straight line between two points, `width` pixels thick.
void draw_line(Surface& dst, Color c, Point a, Point b, int width = 1,
               Paint mode = Paint::Replace);
// Polygon through the points (closed); width 0 fills it (even-odd rule).
void draw_polygon(Surface& dst, Color c, std::span<const Point> pts, int width = 0,
                  Paint mode = Paint::Replace);

}  // namespace tv::gfx
