#pragma once
// Whole rows blended over a target: the inner loops of translucent fills and
// of ordinary blits. Each pixel comes out exactly as blend_pixel would make
// it. Four opaque target pixels in a row (the usual case: a picture) are
// worked at once with SSE2 (part of every x86-64), without a branch per
// pixel; other pixels, and every pixel elsewhere, one by one.

#include <cstddef>
#include <cstdint>

namespace tv::gfx {

// d[i] = blend_pixel(d[i], src) for the n pixels of d.
void blend_color_row(std::uint32_t* d, std::ptrdiff_t n, std::uint32_t src);

// d[i] = blend_pixel(d[i], s[i]) for the n pixels of d. Runs of fully
// transparent source pixels are skipped and runs of opaque ones copied.
void blend_source_row(std::uint32_t* d, const std::uint32_t* s, std::ptrdiff_t n);

}  // namespace tv::gfx
