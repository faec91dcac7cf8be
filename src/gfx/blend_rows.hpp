#pragma once
// Whole rows blended over an opaque target: the inner loops of translucent
// fills and of ordinary blits. Each pixel comes out exactly as
// blend_over_opaque would make it; the rows are worked four pixels at a time
// with SSE2 (part of every x86-64) and pixel by pixel elsewhere.

#include <cstddef>
#include <cstdint>

namespace tv::gfx {

// d[i] = blend_over_opaque(d[i], src) for the n pixels of d, all opaque.
void blend_color_over_opaque(std::uint32_t* d, std::ptrdiff_t n, std::uint32_t src);

// d[i] = blend_over_opaque(d[i], s[i]) for the n pixels of d, all opaque.
// Runs of fully transparent source pixels are skipped and runs of opaque
// ones copied.
void blend_row_over_opaque(std::uint32_t* d, const std::uint32_t* s, std::ptrdiff_t n);

}  // namespace tv::gfx
