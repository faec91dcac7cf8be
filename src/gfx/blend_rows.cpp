#include "gfx/blend_rows.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gfx/draw.hpp"

namespace tv::gfx {

#if defined(__SSE2__)
namespace {

// Four pixels spread to 16-bit lanes, two pixels a register: every product
// and sum of the blend (at most 255 × 255 + 255 × 0 + 128 = 65153 and
// 65153 + 254 after the rounding step) fits a lane, as it fits the 16-bit
// halves of the word in blend_over_opaque, so the results are the same bits.
inline __m128i div255(__m128i x) {
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

inline __m128i load(const std::uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void store(std::uint32_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// True when all four pixels of `p` are opaque.
inline bool opaque4(__m128i p, __m128i opaque) {
  return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(p, opaque), opaque)) == 0xFFFF;
}

}  // namespace
#endif

void blend_color_row(std::uint32_t* d, std::ptrdiff_t n, std::uint32_t src) {
  std::ptrdiff_t i = 0;
#if defined(__SSE2__)
  const std::uint32_t sa = src >> 24;
  const __m128i zero = _mm_setzero_si128();
  const __m128i ia = _mm_set1_epi16(static_cast<short>(255 - sa));
  // s × sa + 128 for blue, green and red; the alpha lane is set to 255 after.
  const auto term = [&](int shift) {
    return static_cast<short>(((src >> shift) & 0xFFu) * sa + 128u);
  };
  const __m128i k = _mm_set_epi16(0, term(16), term(8), term(0), 0, term(16), term(8), term(0));
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; i + 4 <= n; i += 4) {
    const __m128i p = load(d + i);
    if (!opaque4(p, opaque)) {
      for (std::ptrdiff_t j = i; j < i + 4; ++j) d[j] = blend_pixel(d[j], src);
      continue;
    }
    const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), ia), k);
    const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), ia), k);
    store(d + i, _mm_or_si128(_mm_packus_epi16(div255(lo), div255(hi)), opaque));
  }
#endif
  for (; i < n; ++i) d[i] = blend_pixel(d[i], src);
}

void blend_source_row(std::uint32_t* d, const std::uint32_t* s, std::ptrdiff_t n) {
  std::ptrdiff_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i c255 = _mm_set1_epi16(255), c128 = _mm_set1_epi16(128);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  constexpr int kAlphaWord = _MM_SHUFFLE(3, 3, 3, 3);
  for (; i + 4 <= n; i += 4) {
    const __m128i sp = load(s + i);
    const __m128i a = _mm_and_si128(sp, opaque);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) continue;
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, opaque)) == 0xFFFF) {
      store(d + i, sp);
      continue;
    }
    const __m128i dp = load(d + i);
    if (!opaque4(dp, opaque)) {
      for (std::ptrdiff_t j = i; j < i + 4; ++j) d[j] = blend_pixel(d[j], s[j]);
      continue;
    }
    const __m128i slo = _mm_unpacklo_epi8(sp, zero), shi = _mm_unpackhi_epi8(sp, zero);
    // Each pixel's alpha in all four of its lanes.
    const __m128i alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, kAlphaWord), kAlphaWord);
    const __m128i ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, kAlphaWord), kAlphaWord);
    const __m128i lo = _mm_add_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dp, zero), _mm_sub_epi16(c255, alo)),
                      _mm_mullo_epi16(slo, alo)),
        c128);
    const __m128i hi = _mm_add_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dp, zero), _mm_sub_epi16(c255, ahi)),
                      _mm_mullo_epi16(shi, ahi)),
        c128);
    store(d + i, _mm_or_si128(_mm_packus_epi16(div255(lo), div255(hi)), opaque));
  }
#endif
  for (; i < n; ++i) d[i] = blend_pixel(d[i], s[i]);
}

}  // namespace tv::gfx
