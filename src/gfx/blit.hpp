#pragma once
// Copying one surface onto another. Every blit respects the target's clip;
// `area` (optional) selects the part of the source to copy.

#include <optional>

#include "gfx/surface.hpp"

namespace tv::gfx {

// Ordinary transparency: each source pixel, with its alpha multiplied by the
// source's whole-surface opacity, is blended over the target (blend_pixel).
// A source at full opacity leaves out the target's covered pixels.
void blit(Surface& dst, const Surface& src, Point at, std::optional<Rect> area = std::nullopt);
// As blit, with every source alpha also multiplied by `opacity`. The source
// itself is left untouched, so a shared (cached) picture can be drawn faded.
void blit_alpha(Surface& dst, const Surface& src, Point at, std::uint8_t opacity);
// Copies pixels as they are (alpha included), no blending.
void blit_replace(Surface& dst, const Surface& src, Point at,
                  std::optional<Rect> area = std::nullopt);
// Saturating subtraction, channel-wise, alpha included: d = max(0, d − s).
void blit_sub(Surface& dst, const Surface& src, Point at);
// Saturating addition of colour; the target's alpha stays: d = min(255, d + s).
void blit_add_rgb(Surface& dst, const Surface& src, Point at);
// Channel-wise multiplication, alpha included: d = d × s / 255 (rounded).
void blit_mult(Surface& dst, const Surface& src, Point at);

// A new surface of w × h resampled without filtering (nearest neighbour:
// target pixel (x, y) takes source pixel (x × sw / w, y × sh / h)).
Surface scale(const Surface& src, int w, int h);
// Nearest-neighbour scaling into an existing surface of the wanted size.
void scale_into(const Surface& src, Surface& dst);
// The same into raw ARGB8888 memory of w × h pixels, `pitch` pixels a row
// (a locked texture, for instance). With `rows` (one flag per source row),
// only the target rows taken from a flagged source row are written; the
// others keep what they hold.
void scale_into(const Surface& src, std::uint32_t* dst, int w, int h, int pitch,
                const std::uint8_t* rows = nullptr);
// Left-right mirror image.
Surface flip_x(const Surface& src);
// A copy with every pixel's alpha set to 255.
Surface opaque_copy(const Surface& src);

}  // namespace tv::gfx
