/*
 * Implements blits, channel-wise raster operations, nearest-neighbour scaling, mirroring and
 * opaque copies on surfaces. Each blit first gives a recording target a key and a damaged
 * rectangle through recorded, and then returns. Otherwise clip_blit cuts the source area and the
 * target clip down to one Span2D, and rows are walked over it, by blit_each or by
 * blend_source_row. Scaling keeps a thread-local ColumnPlan per source and target width.
 * stretch_row runs the plan's 8-pixel blocks with AVX2 where the processor has it and finishes
 * each row with scalar pixel pairs.
 */
#include "gfx/blit.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/blend_rows.hpp"
#include "gfx/cpu.hpp"
#include "gfx/draw.hpp"
#include "gfx/draw_log.hpp"

namespace tv::gfx {
namespace {

// Source and target rectangles of a blit after clipping both sides.
struct Span2D {
  int sx, sy, dx, dy, w, h;
};

bool clip_blit(const Surface& dst, const Surface& src, Point at, std::optional<Rect> area,
               Span2D& out) {
  // The area is cut to the source first. For example, area {-5, 0, 10, 10} on an 8 × 8 source
  // becomes {0, 0, 5, 8}, and ox moves 5 right so the kept pixels land where they would have
  // anyway.
  Rect s = area ? area->intersect(src.rect()) : src.rect();
  if (s.empty() || !dst.valid()) return false;
  // Where the (possibly shrunk) source area lands.
  int ox = at.x + (s.x - (area ? area->x : 0));
  int oy = at.y + (s.y - (area ? area->y : 0));
  Rect d = Rect{ox, oy, s.w, s.h}.intersect(dst.clip());
  if (d.empty()) return false;
  // The source start shifts by as much as the target clip cut off. With ox = -3 and the clip
  // starting at 0, d.x = 0 and sx = s.x + 3.
  out = Span2D{s.x + (d.x - ox), s.y + (d.y - oy), d.x, d.y, d.w, d.h};
  return true;
}

// Records the blit instead when the target records; true then.
bool recorded(Surface& dst, const Surface& src, Point at, std::optional<Rect> area, int op,
              int opacity = 255) {
  if (!dst.recording()) return false;
  Span2D sp;
  // A blit that clips to nothing still counts as handled, so the caller draws nothing.
  if (!clip_blit(dst, src, at, area, sp)) return true;
  KeyHash key(static_cast<std::uint64_t>(op));
  // The key holds the offset between target and source coordinates, not the target position alone.
  key.add(src.stamp()).add(int(src.alpha())).add(opacity).add(Point{sp.dx - sp.sx, sp.dy - sp.sy});
  dst.record(key.value(), Rect{sp.dx, sp.dy, sp.w, sp.h});
  return true;
}

// Scales only the alpha byte by m / 255, rounded, and leaves the colour as it is. Alpha 200 with m
// 128 gives (25600 + 127) / 255 = 100.
inline std::uint32_t mul_alpha(std::uint32_t p, std::uint32_t m) {
  if (m == 255) return p;
  std::uint32_t a = ((p >> 24) * m + 127) / 255;
  return (a << 24) | (p & 0x00FFFFFF);
}

// op(d, s) returns the new target pixel. Covered target pixels are not looked at here.
template <typename Op>
void blit_each(Surface& dst, const Surface& src, Point at, std::optional<Rect> area, Op op) {
  Span2D sp;
  if (!clip_blit(dst, src, at, area, sp)) return;
  for (int y = 0; y < sp.h; ++y) {
    const std::uint32_t* s = src.row(sp.sy + y) + sp.sx;
    std::uint32_t* d = dst.row(sp.dy + y) + sp.dx;
    for (int x = 0; x < sp.w; ++x) d[x] = op(d[x], s[x]);
  }
}

inline std::uint32_t chan(std::uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// Where each target column of a stretch from `sw` columns to `w` takes its
// pixel (xs). When widening, every 8 target columns take theirs from 8
// source columns side by side: block b from base[b] on, in the order
// perm[b]; only the leading blocks whose 8 source pixels lie in the row are
// planned.
struct ColumnPlan {
  // -1 can never equal a real width (scale_into passes only positive ones), so the first call
  // always builds the plan.
  int sw = -1, w = -1;
  std::vector<int> xs;
  std::vector<int> base;
  std::vector<std::array<std::int32_t, 8>> perm;
};

const ColumnPlan& column_plan(int sw, int w) {
  // Each thread has its own plan. The returned reference holds until the same thread asks for
  // other sizes.
  thread_local ColumnPlan p;
  if (p.sw == sw && p.w == w) return p;
  p.sw = sw;
  p.w = w;
  p.xs.resize(static_cast<std::size_t>(w));
  for (int x = 0; x < w; ++x)
    p.xs[static_cast<std::size_t>(x)] = static_cast<int>(static_cast<long long>(x) * sw / w);
  p.base.clear();
  p.perm.clear();
  const auto n = static_cast<std::size_t>(w);
  for (std::size_t at = 0; at + 8 <= n; at += 8) {
    const int first = p.xs[at];
    // A block must read 8 pixels inside the row and span at most 8 source columns. When shrinking,
    // the span test fails. With sw 3 and w 8, 0 + 8 > 3 stops at once and the row stays scalar.
    if (first + 8 > sw || p.xs[at + 7] - first > 7) break;
    std::array<std::int32_t, 8> order{};
    // Lane i of the permute takes loaded pixel order[i].
    for (std::size_t i = 0; i < 8; ++i) order[i] = p.xs[at + i] - first;
    p.base.push_back(first);
    p.perm.push_back(order);
  }
  return p;
}

// Target columns [from, w) of one row, pixel by pixel; two pixels a store
// (little-endian: the first pixel is the low word): the gather is bound by
// stores, not loads.
void stretch_columns(const std::uint32_t* s, std::uint32_t* d, const ColumnPlan& p, int from) {
  const int* ix = p.xs.data();
  const int w = p.w;
  int x = from;
  if constexpr (std::endian::native == std::endian::little) {
    for (; x + 2 <= w; x += 2) {
      // The first pixel goes into the low half, so on little-endian the 8-byte memcpy stores the
      // two pixels in column order, with no alignment needed.
      const std::uint64_t pair = std::uint64_t{s[ix[x]]} | std::uint64_t{s[ix[x + 1]]} << 32;
      std::memcpy(d + x, &pair, sizeof pair);
    }
  }
  // Handles the odd last column, or every column when the machine is not little-endian.
  for (; x < w; ++x) d[x] = s[ix[x]];
}

#if defined(__x86_64__)
// The plan's blocks with one 8-pixel load, permute and store each.
__attribute__((target("avx2"))) void stretch_blocks_avx2(const std::uint32_t* s, std::uint32_t* d,
                                                         const ColumnPlan& p) {
  // Block b fills target columns 8b … 8b + 7 from an unaligned load at base[b].
  for (std::size_t b = 0; b < p.base.size(); ++b) {
    const __m256i order = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p.perm[b].data()));
    const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + p.base[b]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 8 * b),
                        _mm256_permutevar8x32_epi32(px, order));
  }
}
#endif

void stretch_row(const std::uint32_t* s, std::uint32_t* d, const ColumnPlan& p) {
#if defined(__x86_64__)
  if (!p.base.empty() && has_avx2()) {
    stretch_blocks_avx2(s, d, p);
    // The scalar pass starts where the blocks ended.
    stretch_columns(s, d, p, 8 * static_cast<int>(p.base.size()));
    return;
  }
#endif
  stretch_columns(s, d, p, 0);
}

}  // namespace

void blit(Surface& dst, const Surface& src, Point at, std::optional<Rect> area) {
  const std::uint32_t m = src.alpha();
  // A surface at alpha 0 is neither drawn nor recorded.
  if (m == 0 || recorded(dst, src, at, area, 20)) return;
  if (m == 255) {
    // Pixels the target has covered are left out.
    Span2D sp;
    if (!clip_blit(dst, src, at, area, sp)) return;
    const CoversIn covers(dst, {sp.dx, sp.dy, sp.w, sp.h});
    // All covered means no target pixel would change.
    if (covers.all()) return;
    for (int y = 0; y < sp.h; ++y) {
      std::uint32_t* d = dst.row(sp.dy + y) + sp.dx;
      const std::uint32_t* s = src.row(sp.sy + y) + sp.sx;
      if (covers.none()) {
        blend_source_row(d, s, sp.w);
        continue;
      }
      covers.for_each_uncovered_run(sp.dy + y, sp.dx, sp.dx + sp.w, [&](int a, int b) {
        // a and b are target columns. Source and target rows line up, so the same offset a − sp.dx
        // applies to both.
        blend_source_row(d + (a - sp.dx), s + (a - sp.dx), b - a);
      });
    }
    return;
  }
  // Partial surface opacity: each pixel is faded first. The opaque and transparent shortcuts give
  // what blend_pixel gives.
  blit_each(dst, src, at, area, [m](std::uint32_t d, std::uint32_t s) {
    s = mul_alpha(s, m);
    const std::uint32_t sa = s >> 24;
    if (sa == 255) return s;
    if (sa == 0) return d;
    return blend_pixel(d, s);
  });
}

void blit_alpha(Surface& dst, const Surface& src, Point at, std::uint8_t opacity) {
  // Surface alpha and opacity combine, rounded. Alpha 255 with opacity 128 gives m = 128.
  const std::uint32_t m = (std::uint32_t(src.alpha()) * opacity + 127) / 255;
  if (m == 0 || recorded(dst, src, at, std::nullopt, 21, opacity)) return;
  blit_each(dst, src, at, std::nullopt, [m](std::uint32_t d, std::uint32_t s) {
    s = mul_alpha(s, m);
    const std::uint32_t sa = s >> 24;
    if (sa == 255) return s;
    if (sa == 0) return d;
    return blend_pixel(d, s);
  });
}

void blit_replace(Surface& dst, const Surface& src, Point at, std::optional<Rect> area) {
  if (recorded(dst, src, at, area, 22)) return;
  Span2D sp;
  if (!clip_blit(dst, src, at, area, sp)) return;
  // Copies w × 4 bytes a row, alpha included, whatever the target covers.
  for (int y = 0; y < sp.h; ++y)
    std::memcpy(dst.row(sp.dy + y) + sp.dx, src.row(sp.sy + y) + sp.sx,
                static_cast<size_t>(sp.w) * 4);
}

void blit_sub(Surface& dst, const Surface& src, Point at) {
  if (recorded(dst, src, at, std::nullopt, 23)) return;
  blit_each(dst, src, at, std::nullopt, [](std::uint32_t d, std::uint32_t s) {
    std::uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
      // Signed difference, clamped at 0, over all four bytes.
      int v = static_cast<int>(chan(d, sh)) - static_cast<int>(chan(s, sh));
      out |= static_cast<std::uint32_t>(v < 0 ? 0 : v) << sh;
    }
    return out;
  });
}

void blit_add_rgb(Surface& dst, const Surface& src, Point at) {
  if (recorded(dst, src, at, std::nullopt, 24)) return;
  blit_each(dst, src, at, std::nullopt, [](std::uint32_t d, std::uint32_t s) {
    std::uint32_t out = d & 0xFF000000u;
    // Only the three colour bytes are added; the target's alpha was kept above.
    for (int sh = 0; sh < 24; sh += 8) {
      std::uint32_t v = chan(d, sh) + chan(s, sh);
      out |= (v > 255 ? 255u : v) << sh;
    }
    return out;
  });
}

void blit_mult(Surface& dst, const Surface& src, Point at) {
  if (recorded(dst, src, at, std::nullopt, 25)) return;
  blit_each(dst, src, at, std::nullopt, [](std::uint32_t d, std::uint32_t s) {
    std::uint32_t out = 0;
    // Rounded product. 255 × 255 stays 255, and 128 × 128 gives (16384 + 127) / 255 = 64.
    for (int sh = 0; sh < 32; sh += 8) out |= ((chan(d, sh) * chan(s, sh) + 127) / 255) << sh;
    return out;
  });
}

void scale_into(const Surface& src, std::uint32_t* dst, int w, int h, int pitch,
                const std::uint8_t* rows) {
  const int sw = src.width(), sh = src.height();
  if (!dst || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
  // Same size: plain row copies, where the flag of row y matches target row y.
  if (w == sw && h == sh) {
    for (int y = 0; y < h; ++y)
      if (!rows || rows[y])
        std::memcpy(dst + static_cast<std::ptrdiff_t>(y) * pitch, src.row(y),
                    static_cast<size_t>(w) * 4);
    return;
  }
  // The column plan is kept while the sizes stay.
  const ColumnPlan& plan = column_plan(sw, w);
  int prev_sy = -1;
  std::uint32_t* prev_row = nullptr;
  for (int y = 0; y < h; ++y) {
    // Flags are looked up by source row. A skipped row leaves prev_row untouched, so only
    // stretched rows are repeated.
    const int sy = static_cast<int>(static_cast<long long>(y) * sh / h);
    if (rows && !rows[sy]) continue;
    std::uint32_t* d = dst + static_cast<std::ptrdiff_t>(y) * pitch;
    // Only possible when enlarging vertically. Copying the row above costs less than stretching
    // again.
    if (sy == prev_sy) {
      // An enlarged row repeats the one above it.
      std::memcpy(d, prev_row, static_cast<size_t>(w) * 4);
      continue;
    }
    stretch_row(src.row(sy), d, plan);
    prev_sy = sy;
    prev_row = d;
  }
}

void scale_into(const Surface& src, Surface& dst) {
  if (dst.recording()) {
    // The key covers the source stamp and the target rectangle, and the whole target is recorded
    // as changed.
    dst.record(KeyHash(30).add(src.stamp()).add(dst.rect()).value(), dst.rect());
    return;
  }
  scale_into(src, dst.pixels(), dst.width(), dst.height(), dst.pitch());
}

Surface scale(const Surface& src, int w, int h) {
  // Negative sizes become 0, and scale_into then writes nothing.
  Surface out(std::max(0, w), std::max(0, h));
  scale_into(src, out);
  // scale_into moves pixels only, so the whole-surface alpha is carried over here.
  out.set_alpha(src.alpha());
  return out;
}

Surface flip_x(const Surface& src) {
  Surface out(src.width(), src.height());
  const int w = src.width();
  for (int y = 0; y < src.height(); ++y) {
    const std::uint32_t* s = src.row(y);
    std::uint32_t* d = out.row(y);
    for (int x = 0; x < w; ++x) d[x] = s[w - 1 - x];
  }
  out.set_alpha(src.alpha());
  return out;
}

Surface opaque_copy(const Surface& src) {
  Surface out = src.copy();
  for (int y = 0; y < out.height(); ++y) {
    std::uint32_t* d = out.row(y);
    // Sets the alpha byte to 255 and keeps the colour bytes.
    for (int x = 0; x < out.width(); ++x) d[x] |= 0xFF000000u;
  }
  return out;
}

}  // namespace tv::gfx
